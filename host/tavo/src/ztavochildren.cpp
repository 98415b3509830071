#include "ze/tavo/ztavochildren.h"

#include <algorithm>

namespace {
bool named(const ZObject *o, int index, const std::vector<std::string_view> &names) {
    const ZMetaPropertyDecl *decl = o->metaObject()->property(index);
    return decl && decl->name && std::find(names.begin(), names.end(), decl->name) != names.end();
}
// Bounds the rounds of a container whose layout keeps changing what it follows.
constexpr int kMaxRounds = 8;
} // namespace

ZTavoChildrenWatch::ZTavoChildrenWatch(ZTavoItem *container, std::vector<std::string_view> ownProperties,
                                       std::vector<std::string_view> childProperties, std::function<void(bool)> changed)
    : container_(container), own_(std::move(ownProperties)), ofChildren_(std::move(childProperties)),
      changed_(std::move(changed)) {
    own_.push_back("children");
    container_->addPropertyObserver(this, -1);
}

ZTavoChildrenWatch::~ZTavoChildrenWatch() {
    container_->removePropertyObserver(this);
    for (ZPointer<ZTavoItem> &child : children_)
        if (ZTavoItem *c = child.data()) c->removePropertyObserver(this);
}

void ZTavoChildrenWatch::watchChildren() {
    for (ZPointer<ZTavoItem> &child : children_)
        if (ZTavoItem *c = child.data()) c->removePropertyObserver(this);
    children_.clear();
    for (ZTavoItem *c : container_->childItems()) {
        c->addPropertyObserver(this, -1);
        children_.emplace_back(c);
    }
}

void ZTavoChildrenWatch::propertyChanged(ZObject *object, int index) {
    if (object != container_) {
        if (named(object, index, ofChildren_)) run(true);
        return;
    }
    if (!named(object, index, own_)) return;
    const bool children = named(object, index, {"children"});
    if (children) watchChildren();
    run(children);
}

void ZTavoChildrenWatch::objectDestroyed(ZObject *object) {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [object](const ZPointer<ZTavoItem> &c) { return !c || c.data() == object; }),
                    children_.end());
}

void ZTavoChildrenWatch::deferredUpdate() {
    const bool ofChildren = deferredOfChildren_;
    deferredOfChildren_ = false;
    run(ofChildren);
}

void ZTavoChildrenWatch::run(bool ofChildren) {
    if (ZDeferredUpdate::defer(this)) {
        deferredOfChildren_ = deferredOfChildren_ || ofChildren;
        return;
    }
    if (running_) {
        again_ = true;
        againOfChildren_ = againOfChildren_ || ofChildren;
        return;
    }
    running_ = true;
    for (int round = 0; round < kMaxRounds; ++round) {
        again_ = againOfChildren_ = false;
        changed_(ofChildren);
        if (!again_) break;
        ofChildren = againOfChildren_;
    }
    running_ = false;
}
