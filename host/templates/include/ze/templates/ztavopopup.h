// ZTavoPopup, the base of the popup templates. Apart from ztavopopups.h because the class table
// declares the popups that are all declaration (Drawer, ToolTip) once this base is declared.
#pragma once

#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavocontentitems.h"
#include "ze/templates/ztavocontrol.h"

// A popup opens into the overlay of the window that shows its parent: open() makes the overlay its
// visual parent and, while it is modal or dimmed, puts the overlay's dim item in front of the
// window's content and behind the popup, made from the popup's attached `Overlay.modal` or
// `Overlay.modeless` component and as large as the window. close() takes both away again. A
// popup outside a window does not open. The items written inside a popup are its content
// children, laid out in its content area (a menu's are its entries, which its list shows).
class ZTavoPopup : public ZTavoControl {
    ZE_OBJECT
public:
    explicit ZTavoPopup(ZObject *parent = nullptr);
    ~ZTavoPopup() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoPopup*"
    // Both run what the popup's dim item and its readers do, which may call them again: a call
    // while either runs is ignored (open() then answers false).
    bool open();
    void close();
    ZTavoItem *dimItem() const { return dim_.data(); }
    ZTavoContentItems &content() { return content_; }
    const ZTavoContentItems &content() const { return content_; }

private:
    ZTavoContentItems content_;
    ZPointer<ZTavoItem> dim_, parentBefore_;
    bool changing_ = false; // open() or close() is running
};
