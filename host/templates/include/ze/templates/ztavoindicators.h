// The indicator, scrolling and container templates: busy and progress indicators, page
// indicators, scroll bars and indicators, the panes (Pane, Frame, Page, GroupBox, ToolBar,
// ScrollView), tool separators, tab bars and the swipe, stack and split views, with the attached
// objects `ScrollBar`, `ScrollIndicator` and `SplitHandle`. Each is declared as data in
// ztavoindicators.cpp; the few with behaviour of their own say so here.
#pragma once

#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavoheaderfooter.h"
#include "ze/templates/ztavotemplateclasses.h"

// The rest are rows of ztavotemplateclasses.def; these are declared and constructed by hand.
// Follows its header and footer items for their implicit sizes and lays them out across its
// width, the header at the top and the footer at the bottom, each as high as it wants; its content
// goes between them.
class ZTavoPage : public ZTavoPane {
    ZE_OBJECT
public:
    explicit ZTavoPage(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoPage*"

protected:
    ZTavoItem::Geometry contentArea() const override { return headerFooter_.between(ZTavoPane::contentArea()); }

private:
    ZTavoHeaderFooter headerFooter_{this};
};
ZE_DECLARE_HOST_CLASS(ZTavoGroupBox, ZTavoFrame) // follows its label item
// Shows its content children in a flickable, its content item (made when the first child comes,
// unless one is given), whose content size is the view's content size.
class ZTavoScrollView : public ZTavoPane, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoScrollView(ZObject *parent = nullptr);
    ~ZTavoScrollView() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoScrollView*"
    void contentChildrenChanged() override;

protected:
    void layOutContentChildren(const ZTavoItem::Geometry &area) override;

private:
    ZTavoFlickable *flickable() const;
    void propertyChanged(ZObject *object, int propertyIndex) override;
};
// Its current tab is checked and no other, and a tab checked makes it the current one.
class ZTavoTabBar : public ZTavoContainer, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoTabBar(ZObject *parent = nullptr);
    ~ZTavoTabBar() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoTabBar*"

private:
    void follow();
    void checkCurrent();
    void propertyChanged(ZObject *object, int propertyIndex) override;
    std::vector<ZPointer<ZTavoItem>> tabs_; // whose `checked` is followed
    bool syncing_ = false;
};

// Its pages, in its list, are each as large as the list and lie side by side along it.
class ZTavoSwipeView : public ZTavoContainer, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoSwipeView(ZObject *parent = nullptr);
    ~ZTavoSwipeView() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoSwipeView*"

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
};

// Makes one handle from its `handle` component between each two of its items (as items come and
// go, only the handles they add or drop) and places items and handles one after another along its
// orientation (each keeps its own size).
class ZTavoSplitView : public ZTavoContainer, private ZPropertyObserver, private ZDeferredUpdate::Client {
    ZE_OBJECT
public:
    explicit ZTavoSplitView(ZObject *parent = nullptr);
    ~ZTavoSplitView() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoSplitView*"
    int handleCount() const { return int(handles_.size()); }
    ZTavoItem *handleAt(int index) const;

private:
    void updateHandles();
    void place();
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void deferredUpdate() override { updateHandles(); }
    std::vector<ZPointer<ZTavoItem>> handles_;
    ZPointer<ZObject> handlesFrom_; // the component the handles were made from
    bool making_ = false;
};

// Shows its `initialItem` (an item, or a component it makes one of) as its current item, one
// deep, filling the view; the item it made goes with it or with the next initial item.
class ZTavoStackView : public ZTavoControl, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoStackView(ZObject *parent = nullptr);
    ~ZTavoStackView() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoStackView*"
    // For the `initialItem` setter.
    void showInitialItem();

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void place();
    ZPointer<ZTavoItem> current_;
    ZPointer<ZObject> made_; // what it made of a component
};

namespace ZTavoTemplates {
// Registers ScrollBar, ScrollIndicator and SplitHandle, which carry attached objects; called with
// the module's elements.
void registerIndicatorElements();
} // namespace ZTavoTemplates
