/*
 * Declares the push, tab, delay and checkable button templates as property tables and gives their
 * shared base its little behaviour. Kinds of button differ mostly in class infos, which the
 * fallback getters read from the object's actual class at run time. Writing `checked` runs its
 * setter hook, checkedWritten(), which resets the one property named by the class info
 * `CheckedResets`, so that a check state or switch position follows `checked` again. A write of
 * `checkState` goes the other way and stores `checked` directly, past that hook.
 */
#include "ze/templates/ztavobuttons.h"

#include "ze/tavo/ztavopalette.h"
#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

#include <cstring>

using namespace ZTavoTemplates;

namespace {
void itemWritten(ZObject *o, const char *name) { static_cast<ZTavoControl *>(o)->itemPropertyWritten(name); }

// A boolean whose class-wide default is a class info ("true"/"false"), so that kinds of button
// differ in data only (tab buttons and indicator buttons are checkable, radio buttons exclusive).
ZMetaPropertyDecl classDefaultFlag(const char *name, const char *classInfoName) {
    // The getter keeps the pointer classInfoName and not a copy of the text, so pass a string
    // literal or something that lives as long as the declaration.
    return fallbackProperty<bool>(
        name,
        [classInfoName](const ZObject *o) {
            // Asks the object's own class, so for a tab button the "true" of ZTavoTabButton is
            // found before the "false" of ZTavoAbstractButton. A missing class info, or text other
            // than exactly "true", counts as false.
            const char *value = o->metaObject()->classInfoValue(classInfoName);
            return value && std::strcmp(value, "true") == 0;
        },
        {});
}

// A Ze.CheckState value by key; -1 (no state) when the Ze type does not declare it.
int checkStateValue(const char *key) {
    int value = -1;
    return enumValue("Ze", "CheckState", key, &value) ? value : -1;
}
} // namespace

namespace ZTavoTemplates {
ZMetaObject::Data abstractButtonData() {
    ZClassDecl decl("ZTavoAbstractButton", &ZTavoControl::staticMetaObject);
    ZMetaPropertyDecl checked;
    checked.name = "checked";
    checked.type = ZMetaType::fromType<bool>();
    checked.defaultValue = ZVariant::fromValue(false);
    // The hook ignores the value it is given: checkedWritten() only needs to know that a write
    // took place.
    checked.setter = [](ZObject *o, const ZVariant &) { static_cast<ZTavoAbstractButton *>(o)->checkedWritten(); };
    decl.property<ZString>("text", ZString())
        .property<bool>("pressed", false)
        // `down` shows the press unless something set it explicitly.
        .raw(fallbackProperty<bool>("down", [](const ZObject *o) {
                                        // The key is static, so the lookup by name is shared by
                                        // all buttons instead of being repeated at each read.
                                        static const PropertyKey pressed("pressed");
                                        return flag(o, pressed);
                                    }, {"pressed"}))
        .raw(std::move(checked))
        .raw(classDefaultFlag("checkable", "DefaultCheckable"))
        .raw(classDefaultFlag("autoExclusive", "DefaultAutoExclusive"))
        .property<bool>("autoRepeat", false)
        .property<int>("autoRepeatDelay", 300)
        .property<int>("autoRepeatInterval", 100)
        .property<double>("pressX", 0.0)
        .property<double>("pressY", 0.0)
        .raw(fallbackProperty<int>(
            "display",
            [](const ZObject *o) {
                // The class info holds the enum key as text. "TextBesideIcon" gives 2 through the
                // Display enumeration declared below; without a class info, or with a key the
                // enumeration lacks, the result is 0, which is IconOnly.
                const char *key = o->metaObject()->classInfoValue("DefaultDisplay");
                int value = 0;
                return key && enumValue(o->metaObject(), "Display", key, &value) ? value : 0;
            },
            {}))
        .ofEnum("Display")
        .raw(valueTypeProperty("icon", "ZTavoIcon"))
        .raw(linkedItemProperty("indicator", itemWritten))
        .computed<double>("implicitIndicatorWidth",
                          [](const ZObject *o) {
                              // The size is read from the indicator item and not from the button,
                              // so its key is bound to ZTavoItem. The declared dependency covers
                              // only a change of `indicator` itself; a change of the item's own
                              // implicit size is announced by the link that the constructor sets
                              // up with followItem().
                              static const PropertyKey indicator("indicator"), size("implicitWidth", &ZTavoItem::staticMetaObject);
                              ZTavoItem *item = itemProperty(o, indicator);
                              return item ? num(item, size) : 0.0;
                          },
                          {"indicator"})
        .computed<double>("implicitIndicatorHeight",
                          [](const ZObject *o) {
                              static const PropertyKey indicator("indicator"), size("implicitHeight", &ZTavoItem::staticMetaObject);
                              ZTavoItem *item = itemProperty(o, indicator);
                              return item ? num(item, size) : 0.0;
                          },
                          {"indicator"})
        .property("action", ZMetaType::fromType<ZObject *>())
        .enumeration("Display", {{"IconOnly", 0}, {"TextOnly", 1}, {"TextBesideIcon", 2}, {"TextUnderIcon", 3}})
        .classInfo("DefaultDisplay", "TextBesideIcon")
        .classInfo("DefaultFocusPolicy", "StrongFocus")
        .classInfo("DefaultCheckable", "false")
        .classInfo("DefaultAutoExclusive", "false");
    return decl.data();
}

ZMetaObject::Data buttonData() {
    return ZClassDecl("ZTavoButton", &ZTavoAbstractButton::staticMetaObject)
        .property<bool>("flat", false)
        .property<bool>("highlighted", false)
        .data();
}

ZMetaObject::Data roundButtonData() {
    // Round until told otherwise: half the smaller side.
    return ZClassDecl("ZTavoRoundButton", &ZTavoButton::staticMetaObject)
        .raw(fallbackProperty<double>(
            "radius",
            [](const ZObject *o) {
                // A button 40 wide and 24 high gets a radius of 12. Both sides are dependencies,
                // since either can become the smaller one.
                double w = num(o, "width"), h = num(o, "height");
                return (w < h ? w : h) * 0.5;
            },
            {"width", "height"}))
        .data();
}

ZMetaObject::Data toolButtonData() { return ZClassDecl("ZTavoToolButton", &ZTavoButton::staticMetaObject).data(); }

ZMetaObject::Data tabButtonData() {
    // These two class infos are the whole difference from a plain abstract button: they turn the
    // defaults of `checkable` and `autoExclusive` to true, and a written value still overrides
    // them.
    return ZClassDecl("ZTavoTabButton", &ZTavoAbstractButton::staticMetaObject)
        .classInfo("DefaultCheckable", "true")
        .classInfo("DefaultAutoExclusive", "true")
        .data();
}

ZMetaObject::Data delayButtonData() {
    return ZClassDecl("ZTavoDelayButton", &ZTavoAbstractButton::staticMetaObject)
        .property<int>("delay", 300)
        // How far the hold has come, 0 to 1; driven by the transition, writable for tools.
        .property<double>("progress", 0.0)
        .property("transition", ZMetaType::fromType<ZObject *>())
        .data();
}

// The check box, radio button and switch derive from this class and declare no `DefaultCheckable`
// of their own, so changing it here changes them too.
ZMetaObject::Data indicatorButtonData() {
    return ZClassDecl("ZTavoIndicatorButton", &ZTavoAbstractButton::staticMetaObject)
        .classInfo("DefaultCheckable", "true")
        .data();
}

// Adds `tristate` and `checkState` to a class that derives from ZTavoAbstractButton. The class may
// not use declareSwitchPosition() as well, because both claim the class info `CheckedResets`, and
// checkedWritten() resets a single property.
void declareCheckState(ZClassDecl &decl) {
    // The check state is the source once written; until then it follows `checked`.
    ZMetaPropertyDecl state = fallbackProperty<int>(
        "checkState",
        [](const ZObject *o) { return checkStateValue(flag(o, "checked") ? "Checked" : "Unchecked"); }, {"checked"});
    state.enumName = "Ze.CheckState";
    state.setter = [](ZObject *o, const ZVariant &v) {
        int index = o->metaObject()->indexOfProperty("checked");
        // Whatever is not Unchecked counts as checked, so a partially checked box has `checked`
        // true.
        bool checked = v.value<int>() != checkStateValue("Unchecked");
        // Equal values are not enough to stop here: a `checked` that still has its default goes on
        // to be stored, so that it becomes a value of its own.
        if (o->property("checked").value<bool>() == checked && o->isPropertyWritten(index)) return;
        // Stored directly because setProperty() would run the hook of `checked`, and that would
        // reset the check state being written at this moment. The change therefore has to be
        // announced by hand afterwards.
        o->setStoredValue(index, ZVariant::fromValue(checked));
        o->notifyPropertyChanged(index);
    };
    // Checking or unchecking ends a state written before (partially checked included).
    decl.property<bool>("tristate", false).raw(std::move(state)).classInfo("CheckedResets", "checkState");
}

// A drag that writes 0.4 keeps the handle there whatever `checked` was; the next write of
// `checked` drops the 0.4 and the position reads 1 or 0 again.
void declareSwitchPosition(ZClassDecl &decl) {
    // Where the handle is, 0 to 1: follows `checked` until something (a drag) writes it, and
    // follows it again once `checked` is written.
    decl.raw(fallbackProperty<double>("position", [](const ZObject *o) { return flag(o, "checked") ? 1.0 : 0.0; },
                                      {"checked"}))
        .raw(mirroredPosition())
        .classInfo("CheckedResets", "position");
}

ZMetaObject::Data checkBoxData() {
    ZClassDecl decl("ZTavoCheckBox", &ZTavoIndicatorButton::staticMetaObject);
    declareCheckState(decl);
    return decl.data();
}

ZMetaObject::Data radioButtonData() {
    return ZClassDecl("ZTavoRadioButton", &ZTavoIndicatorButton::staticMetaObject)
        .classInfo("DefaultAutoExclusive", "true")
        .data();
}

ZMetaObject::Data switchData() {
    ZClassDecl decl("ZTavoSwitch", &ZTavoIndicatorButton::staticMetaObject);
    declareSwitchPosition(decl);
    return decl.data();
}
} // namespace ZTavoTemplates

ZTavoAbstractButton::ZTavoAbstractButton(ZObject *parent) : ZTavoControl(parent) {
    // The names have to match the properties declared in abstractButtonData(), where both sizes
    // are computed from the item that this link follows.
    followItem("indicator", "implicitIndicatorWidth", "implicitIndicatorHeight");
}
bool ZTavoAbstractButton::isChecked() const { return property("checked").value<bool>(); }
// Goes through setProperty() so that the setter hook runs; storing the value directly would leave
// an old check state or switch position in force.
void ZTavoAbstractButton::setChecked(bool checked) { setProperty("checked", ZVariant::fromValue(checked)); }

void ZTavoAbstractButton::checkedWritten() {
    // A state that follows `checked` until written (a check state, a switch position) follows it
    // again once `checked` is written.
    const char *follower = metaObject()->classInfoValue("CheckedResets");
    // Plain buttons name no follower, so for them a write of `checked` has no further effect.
    if (!follower) return;
    int index = metaObject()->indexOfProperty(follower);
    // Only a written follower is reset. One that was not written already takes its value from
    // `checked` and is announced through its declared dependency.
    if (index >= 0 && isPropertyWritten(index)) resetProperty(index);
}
