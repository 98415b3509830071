// The font of a control, window, label or text field: the font of the nearest ancestor that has
// one of these, field by field, except the fields the object's own writes made its own (a
// `font.bold: true` keeps the inherited size and family; a font given whole keeps every field it
// gives differently). A change of the ancestor's font, or of the chain of items that leads to it,
// is announced as a change of this font, and so reaches every descendant that inherits it.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/tavo/ztavopalette.h"
#include "ze/tavo/ztavovalues.h"
#include "ze/zmetaobject.h"

#include <cstdint>

// The object is also what the fonts inheriting from this one observe (not the item itself, whose
// every change would reach each of them).
class ZTavoInheritedFont : public ZObject, private ZPropertyObserver {
public:
    explicit ZTavoInheritedFont(ZTavoItem *owner);
    ~ZTavoInheritedFont() override;

    // Follows the chain of items that `palette` (the owner's) follows: the nearest ancestor with a
    // palette is the nearest with a font.
    void follow(ZTavoPalette *palette);
    // The owner's own fields over the inherited font.
    ZFont resolved() const;
    // After a write of the owner's font: its fields that differ from the inherited font are its
    // own; the descendants are told.
    void written();

    // The `font` property of the classes whose objects inherit their font (ZTavoFontOwner).
    static ZMetaPropertyDecl property();

private:
    ZFont inherited() const;
    // Finds the nearest ancestor with a font again and announces what changed.
    void rehook();
    // Tells the owner's observers and the descendants when the font is not what they were told
    // (a chain that changes leaves the font as it was more often than not).
    void announce();
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;

    ZTavoItem *owner_;
    int fontIndex_;
    uint32_t ownFields_ = 0;                 // by field index of the font's meta-object
    ZFont announced_;                        // what observers were last told
    ZPointer<ZTavoInheritedFont> source_;    // the nearest ancestor's font, observed
    ZPointer<ZTavoPalette> palette_;         // whose chain this one follows
};

// Implemented by the classes whose font is inherited, so that their font's getter finds it.
class ZTavoFontOwner {
public:
    virtual const ZTavoInheritedFont &inheritedFont() const = 0;

protected:
    ~ZTavoFontOwner() = default;
};
