// The item delegates: rows of lists and views. ZTavoItemDelegate adds the highlighted state to a
// button; the swipe, check, radio and switch delegates build on it. All but the swipe delegate,
// which owns its swipe group, are declarations only.
#pragma once

#include "ze/templates/ztavobuttons.h"

ZE_TAVO_TEMPLATE_CLASS(ZTavoItemDelegate, ZTavoAbstractButton)

// The swipe group of a swipe delegate (`swipe.position`, `swipe.transition`, ...): reached through
// `swipe`, owned by the delegate.
ZE_TAVO_TEMPLATE_CLASS(ZTavoSwipe, ZObject)

class ZTavoSwipeDelegate : public ZTavoItemDelegate {
    ZE_OBJECT
public:
    explicit ZTavoSwipeDelegate(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoSwipeDelegate*"
    ZTavoSwipe *swipe() const { return swipe_; }

private:
    ZTavoSwipe *swipe_;
};

ZE_TAVO_TEMPLATE_CLASS(ZTavoCheckDelegate, ZTavoItemDelegate)
ZE_TAVO_TEMPLATE_CLASS(ZTavoRadioDelegate, ZTavoItemDelegate)
ZE_TAVO_TEMPLATE_CLASS(ZTavoSwitchDelegate, ZTavoItemDelegate)
