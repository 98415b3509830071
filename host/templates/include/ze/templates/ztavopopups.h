// The popup and menu templates besides their base ZTavoPopup (ztavopopup.h): the dialog, the dialog
// button box, the menu, and through the class table the other kinds of popup, the menu entries, the
// menu bar and the attached `Overlay` object that names the dim components and the window's overlay
// item.
#pragma once

#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavoheaderfooter.h"
#include "ze/templates/ztavotemplateclasses.h"

#include <unordered_set>

// `ToolTip.text`, `.visible`, `.delay` and `.timeout` of an item: the item's tool tip (`toolTip`,
// made with the attached object and owned by it) shows the text and opens into the window while
// `visible` is true.
class ZTavoToolTipAttached : public ZObject {
    ZE_OBJECT
public:
    explicit ZTavoToolTipAttached(ZObject *attachee = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoToolTipAttached*"
    // Passes the attached properties on to the tool tip (after a write of one of them).
    void update();

private:
    ZTavoPopup *tip_;
};

// A menu holds its entries as its content items, which its document's list shows. In a window it
// is no taller than the window less its margins (its list can then be flicked).
class ZTavoMenu : public ZTavoPopup, public ZTavoItemHolder, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoMenu(ZObject *parent = nullptr);
    ~ZTavoMenu() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoMenu*"
    int heldItemCount() const override { return content().count(); }
    ZTavoItem *heldItem(int index) const override { return content().at(index); }

private:
    void fit();
    void propertyChanged(ZObject *, int) override { fit(); }
    ZPointer<ZTavoWindow> window_; // whose height is followed
    bool capped_ = false;
};

// The bar makes one entry from its delegate for each menu it is given and holds the entries as its
// items; the menus stay the bar's own, each named by its entry's `menu`.
class ZTavoMenuBar : public ZTavoContainer, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoMenuBar(ZObject *parent = nullptr);
    ~ZTavoMenuBar() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoMenuBar*"
    int menuCount() const { return int(menus_.size()); }
    ZTavoMenu *menuAt(int index) const;
    // Takes the menus among the items out and makes the entries again for all menus.
    void makeEntries();

private:
    void propertyChanged(ZObject *, int) override { makeEntries(); }
    // A menu and the entry made for it; `raw` names it in `known_` after it is gone.
    struct Shown {
        ZPointer<ZTavoMenu> menu;
        ZPointer<ZTavoItem> entry;
        const ZTavoMenu *raw;
    };
    std::vector<Shown> menus_;
    std::unordered_set<const ZTavoMenu *> known_;
    ZPointer<ZObject> entriesFrom_; // the delegate the entries were made from
    bool making_ = false;
};

// A dialog follows its header and footer for their implicit sizes and lays out its header, content
// and footer from top to bottom.
class ZTavoDialog : public ZTavoPopup {
    ZE_OBJECT
public:
    explicit ZTavoDialog(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoDialog*"

protected:
    ZTavoItem::Geometry contentArea() const override { return headerFooter_.between(ZTavoPopup::contentArea()); }

private:
    ZTavoHeaderFooter headerFooter_{this};
};

// The box makes one button from its delegate for each standard button it is given, and holds
// them (and any button added to it) as its items.
// Its list of buttons is as wide as its content and lies in its content area as `alignment` says
// (across the whole area while no horizontal alignment is given).
class ZTavoDialogButtonBox : public ZTavoContainer, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoDialogButtonBox(ZObject *parent = nullptr);
    ~ZTavoDialogButtonBox() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoDialogButtonBox*"
    // Replaces the buttons made for the previous standard buttons by those of `standardButtons`.
    void makeStandardButtons();

protected:
    ZTavoItem::Geometry contentArea() const override;

private:
    void propertyChanged(ZObject *, int) override { relayout(); }
    std::vector<ZPointer<ZTavoItem>> made_;
};
