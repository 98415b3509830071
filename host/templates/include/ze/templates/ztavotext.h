// The text templates: ZTavoLabel, a text with a palette of its own and an optional background,
// and the editors ZTavoTextField (one line) and ZTavoTextArea (several lines), a text input with
// a palette, a background, insets and a placeholder string. The editors share ZTavoTextEditor.
#pragma once

#include "ze/tavo/ztavopalette.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavofont.h"
#include "ze/templates/ztavoitemlink.h"

// What a text template adds to its text item: the palette, the inherited font, and the link to the
// background item whose implicit size the template's implicitBackgroundWidth/Height follow.
class ZTavoTextDecoration {
public:
    explicit ZTavoTextDecoration(ZTavoItem *owner);
    ZTavoPalette *palette() const { return palette_; }
    const ZTavoInheritedFont &font() const { return font_; }
    // The item property `name` was written.
    void itemWritten(const char *name);

private:
    ZTavoPalette *palette_;
    ZTavoInheritedFont font_;
    ZTavoItemLink background_;
};

class ZTavoLabel : public ZTavoText, public ZTavoFontOwner {
    ZE_OBJECT
public:
    explicit ZTavoLabel(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoLabel*"
    ZTavoTextDecoration &decoration() { return decoration_; }
    ZTavoPalette *palette() const { return decoration_.palette(); }
    const ZTavoInheritedFont &inheritedFont() const override { return decoration_.font(); }

private:
    ZTavoTextDecoration decoration_;
};

class ZTavoTextEditor : public ZTavoTextInput, public ZTavoFontOwner {
    ZE_OBJECT
public:
    explicit ZTavoTextEditor(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoTextEditor*"
    ZTavoTextDecoration &decoration() { return decoration_; }
    ZTavoPalette *palette() const { return decoration_.palette(); }
    const ZTavoInheritedFont &inheritedFont() const override { return decoration_.font(); }

private:
    ZTavoTextDecoration decoration_;
};

#include "ze/templates/ztavotemplateclasses.h" // TextField and TextArea
