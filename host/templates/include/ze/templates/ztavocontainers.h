// Templates that hold other items: ZTavoContainer (a list of content children and a content size)
// and ZTavoApplicationWindow (the top-level window with its colour and palette).
#pragma once

#include "ze/tavo/ztavoitemholder.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavocontentitems.h"
#include "ze/templates/ztavocontrol.h"

#include <vector>

class ZTavoContainer : public ZTavoControl, public ZTavoItemHolder {
    ZE_OBJECT
public:
    explicit ZTavoContainer(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoContainer*"

    int count() const { return content_.count(); }
    ZTavoItem *itemAt(int index) const { return content_.at(index); }
    void addItem(ZTavoItem *item) { insertItem(count(), item); }
    // Out-of-range indexes are clamped; a null item or one already held is ignored.
    void insertItem(int index, ZTavoItem *item) { content_.insert(index, item); }
    void removeItem(int index) { content_.remove(index); }
    const ZTavoContentItems &content() const { return content_; }
    ZTavoContentItems &content() { return content_; }

    int heldItemCount() const override { return count(); }
    ZTavoItem *heldItem(int index) const override { return itemAt(index); }

private:
    ZTavoContentItems content_;
};

// A pane and the panes built on it (Frame, GroupBox, Page, ScrollView, ToolBar) hold the items written
// inside them as content children, sized from and laid out in their content area.
class ZTavoPane : public ZTavoControl {
    ZE_OBJECT
public:
    explicit ZTavoPane(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoPane*"
    ZTavoContentItems &content() { return content_; }

private:
    ZTavoContentItems content_;
};

// A window: its size, its overlay for popups (ZTavoWindow) and the items it lays out.
class ZTavoApplicationWindow : public ZTavoWindow, public ZTavoFontOwner, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoApplicationWindow(ZObject *parent = nullptr);
    ~ZTavoApplicationWindow() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoApplicationWindow*"

    ZTavoPalette *palette() const { return palette_; }
    const ZTavoInheritedFont &inheritedFont() const override { return font_; }
    void itemPropertyWritten(const char *name);

private:
    // The menu bar, the header below it and the footer span the window, each as high as it wants.
    void layOutBars();
    void propertyChanged(ZObject *object, int propertyIndex) override;
    std::vector<std::unique_ptr<ZTavoItemLink>> links_;
    std::vector<ZPointer<ZTavoItem>> bars_; // the menu bar, header and footer laid out last
    ZTavoPalette *palette_ = nullptr;
    ZTavoInheritedFont font_{this};
};

#include "ze/templates/ztavotemplateclasses.h"
