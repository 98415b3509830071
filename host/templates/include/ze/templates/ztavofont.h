// The font of a control, window, label or text field: the font of the nearest ancestor that has
// one of these, field by field, except the fields the object's own writes made its own (a
// `font.bold: true` keeps the inherited size and family; a font given whole keeps every field it
// gives differently). A change of the ancestor's font, or of the chain that leads to it, is
// announced as a change of this font, and so reaches every descendant that inherits it.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/tavo/ztavovalues.h"
#include "ze/zmetaobject.h"

#include <cstdint>
#include <vector>

class ZTavoInheritedFont : private ZPropertyObserver {
public:
    explicit ZTavoInheritedFont(ZTavoItem *owner);
    ~ZTavoInheritedFont() override;
    ZTavoInheritedFont(const ZTavoInheritedFont &) = delete;
    ZTavoInheritedFont &operator=(const ZTavoInheritedFont &) = delete;

    // The owner's own fields over the inherited font.
    ZFont resolved() const;
    // After a write of the owner's font: its fields that differ from the inherited font are its own.
    void written();

    // The `font` property of the classes whose objects inherit their font (ZTavoFontOwner).
    static ZMetaPropertyDecl property();

private:
    ZFont inherited() const;
    // The nearest ancestor with an inherited font of its own, or null.
    ZTavoItem *source() const;
    void rehook();
    void unhook();
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;

    int fontIndex() const;

    ZTavoItem *owner_;
    uint32_t ownFields_ = 0; // by field index of the font's meta-object
    ZPointer<ZTavoItem> source_;
    std::vector<ZPointer<ZObject>> watched_; // the owner and the ancestors up to the source
};

// Implemented by the classes whose font is inherited, so that their font's getter finds it.
class ZTavoFontOwner {
public:
    virtual const ZTavoInheritedFont &inheritedFont() const = 0;

protected:
    ~ZTavoFontOwner() = default;
};
