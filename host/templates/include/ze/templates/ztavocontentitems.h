// ZTavoContentItems: the items a container, a pane or a popup holds. Apart from the classes that
// hold them so that a base class (ZTavoPopup) can hold them before the class table is declared.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/tavo/ztavolayoutrounds.h"
#include "ze/zdeferredupdate.h"
#include "ze/zobject.h"

#include <functional>
#include <unordered_set>
#include <vector>

// The items a container, a pane or a popup holds: written inside it (its `contentData`), added by
// code, or made by a Repeater written among them, whose instances stand where the repeater
// stands, in order, and follow its model. A container's document view shows them (its content
// model); a pane lays them out in its content area. A change of them is announced as a change of
// the owner's `count` (and its content size), a change of one's implicit size as one of the
// owner's content size; inside a batch of updates once, when it ends. Adding N items costs N
// steps: the list is tidied after items die, once, not on every read. An announcement whose
// readers change the items' sizes again calls for another; when they keep doing so for a bounded
// number of rounds, the loop is reported and the sizes are announced no further.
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
    ZTavoLayoutRounds rounds_;
    int round_ = 0; // of announcements in a row whose readers changed the items again
    bool countPending_ = false, sizePending_ = false, announcing_ = false, cameBack_ = false;
};
