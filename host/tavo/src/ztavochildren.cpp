#include "ze/tavo/ztavochildren.h"

#include <algorithm>
#include <string>

namespace {
bool named(const ZObject *o, int index, const std::vector<std::string_view> &names) {
    const ZMetaPropertyDecl *decl = o->metaObject()->property(index);
    return decl && decl->name && std::find(names.begin(), names.end(), decl->name) != names.end();
}
// Bounds the rounds of a container whose layout keeps changing what it follows.
constexpr int kMaxRounds = 8;
} // namespace

ZTavoChildrenWatch::ZTavoChildrenWatch(ZTavoItem *container, std::vector<std::string_view> ownProperties,
                                       std::vector<std::string_view> childProperties, std::function<void()> layOut)
    : container_(container), own_(std::move(ownProperties)), layOut_(std::move(layOut)) {
    own_.push_back("children");
    // A child is an item: what it is followed by are item properties, at the same index in every
    // item class.
    for (std::string_view name : childProperties) ofChildren_.push_back(ZTavoItemProperty::index(std::string(name).c_str()));
    container_->addPropertyObserver(this, -1);
    container_->setChildObserver(this);
    for (ZTavoItem *child : container_->childItems()) childItemAdded(child);
}

ZTavoChildrenWatch::~ZTavoChildrenWatch() {
    container_->setChildObserver(nullptr);
    container_->removePropertyObserver(this);
    // The container's list is the record of what is watched: a child leaves it before it goes.
    for (ZTavoItem *child : container_->childItems()) child->removePropertyObserver(this);
}

void ZTavoChildrenWatch::childItemAdded(ZTavoItem *child) {
    ++changes_;
    child->addPropertyObserver(this, -1);
}
void ZTavoChildrenWatch::childItemRemoved(ZTavoItem *child) {
    ++changes_;
    child->removePropertyObserver(this);
}

void ZTavoChildrenWatch::propertyChanged(ZObject *object, int index) {
    const bool ofChildren = object != container_;
    if (ofChildren ? std::find(ofChildren_.begin(), ofChildren_.end(), index) == ofChildren_.end()
                   : !named(object, index, own_))
        return;
    // The container's own size is what its layout fills, never part of what it works out from its
    // children (its implicit size follows them, and its size that).
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    if (ofChildren || (index != item.width && index != item.height)) ++changes_;
    rounds_.note(object, index, ofChildren); // reported if the rounds never settle
    run(ofChildren || index == ZTavoItemProperty::indexes().children);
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
    if (rounds_.running()) {
        again_ = true;
        againOfChildren_ = againOfChildren_ || ofChildren;
        return;
    }
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    for (int round = 0; round < kMaxRounds; ++round) {
        rounds_.beginRound();
        again_ = againOfChildren_ = false;
        if (ofChildren) {
            for (const int index : {item.implicitWidth, item.implicitHeight}) container_->notifyPropertyChanged(index);
            // The layout below reads the container afresh: a change of its own properties that
            // the announcement brought (a width that follows the implicit width) needs no round of
            // its own; a change of a child does, since the implicit size follows it.
            again_ = againOfChildren_;
        }
        layOut_();
        if (!again_) break;
        ofChildren = againOfChildren_;
    }
    // The rounds ran out with a change still to follow: the layout changes what it follows.
    rounds_.end(!again_, "through the layout of a container");
    again_ = againOfChildren_ = false;
}
