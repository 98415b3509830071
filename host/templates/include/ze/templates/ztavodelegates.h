// The item delegates: rows of lists and views. ZTavoItemDelegate adds the highlighted state to a
// button; the swipe, check, radio and switch delegates build on it. All but the swipe delegate,
// which owns its swipe group, are declarations only.
#pragma once

#include "ze/templates/ztavotemplateclasses.h"

class ZTavoSwipeDelegate : public ZTavoItemDelegate {
    ZE_OBJECT
public:
    explicit ZTavoSwipeDelegate(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoSwipeDelegate*"
    ZTavoSwipe *swipe() const { return swipe_; }

private:
    ZTavoSwipe *swipe_;
};

