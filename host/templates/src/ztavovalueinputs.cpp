#include "ze/templates/ztavovalueinputs.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekmodels.h"
#include "ze/tavo/ztavoscene.h"
#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

#include <algorithm>
#include <cmath>

using namespace ZTavoTemplates;

namespace {
// Handed to linkedItemProperty as its write hook. The unchecked cast limits it to classes derived
// from ZTavoControl.
void itemWritten(ZObject *o, const char *name) { static_cast<ZTavoControl *>(o)->itemPropertyWritten(name); }

// Where `value` stands between `from` and `to`, 0 to 1; 0 for an empty range.
double rangePosition(double from, double to, double value) {
    if (to == from) return 0.0;
    // A range across most of the doubles (-1e308 to 1e308) is wider than the largest double:
    // measured in halves, which loses nothing at that size, it is not infinite.
    const bool halve = std::isinf(to - from) && std::isfinite(to) && std::isfinite(from);
    double p = halve ? (value / 2 - from / 2) / (to / 2 - from / 2) : (value - from) / (to - from);
    if (p < 0) return 0.0;
    if (p > 1) return 1.0;
    return p; // a not-a-number stays one
}

int orientationValue(const char *key) {
    int value = 0;
    return enumValue("Ze", "Orientation", key, &value) ? value : 0;
}

// The position as drawn: a horizontal control runs from right to left when mirrored, a vertical
// one from bottom to top.
double visualOf(double position, bool horizontal, bool mirrored) {
    // A position of 0.25 is drawn at 0.25 on a plain horizontal control, and at 0.75 on a mirrored
    // or a vertical one. Mirroring makes no difference to a vertical control.
    return horizontal && !mirrored ? position : 1.0 - position;
}

// `orientation` (Ze.Orientation, horizontal until written) and the two flags that follow it.
void orientation(ZClassDecl &decl) {
    // The flags compare against the enumeration's values looked up by name, so no numeric value of
    // Ze.Orientation is written down here.
    decl.raw(fallbackProperty<int>("orientation", [](const ZObject *) { return orientationValue("Horizontal"); }, {}))
        .computed<bool>("horizontal",
                        [](const ZObject *o) { return integer(o, "orientation") == orientationValue("Horizontal"); },
                        {"orientation"})
        .computed<bool>("vertical",
                        [](const ZObject *o) { return integer(o, "orientation") == orientationValue("Vertical"); },
                        {"orientation"});
}

// from, to, value and the position that follows them until something (a drag) writes it.
void range(ZClassDecl &decl, double to) {
    // With from 0, to 10 and value 4 the position reads 0.4. `value` itself is not limited here,
    // only the position is: value 15 still reads as position 1. Once written, the position stops
    // following these three.
    decl.property<double>("from", 0.0)
        .property<double>("to", to)
        .property<double>("value", 0.0)
        .property<double>("stepSize", 0.0)
        .raw(fallbackProperty<double>(
            "position", [](const ZObject *o) { return rangePosition(num(o, "from"), num(o, "to"), num(o, "value")); },
            {"from", "to", "value"}));
}

// The implicit size of the item held in `handle`; 0 without one.
void implicitHandleSize(ZClassDecl &decl) {
    decl.computed<double>("implicitHandleWidth",
                          [](const ZObject *o) {
                              ZTavoItem *item = itemProperty(o, "handle");
                              return item ? num(item, "implicitWidth") : 0.0;
                          },
                          {"handle"})
        .computed<double>("implicitHandleHeight",
                          [](const ZObject *o) {
                              ZTavoItem *item = itemProperty(o, "handle");
                              return item ? num(item, "implicitHeight") : 0.0;
                          },
                          {"handle"});
}

// A handle item and the implicit size it reports.
void handle(ZClassDecl &decl) {
    // Only for ZTavoControl classes, because the hook casts to one. A range slider node is a plain
    // ZObject and therefore declares its handle with a setter of its own.
    decl.raw(linkedItemProperty("handle", itemWritten));
    implicitHandleSize(decl);
}

// The number of entries of a model, read as every view reads it (a number counts itself, a list
// its elements, an item model its rows).
int modelCount(const ZVariant &model) {
    const double count = ZDekModelEntries(model).count();
    return count < 2147483647.0 ? int(count) : 0;
}
} // namespace

namespace ZTavoTemplates {
ZMetaObject::Data sliderData() {
    ZClassDecl decl("ZTavoSlider", &ZTavoControl::staticMetaObject);
    range(decl, 1.0);
    orientation(decl);
    handle(decl);
    // Built on `position` rather than `value`, so a position written during a drag moves the drawn
    // handle even while the value stays as it was.
    decl.computed<double>("visualPosition",
                          [](const ZObject *o) {
                              return visualOf(num(o, "position"), flag(o, "horizontal"), flag(o, "mirrored"));
                          },
                          {"position", "horizontal", "mirrored"})
        .property<bool>("pressed", false)
        .property<bool>("live", true)
        .classInfo("DefaultFocusPolicy", "StrongFocus");
    return decl.data();
}

ZMetaObject::Data rangeSliderNodeData() {
    ZMetaPropertyDecl handleDecl;
    handleDecl.name = "handle";
    handleDecl.type = ZMetaType(&ZTavoItem::pointerMetaType);
    // A variant of the item-pointer type made without a value, so the property has its proper type
    // before a handle is written.
    handleDecl.defaultValue = ZVariant(handleDecl.type);
    handleDecl.setter = [](ZObject *o, const ZVariant &) { static_cast<ZTavoRangeSliderNode *>(o)->handleWritten(); };
    ZClassDecl decl("ZTavoRangeSliderNode", &ZObject::staticMetaObject);
    // The range belongs to the slider, so the dependency list can name only the node's own
    // `value`. Changes of `from` and `to` arrive through propertyChanged() instead. A node without
    // a slider reads position 0.
    decl.property<double>("value", 0.0)
        .raw(fallbackProperty<double>("position",
                                      [](const ZObject *o) {
                                          const ZObject *s = static_cast<const ZTavoRangeSliderNode *>(o)->slider();
                                          return s ? rangePosition(num(s, "from"), num(s, "to"), num(o, "value"))
                                                   : 0.0;
                                      },
                                      {"value"}))
        .computed<double>("visualPosition",
                          [](const ZObject *o) {
                              const ZObject *s = static_cast<const ZTavoRangeSliderNode *>(o)->slider();
                              double p = num(o, "position");
                              // Orientation and mirroring are the slider's, so without one the
                              // position is returned as it is.
                              return s ? visualOf(p, flag(s, "horizontal"), flag(s, "mirrored")) : p;
                          },
                          {"position"})
        .raw(std::move(handleDecl))
        .property<bool>("pressed", false)
        .property<bool>("hovered", false);
    implicitHandleSize(decl);
    return decl.data();
}

ZMetaObject::Data rangeSliderData() {
    ZClassDecl decl("ZTavoRangeSlider", &ZTavoControl::staticMetaObject);
    decl.property<double>("from", 0.0).property<double>("to", 1.0).property<double>("stepSize", 0.0);
    orientation(decl);
    ZMetaType node(&ZTavoRangeSliderNode::pointerMetaType);
    // Declared empty and read-only: the range slider's constructor puts the two nodes in.
    decl.property("first", node, {}, ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        .property("second", node, {}, ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        .property<bool>("live", true)
        .classInfo("DefaultFocusPolicy", "StrongFocus");
    return decl.data();
}

ZMetaObject::Data spinBoxData() {
    ZMetaType button(&ZTavoIndicatorButton::pointerMetaType);
    ZClassDecl decl("ZTavoSpinBox", &ZTavoControl::staticMetaObject);
    // last() means the property declared most recently, so the setter has to be attached before
    // another property is added.
    decl.property<int>("from", 0).property<int>("to", 99).property<int>("value", 0);
    // A value written outside the range is taken to its nearer end.
    decl.last().setter = [](ZObject *o, const ZVariant &v) {
        const int *value = v.get<int>();
        if (!value) return;
        const int from = integer(o, "from"), to = integer(o, "to");
        // std::clamp needs its lower bound first, hence the min and max: with from 10 and to 0, a
        // written 12 becomes 10. With the default range 0 to 99, 150 becomes 99.
        const int kept = std::clamp(*value, std::min(from, to), std::max(from, to));
        // The value is stored again only when the limit changed it; a value already in range is
        // left alone.
        if (kept != *value) o->setStoredValue(o->metaObject()->indexOfProperty("value"), ZVariant::fromValue(kept));
    };
    return decl.property<int>("stepSize", 1)
        .property<bool>("editable", false)
        .property<bool>("wrap", false)
        // The value's decimal text; a document or application gives its own `textFromValue` for
        // other forms, which the scene has no script functions to call with.
        .computed<ZString>("displayText",
                           [](const ZObject *o) { return ZString::fromUtf8(std::to_string(integer(o, "value"))); },
                           {"value"})
        .raw(variantProperty("textFromValue"))
        .raw(variantProperty("valueFromText"))
        .property("validator", ZMetaType::fromName("ZValidator*"))
        .property<int>("inputMethodHints", 0)
        .property("up", button, {}, ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        .property("down", button, {}, ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        .classInfo("DefaultFocusPolicy", "StrongFocus")
        .data();
}

ZMetaObject::Data dialData() {
    ZClassDecl decl("ZTavoDial", &ZTavoControl::staticMetaObject);
    range(decl, 1.0);
    handle(decl);
    decl.property<double>("startAngle", -140.0)
        .property<double>("endAngle", 140.0)
        .computed<double>("angle",
                          [](const ZObject *o) {
                              // Interpolates linearly between the two angles: with the defaults,
                              // position 0.25 gives -140 + 0.25 * 280 = -70, and 0.5 gives 0.
                              double start = num(o, "startAngle");
                              return start + num(o, "position") * (num(o, "endAngle") - start);
                          },
                          {"startAngle", "endAngle", "position"})
        .raw(fallbackProperty<int>(
            "inputMode",
            [](const ZObject *o) {
                int value = 0;
                // Looked up on the object's own meta-object, because InputMode is declared by this
                // class further down and not in the Ze namespace.
                return enumValue(o->metaObject(), "InputMode", "Circular", &value) ? value : 0;
            },
            {}))
        .property<bool>("wrap", false)
        .property<bool>("pressed", false)
        .property<bool>("live", true)
        .enumeration("InputMode", {{"Circular", 0}, {"Horizontal", 1}, {"Vertical", 2}})
        .classInfo("DefaultFocusPolicy", "StrongFocus");
    return decl.data();
}

ZMetaObject::Data tumblerData() {
    // A write to `model` carries through `count` to `wrap`: a model of 8 with 5 visible items
    // wraps, a model of 5 does not.
    return ZClassDecl("ZTavoTumbler", &ZTavoControl::staticMetaObject)
        .raw(variantProperty("model"))
        .computed<int>("count", [](const ZObject *o) { return modelCount(o->property("model")); }, {"model"})
        .property<int>("currentIndex", 0)
        .property<int>("visibleItemCount", 5)
        .property("delegate", ZMetaType(&ZDekComponent::pointerMetaType))
        // Wraps round when there are more entries than can be seen at once, until written.
        .raw(fallbackProperty<bool>(
            "wrap", [](const ZObject *o) { return integer(o, "count") > integer(o, "visibleItemCount"); },
            {"count", "visibleItemCount"}))
        .property<bool>("moving", false)
        .classInfo("DefaultFocusPolicy", "StrongFocus")
        .data();
}

ZMetaObject::Data tumblerAttachedData() {
    return ZClassDecl("ZTavoTumblerAttached", &ZObject::staticMetaObject)
        .computed<ZObject *>("tumbler",
                             [](const ZObject *o) -> ZObject * {
                                 return static_cast<const ZTavoTumblerAttached *>(o)->tumbler();
                             })
        .computed<double>("displacement",
                          [](const ZObject *o) {
                              auto *a = static_cast<const ZTavoTumblerAttached *>(o);
                              const ZTavoTumbler *t = a->tumbler();
                              if (!t) return 0.0;
                              if (!a->attachee()) return 0.0;
                              // In doubles: any two indexes apart, INT_MIN and INT_MAX too, without overflow.
                              double d = double(integer(a->attachee(), "index")) - double(integer(t, "currentIndex"));
                              const int count = integer(t, "count");
                              // Round a wrapping tumbler the short way: within half the count.
                              if (count > 0 && flag(t, "wrap")) {
                                  d = std::fmod(d, double(count));
                                  if (d > count / 2.0) d -= count;
                                  else if (d < -count / 2.0) d += count;
                              }
                              return d;
                          })
        .data();
}
} // namespace ZTavoTemplates

ZTavoSlider::ZTavoSlider(ZObject *parent) : ZTavoControl(parent) {
    // Names the item property to follow and the two properties that report that item's implicit
    // size.
    followItem("handle", "implicitHandleWidth", "implicitHandleHeight");
}

ZTavoDial::ZTavoDial(ZObject *parent) : ZTavoControl(parent) {
    followItem("handle", "implicitHandleWidth", "implicitHandleHeight");
}

// --- range slider ---------------------------------------------------------------------------

ZTavoRangeSliderNode::ZTavoRangeSliderNode(ZObject *parent)
    : ZObject(parent), handle_(std::make_unique<ZTavoItemLink>(this, "handle", "implicitHandleWidth",
                                                               "implicitHandleHeight")) {}

ZTavoRangeSliderNode::~ZTavoRangeSliderNode() {
    // Takes back the registrations made by followSlider(); a node whose parent is not a range
    // slider has none.
    if (ZTavoRangeSlider *s = slider()) s->removePropertyObserver(this);
}

// Derived from the parent on each call, so it is null for a node made without a range slider as
// parent.
ZTavoRangeSlider *ZTavoRangeSliderNode::slider() const { return ze_objectcast<ZTavoRangeSlider>(parent()); }

void ZTavoRangeSliderNode::handleWritten() {
    // The link is synced first, so that item() below gives the handle just written.
    handle_->sync();
    // The slider draws the handle: it is the slider's child item, not the node's.
    if (ZTavoItem *item = handle_->item(); item && slider()) item->setParentItem(slider());
}

// Needed because the node's position and visual position are worked out from these properties of
// another object. `orientation` is observed since the slider's `horizontal` flag is computed from
// it.
void ZTavoRangeSliderNode::followSlider() {
    ZTavoRangeSlider *s = slider();
    if (!s) return;
    for (const char *name : {"from", "to", "orientation", "mirrored"})
        s->addPropertyObserver(this, s->metaObject()->indexOfProperty(name));
}

// The arguments are ignored, as the node observes only its slider and each of the observed
// properties can move the drawn position.
void ZTavoRangeSliderNode::propertyChanged(ZObject *, int) {
    // The slider's range, orientation or direction changed: the positions follow.
    notifyPropertyChanged(metaObject()->indexOfProperty("position"));
    // Orientation and mirroring leave `position` at the same value and change this one alone.
    notifyPropertyChanged(metaObject()->indexOfProperty("visualPosition"));
}

ZTavoRangeSlider::ZTavoRangeSlider(ZObject *parent)
    : ZTavoControl(parent), first_(new ZTavoRangeSliderNode(this)), second_(new ZTavoRangeSliderNode(this)) {
    const ZMetaObject *meta = metaObject();
    // `first` and `second` are read-only, so the nodes go in as stored values.
    setStoredValue(meta->indexOfProperty("first"), ZVariant(ZMetaType(&ZTavoRangeSliderNode::pointerMetaType), &first_));
    setStoredValue(meta->indexOfProperty("second"),
                   ZVariant(ZMetaType(&ZTavoRangeSliderNode::pointerMetaType), &second_));
    // The first node keeps its default value 0, so the two together span the default range of 0 to
    // 1.
    second_->setProperty("value", ZVariant::fromValue(1.0));
    first_->followSlider();
    second_->followSlider();
}

// --- spin box -------------------------------------------------------------------------------

ZTavoSpinBox::ZTavoSpinBox(ZObject *parent)
    : ZTavoControl(parent), up_(new ZTavoIndicatorButton(this)), down_(new ZTavoIndicatorButton(this)) {
    const ZMetaObject *meta = metaObject();
    ZMetaType button(&ZTavoIndicatorButton::pointerMetaType);
    setStoredValue(meta->indexOfProperty("up"), ZVariant(button, &up_));
    setStoredValue(meta->indexOfProperty("down"), ZVariant(button, &down_));
    // Both buttons are set up alike: they cannot be checked, and a change of `indicator` reaches
    // propertyChanged() below.
    for (ZTavoIndicatorButton *b : {up_, down_}) {
        b->setProperty("checkable", ZVariant::fromValue(false));
        b->addPropertyObserver(this, b->metaObject()->indexOfProperty("indicator"));
    }
}

ZTavoSpinBox::~ZTavoSpinBox() {
    // Matches the registrations made in the constructor, so that neither button goes on naming
    // this object as an observer.
    for (ZTavoIndicatorButton *b : {up_, down_}) b->removePropertyObserver(this);
}

// The property index can be ignored because `indicator` is the only one observed. An empty
// indicator changes nothing here.
void ZTavoSpinBox::propertyChanged(ZObject *object, int) {
    // The spin box draws its buttons' indicators: each is its child item.
    if (ZTavoItem *item = itemProperty(object, "indicator")) item->setParentItem(this);
}

// --- tumbler --------------------------------------------------------------------------------

ZTavoTumbler::ZTavoTumbler(ZObject *parent) : ZTavoControl(parent) {}

ZTavoTumblerAttached::ZTavoTumblerAttached(ZObject *attachee) : ZObject(attachee), attachee_(attachee) {
    if (!attachee_) return;
    // The displacement is counted from the delegate's `index`, so a change of it has to be passed
    // on.
    attachee_->addPropertyObserver(this, attachee_->metaObject()->indexOfProperty("index"));
    // A delegate is usually placed in its view after its attached object is made: the tumbler
    // is looked for again then, not only when someone happens to read the displacement.
    if (ze_objectcast<ZTavoItem>(attachee_)) attachee_->addPropertyObserver(this, ZTavoItemProperty::indexes().parent);
    tumbler(); // and at once, for a delegate placed already
}

ZTavoTumblerAttached::~ZTavoTumblerAttached() {
    // attachee_ is null here if the object was made without one or if objectDestroyed() has
    // already cleared it.
    if (attachee_) attachee_->removePropertyObserver(this);
    if (ZTavoTumbler *t = tumbler_.data()) t->removePropertyObserver(this);
}

// Const for its callers, yet it stores what it finds and registers an observer, hence the
// const_cast below. Later calls return the remembered tumbler at once, so the observers are not
// added again on every read.
ZTavoTumbler *ZTavoTumblerAttached::tumbler() const {
    if (ZTavoTumbler *t = tumbler_.data()) return t;
    // The delegate may be placed after its attached object was made: look again until found.
    auto *item = ze_objectcast<ZTavoItem>(attachee_);
    // Walks up the chain of parent items, not object parents, and takes the nearest tumbler. An
    // attachee that is not an item has no such chain and finds none.
    for (ZTavoItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
        if (auto *t = ze_objectcast<ZTavoTumbler>(p)) {
            tumbler_ = t;
            auto *self = const_cast<ZTavoTumblerAttached *>(this);
            for (const char *name : {"currentIndex", "count", "wrap"})
                t->addPropertyObserver(self, t->metaObject()->indexOfProperty(name));
            return t;
        }
    // A failed search is not remembered, so the next call looks again.
    return nullptr;
}

void ZTavoTumblerAttached::propertyChanged(ZObject *object, int propertyIndex) {
    // The object is compared as well as the index, because the tumbler is also observed and
    // property indexes alone do not tell whose property changed.
    if (object == attachee_ && propertyIndex == ZTavoItemProperty::indexes().parent &&
        ze_objectcast<ZTavoItem>(attachee_)) {
        // The old tumbler has to be released before the pointer is cleared, and the pointer
        // cleared before tumbler() is called, which would otherwise return the old one.
        if (ZTavoTumbler *old = tumbler_.data()) old->removePropertyObserver(this);
        tumbler_ = nullptr;
        tumbler(); // watches the tumbler the delegate now sits in, if any
    }
    // Sent for every observed change, since the delegate's index or parent and the tumbler's
    // current index, count or wrapping can each alter the displacement.
    notifyPropertyChanged(metaObject()->indexOfProperty("displacement"));
}

void ZTavoTumblerAttached::objectDestroyed(ZObject *object) {
    // Forgets the delegate so that neither the destructor nor a later read of the displacement
    // uses it.
    if (object == attachee_) attachee_ = nullptr;
}
