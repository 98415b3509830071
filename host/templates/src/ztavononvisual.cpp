/*
 * Implements actions and the two kinds of group that keep at most one member checked while
 * exclusive. Both groups hand their members to one shared helper, which observes each member's
 * `checked` property, unchecks the others and announces the group's property for the checked
 * member. An action does not know its groups: it flips its own `checked`, and the helper reacts to
 * that change.
 */
#include "ze/templates/ztavononvisual.h"

#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

#include <algorithm>

using namespace ZTavoTemplates;

// The members of an action or button group: while the group is exclusive, a member that becomes
// checked unchecks the others; `current` names the group's property for the checked member.
class ZTavoExclusiveSet : private ZPropertyObserver {
public:
    // Both pointers are kept as given: the group owns this set and so outlives it, and the name
    // has to stay valid as long, which the string literals passed below do.
    ZTavoExclusiveSet(ZObject *group, const char *current) : group_(group), current_(current) {}
    ~ZTavoExclusiveSet() override {
        for (auto &m : members_)
            if (ZObject *o = m.data()) o->removePropertyObserver(this);
    }
    void add(ZObject *member) {
        if (!member || contains(member)) return;
        members_.push_back(ZPointer<ZObject>(member));
        // The index is looked up on each member's own meta-object, since members of different
        // classes may hold `checked` at different indexes.
        member->addPropertyObserver(this, member->metaObject()->indexOfProperty("checked"));
        // A member that arrives checked wins over the one checked before it.
        if (member->property("checked").value<bool>()) uncheckOthers(member);
        announce();
    }
    void remove(ZObject *member) {
        if (!member || !contains(member)) return;
        member->removePropertyObserver(this);
        std::erase_if(members_, [member](const ZPointer<ZObject> &p) { return p.data() == member; });
        announce();
    }
    // With several members checked, as a group that is not exclusive allows, the one added first
    // is returned.
    ZObject *checkedMember() const {
        for (auto &m : members_)
            if (ZObject *o = m.data(); o && o->property("checked").value<bool>()) return o;
        return nullptr;
    }

private:
    bool contains(ZObject *member) const {
        return std::any_of(members_.begin(), members_.end(), [member](auto &p) { return p.data() == member; });
    }
    void uncheckOthers(ZObject *keep) {
        // Read at each call, so a change of `exclusive` takes effect the next time a member
        // becomes checked or a checked one is added.
        if (!group_->property("exclusive").value<bool>()) return;
        // Walks a copy, because each write below notifies observers, which may change members_.
        // The copied pointers read null for a member destroyed meanwhile.
        for (auto m : std::vector<ZPointer<ZObject>>(members_))
            if (ZObject *o = m.data(); o && o != keep && o->property("checked").value<bool>())
                o->setProperty("checked", ZVariant::fromValue(false));
    }
    void announce() { group_->notifyPropertyChanged(group_->metaObject()->indexOfProperty(current_)); }
    // With A checked, checking B comes here for B and sets A to false. That write comes here again
    // for A, which is unchecked by now, so it only announces and the recursion ends; then B's own
    // call announces.
    void propertyChanged(ZObject *object, int) override {
        if (object->property("checked").value<bool>()) uncheckOthers(object);
        announce();
    }
    void objectDestroyed(ZObject *) override {
        // Finds the dead member by its null pointer, so the pointers must already be cleared when
        // this is called.
        std::erase_if(members_, [](const ZPointer<ZObject> &p) { return p.isNull(); });
        announce();
    }
    ZObject *group_;
    const char *current_;
    std::vector<ZPointer<ZObject>> members_;
};

namespace ZTavoTemplates {
ZMetaObject::Data actionData() {
    ZMetaMethodDecl trigger{.name = "trigger",
                            .returnType = ZMetaType::fromType<void>(),
                            .invoke = [](ZObject *o, void **) {
                                static_cast<ZTavoAction *>(o)->trigger();
                                return true;
                            }};
    // Copied before trigger is moved from below. The copy keeps the handler, so both names run
    // ZTavoAction::trigger().
    ZMetaMethodDecl toggle = trigger;
    toggle.name = "toggle";
    return ZClassDecl("ZTavoAction", &ZObject::staticMetaObject)
        .property<ZString>("text", ZString())
        .raw(valueTypeProperty("icon", "ZTavoIcon"))
        .property<bool>("enabled", true)
        .property<bool>("checkable", false)
        .property<bool>("checked", false)
        .raw(variantProperty("shortcut"))
        .method(std::move(trigger))
        .method(std::move(toggle))
        .data();
}

ZMetaObject::Data actionGroupData() {
    return ZClassDecl("ZTavoActionGroup", &ZObject::staticMetaObject)
        .property<bool>("enabled", true)
        .property<bool>("exclusive", true)
        .computed<ZObject *>("checkedAction",
                             [](const ZObject *o) {
                                 return static_cast<const ZTavoActionGroup *>(o)->checkedAction();
                             })
        .data();
}

ZMetaObject::Data buttonGroupData() {
    return ZClassDecl("ZTavoButtonGroup", &ZObject::staticMetaObject)
        .property<bool>("exclusive", true)
        .computed<ZObject *>("checkedButton",
                             [](const ZObject *o) {
                                 return static_cast<const ZTavoButtonGroup *>(o)->checkedButton();
                             })
        .data();
}
} // namespace ZTavoTemplates

ZTavoAction::ZTavoAction(ZObject *parent) : ZObject(parent) {}

void ZTavoAction::trigger() {
    // An `enabled` value that does not read as a bool counts as enabled.
    if (!property("enabled").value<bool>(true)) return;
    if (property("checkable").value<bool>())
        setProperty("checked", ZVariant::fromValue(!property("checked").value<bool>()));
}

ZTavoActionGroup::ZTavoActionGroup(ZObject *parent)
    : ZObject(parent), set_(std::make_unique<ZTavoExclusiveSet>(this, "checkedAction")) {}
// Defined here because deleting the set needs its complete class, which this source file defines.
ZTavoActionGroup::~ZTavoActionGroup() = default;
void ZTavoActionGroup::addAction(ZTavoAction *action) { set_->add(action); }
void ZTavoActionGroup::removeAction(ZTavoAction *action) { set_->remove(action); }
ZObject *ZTavoActionGroup::checkedAction() const { return set_->checkedMember(); }

ZTavoButtonGroup::ZTavoButtonGroup(ZObject *parent)
    : ZObject(parent), set_(std::make_unique<ZTavoExclusiveSet>(this, "checkedButton")) {}
ZTavoButtonGroup::~ZTavoButtonGroup() = default;
void ZTavoButtonGroup::addButton(ZTavoAbstractButton *button) { set_->add(button); }
void ZTavoButtonGroup::removeButton(ZTavoAbstractButton *button) { set_->remove(button); }
ZObject *ZTavoButtonGroup::checkedButton() const { return set_->checkedMember(); }
