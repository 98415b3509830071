// ZTavoComboBox: the drop-down selector. It keeps the instances of its delegate for the rows of
// its model in a ZDekInstanceModel (`delegateModel`) that the popup's list shows, derives its
// count and displayed text from the model, and follows its indicator's implicit size. Its popup
// is a ZTavoPopup (ztavopopups.h).
#pragma once

#include "ze/dek/zdekinstancemodel.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavocontrol.h"
#include "ze/templates/ztavopopups.h"

class ZTavoComboBox : public ZTavoControl {
    ZE_OBJECT
public:
    explicit ZTavoComboBox(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoComboBox*"
    ZDekInstanceModel *delegateModel() const { return instances_; }
    // The delegate or the model was written.
    void sourceWritten();

private:
    ZDekInstanceModel *instances_;
};

