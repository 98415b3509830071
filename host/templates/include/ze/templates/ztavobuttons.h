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

// The button kinds (Button, RoundButton, ToolButton, TabButton, DelayButton) and the indicator
// buttons are all declaration: rows of ztavotemplateclasses.def.
#include "ze/templates/ztavotemplateclasses.h"
