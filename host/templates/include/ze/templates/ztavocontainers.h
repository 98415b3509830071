// Templates that hold other items: ZTavoContainer (a list of content children and a content size)
// and ZTavoApplicationWindow (the top-level window with its colour and palette).
#pragma once

#include "ze/tavo/ztavoitemholder.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavocontrol.h"
#include "ze/zdeferredupdate.h"

#include <functional>
#include <unordered_set>
#include <vector>

// The items a container, a pane or a popup holds: written inside it (its `contentData`), added by
// code, or made by a Repeater written among them, whose instances stand where the repeater
// stands, in order, and follow its model. A container's document view shows them (its content
// model); a pane lays them out in its content area. A change of them is announced as a change of
// the owner's `count` (and its content size), a change of one's implicit size as one of the
// owner's content size; inside a batch of updates once, when it ends. Adding N items costs N
// steps: the list is tidied after items die, once, not on every read.
class ZTavoContentItems : private ZPropertyObserver, private ZDeferredUpdate::Client {
public:
    explicit ZTavoContentItems(ZObject *owner);
    ~ZTavoContentItems() override;
    ZTavoContentItems(const ZTavoContentItems &) = delete;
    ZTavoContentItems &operator=(const ZTavoContentItems &) = delete;

    int count() const { return int(shown().size()); }
    // The count as last announced, which the owner's `count` property reads: inside a batch of
    // updates the items a binding finds counted are those a view of them already shows.
    int announcedCount() const { return announced_; }
    ZTavoItem *at(int index) const;
    // Out-of-range indexes are clamped; a null item or one already held is ignored.
    void insert(int index, ZTavoItem *item);
    void remove(int index);
    // Takes out, in one pass, every item (not made by a repeater) for which `drop` says so.
    void removeIf(const std::function<bool(ZTavoItem *)> &drop);
    // The items of a `contentData` list that are not held yet join at the end; a repeater among
    // them gives its instances there.
    void adopt(const ZVariant &list);
    // The items' implicit sizes side by side, `spacing` apart, and the tallest of them.
    double rowWidth(double spacing) const;
    double tallest() const;

private:
    // One held item, or the place of a repeater (`repeater` set, `item` null) whose instances
    // follow it.
    struct Entry {
        ZPointer<ZTavoItem> item;
        ZPointer<ZObject> repeater;
        const ZObject *madeBy = nullptr; // the repeater that made `item`
    };
    const std::vector<ZTavoItem *> &shown() const;
    void append(Entry entry);
    void take(ZTavoItem *item);
    void release(ZTavoItem *item);
    void takeRepeated(ZObject *repeater);
    void changed(bool countChanged);
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;
    void deferredUpdate() override;
    ZObject *owner_;
    std::vector<Entry> entries_;
    std::unordered_set<const ZObject *> held_; // the items and repeaters of the entries, alive
    mutable std::vector<ZTavoItem *> shown_;  // the items in order, as last worked out
    mutable bool stale_ = false;
    int announced_ = 0;
    bool countPending_ = false, sizePending_ = false;
};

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
