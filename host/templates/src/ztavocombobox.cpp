/*
 * Declares the combo box as a property table and feeds its rows from an instance model that the
 * box creates for itself. Writing `model` or `delegate` runs sourceWritten(), which hands both to
 * the instance model and then announces `count`. The current index, current text and display text
 * declare `count` as a dependency, so they follow from that one announcement. Until written, the
 * index and the display text are derived from the rows.
 */
#include "ze/templates/ztavocombobox.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/tavo/ztavoscene.h"
#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

using namespace ZTavoTemplates;

namespace {
void itemWritten(ZObject *o, const char *name) { static_cast<ZTavoControl *>(o)->itemPropertyWritten(name); }

// Makes a property whose write feeds the instance model. `model` and `delegate` share one hook
// that reads both again, so they can be written in either order.
ZMetaPropertyDecl sourceProperty(const char *name, ZMetaType type) {
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = type;
    p.flags = ZMetaPropertyDecl::Default;
    p.defaultValue = ZVariant(type);
    p.setter = [](ZObject *o, const ZVariant &) { static_cast<ZTavoComboBox *>(o)->sourceWritten(); };
    return p;
}

// The two size keys are bound to ZTavoItem because they are read from the indicator item; the
// others are looked up in the combo box.
const PropertyKey kIndicator("indicator"), kImplicitWidth("implicitWidth", &ZTavoItem::staticMetaObject),
    kImplicitHeight("implicitHeight", &ZTavoItem::staticMetaObject), kPressed("pressed"), kCount("count"),
    kCurrentIndex("currentIndex");

double indicatorSize(const ZObject *o, const PropertyKey &size) {
    ZTavoItem *item = itemProperty(o, kIndicator);
    return item ? num(item, size) : 0.0;
}

// Serves as the getter of `currentText` and as the fallback of `displayText`, so the two agree
// until `displayText` is written. Without rows an unwritten index is -1, and that is what the
// instance model is asked for.
ZString currentText(const ZObject *o) {
    auto *box = static_cast<const ZTavoComboBox *>(o);
    return box->delegateModel()->text(readAs<int>(o, kCurrentIndex.index(o)), o->property("textRole").value<ZString>());
}
} // namespace

namespace ZTavoTemplates {
ZMetaObject::Data comboBoxData() {
    return ZClassDecl("ZTavoComboBox", &ZTavoControl::staticMetaObject)
        .raw(sourceProperty("model", ZMetaType::fromType<ZVariant>()))
        .raw(sourceProperty("delegate", ZMetaType(&ZDekComponent::pointerMetaType)))
        .property("delegateModel", ZMetaType(&ZDekInstanceModel::pointerMetaType), {},
                  ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        .computed<int>("count", [](const ZObject *o) { return static_cast<const ZTavoComboBox *>(o)->delegateModel()->count(); })
        // The first row until something chooses another; none without rows.
        .raw(fallbackProperty<int>("currentIndex", [](const ZObject *o) { return readAs<int>(o, kCount.index(o)) > 0 ? 0 : -1; },
                                   {"count"}))
        .property<int>("highlightedIndex", -1)
        .property<ZString>("textRole", ZString())
        .property<ZString>("valueRole", ZString())
        .computed<ZString>("currentText", currentText, {"currentIndex", "textRole", "count"})
        // The current row's text unless something shows another.
        .raw(fallbackProperty<ZString>("displayText", currentText, {"currentIndex", "textRole", "count"}))
        .property<ZString>("editText", ZString())
        .property<bool>("editable", false)
        .property<bool>("flat", false)
        .property<bool>("pressed", false)
        .raw(fallbackProperty<bool>("down", [](const ZObject *o) { return flag(o, kPressed); }, {"pressed"}))
        .property<bool>("selectTextByMouse", false)
        .property("validator", ZMetaType(&ZValidator::pointerMetaType))
        .property<int>("inputMethodHints", 0)
        .property<bool>("acceptableInput", true, ZMetaPropertyDecl::ReadOnly)
        .raw(linkedItemProperty("indicator", itemWritten))
        .computed<double>("implicitIndicatorWidth", [](const ZObject *o) { return indicatorSize(o, kImplicitWidth); },
                          {"indicator"})
        .computed<double>("implicitIndicatorHeight", [](const ZObject *o) { return indicatorSize(o, kImplicitHeight); },
                          {"indicator"})
        .property("popup", ZMetaType(&ZTavoPopup::pointerMetaType))
        .classInfo("DefaultFocusPolicy", "StrongFocus")
        .data();
}

} // namespace ZTavoTemplates

ZTavoComboBox::ZTavoComboBox(ZObject *parent) : ZTavoControl(parent), instances_(new ZDekInstanceModel(this)) {
    // `delegateModel` is read-only, so it is stored directly. The variant's type is a pointer
    // type, which is why it is built from the address of the member and not from the member's
    // value.
    setStoredValue(metaObject()->indexOfProperty("delegateModel"),
                   ZVariant(ZMetaType(&ZDekInstanceModel::pointerMetaType), &instances_));
    followItem("indicator", "implicitIndicatorWidth", "implicitIndicatorHeight");
}

void ZTavoComboBox::sourceWritten() {
    ZVariant delegate = property("delegate");
    // The type has to be compared before the cast, because constData() is untyped. When it does
    // not match, the instance model keeps the delegate it had.
    if (delegate.isValid() && delegate.metaType() == ZMetaType(&ZDekComponent::pointerMetaType))
        instances_->setDelegate(*static_cast<ZDekComponent *const *>(delegate.constData()));
    // `model` is declared as a variant, so its value can arrive as a variant inside a variant. One
    // layer is taken off, so that the instance model sees the list or number itself.
    ZVariant model = property("model");
    if (const ZVariant *inner = model.get<ZVariant>()) model = *inner;
    instances_->setModel(model);
    // Comes last, because `count` is read live from the instance model and must already give the
    // new rows when those who depend on it ask.
    notifyPropertyChanged(metaObject()->indexOfProperty("count"));
}

