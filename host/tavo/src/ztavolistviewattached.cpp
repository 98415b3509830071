/*
 * Tells a row which view it belongs to and whether it is that view's current item. Changes of the
 * row's parent, or of the view's currentIndex or count, all lead to refresh(), which works out
 * both answers again and announces just what differs.
 */
#include "ze/tavo/ztavoscene.h"

namespace {
int viewIndex() {
    static const int index = ZTavoListViewAttached::staticMetaObject.indexOfProperty("view");
    return index;
}
int currentIndex() {
    static const int index = ZTavoListViewAttached::staticMetaObject.indexOfProperty("isCurrentItem");
    return index;
}
} // namespace

ZTavoListViewAttached::ZTavoListViewAttached(ZObject *row) : ZObject(row), row_(ze_objectcast<ZTavoItem>(row)) {
    // A row is usually placed in its view after its attached object is made.
    if (ZTavoItem *r = row_.data()) r->addPropertyObserver(this, ZTavoItemProperty::indexes().parent);
    refresh();
}

ZTavoListViewAttached::~ZTavoListViewAttached() {
    if (ZTavoItem *r = row_.data()) r->removePropertyObserver(this);
    if (ZTavoItemView *v = view_.data()) v->removePropertyObserver(this);
}

void ZTavoListViewAttached::refresh() {
    // The view is looked up afresh through the property; view_ only remembers the last result, to
    // tell whether the observers must move.
    const ZVariant found = readProperty(viewIndex());
    auto *view = found.isValid() && (found.metaType().flags() & ZMetaType::PointerToZObject)
                     ? ze_objectcast<ZTavoItemView>(*static_cast<ZObject *const *>(found.constData()))
                     : nullptr;
    if (view != view_.data()) {
        if (ZTavoItemView *old = view_.data()) old->removePropertyObserver(this);
        view_ = view;
        if (view) {
            view->addPropertyObserver(this, view->metaObject()->indexOfProperty("currentIndex"));
            // The current row can change while currentIndex stays the same: with currentIndex 0, a
            // view going from no rows to three gets a current item.
            view->addPropertyObserver(this, view->metaObject()->indexOfProperty("count"));
        }
        notifyPropertyChanged(viewIndex());
    }
    ZTavoItem *row = row_.data();
    const bool current =
        view && row && view->rowItem(view->property("currentIndex").value<int>(-1)) == row;
    if (current == storedValue(currentIndex()).value<bool>()) return;
    // Stored before the announcement, so that observers read the new value.
    setStoredValue(currentIndex(), ZVariant::fromValue(current));
    notifyPropertyChanged(currentIndex());
}

void ZTavoListViewAttached::propertyChanged(ZObject *, int) { refresh(); }
