#include "ze/templates/ztavoitemlink.h"

ZTavoItemLink::ZTavoItemLink(ZObject *owner, const char *property, const char *widthProperty,
                             const char *heightProperty)
    : owner_(owner), property_(property), widthProperty_(widthProperty), heightProperty_(heightProperty) {}

ZTavoItemLink::~ZTavoItemLink() {
    if (ZTavoItem *item = item_.data()) item->removePropertyObserver(this);
}

void ZTavoItemLink::sync() {
    ZVariant v = owner_->property(property_);
    ZTavoItem *item = v.isValid() && v.metaType() == ZMetaType(&ZTavoItem::pointerMetaType)
                          ? *static_cast<ZTavoItem *const *>(v.constData())
                          : nullptr;
    ZTavoItem *old = item_.data();
    if (item == old) return;
    auto *ownerItem = ze_objectcast<ZTavoItem>(owner_);
    if (old) {
        old->removePropertyObserver(this);
        if (ownerItem && old->parentItem() == ownerItem) old->setParentItem(nullptr);
    }
    item_ = item;
    if (item) {
        item->addPropertyObserver(this, ZTavoItemProperty::index("implicitWidth"));
        item->addPropertyObserver(this, ZTavoItemProperty::index("implicitHeight"));
        if (ownerItem && item != ownerItem) item->setParentItem(ownerItem);
        // An item nobody owns is owned by the object that shows it.
        if (!item->parent() && item != owner_) item->setParent(owner_);
    }
    announce();
}

void ZTavoItemLink::announce() {
    const ZMetaObject *meta = owner_->metaObject();
    if (widthProperty_) owner_->notifyPropertyChanged(meta->indexOfProperty(widthProperty_));
    if (heightProperty_) owner_->notifyPropertyChanged(meta->indexOfProperty(heightProperty_));
}

void ZTavoItemLink::propertyChanged(ZObject *, int propertyIndex) {
    const ZMetaObject *meta = owner_->metaObject();
    if (propertyIndex == ZTavoItemProperty::index("implicitWidth") && widthProperty_)
        owner_->notifyPropertyChanged(meta->indexOfProperty(widthProperty_));
    else if (propertyIndex == ZTavoItemProperty::index("implicitHeight") && heightProperty_)
        owner_->notifyPropertyChanged(meta->indexOfProperty(heightProperty_));
}

void ZTavoItemLink::objectDestroyed(ZObject *) {
    // The property must not hand a dead item on: it reads null from now on.
    item_ = nullptr;
    int index = owner_->metaObject()->indexOfProperty(property_);
    ZTavoItem *none = nullptr;
    owner_->setStoredValue(index, ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &none));
    owner_->notifyPropertyChanged(index);
}
