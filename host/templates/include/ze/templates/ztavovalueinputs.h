// The value-input templates: ZTavoSlider, ZTavoRangeSlider (with its two ZTavoRangeSliderNode
// handles), ZTavoSpinBox (with its up and down indicator buttons), ZTavoDial and ZTavoTumbler
// (with the attached ZTavoTumblerAttached of its delegates). They own the value and its range
// and the position that follows from them; the documents give them their look.
#pragma once

#include "ze/templates/ztavobuttons.h"

#include <memory>

// Constructed by hand (ztavovalueinputs.cpp).
ZE_DECLARE_HOST_CLASS(ZTavoSlider, ZTavoControl)
ZE_DECLARE_HOST_CLASS(ZTavoDial, ZTavoControl)

class ZTavoRangeSlider;

// One handle of a range slider: its value, where it stands and the item that shows it. The item
// is drawn by the slider, so it becomes a child item of the slider.
class ZTavoRangeSliderNode : public ZObject, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoRangeSliderNode(ZObject *parent = nullptr);
    ~ZTavoRangeSliderNode() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoRangeSliderNode*"

    ZTavoRangeSlider *slider() const;
    // For the declaration's setter hook: `handle` was written.
    void handleWritten();
    // Announces the positions again whenever the slider's range, orientation or direction change.
    void followSlider();

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    std::unique_ptr<ZTavoItemLink> handle_;
};

class ZTavoRangeSlider : public ZTavoControl {
    ZE_OBJECT
public:
    explicit ZTavoRangeSlider(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoRangeSlider*"
    ZTavoRangeSliderNode *first() const { return first_; }
    ZTavoRangeSliderNode *second() const { return second_; }

private:
    ZTavoRangeSliderNode *first_;
    ZTavoRangeSliderNode *second_;
};

// The spin box: an integer between `from` and `to`, stepped by its up and down buttons, whose
// indicators are drawn by the spin box itself.
class ZTavoSpinBox : public ZTavoControl, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoSpinBox(ZObject *parent = nullptr);
    ~ZTavoSpinBox() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoSpinBox*"
    ZTavoIndicatorButton *up() const { return up_; }
    ZTavoIndicatorButton *down() const { return down_; }

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    ZTavoIndicatorButton *up_;
    ZTavoIndicatorButton *down_;
};

class ZTavoTumbler : public ZTavoControl {
    ZE_OBJECT
public:
    explicit ZTavoTumbler(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoTumbler*"
};

// `Tumbler.displacement` of a delegate: how far, in items, the delegate stands from the tumbler's
// current item. The tumbler is the nearest ancestor item that is one.
class ZTavoTumblerAttached : public ZObject, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoTumblerAttached(ZObject *attachee = nullptr);
    ~ZTavoTumblerAttached() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoTumblerAttached*"
    ZTavoTumbler *tumbler() const;
    ZObject *attachee() const { return attachee_; }

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;
    ZObject *attachee_;
    mutable ZPointer<ZTavoTumbler> tumbler_;
};
