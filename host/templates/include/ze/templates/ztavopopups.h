// The popup and menu templates: ZTavoPopup (modality, dimming, close policy, margins, the content
// size its document adds paddings to) and its kinds, the dialog button box, the menu entries and
// the menu bar, and the attached `Overlay` object that names the dim components and the window's
// overlay item.
#pragma once

#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavotemplateclasses.h"

// A dialog follows its header and footer for their implicit sizes.
class ZTavoDialog : public ZTavoPopup {
    ZE_OBJECT
public:
    explicit ZTavoDialog(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoDialog*"
};

// The box makes one button from its delegate for each standard button it is given, and holds
// them (and any button added to it) as its items.
class ZTavoDialogButtonBox : public ZTavoContainer {
    ZE_OBJECT
public:
    explicit ZTavoDialogButtonBox(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoDialogButtonBox*"
    // Replaces the buttons made for the previous standard buttons by those of `standardButtons`.
    void makeStandardButtons();

private:
    std::vector<ZPointer<ZTavoItem>> made_;
};
