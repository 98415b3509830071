#include "ze/tavo/ztavolayoutrounds.h"

#include "ze/dek/zdekrebuildguard.h"
#include "ze/tavo/ztavoitem.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {
// The property a change of `property` of `object` passes on from: an item's width or height that
// neither it nor a layout decides is its implicit size, whose binding the loop goes through.
int passedFrom(const ZObject *object, int property) {
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    const auto *i = ze_objectcast<ZTavoItem>(object);
    if (!i || (property != item.width && property != item.height) || i->isPropertyWritten(property)) return property;
    if (const std::optional<ZTavoItem::Geometry> &laidOut = i->laidOutGeometry(); laidOut && !laidOut->positionOnly)
        return property;
    return property == item.width ? item.implicitWidth : item.implicitHeight;
}
} // namespace

void ZTavoLayoutRounds::beginRound() {
    running_ = true;
    changes_.clear();
}

void ZTavoLayoutRounds::note(ZObject *object, int property, bool ofItem) {
    if (!running_) return;
    // A change that a binding's write brings (an implicit size computed from a padding that is
    // bound) passes through that binding.
    ZObject *target = nullptr;
    int written = -1;
    if (ZDekRebuildGuard::writtenByBinding(object, &target, &written)) {
        object = target;
        property = written;
    }
    changes_.push_back(Change{object, property, ofItem});
}

void ZTavoLayoutRounds::end(bool settled, const char *through) {
    running_ = false;
    std::vector<Change> changes = std::move(changes_);
    changes_.clear();
    if (settled) return;
    const bool ofItems = std::any_of(changes.begin(), changes.end(), [](const Change &c) { return c.ofItem && c.object; });
    // A property told of twice in the round is one binding: reported once, in the order of the changes.
    std::set<std::pair<const ZObject *, int>> reported;
    for (const Change &c : changes)
        if (ZObject *object = c.object.data(); object && c.ofItem == ofItems) {
            const int property = passedFrom(object, c.property);
            if (reported.insert({object, property}).second) ZDekRebuildGuard::reportLoop(object, property, through);
        }
}
