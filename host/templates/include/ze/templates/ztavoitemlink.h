// ZTavoItemLink: keeps an object's item-pointer property (contentItem, background, indicator)
// in step with the item it holds: parents the item to the object, announces the object's
// properties that follow the item's implicit size, and clears the property when the item dies.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/zobject.h"

class ZTavoItemLink : private ZPropertyObserver {
public:
    ZTavoItemLink(ZObject *owner, const char *property, const char *widthProperty, const char *heightProperty);
    ~ZTavoItemLink() override;
    ZTavoItemLink(const ZTavoItemLink &) = delete;
    ZTavoItemLink &operator=(const ZTavoItemLink &) = delete;

    const char *property() const { return property_; }
    ZTavoItem *item() const { return item_.data(); }
    // Called after the property was written: takes up the item it now holds.
    void sync();

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;
    void announce();
    // The owner's index of a property name, resolved on first use (the owner's class is
    // complete by then) and kept: the owner never changes.
    int ownerIndex(const char *name, int *cached) const;

    ZObject *owner_;
    const char *property_;
    const char *widthProperty_;
    const char *heightProperty_;
    mutable int propertyIndex_ = -2, widthIndex_ = -2, heightIndex_ = -2;
    ZPointer<ZTavoItem> item_;
};
