// The states of an item and the changes its PropertyChanges make (zdekstates.cpp). Private to
// libZe6Dek.
#pragma once

#include "zdekbinding_p.h"
#include "zdekdocument_p.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZDekPrivate {

class EngineData;

// One change a PropertyChanges object makes while its state is active: a binding of the document
// (constant or script) of a property of the object's `target`, or of an object reached by a path
// of group names from an id (`control.contentItem.opacity`).
struct StateChange {
    std::shared_ptr<Document> doc;
    dek::unit::BindingRecord binding; // its name is the property's
    std::shared_ptr<Context> ctx;
    std::vector<std::string> path; // the group names before the property; empty: of `target`
};

// The value of a constant binding record as a value of `type`; false when it cannot be one.
bool constantValue(const Document &doc, const dek::unit::BindingRecord &b, ZMetaType type, ZVariant *out);

// The states of one item: follows its `state`, its `states` and each state's `when`, `name` and
// `extend`; applies the chosen state's changes and, on leaving it, restores what the properties
// had before (values, and bindings with their dependencies).
class StateGroup : public ZPropertyObserver {
public:
    StateGroup(EngineData *d, ZObject *owner, std::map<const ZObject *, std::vector<StateChange>> changes);
    ~StateGroup() override;
    StateGroup(const StateGroup &) = delete;
    StateGroup &operator=(const StateGroup &) = delete;
    // Chooses the state again and applies it when it differs from the active one (what its
    // changes make in `room`, given while the item is built).
    void update(InstanceRoom *room = nullptr);

private:
    struct Saved; // what one property had before the active state changed it
    ZObject *choose();
    void enter(ZObject *state, InstanceRoom *room);
    void leave();
    void applyChange(ZObject *changes, const StateChange &change, InstanceRoom *room);
    void watch(ZObject *object);
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;

    EngineData *d_;
    ZObject *owner_;  // the group goes with it
    std::map<const ZObject *, std::vector<StateChange>> changes_; // by PropertyChanges object
    std::vector<ZPointer<ZObject>> watched_;
    ZObject *active_ = nullptr; // one of the watched states, forgotten when it goes
    bool activeByWhen_ = false;
    std::vector<std::unique_ptr<Saved>> saved_;
    bool updating_ = false, again_ = false;
};

} // namespace ZDekPrivate
