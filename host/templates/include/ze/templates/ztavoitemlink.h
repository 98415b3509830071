// ZTavoItemLink: keeps an object's item-pointer property (contentItem, background, indicator)
// in step with the item it holds: parents the item to the object, announces the object's
// properties that follow the item's implicit size, and clears the property when the item dies.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/zobject.h"
#include "ze/zpropertykey.h"

class ZTavoItemLink : private ZPropertyObserver {
public:
    ZTavoItemLink(ZObject *owner, const char *property, const char *widthProperty, const char *heightProperty);
    ~ZTavoItemLink() override;
    ZTavoItemLink(const ZTavoItemLink &) = delete;
    ZTavoItemLink &operator=(const ZTavoItemLink &) = delete;

    const char *property() const { return property_.name(); }
    ZTavoItem *item() const { return item_.data(); }
    // Called after the property was written: takes up the item it now holds.
    void sync();

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;
    void announce();

    ZObject *owner_;
    // The owner's properties, resolved on first use (the owner's class is complete by then);
    // the width and height ones may be absent (an empty name).
    ZPropertyKey property_, width_, height_;
    ZPointer<ZTavoItem> item_;
};
