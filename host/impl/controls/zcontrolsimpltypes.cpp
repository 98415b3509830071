#include "ze/impl/zcontrolsimpltypes.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/tavo/ztavotextmetrics.h"
#include "ze/zpropertykey.h"

#include <algorithm>
#include <cmath>

namespace {
using Keys = std::vector<ZMetaEnumKey>;

// IconLabel's enumeration Display, the one table of its keys.
const Keys &displayKeys() {
    // A function-local static is built on first use, so the table is ready when the class data
    // asks for it during static initialisation.
    static const Keys k{{"IconOnly", 0}, {"TextOnly", 1}, {"TextBesideIcon", 2}, {"TextUnderIcon", 3}};
    return k;
}
using ZTavoDecl::keyValue;
using ZTavoDecl::nullPointer;
using ZTavoDecl::pointer;
int zeValue(const char *enumName, const char *key) { return ZTavoEnums::value(ZTavoEnums::ze(), enumName, key); }
double num(const ZObject *o, const char *name) { return o->property(name).value<double>(); }
// What the icon label's size is computed from, each named once.
const ZPropertyKey kIcon("icon"), kText("text"), kFont("font"), kDisplay("display"), kSpacing("spacing"),
    kLeftPadding("leftPadding"), kRightPadding("rightPadding"), kTopPadding("topPadding"),
    kBottomPadding("bottomPadding");

// --- Color ----------------------------------------------------------------------------------------
// The engine calls methods with args[0] the constructed result storage and args[1..] the arguments
// of the declared parameter types.
ZMetaMethodDecl colorMethod(const char *name, std::vector<ZMetaType> params, bool (*call)(void **args)) {
    // The wrapper drops the object pointer, because Color's methods are static. It reports failure
    // before the callback runs when the argument array or the result storage is missing.
    return ZMetaMethodDecl{name, ZMetaType::fromType<ZColor>(), std::move(params), [call](ZObject *, void **args) {
                               return args && args[0] && call(args);
                           }};
}
ZMetaObject::Data colorData() {
    ZMetaType color = ZMetaType::fromType<ZColor>();
    ZMetaType real = ZMetaType::fromType<double>();
    return ZClassDecl("ZTavoColor", &ZObject::staticMetaObject)
        .method(colorMethod("blend", {color, color, real},
                            [](void **args) {
                                // A missing argument fails the call and leaves the result storage
                                // unwritten.
                                if (!args[1] || !args[2] || !args[3]) return false;
                                *static_cast<ZColor *>(args[0]) =
                                    ZTavoColor::blend(*static_cast<const ZColor *>(args[1]),
                                                      *static_cast<const ZColor *>(args[2]),
                                                      *static_cast<const double *>(args[3]));
                                return true;
                            }))
        .method(colorMethod("transparent", {color, real},
                            [](void **args) {
                                if (!args[1] || !args[2]) return false;
                                *static_cast<ZColor *>(args[0]) = ZTavoColor::transparent(
                                    *static_cast<const ZColor *>(args[1]), *static_cast<const double *>(args[2]));
                                return true;
                            }))
        .classInfo("DEK.Element", "Color")
        .classInfo("DEK.Singleton", "true")
        .classInfo("DEK.AddedInVersion", "512")
        .data();
}

// --- Items ----------------------------------------------------------------------------------------
ZMetaObject::Data iconLabelData() {
    // Both implicit sizes are computed by contentSize, which leaves the paddings out; they are
    // added here. The list after each function names the properties it reads and has to be kept in
    // step with it. With an icon 24 wide, text 40 wide, spacing 6 and side paddings of 8, the
    // implicit width is 24 + 6 + 40 + 16 = 86.
    ZClassDecl d("ZTavoIconLabel", &ZTavoItem::staticMetaObject);
    d.property<ZTavoIcon>("icon", ZTavoIcon{})
        .property<ZString>("text", ZString())
        .property<ZFont>("font", ZFont())
        .property<ZColor>("color", ZColor(0, 0, 0))
        .property<int>("display", keyValue(displayKeys(), "TextBesideIcon")).ofEnum("Display")
        .property<double>("spacing", 0.0)
        .property<bool>("mirrored", false)
        .property<int>("alignment", zeValue("AlignmentFlag", "AlignCenter")).ofEnum("Ze.AlignmentFlag");
    ZTavoDecl::paddings(d);
    d.override(ZTavoDecl::fallbackProperty(
             "implicitWidth", ZMetaType::fromType<double>(),
             [](const ZObject *o) {
                 return ZVariant::fromValue(ZTavoIconLabelLayout::contentSize(o).width +
                                            zReadProperty<double>(o, kLeftPadding) + zReadProperty<double>(o, kRightPadding));
             },
             {"icon", "text", "font", "display", "spacing", "leftPadding", "rightPadding"}))
        .override(ZTavoDecl::fallbackProperty(
            "implicitHeight", ZMetaType::fromType<double>(),
            [](const ZObject *o) {
                return ZVariant::fromValue(ZTavoIconLabelLayout::contentSize(o).height +
                                           zReadProperty<double>(o, kTopPadding) + zReadProperty<double>(o, kBottomPadding));
            },
            {"icon", "text", "font", "display", "spacing", "topPadding", "bottomPadding"}))
        .enumeration("Display", displayKeys());
    return d.data();
}
ZMetaObject::Data checkLabelData() { return ZClassDecl("ZTavoCheckLabel", &ZTavoText::staticMetaObject).data(); }
ZMetaObject::Data colorImageData() {
    return ZClassDecl("ZTavoColorImage", &ZTavoImage::staticMetaObject)
        .property<ZColor>("color", ZColor())
        .property<ZColor>("defaultColor", ZColor())
        .property<ZVariant>("transform", ZVariant())
        .data();
}
ZMetaObject::Data paddedRectangleData() {
    ZClassDecl d("ZTavoPaddedRectangle", &ZTavoRectangle::staticMetaObject);
    ZTavoDecl::paddings(d);
    return d.data();
}
ZMetaObject::Data clippedTextData() {
    // The clip rectangle is the item's own rectangle until set.
    return ZClassDecl("ZTavoClippedText", &ZTavoText::staticMetaObject)
        .property<double>("clipX", 0.0)
        .property<double>("clipY", 0.0)
        .raw(ZTavoDecl::fallbackProperty(
            "clipWidth", ZMetaType::fromType<double>(), [](const ZObject *o) { return ZVariant::fromValue(num(o, "width")); },
            {"width"}))
        .raw(ZTavoDecl::fallbackProperty(
            "clipHeight", ZMetaType::fromType<double>(),
            [](const ZObject *o) { return ZVariant::fromValue(num(o, "height")); }, {"height"}))
        .data();
}
// An item group is as large as its largest child's implicit size; the group announces a change
// of it whenever a child comes, goes or changes its implicit size.
ZMetaObject::Data itemGroupData() {
    // Starting from 0 makes an empty group 0 by 0 and ignores negative sizes. Width and height are
    // searched separately, so children of 30 by 50 and 60 by 10 give 60 by 50, which is the size
    // of neither.
    auto largest = [](const ZObject *o, int index) {
        double m = 0;
        for (ZTavoItem *child : static_cast<const ZTavoItem *>(o)->childItems()) {
            double size = 0;
            child->readProperty(index, &size); // a double in every item class
            m = std::max(m, size);
        }
        return ZVariant::fromValue(m);
    };
    // The dependency lists are empty because the sizes come from the children, not from properties
    // of the group. The group's watch_ announces the changes instead.
    return ZClassDecl("ZTavoItemGroup", &ZTavoItem::staticMetaObject)
        .override(ZTavoDecl::fallbackProperty("implicitWidth", ZMetaType::fromType<double>(),
                                         [largest](const ZObject *o) { return largest(o, ZTavoItemProperty::indexes().implicitWidth); }, {}))
        .override(ZTavoDecl::fallbackProperty("implicitHeight", ZMetaType::fromType<double>(),
                                         [largest](const ZObject *o) { return largest(o, ZTavoItemProperty::indexes().implicitHeight); }, {}))
        .data();
}
ZMetaObject::Data placeholderTextData() {
    return ZClassDecl("ZTavoPlaceholderText", &ZTavoText::staticMetaObject)
        .property<ZObject *>("control", nullptr)
        .data();
}
ZMetaObject::Data tumblerViewData() {
    // The hook ignores the value it is handed, since rebuild reads both model and delegate again
    // from the view.
    auto rebuild = [](ZObject *o, const ZVariant &) { static_cast<ZTavoTumblerView *>(o)->rebuild(); };
    ZClassDecl d("ZTavoTumblerView", &ZTavoItem::staticMetaObject);
    d.property<ZVariant>("model", ZVariant());
    // last() means the property declared just before, so this line has to stay directly after the
    // declaration of model, and the one below directly after delegate.
    d.last().setter = rebuild;
    d.property("delegate", pointer(ZDekComponent::pointerMetaType), nullPointer(ZDekComponent::pointerMetaType));
    d.last().setter = rebuild;
    return d
        .property("path", pointer(ZTavoPath::pointerMetaType), nullPointer(ZTavoPath::pointerMetaType))
        .property("view", pointer(ZTavoItem::pointerMetaType), nullPointer(ZTavoItem::pointerMetaType),
                  ZMetaPropertyDecl::ReadOnly)
        .data();
}
} // namespace

// Channels are mixed without weighting them by alpha: fully transparent black and opaque white at
// 0.5 give mid grey at half alpha. NaN is rejected up front because the clamp would let it through
// and fromRgbF would then turn it into 0, giving a valid but wrong colour.
ZColor ZTavoColor::blend(const ZColor &a, const ZColor &b, double factor) {
    if (!a.isValid() || !b.isValid() || std::isnan(factor)) return {};
    double f = std::clamp(factor, 0.0, 1.0);
    auto mix = [f](double x, double y) { return x * (1.0 - f) + y * f; };
    return ZColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

// The opacity scales the existing alpha and does not replace it: alpha 0.8 with opacity 0.5 gives
// 0.4. Because of the clamp, the result is never more opaque than the input.
ZColor ZTavoColor::transparent(const ZColor &color, double opacity) {
    if (!color.isValid() || std::isnan(opacity)) return {};
    return ZColor::fromRgbF(color.redF(), color.greenF(), color.blueF(), color.alphaF() * std::clamp(opacity, 0.0, 1.0));
}

ZTavoIconLabelLayout::Size ZTavoIconLabelLayout::contentSize(const ZObject *o) {
    const ZTavoIcon icon = zReadProperty<ZTavoIcon>(o, kIcon);
    const ZString text = zReadProperty<ZString>(o, kText);
    const ZFont font = zReadProperty<ZFont>(o, kFont);
    const int display = zReadProperty<int>(o, kDisplay);
    const double spacing = zReadProperty<double>(o, kSpacing);
    // The values of the Display keys, as the class declares them.
    static const struct {
        int iconOnly, textOnly, textUnderIcon;
    } keys{keyValue(displayKeys(), "IconOnly"), keyValue(displayKeys(), "TextOnly"),
           keyValue(displayKeys(), "TextUnderIcon")};
    bool hasIcon = !icon.name.isEmpty() || !icon.source.isEmpty();
    Size iconSize = hasIcon ? Size{double(std::max(0, icon.width)), double(std::max(0, icon.height))} : Size{};
    bool hasText = !text.isEmpty();
    Size textSize = hasText ? Size{ZTavoTextMetrics::textWidth(text, font), ZTavoTextMetrics::textHeight(text, font)} : Size{};
    if (display == keys.iconOnly) return iconSize;
    if (display == keys.textOnly) return textSize;
    double gap = hasIcon && hasText ? spacing : 0.0;
    if (display == keys.textUnderIcon)
        return {std::max(iconSize.width, textSize.width), iconSize.height + gap + textSize.height};
    // TextBesideIcon, and any value outside the enumeration.
    return {iconSize.width + gap + textSize.width, std::max(iconSize.height, textSize.height)};
}

#define ZE_CLASS(Class, Base, declare, element) ZE_DEFINE_PLAIN_HOST_CLASS(Class, Base, declare)
#define ZE_CLASS_BY_HAND(Class, Base, declare, element) ZE_DEFINE_HOST_CLASS(Class, Base, declare)
#include "ze/impl/zcontrolsimplclasses.def"
#undef ZE_CLASS
#undef ZE_CLASS_BY_HAND

ZTavoColor::ZTavoColor(ZObject *parent) : ZObject(parent) {}

ZTavoItemGroup::ZTavoItemGroup(ZObject *parent)
    : ZTavoItem(parent), watch_(this, {"width", "height"}, {"implicitWidth", "implicitHeight"},
                                [this] { layOut(); }) {}

void ZTavoItemGroup::layOut() {
    const Geometry over{0, 0, width(), height()};
    for (ZTavoItem *child : childItems()) child->setLaidOutGeometry(over);
}
// The view shows a tumbler's model: the warning of too large a one names the tumbler.
ZTavoTumblerView::ZTavoTumblerView(ZObject *parent) : ZTavoItem(parent), instances_("Tumbler", this) {}
ZTavoTumblerView::~ZTavoTumblerView() = default;

void ZTavoTumblerView::rebuild() {
    ZVariant component = property("delegate");
    auto *delegate = component.isValid() ? *static_cast<ZDekComponent *const *>(component.constData()) : nullptr;
    instances_.make(delegate, this, ZDekModelEntries(property("model")), [this](ZObject *instance, int) {
        if (auto *item = ze_objectcast<ZTavoItem>(instance)) item->setParentItem(this);
    });
}
