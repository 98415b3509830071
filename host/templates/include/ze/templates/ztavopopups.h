// The popup and menu templates: ZTavoPopup (modality, dimming, close policy, margins, the content
// size its document adds paddings to) and its kinds, the dialog button box, the menu entries and
// the menu bar, and the attached `Overlay` object that names the dim components and the window's
// overlay item.
#pragma once

#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavobuttons.h"
#include "ze/templates/ztavocontainers.h"

// A popup opens into the overlay of the window that shows its parent: open() makes the overlay its
// visual parent and, while it is modal or dimmed, puts the overlay's dim item in front of the
// window's content and behind the popup, made from the popup's attached `Overlay.modal` or
// `Overlay.modeless` component and as large as the window. close() takes both away again. A
// popup outside a window does not open.
class ZTavoPopup : public ZTavoControl {
    ZE_OBJECT
public:
    explicit ZTavoPopup(ZObject *parent = nullptr);
    ~ZTavoPopup() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoPopup*"
    bool open();
    void close();
    ZTavoItem *dimItem() const { return dim_.data(); }

private:
    ZPointer<ZTavoItem> dim_, parentBefore_;
};

// The classes whose behaviour is all in their declarations.
ZE_TAVO_CLASS(ZTavoDrawer, ZTavoPopup)
ZE_TAVO_CLASS(ZTavoToolTip, ZTavoPopup)
ZE_TAVO_CLASS(ZTavoMenuItem, ZTavoAbstractButton)
ZE_TAVO_CLASS(ZTavoMenuSeparator, ZTavoControl)
ZE_TAVO_CLASS(ZTavoMenuBar, ZTavoContainer)
ZE_TAVO_CLASS(ZTavoMenuBarItem, ZTavoAbstractButton)
ZE_TAVO_CLASS(ZTavoOverlayAttached, ZObject)

// A menu holds its entries as its content items, which its document's list shows.
class ZTavoMenu : public ZTavoPopup, public ZTavoItemHolder {
    ZE_OBJECT
public:
    explicit ZTavoMenu(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoMenu*"
    ZTavoContentItems &content() { return content_; }
    int heldItemCount() const override { return content_.count(); }
    ZTavoItem *heldItem(int index) const override { return content_.at(index); }

private:
    ZTavoContentItems content_;
};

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
