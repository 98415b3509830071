// ZTavoChildrenWatch: what a container that sizes itself from its child items, or lays them out,
// follows. It calls `changed` when a child item comes or goes, when one of `childProperties` of a
// child changes (then with `ofChildren` true), or when one of `ownProperties` of the container
// changes. A change announced while `changed` runs makes it run once more afterwards, not within
// itself; inside a batch of deferred updates it runs once when the batch ends.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/zdeferredupdate.h"

#include <functional>
#include <string_view>
#include <vector>

class ZTavoChildrenWatch : public ZPropertyObserver, private ZDeferredUpdate::Client {
public:
    ZTavoChildrenWatch(ZTavoItem *container, std::vector<std::string_view> ownProperties,
                       std::vector<std::string_view> childProperties, std::function<void(bool ofChildren)> changed);
    ~ZTavoChildrenWatch() override;
    ZTavoChildrenWatch(const ZTavoChildrenWatch &) = delete;
    ZTavoChildrenWatch &operator=(const ZTavoChildrenWatch &) = delete;

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;
    void watchChildren();
    void run(bool ofChildren);
    // While an engine builds a tree the container follows its children once, at the end.
    void deferredUpdate() override;

    ZTavoItem *container_;
    std::vector<std::string_view> own_, ofChildren_;
    std::function<void(bool)> changed_;
    std::vector<ZPointer<ZTavoItem>> children_;
    bool running_ = false, again_ = false, againOfChildren_ = false, deferredOfChildren_ = false;
};
