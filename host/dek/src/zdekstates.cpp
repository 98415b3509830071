// States: an item's `states` hold State objects whose PropertyChanges change properties of other
// objects while the state is active. The active state is the first whose `when` holds, else the one
// the item's `state` names; entering it applies its changes (those of the states it extends first),
// leaving it restores what each property had before: its value, or its binding, which then follows
// what it reads again. Transitions run at once: there is no clock, so every property simply takes
// the value it ends at.
#include "zdekenginedata_p.h"

#include "ze/dek/zdekscenenames.h"

#include "ze/zobjectlist.h"

namespace ZDekPrivate {

using namespace dek::unit;

namespace {
// A state whose changes make another state's `when` hold (and back) would switch for ever.
constexpr int kMaxSwitchesPerChange = 16;

ZObject *objectIn(const ZVariant &v) {
    return v.isValid() && (v.metaType().flags() & ZMetaType::PointerToZObject) ? *static_cast<ZObject *const *>(v.constData())
                                                                              : nullptr;
}
std::vector<ZObject *> listIn(const ZObject *o, const char *name) {
    return o ? o->property(name).value<ZObjectList>().objects() : std::vector<ZObject *>();
}
ZString stringIn(const ZObject *o, const char *name) { return o->property(name).value<ZString>(); }
bool flagIn(const ZObject *o, const char *name, bool fallback) { return o->property(name).value<bool>(fallback); }
} // namespace

void EngineData::followStates(ZObject *owner, std::map<const ZObject *, std::vector<StateChange>> changes,
                              InstanceRoom *room) {
    if (!owner || listIn(owner, ZDekSceneNames::states).empty()) return;
    auto group = std::make_unique<StateGroup>(this, owner, std::move(changes));
    StateGroup *raw = group.get();
    stateGroups_[owner] = std::move(group);
    raw->update(room);
}

// ---- one item's states ----

struct StateGroup::Saved {
    ZPointer<ZObject> target;
    int property = -1;
    bool restore = true;    // the PropertyChanges' restoreEntryValues
    bool written = false;   // whether the property held a value of its own (else it is reset)
    ZVariant value;
    std::unique_ptr<Binding> binding; // the binding the state replaced
    ZPointer<ZObject> bindingScope;   // the object its names are read from, when another
    std::optional<ZDekEngine::ValueSource> source;
};

StateGroup::StateGroup(EngineData *d, ZObject *owner, std::map<const ZObject *, std::vector<StateChange>> changes)
    : d_(d), owner_(owner), changes_(std::move(changes)) {
    watch(owner);
    for (ZObject *state : listIn(owner, ZDekSceneNames::states)) watch(state);
}

StateGroup::~StateGroup() {
    for (ZPointer<ZObject> &w : watched_)
        if (ZObject *o = w.data()) o->removePropertyObserver(this);
}

void StateGroup::watch(ZObject *object) {
    object->addPropertyObserver(this, -1);
    watched_.emplace_back(object);
}

void StateGroup::propertyChanged(ZObject *object, int propertyIndex) {
    const ZMetaPropertyDecl *decl = object->metaObject()->property(propertyIndex);
    if (!decl || !decl->name) return;
    const std::string_view name = decl->name;
    using namespace ZDekSceneNames;
    const bool decisive = object == owner_ ? name == state || name == states
                                           : name == when || name == stateName || name == extend;
    if (decisive) update();
}

void StateGroup::objectDestroyed(ZObject *object) {
    if (object == owner_) {
        d_->forgetStates(object); // destroys this group: nothing may follow
        return;
    }
    if (object == active_) leave();
}

ZObject *StateGroup::choose() {
    ZObject *owner = owner_;
    const std::vector<ZObject *> states = listIn(owner, ZDekSceneNames::states);
    for (ZObject *s : states) {
        const int when = s->metaObject()->indexOfProperty(ZDekSceneNames::when);
        // A `when` that nothing set chooses nothing: the state is then chosen by name only.
        const bool set = when >= 0 && (s->isPropertyWritten(when) || d_->graph.hasBinding(s, when));
        if (set && flagIn(s, ZDekSceneNames::when, false)) {
            activeByWhen_ = true;
            return s;
        }
    }
    ZString wanted = stringIn(owner, ZDekSceneNames::state);
    if (activeByWhen_ && active_ && wanted == stringIn(active_, ZDekSceneNames::stateName)) {
        // The state its `when` chose ends with it: the item goes back to the default state.
        wanted = ZString();
        const int stateIndex = owner->metaObject()->indexOfProperty(ZDekSceneNames::state);
        d_->graph.engineWrite(owner, stateIndex, {}, ZVariant::fromValue(wanted));
    }
    activeByWhen_ = false;
    if (wanted.isEmpty()) return nullptr;
    for (ZObject *s : states)
        if (stringIn(s, ZDekSceneNames::stateName) == wanted) return s;
    d_->evaluator.addWarning(std::string("State \"") + wanted.toUtf8() + "\" does not exist in " +
                           owner->metaObject()->className());
    return nullptr;
}

void StateGroup::update(InstanceRoom *room) {
    if (updating_) {
        again_ = true; // the running update chooses again once it is done
        return;
    }
    updating_ = true;
    for (int round = 0;; ++round) {
        again_ = false;
        ZObject *next = choose();
        if (next != active_) {
            if (round == kMaxSwitchesPerChange) {
                d_->evaluator.reportError(std::string("the states of ") + owner_->metaObject()->className() +
                                " do not settle: their changes keep switching them");
                break;
            }
            leave();
            enter(next, room);
        }
        if (!again_) break;
    }
    updating_ = false;
}

void StateGroup::enter(ZObject *state, InstanceRoom *room) {
    active_ = state;
    if (!state) return;
    if (activeByWhen_) {
        // The item's `state` names the state its `when` chose.
        ZObject *owner = owner_;
        const ZString name = stringIn(state, ZDekSceneNames::stateName);
        if (stringIn(owner, ZDekSceneNames::state) != name)
            d_->graph.engineWrite(owner, owner->metaObject()->indexOfProperty(ZDekSceneNames::state), {},
                            ZVariant::fromValue(name));
    }
    // The states it extends come first, the farthest first; each once.
    std::vector<ZObject *> chain{state};
    const std::vector<ZObject *> states = listIn(owner_, ZDekSceneNames::states);
    for (ZObject *s = state; s;) {
        const ZString base = stringIn(s, ZDekSceneNames::extend);
        s = nullptr;
        if (base.isEmpty()) break;
        for (ZObject *candidate : states)
            if (stringIn(candidate, ZDekSceneNames::stateName) == base &&
                std::find(chain.begin(), chain.end(), candidate) == chain.end())
                s = candidate;
        if (s) chain.push_back(s);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (ZObject *changes : listIn(*it, "changes"))
            if (auto found = changes_.find(changes); found != changes_.end())
                for (const StateChange &change : found->second) applyChange(changes, change, room);
}

void StateGroup::leave() {
    active_ = nullptr;
    // The latest change first, so that a property changed twice gets its first value back.
    while (!saved_.empty()) {
        std::unique_ptr<Saved> s = std::move(saved_.back());
        saved_.pop_back();
        ZObject *target = s->target.data();
        if (!target) continue;
        d_->graph.removeBinding(target, s->property); // the state's own binding of it
        if (!s->restore) continue;
        const bool scopeGone = s->binding && s->binding->scope && s->binding->scope != target && !s->bindingScope;
        if (s->binding && !scopeGone) {
            d_->graph.reattachBinding(std::move(s->binding));
        } else if (s->written) {
            d_->graph.engineWrite(target, s->property, {}, s->value);
        } else {
            BindingGraph::EngineChanges engineChanges(d_->graph);
            target->resetProperty(s->property);
        }
        if (s->source) d_->graph.setSource(target, s->property, *s->source);
        else d_->graph.clearSource(target, s->property);
    }
}

void StateGroup::applyChange(ZObject *changes, const StateChange &c, InstanceRoom *room) {
    const Document &doc = *c.doc;
    const std::string name = doc.str(c.binding.name);
    // The object changed: the PropertyChanges' `target`, or the end of a path of groups whose
    // first name is the target's property or an id.
    ZObject *target = objectIn(changes->property(ZDekSceneNames::target));
    for (size_t i = 0; i < c.path.size(); ++i) {
        const std::string &group = c.path[i];
        int index = target ? target->metaObject()->indexOfProperty(group) : -1;
        if (i == 0 && index < 0) {
            target = Evaluator::findId(c.ctx.get(), group);
            continue;
        }
        target = index >= 0 ? objectIn(target->readProperty(index)) : nullptr;
    }
    auto fail = [&](const std::string &why) { d_->evaluator.reportError(doc.where(c.binding.location) + ": PropertyChanges: " + why); };
    if (!target) return fail("no object to change \"" + name + "\"");
    const int property = target->metaObject()->indexOfProperty(name);
    if (property < 0)
        return fail(std::string(target->metaObject()->className()) + " has no property \"" + name + "\"");

    bool known = false;
    for (const auto &s : saved_) known = known || (s->target.data() == target && s->property == property);
    if (!known) {
        auto s = std::make_unique<Saved>();
        s->target = target;
        s->property = property;
        s->restore = flagIn(changes, "restoreEntryValues", true);
        s->written = target->isPropertyWritten(property);
        s->value = target->readProperty(property);
        if (ZDekEngine::ValueSource src = d_->graph.sourceOf(target, property); src != ZDekEngine::Default) s->source = src;
        s->binding = d_->graph.detachBinding(target, property);
        if (s->binding) s->bindingScope = s->binding->scope;
        saved_.push_back(std::move(s));
    }

    if (bindingKind(c.binding) == BindingKind::Script) {
        Binding *b = d_->graph.addBinding(target, property, kNoField, c.binding.value, c.binding.location, c.ctx,
                                          target, room);
        if (!flagIn(changes, "explicit", false)) return d_->graph.run(b, room);
        // An explicit change is evaluated once: the value stays, the binding does not.
        ZVariant value;
        const bool ok = d_->evaluator.evaluateOnce(b, &value);
        d_->graph.removeBinding(target, property);
        if (ok) {
            d_->graph.engineWrite(target, property, {}, value);
            d_->graph.setSource(target, property, ZDekEngine::Constant, room);
        }
        return;
    }
    ZVariant value;
    if (!constantValue(doc, c.binding, target->metaObject()->property(property)->type, &value))
        return fail("cannot assign this value to \"" + name + "\"");
    d_->graph.removeBinding(target, property);
    d_->graph.engineWrite(target, property, {}, value);
    d_->graph.setSource(target, property, ZDekEngine::Constant, room);
}

} // namespace ZDekPrivate
