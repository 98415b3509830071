// What the attached `ScrollBar` and `ScrollIndicator` objects share: the bars they hold belong to
// the flickable they are attached to. Each bar takes the flickable as its parent item when it has
// none, lies along the flickable's right or bottom edge unless its own bindings place it, and shows
// the part of the content in view: `size` is the visible fraction (1 when everything fits) and
// `position` where the view starts, both as fractions of the content, following every change of
// the flickable's size, content size and content position. Attached to a control that is no
// flickable (a scroll view), the bars measure the control's available size against its content
// size, or the flickable the control holds as its content item.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/zdeferredupdate.h"
#include "ze/zobject.h"

#include <array>

class ZTavoScrollAttached : public ZObject, private ZPropertyObserver, private ZDeferredUpdate::Client {
public:
    explicit ZTavoScrollAttached(ZObject *attachee);
    ~ZTavoScrollAttached() override;

    // For the `horizontal` and `vertical` setters: the bar now held there (null for none).
    void barWritten(bool vertical, ZObject *bar);

private:
    enum Axis { Horizontal, Vertical };
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;
    void deferredUpdate() override { update(); }
    // Watches what the bars are measured from again (the control's content item may change).
    void rewatch();
    void update();
    void place(Axis axis, ZTavoItem *bar, ZTavoItem *flickable);

    ZPointer<ZTavoItem> attachee_;  // the item this object is attached to (its owner)
    ZPointer<ZObject> content_;     // the flickable the attachee holds as its content item, if any
    std::array<ZPointer<ZTavoItem>, 2> bars_;
    std::array<ZPointer<ZTavoItem>, 2> parented_; // the bars this object gave the flickable as parent
    bool updating_ = false;
};
