// The button templates: ZTavoAbstractButton (text, icon, display, press and check states, the
// indicator) and its kinds. Check boxes, radio buttons and switches share ZTavoIndicatorButton.
#pragma once

#include "ze/templates/ztavocontrol.h"

class ZTavoAbstractButton : public ZTavoControl {
    ZE_OBJECT
public:
    explicit ZTavoAbstractButton(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoAbstractButton*"

    bool isChecked() const;
    void setChecked(bool checked);
    // Called after `checked` was written, before the change is announced: resets the property
    // that the class info "CheckedResets" names, when it was written.
    virtual void checkedWritten();
};

class ZTavoButton : public ZTavoAbstractButton {
    ZE_OBJECT
public:
    explicit ZTavoButton(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoButton*"
};

class ZTavoRoundButton : public ZTavoButton {
    ZE_OBJECT
public:
    explicit ZTavoRoundButton(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoRoundButton*"
};

class ZTavoToolButton : public ZTavoButton {
    ZE_OBJECT
public:
    explicit ZTavoToolButton(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoToolButton*"
};

class ZTavoTabButton : public ZTavoAbstractButton {
    ZE_OBJECT
public:
    explicit ZTavoTabButton(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoTabButton*"
};

class ZTavoDelayButton : public ZTavoAbstractButton {
    ZE_OBJECT
public:
    explicit ZTavoDelayButton(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoDelayButton*"
};

// The buttons that draw a check, radio or switch indicator beside their text.
class ZTavoIndicatorButton : public ZTavoAbstractButton {
    ZE_OBJECT
public:
    explicit ZTavoIndicatorButton(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoIndicatorButton*"
};

class ZTavoCheckBox : public ZTavoIndicatorButton {
    ZE_OBJECT
public:
    explicit ZTavoCheckBox(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoCheckBox*"
};

class ZTavoRadioButton : public ZTavoIndicatorButton {
    ZE_OBJECT
public:
    explicit ZTavoRadioButton(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoRadioButton*"
};

class ZTavoSwitch : public ZTavoIndicatorButton {
    ZE_OBJECT
public:
    explicit ZTavoSwitch(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoSwitch*"
};
