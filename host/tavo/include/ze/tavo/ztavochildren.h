// ZTavoChildrenWatch: what a container that sizes itself from its child items, or lays them out,
// follows. It calls `layOut` when a child item comes or goes, when one of `childProperties` of a
// child changes, or when one of `ownProperties` of the container changes. In the first two cases
// it first announces the container's implicit width and height as changed, since they derive from
// the children. A change announced while `layOut` runs makes it run once more afterwards, not
// within itself; inside a batch of deferred updates it runs once when the batch ends. It follows
// the children one at a time as they come and go, so a container of N children costs N steps to
// fill, and one layout per batch. It counts every change it follows, as it is told of it, so that
// what the container works out from its children (its extent) is kept until the count moves.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/tavo/ztavolayoutrounds.h"
#include "ze/zdeferredupdate.h"

#include <functional>
#include <string_view>
#include <vector>

class ZTavoChildrenWatch : public ZPropertyObserver, private ZTavoItem::ChildObserver, private ZDeferredUpdate::Client {
public:
    ZTavoChildrenWatch(ZTavoItem *container, std::vector<std::string_view> ownProperties,
                       std::vector<std::string_view> childProperties, std::function<void()> layOut);
    ~ZTavoChildrenWatch() override;
    ZTavoChildrenWatch(const ZTavoChildrenWatch &) = delete;
    ZTavoChildrenWatch &operator=(const ZTavoChildrenWatch &) = delete;
    // Moves whenever a child comes or goes or a followed property of a child or of the container
    // (other than the container's own width and height) changes; stays while none does.
    unsigned changes() const { return changes_; }

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void childItemAdded(ZTavoItem *child) override;
    void childItemRemoved(ZTavoItem *child) override;
    void run(bool ofChildren);
    // While an engine builds a tree the container follows its children once, at the end.
    void deferredUpdate() override;

    ZTavoItem *container_;
    std::vector<std::string_view> own_;
    std::vector<int> ofChildren_; // indexes of item properties
    std::function<void()> layOut_;
    unsigned changes_ = 0;
    ZTavoLayoutRounds rounds_;
    bool again_ = false, againOfChildren_ = false, deferredOfChildren_ = false;
};
