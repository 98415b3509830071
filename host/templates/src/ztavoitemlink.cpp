#include "ze/templates/ztavoitemlink.h"

ZTavoItemLink::ZTavoItemLink(ZObject *owner, const char *property, const char *widthProperty,
                             const char *heightProperty)
    : owner_(owner), property_(property), width_(widthProperty ? widthProperty : ""),
      height_(heightProperty ? heightProperty : "") {}

ZTavoItemLink::~ZTavoItemLink() {
    if (ZTavoItem *item = item_.data()) item->removePropertyObserver(this);
}

namespace {
// Whether `item` is `owner` or holds it: an item the owner is placed in or was made inside of.
// Placed in the owner it would make the visual tree a cycle, which no layout gets out of.
bool holdsOwner(const ZTavoItem *item, const ZObject *owner) {
    for (const ZObject *o = owner; o; o = o->parent())
        if (o == item) return true;
    const auto *ownerItem = ze_objectcast<ZTavoItem>(const_cast<ZObject *>(owner));
    for (const ZTavoItem *p = ownerItem; p; p = p->parentItem())
        if (p == item) return true;
    return false;
}
} // namespace

void ZTavoItemLink::sync() {
    const int index = property_.index(owner_);
    const ZMetaPropertyDecl *decl = owner_->metaObject()->property(index);
    ZTavoItem *item = nullptr;
    if (decl && decl->type == ZMetaType(&ZTavoItem::pointerMetaType)) owner_->readProperty(index, &item);
    ZTavoItem *old = item_.data();
    if (item == old) return;
    if (item && holdsOwner(item, owner_)) {
        // Refused as a parent that would cycle is: the property keeps the item it had.
        owner_->setStoredValue(index, ZVariant(decl->type, &old));
        return;
    }
    auto *ownerItem = ze_objectcast<ZTavoItem>(owner_);
    if (old) {
        old->removePropertyObserver(this);
        if (ownerItem && old->parentItem() == ownerItem) old->setParentItem(nullptr);
    }
    item_ = item;
    if (item) {
        item->addPropertyObserver(this, ZTavoItemProperty::indexes().implicitWidth);
        item->addPropertyObserver(this, ZTavoItemProperty::indexes().implicitHeight);
        if (ownerItem) item->setParentItem(ownerItem);
        // An item nobody owns is owned by the object that shows it.
        if (!item->parent()) item->setParent(owner_);
    }
    announce();
}

void ZTavoItemLink::announce() {
    // An empty name means the owner has no such size property; the constructor turns null into
    // one.
    if (*width_.name()) owner_->notifyPropertyChanged(width_.index(owner_));
    if (*height_.name()) owner_->notifyPropertyChanged(height_.index(owner_));
}

void ZTavoItemLink::propertyChanged(ZObject *, int propertyIndex) {
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    if (propertyIndex == item.implicitWidth && *width_.name())
        owner_->notifyPropertyChanged(width_.index(owner_));
    else if (propertyIndex == item.implicitHeight && *height_.name())
        owner_->notifyPropertyChanged(height_.index(owner_));
}

void ZTavoItemLink::objectDestroyed(ZObject *) {
    // The property must not hand a dead item on: it reads null from now on.
    item_ = nullptr;
    // Stored directly, then announced by hand, so observers already read null.
    const int index = property_.index(owner_);
    ZTavoItem *none = nullptr;
    owner_->setStoredValue(index, ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &none));
    owner_->notifyPropertyChanged(index);
}
