/*
 * Implements actions, the groups that keep at most one member checked while exclusive, and the
 * attached property that puts a button in a group. Both group classes hand their members to one
 * shared helper, which observes each member's `checked` property, unchecks the others when needed
 * and tells the group which of its properties to announce. The checked member and the member list
 * are worked out from the helper on each read, so those announcements are what lets readers know
 * of a change. Attached objects move buttons between groups through the same add and remove calls.
 */
#include "ze/templates/ztavononvisual.h"

#include "ze/dek/zdekmodels.h"
#include "ze/zobjectlist.h"
#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

#include <algorithm>

using namespace ZTavoTemplates;

// The members of an action or button group: while the group is exclusive, a member that becomes
// checked unchecks the others; `current` names the group's property for the checked member and
// `list` (if any) the one that lists the members.
class ZTavoExclusiveSet : private ZPropertyObserver {
public:
    // Both names are kept as pointers, so they must outlive the set; the groups pass literals. An
    // action group gives no `list`, which turns announceList into a no-op.
    ZTavoExclusiveSet(ZObject *group, const char *current, const char *list = nullptr)
        : group_(group), current_(current), list_(list) {}
    // Members are not owned and can outlive the set, so each living one must be told to stop
    // reporting to it.
    ~ZTavoExclusiveSet() override {
        for (auto &m : members_)
            if (ZObject *o = m.data()) o->removePropertyObserver(this);
    }
    // Null and repeated members are ignored, so no member is observed twice. In an exclusive group
    // a newcomer that is already checked wins: if A is checked and B joins checked, A is
    // unchecked.
    void add(ZObject *member) {
        if (!member || contains(member)) return;
        members_.push_back(ZPointer<ZObject>(member));
        member->addPropertyObserver(this, member->metaObject()->indexOfProperty("checked"));
        if (member->property("checked").value<bool>()) uncheckOthers(member);
        announce();
        announceList();
    }
    // The member keeps its `checked` state when it leaves. The current member is announced
    // regardless of whether it was the one removed.
    void remove(ZObject *member) {
        if (!member || !contains(member)) return;
        member->removePropertyObserver(this);
        std::erase_if(members_, [member](const ZPointer<ZObject> &p) { return p.data() == member; });
        announce();
        announceList();
    }
    std::vector<ZObject *> members() const {
        std::vector<ZObject *> out;
        for (auto &m : members_)
            if (ZObject *o = m.data()) out.push_back(o);
        return out;
    }
    // Returns the first checked member in the order they joined, which matters when a group that
    // is not exclusive has several.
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
        if (!group_->property("exclusive").value<bool>()) return;
        // Works on a copy because each write can run code that adds or removes members, which
        // would invalidate an iterator into `members_`. The copied pointers read null for a member
        // destroyed on the way.
        for (auto m : std::vector<ZPointer<ZObject>>(members_))
            if (ZObject *o = m.data(); o && o != keep && o->property("checked").value<bool>())
                o->setProperty("checked", ZVariant::fromValue(false));
    }
    void announce() { group_->notifyPropertyChanged(group_->metaObject()->indexOfProperty(current_)); }
    void announceList() {
        if (list_) group_->notifyPropertyChanged(group_->metaObject()->indexOfProperty(list_));
    }
    // Unchecking the others calls this again for each of them, but with `checked` false, so the
    // nested call only announces and the recursion stops there.
    void propertyChanged(ZObject *object, int) override {
        if (object->property("checked").value<bool>()) uncheckOthers(object);
        announce();
    }
    // Relies on the weak pointer to the dying object already reading null, which is how its entry
    // is found.
    void objectDestroyed(ZObject *) override {
        std::erase_if(members_, [](const ZPointer<ZObject> &p) { return p.isNull(); });
        announce();
        announceList();
    }
    // A plain pointer is enough because the group owns the set through a unique_ptr, so the set
    // does not outlive it.
    ZObject *group_;
    const char *current_, *list_;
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
    // A copy of the whole declaration under another name: both methods run ZTavoAction::trigger,
    // so a change there affects both.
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
    // `checkedAction` lists no dependencies; its change notices come from the set, which knows
    // when a member is checked, joins or leaves.
    return ZClassDecl("ZTavoActionGroup", &ZObject::staticMetaObject)
        .property<bool>("enabled", true)
        .property<bool>("exclusive", true)
        .computed<ZObject *>("checkedAction",
                             [](const ZObject *o) {
                                 return static_cast<const ZTavoActionGroup *>(o)->checkedAction();
                             })
        .data();
}

namespace {
// The objects a list value holds (`[first, second]`, or a list of objects); others are skipped.
std::vector<ZObject *> objectsIn(const ZVariant &value) {
    // A value may arrive wrapped in another variant, so one layer is taken off here and one from
    // each list element below.
    const ZVariant *held = value.get<ZVariant>();
    const ZVariant &v = held ? *held : value;
    std::vector<ZObject *> out;
    auto add = [&out](const ZVariant &e) {
        const ZVariant *inner = e.get<ZVariant>();
        const ZVariant &x = inner ? *inner : e;
        if (x.isValid() && (x.metaType().flags() & ZMetaType::PointerToZObject))
            if (ZObject *o = *static_cast<ZObject *const *>(x.constData())) out.push_back(o);
    };
    // Tries the two list types first and otherwise treats the value as a single object, so writing
    // one button without a list works too.
    if (const ZDekList *list = v.get<ZDekList>())
        for (const ZVariant &e : *list) add(e);
    else if (const ZObjectList *objects = v.get<ZObjectList>())
        for (ZObject *o : objects->objects()) out.push_back(o);
    else
        add(v);
    return out;
}

// `buttons`: the group's buttons as a list; writing a list makes those buttons the members.
ZMetaPropertyDecl buttonsProperty() {
    ZMetaPropertyDecl p;
    p.name = "buttons";
    p.type = ZMetaType::fromType<ZVariant>();
    p.flags = ZMetaPropertyDecl::Default;
    // Builds a new list on each read, in the order the buttons joined; changing the returned list
    // does not change the group.
    p.getter = [](const ZObject *o) {
        ZDekList list;
        for (ZObject *b : static_cast<const ZTavoButtonGroup *>(o)->buttons()) list.push_back(ZVariant::fromValue(b));
        return ZVariant::fromValue(list);
    };
    // Objects that are not buttons are dropped before the members are replaced, so a value without
    // any buttons empties the group.
    p.setter = [](ZObject *o, const ZVariant &value) {
        std::vector<ZTavoAbstractButton *> buttons;
        for (ZObject *b : objectsIn(value))
            if (auto *button = ze_objectcast<ZTavoAbstractButton>(b)) buttons.push_back(button);
        static_cast<ZTavoButtonGroup *>(o)->setButtons(buttons);
    };
    return p;
}
} // namespace

ZMetaObject::Data buttonGroupData() {
    return ZClassDecl("ZTavoButtonGroup", &ZObject::staticMetaObject)
        .property<bool>("exclusive", true)
        .raw(buttonsProperty())
        .computed<ZObject *>("checkedButton",
                             [](const ZObject *o) {
                                 return static_cast<const ZTavoButtonGroup *>(o)->checkedButton();
                             })
        .data();
}

ZMetaObject::Data buttonGroupAttachedData() {
    // The group a button belongs to; writing it moves the button to that group.
    ZMetaPropertyDecl group;
    group.name = "group";
    group.type = ZMetaType(&ZTavoButtonGroup::pointerMetaType);
    group.flags = ZMetaPropertyDecl::Default;
    group.defaultValue = ZVariant(group.type);
    group.setter = [](ZObject *o, const ZVariant &value) {
        // An invalid value or one without an object becomes null, which setGroup takes as leaving
        // the current group.
        ZObject *g = value.isValid() && (value.metaType().flags() & ZMetaType::PointerToZObject)
                         ? *static_cast<ZObject *const *>(value.constData())
                         : nullptr;
        static_cast<ZTavoButtonGroupAttached *>(o)->setGroup(ze_objectcast<ZTavoButtonGroup>(g));
    };
    return ZClassDecl("ZTavoButtonGroupAttached", &ZObject::staticMetaObject).raw(std::move(group)).data();
}
} // namespace ZTavoTemplates

ZTavoAction::ZTavoAction(ZObject *parent) : ZObject(parent) {}

// A disabled action does nothing, and one that is not checkable changes no state. Otherwise
// `checked` flips, and a group holding the action learns of it as an observer.
void ZTavoAction::trigger() {
    if (!property("enabled").value<bool>(true)) return;
    if (property("checkable").value<bool>())
        setProperty("checked", ZVariant::fromValue(!property("checked").value<bool>()));
}

ZTavoActionGroup::ZTavoActionGroup(ZObject *parent)
    : ZObject(parent), set_(std::make_unique<ZTavoExclusiveSet>(this, "checkedAction")) {}
// Defaulted here and not in the class body because destroying the unique_ptr needs the complete
// ZTavoExclusiveSet, which is defined above.
ZTavoActionGroup::~ZTavoActionGroup() = default;
void ZTavoActionGroup::addAction(ZTavoAction *action) { set_->add(action); }
void ZTavoActionGroup::removeAction(ZTavoAction *action) { set_->remove(action); }
ZObject *ZTavoActionGroup::checkedAction() const { return set_->checkedMember(); }

ZTavoButtonGroup::ZTavoButtonGroup(ZObject *parent)
    : ZObject(parent), set_(std::make_unique<ZTavoExclusiveSet>(this, "checkedButton", "buttons")) {}
ZTavoButtonGroup::~ZTavoButtonGroup() = default;
void ZTavoButtonGroup::addButton(ZTavoAbstractButton *button) { set_->add(button); }
void ZTavoButtonGroup::removeButton(ZTavoAbstractButton *button) { set_->remove(button); }
ZObject *ZTavoButtonGroup::checkedButton() const { return set_->checkedMember(); }
std::vector<ZObject *> ZTavoButtonGroup::buttons() const { return set_->members(); }

// Drops the members missing from the list, then adds the rest. With members A and B, writing B and
// C removes A, keeps B in place and appends C. Buttons that stay keep their old order even if the
// list names them differently.
void ZTavoButtonGroup::setButtons(const std::vector<ZTavoAbstractButton *> &buttons) {
    // members() returns a copy, so removing entries inside the loop does not disturb it.
    for (ZObject *old : set_->members())
        if (std::find(buttons.begin(), buttons.end(), old) == buttons.end()) set_->remove(old);
    for (ZTavoAbstractButton *button : buttons) set_->add(button);
}

// The button is also the parent, so this object is deleted along with it.
ZTavoButtonGroupAttached::ZTavoButtonGroupAttached(ZObject *button) : ZObject(button), button_(button) {}

ZTavoButtonGroupAttached::~ZTavoButtonGroupAttached() {
    // The button leaves its group with its attached object (the two go together).
    if (ZTavoButtonGroup *old = group_.data()) old->removeButton(ze_objectcast<ZTavoAbstractButton>(button_));
}

void ZTavoButtonGroupAttached::setGroup(ZTavoButtonGroup *group) {
    auto *button = ze_objectcast<ZTavoAbstractButton>(button_);
    // Leaves the old group before joining the new one. Writing the same group again removes
    // nothing, and add() ignores the repeat. When the object attached to is not a button, `button`
    // is null: remove() ignores it and nothing is added.
    if (ZTavoButtonGroup *old = group_.data(); old && old != group) old->removeButton(button);
    group_ = group;
    if (group && button) group->addButton(button);
}

