// The scene module's types declared as data. Every enumeration is one key table below; code that
// needs a value (a default, a comparison) asks the table by key name, never by number.
//
// This file's meta-objects take their property offsets from ZTavoItem's meta-object when they are
// constructed, so it must come after ztavoitem.cpp in the library (the source list is sorted).
#include "ze/tavo/ztavoscene.h"

#include "ztavoclassdata.h"
#include "ze/tavo/ztavoimage.h"
#include "ze/tavo/ztavotableview.h"
#include "ze/tavo/ztavotextmetrics.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekinstancemodel.h"
#include "ze/dek/zdekscenenames.h"
#include "ze/dek/zdektypes.h"
#include "ze/zobjectlist.h"
#include "ze/zpropertykey.h"
#include "ze/zcolor.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Reads through a variant and converts it to double. The overload below does the same read through
// a key that the caller keeps, which suits getters called again and again.
double num(const ZObject *o, const char *name) { return o->property(name).value<double>(); }
// A key for each class that declares with it: one key serves one class's index.
std::shared_ptr<const ZPropertyKey> key(const char *name) { return std::make_shared<const ZPropertyKey>(name); }
// The key is held by shared_ptr because the lambdas that capture it are stored in std::function,
// which needs copyable contents: every copy of a getter then goes on using the same key object.
double num(const ZObject *o, const std::shared_ptr<const ZPropertyKey> &k) { return zReadProperty<double>(o, *k); }
} // namespace

namespace ZTavoDecl {
// A property that is its stored value once written and `fallback` until then.
ZMetaPropertyDecl fallbackProperty(const char *name, ZMetaType type, std::function<ZVariant(const ZObject *)> fallback,
                                   std::vector<const char *> dependsOn) {
    // The declaration works by replacing the getter: writes go to the ordinary storage, and the
    // getter picks between that storage and `fallback` at each read. Nothing is cached, so an
    // unwritten property follows whatever `fallback` reads.
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = type;
    p.flags = ZMetaPropertyDecl::Default;
    p.defaultValue = ZVariant(type);
    p.getter = [self = key(name), fallback](const ZObject *o) {
        const int index = self->index(o);
        // The test is whether the property was written, not whether its value differs from a
        // default. With padding 10 and leftPadding written as 0, leftPadding reads 0, not 10.
        if (o->isPropertyWritten(index)) return o->storedValue(index);
        return fallback(o);
    };
    // `fallback` is an opaque function, so the properties it reads have to be named here. One left
    // out would still be read correctly, but its change would not be tied to this property.
    p.dependsOn = std::move(dependsOn);
    return p;
}

// Gives the property two read paths, the variant getter from fallbackProperty and the typed
// readInto below. Both must pick between stored value and fallback in the same way, or a layout
// and a binding would see different numbers.
ZMetaPropertyDecl numberFallback(const char *name, std::function<double(const ZObject *)> fallback,
                                 std::vector<const char *> dependsOn) {
    ZMetaPropertyDecl p = fallbackProperty(
        name, ZMetaType::fromType<double>(), [fallback](const ZObject *o) { return ZVariant::fromValue(fallback(o)); },
        std::move(dependsOn));
    // The typed read builds no variant: implicit sizes and paddings sit under every layout read.
    p.readInto = [self = key(name), fallback](const ZObject *o, void *out) {
        // This key is separate from the one inside the getter, but both are made from the same
        // name and so resolve to the same property.
        const int index = self->index(o);
        if (o->isPropertyWritten(index)) {
            // A stored variant that does not hold a double yields null here. The read then reports
            // false and leaves `out` as the caller had it.
            const double *written = o->storedValue(index).get<double>();
            if (written) *static_cast<double *>(out) = *written;
            return written != nullptr;
        }
        *static_cast<double *>(out) = fallback(o);
        // A fallback read always succeeds: the function returns a plain double, so there is no
        // type to mismatch.
        return true;
    };
    return p;
}

// Looks a key up by name and returns the first match. An unknown key gives 0, which is also a real
// value in many of the tables below, so a misspelt name does not show up as an error: "AlignTpo"
// would quietly become 0 where AlignTop is 0x20.
int keyValue(const std::vector<ZMetaEnumKey> &keys, std::string_view key) {
    // Works on a copy, because zApplyTestEnumValues changes the entries and the tables passed in
    // are shared constants.
    std::vector<ZMetaEnumKey> declared = keys;
    zApplyTestEnumValues(declared, false);
    for (const ZMetaEnumKey &k : declared)
        if (key == k.name) return k.value;
    return 0;
}

// padding, then the four sides that fall back to it.
void paddings(ZClassDecl &decl) {
    // Each side follows `padding` until it is written itself. With padding 10 and then leftPadding
    // 4, the left side reads 4 while the other three read 10, and a later padding of 12 moves
    // those three only.
    decl.property<double>("padding", 0.0);
    for (const char *side : {"topPadding", "leftPadding", "rightPadding", "bottomPadding"})
        decl.raw(numberFallback(side, [padding = key("padding")](const ZObject *o) { return num(o, padding); }, {"padding"}));
}

// Implicit size of text items: the text metrics plus the paddings, until something sets it.
void textImplicitSize(ZClassDecl &decl) {
    // Small readers captured by value in the lambdas below. The declarations outlive this call, so
    // nothing here may be captured by reference.
    auto font = [k = key("font")](const ZObject *o) { return zReadProperty<ZFont>(o, *k); };
    auto text = [k = key("text")](const ZObject *o) { return zReadProperty<ZString>(o, *k); };
    // Shared by contentWidth and implicitWidth, which keeps the two in agreement although neither
    // reads the other. The same holds for `height` with contentHeight and implicitHeight.
    auto width = [=](const ZObject *o) { return ZTavoTextMetrics::textWidth(text(o), font(o)); };
    auto height = [=](const ZObject *o) { return ZTavoTextMetrics::textHeight(text(o), font(o)); };
    // The implicit size measures the text itself rather than reading contentWidth/contentHeight
    // back: the same value, one property read fewer on the path every layout takes.
    decl.computed<double>("contentWidth", width, {"text", "font"})
        .computed<double>("contentHeight", height, {"text", "font"})
        .override(numberFallback("implicitWidth",
                                 [=, left = key("leftPadding"), right = key("rightPadding")](const ZObject *o) {
                                     // A text measuring 80 with a left padding of 6 and a right
                                     // padding of 4 gives 90. The dependency list names
                                     // contentWidth although it is not read here: contentWidth in
                                     // turn depends on text and font, so their changes reach the
                                     // implicit width through it.
                                     return width(o) + num(o, left) + num(o, right);
                                 },
                                 {"contentWidth", "leftPadding", "rightPadding"}))
        .override(numberFallback("implicitHeight",
                                 [=, top = key("topPadding"), bottom = key("bottomPadding")](const ZObject *o) {
                                     // The vertical counterpart: measured height plus top and
                                     // bottom padding, tied to text and font through
                                     // contentHeight.
                                     return height(o) + num(o, top) + num(o, bottom);
                                 },
                                 {"contentHeight", "topPadding", "bottomPadding"}));
}

} // namespace ZTavoDecl

namespace {
using Keys = std::vector<ZMetaEnumKey>;

// --- Enumeration tables ------------------------------------------------------------------------
const Keys &hAlignmentKeys() {
    // Each horizontal value is a bit of its own, and the vertical table below starts at 0x20, so
    // one value of each can be combined in a single number. The same numbers appear again in
    // alignmentFlagKeys and have to match it.
    static const Keys k{{"AlignLeft", 0x1}, {"AlignRight", 0x2}, {"AlignHCenter", 0x4}, {"AlignJustify", 0x8}};
    return k;
}
const Keys &vAlignmentKeys() {
    static const Keys k{{"AlignTop", 0x20}, {"AlignBottom", 0x40}, {"AlignVCenter", 0x80}};
    return k;
}
const Keys &elideKeys() {
    static const Keys k{{"ElideLeft", 0}, {"ElideRight", 1}, {"ElideMiddle", 2}, {"ElideNone", 3}};
    return k;
}
const Keys &wrapKeys() {
    // Two names share the value 4. Lookup by name works for both, but going from 4 back to a name
    // cannot tell them apart.
    static const Keys k{{"NoWrap", 0}, {"WordWrap", 1}, {"WrapAnywhere", 3}, {"WrapAtWordBoundaryOrAnywhere", 4},
                        {"Wrap", 4}};
    return k;
}
const Keys &textFormatKeys() {
    static const Keys k{{"PlainText", 0}, {"RichText", 1}, {"AutoText", 2}, {"StyledText", 4}, {"MarkdownText", 5}};
    return k;
}
const Keys &echoModeKeys() {
    static const Keys k{{"Normal", 0}, {"NoEcho", 1}, {"Password", 2}, {"PasswordEchoOnEdit", 3}};
    return k;
}
const Keys &alignmentFlagKeys() {
    // Contains aliases and combinations besides single bits. AlignCenter is 0x84, that is
    // AlignHCenter 0x4 with AlignVCenter 0x80. The horizontal mask 0x1F covers the bits 0x1 to
    // 0x10 and the vertical mask 0x1E0 the bits 0x20 to 0x100, so a new flag must also be covered
    // by its mask.
    static const Keys k{{"AlignLeft", 0x1},     {"AlignLeading", 0x1},  {"AlignRight", 0x2},
                        {"AlignTrailing", 0x2}, {"AlignHCenter", 0x4},  {"AlignJustify", 0x8},
                        {"AlignAbsolute", 0x10}, {"AlignHorizontal_Mask", 0x1F}, {"AlignTop", 0x20},
                        {"AlignBottom", 0x40},  {"AlignVCenter", 0x80}, {"AlignBaseline", 0x100},
                        {"AlignVertical_Mask", 0x1E0}, {"AlignCenter", 0x84}};
    return k;
}
const Keys &renderTypeKeys() {
    static const Keys k{{"QtRendering", 0}, {"NativeRendering", 1}, {"CurveRendering", 2}};
    return k;
}
// The weights of ZFont::weight.
const Keys &fontWeightKeys() {
    // The numbers are the weights themselves, in steps of 100, and not positions in the list. They
    // can be compared, and a larger one is bolder.
    static const Keys k{{"Thin", 100},   {"ExtraLight", 200}, {"Light", 300},     {"Normal", 400}, {"Medium", 500},
                        {"DemiBold", 600}, {"Bold", 700},     {"ExtraBold", 800}, {"Black", 900}};
    return k;
}
const Keys &checkStateKeys() {
    static const Keys k{{"Unchecked", 0}, {"PartiallyChecked", 1}, {"Checked", 2}};
    return k;
}
const Keys &orientationKeys() {
    static const Keys k{{"Horizontal", 0x1}, {"Vertical", 0x2}};
    return k;
}
// The roles of an item model's cells (ZDekItemModel::Role).
const Keys &itemDataRoleKeys() {
    static const Keys k{{"DisplayRole", 0}, {"DecorationRole", 1}, {"EditRole", 2}, {"ToolTipRole", 3}, {"UserRole", 0x100}};
    return k;
}
const Keys &layoutDirectionKeys() {
    static const Keys k{{"LeftToRight", 0}, {"RightToLeft", 1}, {"LayoutDirectionAuto", 2}};
    return k;
}
const Keys &edgeKeys() {
    static const Keys k{{"TopEdge", 0x1}, {"LeftEdge", 0x2}, {"RightEdge", 0x4}, {"BottomEdge", 0x8}};
    return k;
}
const Keys &focusPolicyKeys() {
    // The later entries contain the earlier ones as bits: StrongFocus 0xB includes TabFocus 0x1
    // and ClickFocus 0x2, and WheelFocus 0xF is StrongFocus with 0x4 added. Testing for tab focus
    // therefore means masking with 0x1, not comparing for equality.
    static const Keys k{{"NoFocus", 0}, {"TabFocus", 0x1}, {"ClickFocus", 0x2}, {"StrongFocus", 0xB}, {"WheelFocus", 0xF}};
    return k;
}
// Returns the very table the text item uses, so the elide names reached through `Ze` and those of
// ZTavoText cannot drift apart.
const Keys &textElideKeysForZe() { return elideKeys(); }
const Keys &easingTypeKeys() {
    // The values run from 0 to 45 without a gap, in the order listed. zEasingTypeValue reads this
    // table too, so renumbering here changes what it returns as well.
    static const Keys k{{"Linear", 0},      {"InQuad", 1},      {"OutQuad", 2},      {"InOutQuad", 3},
                        {"OutInQuad", 4},   {"InCubic", 5},     {"OutCubic", 6},     {"InOutCubic", 7},
                        {"OutInCubic", 8},  {"InQuart", 9},     {"OutQuart", 10},    {"InOutQuart", 11},
                        {"OutInQuart", 12}, {"InQuint", 13},    {"OutQuint", 14},    {"InOutQuint", 15},
                        {"OutInQuint", 16}, {"InSine", 17},     {"OutSine", 18},     {"InOutSine", 19},
                        {"OutInSine", 20},  {"InExpo", 21},     {"OutExpo", 22},     {"InOutExpo", 23},
                        {"OutInExpo", 24},  {"InCirc", 25},     {"OutCirc", 26},     {"InOutCirc", 27},
                        {"OutInCirc", 28},  {"InElastic", 29},  {"OutElastic", 30},  {"InOutElastic", 31},
                        {"OutInElastic", 32}, {"InBack", 33},   {"OutBack", 34},     {"InOutBack", 35},
                        {"OutInBack", 36},  {"InBounce", 37},   {"OutBounce", 38},   {"InOutBounce", 39},
                        {"OutInBounce", 40}, {"InCurve", 41},   {"OutCurve", 42},    {"SineCurve", 43},
                        {"CosineCurve", 44}, {"BezierSpline", 45}};
    return k;
}
const Keys &boundsBehaviorKeys() {
    static const Keys k{{"StopAtBounds", 0}, {"DragOverBounds", 1}, {"OvershootBounds", 2}, {"DragAndOvershootBounds", 3}};
    return k;
}
const Keys &flickableDirectionKeys() {
    // HorizontalAndVerticalFlick is 3, the two single directions 1 and 2 together.
    // AutoFlickIfNeeded, 0xC, shares no bit with them.
    static const Keys k{{"AutoFlickDirection", 0}, {"HorizontalFlick", 1}, {"VerticalFlick", 2},
                        {"HorizontalAndVerticalFlick", 3}, {"AutoFlickIfNeeded", 0xC}};
    return k;
}
const Keys &highlightRangeKeys() {
    static const Keys k{{"NoHighlightRange", 0}, {"ApplyRange", 1}, {"StrictlyEnforceRange", 2}};
    return k;
}
const Keys &snapModeKeys() {
    static const Keys k{{"NoSnap", 0}, {"SnapToItem", 1}, {"SnapOneItem", 2}};
    return k;
}
const Keys &gridFlowKeys() {
    // LeftToRight also exists in layoutDirectionKeys with the same number, but it belongs to
    // another enumeration there. A comparison should go through the table that its property was
    // declared with.
    static const Keys k{{"LeftToRight", 0}, {"TopToBottom", 1}};
    return k;
}
const Keys &loopsKeys() {
    static const Keys k{{"Infinite", -2}};
    return k;
}
const Keys &reversingModeKeys() {
    static const Keys k{{"Eased", 0}, {"Immediate", 1}, {"Sync", 2}};
    return k;
}

// The value `key` has in the enumeration as declared (defaults follow the declared values, also
// when a test run gives the enumerations unusual ones).
using ZTavoDecl::keyValue;
using ZTavoDecl::nullPointer;
using ZTavoDecl::pointer;
using ZTavoDecl::fallbackProperty;
using ZTavoDecl::paddings;
using ZTavoDecl::numberFallback;
using ZTavoDecl::textImplicitSize;

// --- Class declarations --------------------------------------------------------------------------
ZMetaObject::Data penData() {
    // The pen derives from ZObject and not from the scene item, so it has no geometry of its own
    // and takes no part in layouts.
    return ZClassDecl("ZTavoPen", &ZObject::staticMetaObject)
        .property<double>("width", 1.0)
        .property<ZColor>("color", ZColor(0, 0, 0))
        .property<bool>("pixelAligned", true)
        .data();
}
ZMetaObject::Data rectangleData() {
    ZClassDecl d("ZTavoRectangle", &ZTavoItem::staticMetaObject);
    d.property<ZColor>("color", ZColor(255, 255, 255)).property<double>("radius", 0.0);
    ZMetaPropertyDecl border;
    border.name = "border";
    border.type = pointer(ZTavoPen::pointerMetaType);
    // Constant fits because the pen is made in the rectangle's constructor and the property always
    // hands out that same object. What changes is the pen's own properties, and the object behind
    // `border` stays.
    border.flags = ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant;
    border.getter = [](const ZObject *o) {
        // The cast is unchecked. It relies on the getter being declared on ZTavoRectangle and so
        // being called for rectangles and classes derived from it.
        ZTavoPen *pen = static_cast<const ZTavoRectangle *>(o)->border();
        return ZVariant(ZMetaType(&ZTavoPen::pointerMetaType), &pen);
    };
    d.raw(std::move(border));
    return d.data();
}
ZMetaObject::Data textData() {
    ZClassDecl d("ZTavoText", &ZTavoItem::staticMetaObject);
    d.property<ZString>("text", ZString())
        .property<ZFont>("font", ZFont())
        .property<ZColor>("color", ZColor(0, 0, 0))
        .property<ZColor>("linkColor", ZColor(0, 0, 255))
        .property<int>("horizontalAlignment", keyValue(hAlignmentKeys(), "AlignLeft")).ofEnum("HAlignment")
        .property<int>("verticalAlignment", keyValue(vAlignmentKeys(), "AlignTop")).ofEnum("VAlignment")
        .property<int>("elide", keyValue(elideKeys(), "ElideNone")).ofEnum("TextElideMode")
        .property<int>("wrapMode", keyValue(wrapKeys(), "NoWrap")).ofEnum("WrapMode")
        .property<int>("textFormat", keyValue(textFormatKeys(), "AutoText")).ofEnum("TextFormat")
        .property<int>("maximumLineCount", INT_MAX)
        .property<double>("lineHeight", 1.0)
        .property<bool>("truncated", false, ZMetaPropertyDecl::ReadOnly)
        .property<int>("renderType", keyValue(renderTypeKeys(), "QtRendering")).ofEnum("RenderType");
    // Goes together with the next call: textImplicitSize reads the four side paddings by name, and
    // this call is what declares them on the class.
    paddings(d);
    textImplicitSize(d);
    d.enumeration("HAlignment", hAlignmentKeys())
        .enumeration("VAlignment", vAlignmentKeys())
        .enumeration("TextElideMode", elideKeys())
        .enumeration("WrapMode", wrapKeys())
        .enumeration("TextFormat", textFormatKeys())
        .enumeration("RenderType", renderTypeKeys());
    return d.data();
}
ZMetaObject::Data textInputData() {
    ZClassDecl d("ZTavoTextInput", &ZTavoItem::staticMetaObject);
    d.property<ZString>("text", ZString())
        .property<ZFont>("font", ZFont())
        .property<ZColor>("color", ZColor(0, 0, 0))
        .property<ZColor>("selectionColor", ZColor(0, 0, 128))
        .property<ZColor>("selectedTextColor", ZColor(255, 255, 255))
        .property<int>("horizontalAlignment", keyValue(hAlignmentKeys(), "AlignLeft")).ofEnum("HAlignment")
        .property<int>("verticalAlignment", keyValue(vAlignmentKeys(), "AlignTop")).ofEnum("VAlignment")
        .property<int>("echoMode", keyValue(echoModeKeys(), "Normal")).ofEnum("EchoMode")
        .property("validator", pointer(ZValidator::pointerMetaType), nullPointer(ZValidator::pointerMetaType))
        .property<bool>("readOnly", false)
        .property<bool>("selectByMouse", true)
        .property<bool>("cursorVisible", false)
        .property<int>("cursorPosition", 0)
        .property<int>("maximumLength", 32767)
        .property<int>("inputMethodHints", 0)
        .property<ZString>("passwordCharacter", ZString())
        .property<int>("renderType", keyValue(renderTypeKeys(), "QtRendering")).ofEnum("RenderType");
    // The input keeps no selection of its own: selecting the whole text puts the cursor at its
    // end, where that selection ends.
    d.method(ZMetaMethodDecl{.name = "selectAll", .returnType = ZMetaType::fromType<void>(), .invoke = [](ZObject *o, void **) {
        // The cursor position counts ZString units, so it is the string's size. A text of size 5
        // puts the cursor at 5, behind the last unit, and an empty text puts it at 0.
        o->setProperty("cursorPosition", ZVariant::fromValue(int(o->property("text").value<ZString>().size())));
        return true;
    }});
    paddings(d);
    textImplicitSize(d);
    d.enumeration("HAlignment", hAlignmentKeys()).enumeration("VAlignment", vAlignmentKeys()).enumeration("EchoMode", echoModeKeys())
        .enumeration("RenderType", renderTypeKeys());
    return d.data();
}
ZMetaObject::Data focusScopeData() { return ZClassDecl("ZTavoFocusScope", &ZTavoItem::staticMetaObject).data(); }
// A positioner's implicit size: the children's extent plus the paddings. A change of a child is
// announced by the positioner; a change of `settings` (what shapes the extent besides the children)
// announces the implicit size as it is made.
ZClassDecl &positionerImplicitSize(ZClassDecl &d, const std::vector<const char *> &settings) {
    // Builds the fallback for one dimension. The extent is kept as along and across the flow, so
    // it must first be mapped to width and height. If the object is no positioner the extent
    // counts as empty and just the paddings remain.
    auto implicit = [](bool horizontal) {
        return [horizontal](const ZObject *o) {
            const ZTavoPositioner *p = ze_objectcast<ZTavoPositioner>(o);
            const ZTavoPositioner::Extent e = p ? p->extent() : ZTavoPositioner::Extent{};
            // Along a row's flow is its width; a grid's extent is its width and height.
            const bool along = p && (p->flow() != ZTavoPositioner::Flow::Vertical) == horizontal;
            // For a row, along is the width and across the height; for a column it is the other
            // way round. A column asked for its implicit width therefore takes `across`, its
            // widest child, and adds the left and right paddings.
            return (along ? e.along : e.across) + (horizontal ? num(o, "leftPadding") + num(o, "rightPadding")
                                                               : num(o, "topPadding") + num(o, "bottomPadding"));
        };
    };
    // Takes the paddings by value and appends the settings, giving each dimension its own complete
    // list. `settings` is captured by reference, which is enough because both lists are built
    // before this function returns.
    auto dependsOn = [&settings](std::vector<const char *> paddings) {
        paddings.insert(paddings.end(), settings.begin(), settings.end());
        return paddings;
    };
    return d
        .override(numberFallback("implicitWidth", implicit(true), dependsOn({"leftPadding", "rightPadding"})))
        .override(numberFallback("implicitHeight", implicit(false), dependsOn({"topPadding", "bottomPadding"})));
}
ZMetaObject::Data positionerData() {
    ZClassDecl d("ZTavoPositioner", &ZTavoItem::staticMetaObject);
    d.property<double>("spacing", 0.0);
    paddings(d);
    // Spacing is listed for both dimensions, though it lengthens just the one along the flow. This
    // base declaration serves rows and columns alike and does not know which it will be.
    return positionerImplicitSize(d, {"spacing"}).data();
}
ZMetaObject::Data rowData() {
    return ZClassDecl("ZTavoRow", &ZTavoPositioner::staticMetaObject)
        .property<int>("layoutDirection", keyValue(layoutDirectionKeys(), "LeftToRight")).ofEnum("Ze.LayoutDirection")
        .data();
}
ZMetaObject::Data columnData() { return ZClassDecl("ZTavoColumn", &ZTavoPositioner::staticMetaObject).data(); }
ZMetaObject::Data gridData() {
    ZClassDecl d("ZTavoGrid", &ZTavoPositioner::staticMetaObject);
    // The default of -1 means not asked for: gridCells takes a number of columns or rows into
    // account when it is above 0, so 0 behaves like -1.
    d.property<int>("columns", -1)
        .property<int>("rows", -1)
        .raw(fallbackProperty("rowSpacing", ZMetaType::fromType<double>(),
                              [](const ZObject *o) { return ZVariant::fromValue(num(o, "spacing")); }, {"spacing"}))
        .raw(fallbackProperty("columnSpacing", ZMetaType::fromType<double>(),
                              [](const ZObject *o) { return ZVariant::fromValue(num(o, "spacing")); }, {"spacing"}))
        .property<int>("flow", keyValue(gridFlowKeys(), "LeftToRight")).ofEnum("Flow")
        .property<int>("layoutDirection", keyValue(layoutDirectionKeys(), "LeftToRight")).ofEnum("Ze.LayoutDirection")
        .enumeration("Flow", gridFlowKeys());
    // The grid's shape and spacings change its cells and so its implicit size.
    return positionerImplicitSize(d, {"spacing", "rows", "columns", "rowSpacing", "columnSpacing", "flow"}).data();
}
// Delegates, headers and highlights are the engine's components, instantiated per item.
ZMetaType componentType() { return ZMetaType(&ZDekComponent::pointerMetaType); }
// A read-only property holding the object `find` gives (null: none), as a pointer of type `iface`.
template <typename T>
ZMetaPropertyDecl foundObject(const char *name, const ZMetaTypeInterface &iface, T *(*find)(const ZObject *),
                              std::vector<const char *> dependsOn = {}) {
    // The pointer is looked up by `find` at each read and nothing is stored. A result that can
    // change should name in `dependsOn` the properties it hangs on.
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = pointer(iface);
    p.flags = ZMetaPropertyDecl::ReadOnly;
    // Captures `iface` by reference, so the interface passed in has to live as long as the
    // declaration. The callers pass the classes' static pointer types.
    p.getter = [&iface, find](const ZObject *o) {
        // A null result still makes a variant of the declared pointer type, holding a null
        // pointer, so a reader sees the same type whether or not something was found.
        T *found = find(o);
        return ZVariant(pointer(iface), &found);
    };
    p.dependsOn = std::move(dependsOn);
    return p;
}
ZMetaObject::Data repeaterData() {
    // A new model or delegate makes the instances again (ztavorepeater.cpp).
    auto remake = [](ZObject *o, const ZVariant &) { static_cast<ZTavoRepeater *>(o)->regenerate(); };
    ZClassDecl d("ZTavoRepeater", &ZTavoItem::staticMetaObject);
    d.property<ZVariant>("model", ZVariant());
    // `last()` means the property declared just before, so a setter has to follow its own property
    // directly. The model has a setter different from the delegate's because modelWritten first
    // decides whether the written model calls for new instances at all.
    d.last().setter = [](ZObject *o, const ZVariant &model) { static_cast<ZTavoRepeater *>(o)->modelWritten(model); };
    d.property("delegate", componentType());
    // The written value is not passed on: regenerate reads `delegate` back from the property.
    d.last().setter = remake;
    // Read-only for users of the repeater. regenerate stores the value, the items shown from the
    // model plus the instances made, and announces it itself.
    d.property<int>("count", 0, ZMetaPropertyDecl::ReadOnly);
    // The item written inside a repeater is what it repeats.
    d.classInfo("DefaultProperty", "delegate");
    return d.data();
}
ZMetaObject::Data flickableData() {
    return ZClassDecl("ZTavoFlickable", &ZTavoItem::staticMetaObject)
        .property<double>("contentWidth", -1.0)
        .property<double>("contentHeight", -1.0)
        .property<double>("contentX", 0.0)
        .property<double>("contentY", 0.0)
        .property<bool>("interactive", true)
        .property<int>("boundsBehavior", keyValue(boundsBehaviorKeys(), "DragAndOvershootBounds")).ofEnum("BoundsBehaviorFlag")
        .property<int>("flickableDirection", keyValue(flickableDirectionKeys(), "AutoFlickDirection")).ofEnum("FlickableDirection")
        .property<double>("maximumFlickVelocity", 2500.0)
        .property<bool>("moving", false, ZMetaPropertyDecl::ReadOnly)
        .enumeration("BoundsBehaviorFlag", boundsBehaviorKeys())
        .enumeration("FlickableDirection", flickableDirectionKeys())
        .data();
}
// A view given a model of delegate instances (a combo box's delegateModel) shows them: they are
// made inside it.
ZMetaPropertyDecl viewModelProperty() {
    ZMetaPropertyDecl p;
    p.name = "model";
    p.type = ZMetaType::fromType<ZVariant>();
    p.flags = ZMetaPropertyDecl::Default;
    p.setter = [](ZObject *o, const ZVariant &value) {
        // The model property is itself of variant type, so the value can arrive as a variant
        // inside a variant. One level is unwrapped to look at the model, while modelWritten below
        // receives the value as it came.
        const ZVariant *held = value.get<ZVariant>();
        const ZVariant &v = held ? *held : value;
        ZObject *model = v.isValid() && (v.metaType().flags() & ZMetaType::PointerToZObject)
                             ? *static_cast<ZObject *const *>(v.constData())
                             : nullptr;
        // The container is set before the view takes the model, so that delegates made while it
        // does so already have the view to go into.
        if (auto *instances = ze_objectcast<ZDekInstanceModel>(model)) instances->setContainer(o);
        static_cast<ZTavoItemView *>(o)->modelWritten(value);
    };
    return p;
}
// The rows' extent until something writes its own content size.
ZMetaPropertyDecl viewContentSize(const char *name, double (ZTavoItemView::*extent)() const) {
    // The extent comes from a member function chosen by the caller, and the list of dependencies
    // is empty: no property change announces this size, so that is left to the view.
    return fallbackProperty(name, ZMetaType::fromType<double>(),
                            [extent](const ZObject *o) { return ZVariant::fromValue((static_cast<const ZTavoItemView *>(o)->*extent)()); },
                            {});
}
ZMetaPropertyDecl currentRowProperty() {
    return foundObject<ZTavoItem>(
        "currentItem", ZTavoItem::pointerMetaType,
        [](const ZObject *o) {
            auto *view = static_cast<const ZTavoItemView *>(o);
            // A currentIndex that cannot be read as an int is taken as -1. The property also
            // depends on `count`, because the same index can stand for another item once the rows
            // have changed.
            return view->rowItem(view->property("currentIndex").value<int>(-1));
        },
        {"currentIndex", "count"});
}
ZMetaObject::Data itemViewData() {
    auto remake = [](ZObject *o, const ZVariant &) { static_cast<ZTavoItemView *>(o)->remake(); };
    ZClassDecl d("ZTavoItemView", &ZTavoFlickable::staticMetaObject);
    // Replaces the plain stored sizes inherited from ZTavoFlickable, whose default is -1, with
    // ones computed from the rows. A view whose contentHeight has been written goes back to
    // behaving like a plain flickable for that property.
    d.override(viewContentSize("contentWidth", &ZTavoItemView::contentWidth))
        .override(viewContentSize("contentHeight", &ZTavoItemView::contentHeight))
        .raw(viewModelProperty())
        .property("delegate", componentType());
    // The chain stops here because `last()` must still mean `delegate`. Adding another property in
    // front of this line would give the setter to that one instead.
    d.last().setter = remake;
    return d.property<int>("count", 0, ZMetaPropertyDecl::ReadOnly)
        .property<int>("currentIndex", -1)
        .raw(currentRowProperty())
        .property("highlight", componentType())
        .property<bool>("highlightFollowsCurrentItem", true)
        .property<int>("highlightRangeMode", keyValue(highlightRangeKeys(), "NoHighlightRange")).ofEnum("HighlightRangeMode")
        .property<double>("preferredHighlightBegin", 0.0)
        .property<double>("preferredHighlightEnd", 0.0)
        .property<int>("highlightMoveDuration", 150)
        .property<bool>("keyNavigationEnabled", true)
        .property<bool>("keyNavigationWraps", false)
        .property<int>("cacheBuffer", 320)
        .enumeration("HighlightRangeMode", highlightRangeKeys())
        .data();
}
ZMetaObject::Data listViewData() {
    // A new orientation or spacing places the rows again.
    auto place = [](ZObject *o, const ZVariant &) { static_cast<ZTavoItemView *>(o)->placeRows(); };
    ZClassDecl d("ZTavoListView", &ZTavoItemView::staticMetaObject);
    d.property<int>("orientation", keyValue(orientationKeys(), "Vertical")).ofEnum("Orientation");
    d.last().setter = place;
    d.property<double>("spacing", 0.0);
    d.last().setter = place;
    return d
        .property<int>("snapMode", keyValue(snapModeKeys(), "NoSnap")).ofEnum("SnapMode")
        .property<double>("highlightMoveVelocity", 400.0)
        .property("header", componentType())
        .property("footer", componentType())
        .enumeration("Orientation", orientationKeys())
        .enumeration("SnapMode", snapModeKeys())
        .data();
}
ZMetaObject::Data pathData() {
    return ZClassDecl("ZTavoPath", &ZObject::staticMetaObject)
        .property<double>("startX", 0.0)
        .property<double>("startY", 0.0)
        .property<bool>("closed", false, ZMetaPropertyDecl::ReadOnly)
        .property<ZVariant>("pathElements", ZVariant())
        .data();
}
ZMetaObject::Data pathElementData() { return ZClassDecl("ZTavoPathElement", &ZObject::staticMetaObject).data(); }
ZMetaObject::Data pathLineData() {
    return ZClassDecl("ZTavoPathLine", &ZTavoPathElement::staticMetaObject)
        .property<double>("x", 0.0)
        .property<double>("y", 0.0)
        .property<double>("relativeX", 0.0)
        .property<double>("relativeY", 0.0)
        .data();
}
ZMetaObject::Data transformData() { return ZClassDecl("ZTavoTransform", &ZObject::staticMetaObject).data(); }
ZMetaObject::Data rotationData() {
    // The default axis points along z, so an angle alone turns the item within its own plane.
    return ZClassDecl("ZTavoRotation", &ZTavoTransform::staticMetaObject)
        .property<double>("angle", 0.0)
        .property<ZVector3D>("origin", ZVector3D{})
        .property<ZVector3D>("axis", ZVector3D{0.0, 0.0, 1.0})
        .data();
}
ZMetaObject::Data translateData() {
    return ZClassDecl("ZTavoTranslate", &ZTavoTransform::staticMetaObject)
        .property<double>("x", 0.0)
        .property<double>("y", 0.0)
        .data();
}
ZMetaObject::Data validatorData() {
    return ZClassDecl("ZValidator", &ZObject::staticMetaObject).property<ZString>("locale", ZString()).data();
}
ZMetaObject::Data intValidatorData() {
    // The defaults span the whole range of int, so neither end limits anything until it is
    // written.
    return ZClassDecl("ZTavoIntValidator", &ZValidator::staticMetaObject)
        .property<int>("bottom", INT_MIN)
        .property<int>("top", INT_MAX)
        .data();
}
ZMetaObject::Data behaviorData() {
    // An animation written inside a behaviour goes to `animation`, the default property. It starts
    // as a typed null pointer, so the property has its proper type even while there is no
    // animation.
    return ZClassDecl("ZTavoBehavior", &ZObject::staticMetaObject)
        .property<bool>("enabled", true)
        .property("animation", pointer(ZTavoAbstractAnimation::pointerMetaType),
                  nullPointer(ZTavoAbstractAnimation::pointerMetaType))
        .property<ZVariant>("targetValue", ZVariant(), ZMetaPropertyDecl::ReadOnly)
        .classInfo("DefaultProperty", "animation")
        .data();
}
ZMetaObject::Data abstractAnimationData() {
    // The base of the animation classes below. `loops` is declared as a plain int, and the
    // enumeration merely supplies the name Infinite for -2, so ordinary counts such as 3 are
    // written as numbers.
    return ZClassDecl("ZTavoAbstractAnimation", &ZObject::staticMetaObject)
        .property<bool>("running", false)
        .property<bool>("paused", false)
        .property<bool>("alwaysRunToEnd", false)
        .property<int>("loops", 1)
        .enumeration("Loops", loopsKeys())
        .data();
}
ZMetaObject::Data propertyAnimationData() {
    return ZClassDecl("ZTavoPropertyAnimation", &ZTavoAbstractAnimation::staticMetaObject)
        .property<int>("duration", 250)
        .property<ZVariant>("from", ZVariant())
        .property<ZVariant>("to", ZVariant())
        .property<ZEasingCurve>("easing", ZEasingCurve{})
        .property<ZObject *>("target", nullptr)
        .property<ZString>("property", ZString())
        .property<ZString>("properties", ZString())
        .data();
}
ZMetaObject::Data numberAnimationData() {
    // Numbers only: the animation narrows from and to to reals.
    return ZClassDecl("ZTavoNumberAnimation", &ZTavoPropertyAnimation::staticMetaObject)
        .overrideDefault<double>("from", 0.0)
        .overrideDefault<double>("to", 0.0)
        .data();
}
ZMetaObject::Data smoothedAnimationData() {
    // Starts without the fixed 250 inherited through the number animation: `duration` is -1 here,
    // next to a `velocity` that has a real value.
    return ZClassDecl("ZTavoSmoothedAnimation", &ZTavoNumberAnimation::staticMetaObject)
        .property<double>("velocity", 200.0)
        .overrideDefault<int>("duration", -1)
        .property<int>("reversingMode", keyValue(reversingModeKeys(), "Eased")).ofEnum("ReversingMode")
        .property<double>("maximumEasingTime", -1.0)
        .enumeration("ReversingMode", reversingModeKeys())
        .data();
}
ZMetaObject::Data animationGroupData() {
    return ZClassDecl("ZTavoAnimationGroup", &ZTavoAbstractAnimation::staticMetaObject)
        .property<ZObjectList>("animations", ZObjectList())
        .classInfo("DefaultProperty", "animations")
        .data();
}
ZMetaObject::Data sequentialAnimationData() {
    return ZClassDecl("ZTavoSequentialAnimation", &ZTavoAnimationGroup::staticMetaObject).data();
}
ZMetaObject::Data pauseAnimationData() {
    return ZClassDecl("ZTavoPauseAnimation", &ZTavoAbstractAnimation::staticMetaObject).property<int>("duration", 250).data();
}
ZMetaObject::Data animatorData() {
    return ZClassDecl("ZTavoAnimator", &ZTavoAbstractAnimation::staticMetaObject)
        .property("target", pointer(ZTavoItem::pointerMetaType), nullPointer(ZTavoItem::pointerMetaType))
        .property<double>("from", 0.0)
        .property<double>("to", 0.0)
        .property<int>("duration", 250)
        .property<ZEasingCurve>("easing", ZEasingCurve{})
        .data();
}
ZMetaObject::Data opacityAnimatorData() { return ZClassDecl("ZTavoOpacityAnimator", &ZTavoAnimator::staticMetaObject).data(); }
ZMetaObject::Data xAnimatorData() { return ZClassDecl("ZTavoXAnimator", &ZTavoAnimator::staticMetaObject).data(); }
ZMetaObject::Data transitionData() {
    return ZClassDecl("ZTavoTransition", &ZObject::staticMetaObject)
        .property<ZString>("from", ZStringLiteral("*"))
        .property<ZString>("to", ZStringLiteral("*"))
        .property<bool>("reversible", false)
        .property<bool>("enabled", true)
        .property<bool>("running", false, ZMetaPropertyDecl::ReadOnly)
        .property<ZObjectList>("animations", ZObjectList())
        .classInfo("DefaultProperty", "animations")
        .data();
}
ZMetaObject::Data stateData() {
    // The names come from ZDekSceneNames and not from literals, so this declaration and other code
    // using the same constants cannot disagree on the spelling.
    return ZClassDecl("ZTavoState", &ZObject::staticMetaObject)
        .property<ZString>(ZDekSceneNames::stateName, ZString())
        .property<bool>(ZDekSceneNames::when, false)
        .property<ZString>(ZDekSceneNames::extend, ZString())
        .property<ZObjectList>("changes", ZObjectList())
        .classInfo("DefaultProperty", "changes")
        .data();
}
ZMetaObject::Data propertyChangesData() {
    return ZClassDecl("ZTavoPropertyChanges", &ZObject::staticMetaObject)
        .property<ZObject *>(ZDekSceneNames::target, nullptr)
        .property<bool>("explicit", false)
        .property<bool>("restoreEntryValues", true)
        // Its other bindings name properties of other objects (of `target`, or a path from an
        // id): the engine applies them while the object's state is active.
        .classInfo(ZDekSceneNames::bindsOtherObjects, "true")
        .data();
}
ZMetaObject::Data windowData() {
    // `overlay` is declared as null, but a window never shows that: its constructor fills the
    // storage directly, since the property is read-only.
    return ZClassDecl("ZTavoWindow", &ZTavoItem::staticMetaObject)
        .property<ZString>("title", ZString())
        .property("overlay", pointer(ZTavoItem::pointerMetaType), nullPointer(ZTavoItem::pointerMetaType),
                  ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        .data();
}
// The window of the object the attached object belongs to.
ZMetaPropertyDecl windowProperty() {
    return foundObject<ZTavoWindow>("window", ZTavoWindow::pointerMetaType, [](const ZObject *o) {
        return static_cast<const ZTavoWindowAttached *>(o)->window();
    });
}
// The window's size in whole pixels, as the window system gives it; outside a window the value
// stored last.
ZMetaPropertyDecl windowSizeProperty(const char *name, double (ZTavoItem::*size)() const) {
    // This property belongs to the attached object and forwards to the window's own size. No
    // dependency can be declared on another object's property, so ZTavoWindowAttached observes the
    // window and announces `width` and `height` itself.
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = ZMetaType::fromType<int>();
    p.flags = ZMetaPropertyDecl::ReadOnly;
    p.defaultValue = ZVariant::fromValue(0);
    p.getter = [self = key(name), size](const ZObject *o) {
        ZTavoWindow *w = static_cast<const ZTavoWindowAttached *>(o)->window();
        if (!w) return o->storedValue(self->index(o));
        const double v = (w->*size)();
        // Clamping comes before the conversion because turning a double outside the range of int
        // into an int is undefined in C++. Fractions are cut off, so 799.9 reads 799. A size of
        // 1e12 reads INT_MAX, and infinity or NaN reads 0.
        return ZVariant::fromValue(std::isfinite(v) ? int(std::clamp(v, double(INT_MIN), double(INT_MAX))) : 0);
    };
    return p;
}
ZMetaObject::Data windowAttachedData() {
    using F = ZMetaPropertyDecl;
    // `width` and `height` must keep these names: follow() and propertyChanged() find them by name
    // when they announce a change.
    return ZClassDecl("ZTavoWindowAttached", &ZObject::staticMetaObject)
        .raw(windowProperty())
        .raw(windowSizeProperty("width", &ZTavoItem::width))
        .raw(windowSizeProperty("height", &ZTavoItem::height))
        .property<bool>("active", false, F::ReadOnly)
        .property("activeFocusItem", pointer(ZTavoItem::pointerMetaType), nullPointer(ZTavoItem::pointerMetaType), F::ReadOnly)
        .property("contentItem", pointer(ZTavoItem::pointerMetaType), nullPointer(ZTavoItem::pointerMetaType), F::ReadOnly)
        .property<int>("visibility", 0, F::ReadOnly)
        .data();
}
// The view that shows the object an attached `ListView` belongs to: the nearest item view among
// its visual ancestors.
ZMetaPropertyDecl attachedViewProperty() {
    return foundObject<ZTavoItemView>("view", ZTavoItemView::pointerMetaType, [](const ZObject *o) {
        ZTavoItemView *view = nullptr;
        // The search begins at the parent of the attachee's item, so a view that carries the
        // attached object itself is not its own answer. An attachee that is no item has no visual
        // ancestors and gets null.
        auto *item = ze_objectcast<ZTavoItem>(o->parent());
        for (ZTavoItem *p = item ? item->parentItem() : nullptr; p && !view; p = p->parentItem())
            view = ze_objectcast<ZTavoItemView>(p);
        // For nested views this is the innermost one, as the loop stops at the first it meets. The
        // walk is repeated at every read, so an item moved to another view gets the right answer
        // at its next read.
        return view;
    });
}
ZMetaObject::Data listViewAttachedData() {
    using F = ZMetaPropertyDecl;
    return ZClassDecl("ZTavoListViewAttached", &ZObject::staticMetaObject)
        .raw(attachedViewProperty())
        .property<bool>("isCurrentItem", false, F::ReadOnly)
        .property<ZString>("section", ZString(), F::ReadOnly)
        .property<ZString>("previousSection", ZString(), F::ReadOnly)
        .property<ZString>("nextSection", ZString(), F::ReadOnly)
        .property<bool>("delayRemove", false)
        .data();
}
ZMetaObject::Data componentAttachedData() {
    // The two signal names are matched as text by hookSignal below, so renaming one means renaming
    // it there too.
    return ZClassDecl("ZTavoComponentAttached", &ZObject::staticMetaObject)
        .method(zSignalDecl("completed"))
        .method(zSignalDecl("destruction"))
        .data();
}
} // namespace

// --- Definitions ---------------------------------------------------------------------------------
// Every class of the module's table: its type record, meta-object and metaObject/ze_metacast,
// and the constructor of each one that is all declaration.
using namespace ZTavoClassData;
// ztavoclasses.def is a table of macro calls that is expanded twice with different meanings. This
// pass defines the classes and ignores `element`; the pass further down turns the same rows into
// registration entries. A new class therefore needs one row there, not two lists kept in step.
#define ZE_CLASS(Class, Base, declare, element) ZE_DEFINE_PLAIN_HOST_CLASS(Class, Base, declare)
// Classes listed by hand get their definitions without a constructor, because theirs does real
// work or passes on a flow. Those constructors follow below; one missing there would fail to link.
#define ZE_CLASS_BY_HAND(Class, Base, declare, element) ZE_DEFINE_HOST_CLASS(Class, Base, declare)
#include "ze/tavo/ztavoclasses.def"
#undef ZE_CLASS
#undef ZE_CLASS_BY_HAND

// The pen is made with the rectangle as its parent and exists before the constructor body runs, so
// `border` is never null on a finished rectangle.
ZTavoRectangle::ZTavoRectangle(ZObject *parent) : ZTavoItem(parent), border_(new ZTavoPen(this)) {}
// The flow passed here, and likewise by row and column, selects the branch that measure() and
// layOut() take. It is separate from the grid's `flow` property, which decides the order in which
// the cells are filled.
ZTavoGrid::ZTavoGrid(ZObject *parent) : ZTavoPositioner(parent, Flow::Grid) {}
ZTavoFlickable::ZTavoFlickable(ZObject *parent) : ZTavoItem(parent) {}
ZTavoRow::ZTavoRow(ZObject *parent) : ZTavoPositioner(parent, Flow::Horizontal) {}
ZTavoColumn::ZTavoColumn(ZObject *parent) : ZTavoPositioner(parent, Flow::Vertical) {}

namespace {
// Where a grid puts its placed children: the cell of each, and each column's width and each
// row's height (the largest of its children), without spacing or paddings.
struct GridCells {
    std::vector<std::pair<int, int>> cell; // (row, column) per child, in order
    std::vector<double> widths, heights;
};
using Placed = ZTavoPositioner::Placed;
// Works out the grid's shape and sizes each column and row by its largest child. measure() uses it
// for the extent and layOut() for the positions, so both always agree on the cells.
GridCells gridCells(const ZTavoPositioner *grid, const std::vector<Placed> &children) {
    GridCells g;
    const int n = int(children.size());
    // Returning early keeps the row count below from becoming a divisor of 0: without children,
    // both counts would be cut down to 0.
    if (n == 0) return g;
    // If both are asked for, the columns win when filling left to right. With 7 children and only
    // rows set to 2, the columns come to (7 + 1) / 2 = 4.
    const int rowsAsked = grid->property("rows").value<int>(), columnsAsked = grid->property("columns").value<int>();
    // Four columns unless told how many columns or rows.
    int columns = columnsAsked > 0 ? columnsAsked : rowsAsked > 0 ? (n + rowsAsked - 1) / rowsAsked : 4;
    // No more columns than children: three children under the default of four make three columns,
    // so no empty column adds a spacing to the extent.
    columns = std::min(columns, n);
    // Rounds up, so a last row that is partly filled counts: 7 children in 3 columns need (7 + 2)
    // / 3 = 3 rows.
    int rows = (n + columns - 1) / columns;
    const bool topToBottom = grid->property("flow").value<int>() == keyValue(gridFlowKeys(), "TopToBottom");
    if (topToBottom) {
        // Filling downwards, the rows decide and win over the columns. Without a number of rows
        // they follow from the columns: 5 children and the default four columns give 2 rows.
        rows = std::min(rowsAsked > 0 ? rowsAsked : (n + columns - 1) / columns, n);
        // The columns have to be counted again from the rows, because the cells below are numbered
        // by rows. In the same example 5 children in 2 rows take 3 columns, not 4, and the fourth
        // would have been an empty one.
        columns = (n + rows - 1) / rows;
    }
    g.cell.reserve(size_t(n));
    g.widths.assign(size_t(columns), 0.0);
    g.heights.assign(size_t(rows), 0.0);
    for (int i = 0; i < n; ++i) {
        // With 5 children in 2 rows, filling downwards, child 3 lands in row 3 % 2 = 1 and column
        // 3 / 2 = 1. Left to right in 3 columns it lands in row 1, column 0. The rounded-up counts
        // keep both numbers inside the vectors.
        const int row = topToBottom ? i % rows : i / columns, column = topToBottom ? i / rows : i % columns;
        g.cell.emplace_back(row, column);
        g.widths[size_t(column)] = std::max(g.widths[size_t(column)], children[size_t(i)].width);
        g.heights[size_t(row)] = std::max(g.heights[size_t(row)], children[size_t(i)].height);
    }
    return g;
}
// The offset at which entry `upTo` starts: every size before it, each followed by one spacing.
// With widths 30 and 50 and a spacing of 5, column 0 starts at 0 and column 1 at 35.
double spanned(const std::vector<double> &sizes, size_t upTo, double spacing) {
    double total = 0;
    for (size_t i = 0; i < upTo && i < sizes.size(); ++i) total += sizes[i] + spacing;
    return total;
}
ZTavoPositioner::Extent gridExtent(const GridCells &g, double columnSpacing, double rowSpacing) {
    // Without this, an empty grid would have the extent of minus one spacing, because the next
    // step takes off the spacing that `spanned` adds after the last entry. Widths of 30 and 50
    // with a spacing of 5 give 90 - 5 = 85.
    if (g.cell.empty()) return {};
    return {spanned(g.widths, g.widths.size(), columnSpacing) - columnSpacing,
            spanned(g.heights, g.heights.size(), rowSpacing) - rowSpacing};
}
ZTavoPositioner::Extent flowExtent(const std::vector<Placed> &children, bool horizontal, double spacing) {
    ZTavoPositioner::Extent e;
    for (const Placed &child : children) {
        // Sizes add up along the flow and the largest one counts across it. Widths 20, 30 and 40
        // with a spacing of 5 come to 90 + 10 = 100.
        e.along += horizontal ? child.width : child.height;
        e.across = std::max(e.across, horizontal ? child.height : child.width);
    }
    // Spacings lie between children, so there is one fewer than there are children. The check also
    // guards the subtraction: size() is unsigned, and 0 - 1 would wrap to a huge number.
    if (children.size() > 1) e.along += double(children.size() - 1) * spacing;
    return e;
}
} // namespace

// The watch is given the positioner's own properties, those of its children, and the work to do on
// a change. One list serves all flows, so it names properties that a row or column does not have.
// Own `width` is in it because a right-to-left row places its children from the right edge. A new
// property that affects the layout has to be added here, or measure() goes on returning its old
// result.
ZTavoPositioner::ZTavoPositioner(ZObject *parent, Flow flow)
    : ZTavoItem(parent), flow_(flow),
      watch_(this,
             {"spacing", "leftPadding", "rightPadding", "topPadding", "bottomPadding", "width", "layoutDirection",
              "rows", "columns", "rowSpacing", "columnSpacing", "flow"},
             {"width", "height", "visible"}, [this] { layOut(); }) {}

// A positioner without a flow has no extent of its own, so its implicit size comes down to its
// paddings.
ZTavoPositioner::Extent ZTavoPositioner::extent() const { return flow_ == Flow::None ? Extent{} : measure().extent; }

const ZTavoPositioner::Measure &ZTavoPositioner::measure() const {
    // Read again only after a change the watch follows: a child come, gone, resized or hidden, or
    // a spacing or the grid's shape changed. The layout and every reading of the implicit size in
    // between share one measure.
    if (measured_.at == watch_.changes()) return measured_;
    static const int visible = ZTavoItemProperty::index("visible");
    // The vector is refilled in place and callers receive a reference to it. Whoever calls
    // anything that can lead to another measure must copy what is needed first, as layOut() does.
    measured_.children.clear();
    for (ZTavoItem *child : childItems()) {
        // Starts as true, so a child counts as visible unless the read says otherwise.
        bool shown = true;
        child->readProperty(visible, &shown);
        if (!shown) continue;
        const double width = child->width(), height = child->height();
        // A child without any size is left out altogether and takes no spacing and no grid cell.
        // One positive dimension is enough to stay: a spacer 20 wide and 0 high keeps its place.
        if (width > 0 || height > 0) measured_.children.push_back({child, width, height});
    }
    // Grid spacings are read separately for columns and rows, and both fall back to `spacing`. Row
    // and column use `spacing` directly, and the flag says which dimension runs along the flow.
    measured_.extent = flow_ == Flow::Grid ? gridExtent(gridCells(this, measured_.children), num(this, "columnSpacing"),
                                                        num(this, "rowSpacing"))
                                           : flowExtent(measured_.children, flow_ == Flow::Horizontal, num(this, "spacing"));
    // Marks the result as belonging to the present change count, which is what the early return at
    // the top compares against.
    measured_.at = watch_.changes();
    return measured_;
}

// Moves the children and never resizes them. The watch calls it after a change, and it starts from
// the same measure that the implicit size uses.
void ZTavoPositioner::layOut() {
    if (flow_ == Flow::None) return;
    const double left = num(this, "leftPadding"), top = num(this, "topPadding");
    // A copy: placing a child may change what the next measure finds.
    const std::vector<Placed> children = measure().children;
    if (flow_ == Flow::Grid) {
        // The cells are worked out again from the copied children, so `g.cell` and `children` have
        // the same length and order and one index serves both.
        const GridCells g = gridCells(this, children);
        const double columnSpacing = num(this, "columnSpacing"), rowSpacing = num(this, "rowSpacing");
        for (size_t i = 0; i < g.cell.size(); ++i) {
            const auto [row, column] = g.cell[i];
            // Paddings shift the whole grid and the spanned sizes shift the cell. With left
            // padding 10, widths 30 and 50 and a spacing of 5, a child in column 1 is placed at x
            // = 10 + 35 = 45, whatever its own width.
            children[i].item->setLaidOutGeometry(Geometry{left + spanned(g.widths, size_t(column), columnSpacing),
                                                          top + spanned(g.heights, size_t(row), rowSpacing), 0, 0,
                                                          /*positionOnly=*/true});
        }
        return;
    }
    const bool horizontal = flow_ == Flow::Horizontal;
    // Asked for the horizontal flow alone, since a column declares no such property. The
    // comparison goes through keyValue because the declared numbers can be different in a test
    // run.
    const bool rightToLeft =
        horizontal && property("layoutDirection").value<int>() == keyValue(layoutDirectionKeys(), "RightToLeft");
    const double spacing = num(this, "spacing");
    double cursor = horizontal ? left : top;
    for (const Placed &child : children) {
        const double size = horizontal ? child.width : child.height;
        Geometry g{left, top, 0, 0, /*positionOnly=*/true}; // the child keeps its own size
        // In a right-to-left row the cursor still counts up from the left padding, and the
        // position is mirrored from the right edge. With width 200, paddings of 10, a spacing of 5
        // and children 30 and 40 wide, the first is placed at 200 - 10 - 0 - 30 = 160 and the
        // second at 200 - 10 - 35 - 40 = 115, which leaves the spacing of 5 between them.
        if (!horizontal) g.y = cursor;
        else if (rightToLeft) g.x = width() - num(this, "rightPadding") - (cursor - left) - size;
        else g.x = cursor;
        child.item->setLaidOutGeometry(g);
        cursor += size + spacing;
    }
}
ZTavoWindow::ZTavoWindow(ZObject *parent) : ZTavoItem(parent), overlay_(new ZTavoItem(this)) {
    // Being created with the window as its object parent does not put the overlay into the scene.
    // The visual parent is a separate link and is set here.
    overlay_->setParentItem(this);
    setStoredValue(metaObject()->indexOfProperty("overlay"), ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &overlay_));
}
// Finds the nearest window, counting `o` itself. At each step the visual parent goes before the
// object parent, because an item can be shown in a window other than the one its owner is in. The
// limit of 256 steps ends the walk if the parents form a loop; the result is then null, as it is
// without a window.
ZTavoWindow *zTavoWindowOf(const ZObject *o) {
    for (int depth = 0; o && depth < 256; ++depth) {
        if (auto *w = ze_objectcast<ZTavoWindow>(o)) return const_cast<ZTavoWindow *>(w);
        const auto *item = ze_objectcast<ZTavoItem>(o);
        const ZObject *up = item ? item->parentItem() : nullptr;
        o = up ? up : o->parent();
    }
    return nullptr;
}
// Following at once means that `window` is known as soon as the attached object exists, without
// waiting for a first change.
ZTavoWindowAttached::ZTavoWindowAttached(ZObject *parent) : ZObject(parent) { follow(); }
// Takes this object off the items it observes, which can live longer than it does and would
// otherwise go on notifying it.
ZTavoWindowAttached::~ZTavoWindowAttached() { unfollow(); }

void ZTavoWindowAttached::unfollow() {
    // Items in the chain may have been destroyed in the meantime. The guarded pointers then give
    // null and the entry is skipped.
    for (ZPointer<ZTavoItem> &item : chain_)
        if (ZTavoItem *i = item.data()) i->removePropertyObserver(this);
    chain_.clear();
    // The window is not part of `chain_`, so it is released separately. `window_` keeps its value
    // here, and follow() resets it afterwards.
    if (ZTavoWindow *w = window_.data()) w->removePropertyObserver(this);
}

// Observes each item from the attachee up (a new visual parent anywhere changes the window) and
// the window's size.
void ZTavoWindowAttached::follow() {
    // Kept just to be compared at the end. It must be read before `window_` is reset, or every
    // call would look like a change of window.
    ZTavoWindow *before = window_.data();
    unfollow();
    window_ = nullptr;
    const ZTavoItemProperty::Indexes &k = ZTavoItemProperty::indexes();
    const ZObject *o = parent();
    // Takes the same steps as zTavoWindowOf, with the same limit, but registers on the way. A
    // change to the order of parents in one of them belongs in the other too.
    for (int depth = 0; o && depth < 256; ++depth) {
        if (auto *w = ze_objectcast<ZTavoWindow>(o)) {
            window_ = const_cast<ZTavoWindow *>(w);
            break;
        }
        const auto *item = ze_objectcast<ZTavoItem>(o);
        if (item) {
            chain_.emplace_back(const_cast<ZTavoItem *>(item));
            // Watching only the direct parent would miss the case where an ancestor higher up
            // moves to another window, taking the attachee along.
            const_cast<ZTavoItem *>(item)->addPropertyObserver(this, k.parent);
        }
        const ZObject *up = item ? item->parentItem() : nullptr;
        o = up ? up : o->parent();
    }
    if (ZTavoWindow *w = window_.data()) {
        w->addPropertyObserver(this, k.width);
        w->addPropertyObserver(this, k.height);
    }
    // Moves within the same window stay silent. When the window is another one, all three are
    // announced, since both sizes are now read from the new window.
    if (window_.data() != before)
        for (const char *name : {"window", "width", "height"}) notifyPropertyChanged(metaObject()->indexOfProperty(name));
}

void ZTavoWindowAttached::propertyChanged(ZObject *object, int index) {
    // The window is observed for width and height alone, so an index that is not the width means
    // the height. The announcement uses this object's own index, found by name, because the two
    // classes number their properties separately.
    if (object == window_.data() && index != ZTavoItemProperty::indexes().parent) {
        notifyPropertyChanged(metaObject()->indexOfProperty(index == ZTavoItemProperty::indexes().width ? "width" : "height"));
        return;
    }
    // Anything else is a parent change somewhere in the chain. Everything above that item may be
    // different, so the whole chain is dropped and built again.
    follow();
}
ZTavoComponentAttached::ZTavoComponentAttached(ZObject *parent) : ZObject(parent) {}

namespace {
// The only place where a hook becomes a signal name. addHandler() and run() both go through it, so
// a handler is always connected to the signal that is later emitted.
const char *hookSignal(ZTavoComponentAttached::Hook hook) {
    return hook == ZTavoComponentAttached::Completed ? "completed" : "destruction";
}
} // namespace
void ZTavoComponentAttached::addHandler(Hook hook, std::function<void()> handler) {
    connectSignal(hookSignal(hook), std::move(handler));
}
void ZTavoComponentAttached::run(Hook hook) { emitSignal(hookSignal(hook)); }

// --- Enumeration holders ---------------------------------------------------------------------------
namespace ZTavoEnums {
const ZMetaObject *ze() {
    // Built at the first call and then kept, so the pointer returned stays valid for the
    // registrations below. The tables are the same ones the classes use, so a name has one value
    // however it is reached.
    static const ZMetaObject meta(ZClassDecl("Ze", nullptr)
                                      .enumeration("AlignmentFlag", alignmentFlagKeys(), true)
                                      .enumeration("CheckState", checkStateKeys())
                                      .enumeration("Orientation", orientationKeys())
                                      .enumeration("LayoutDirection", layoutDirectionKeys())
                                      .enumeration("FocusPolicy", focusPolicyKeys())
                                      .enumeration("TextElideMode", textElideKeysForZe())
                                      .enumeration("Edge", edgeKeys())
                                      .enumeration("ItemDataRole", itemDataRoleKeys())
                                      .data());
    return &meta;
}
const ZMetaObject *easing() {
    static const ZMetaObject meta(ZClassDecl("ZDekEasingEnums", nullptr).enumeration("Type", easingTypeKeys()).data());
    return &meta;
}
const ZMetaObject *font() {
    static const ZMetaObject meta(ZClassDecl("ZTavoFontEnums", nullptr).enumeration("FontWeight", fontWeightKeys()).data());
    return &meta;
}
// Enumeration holders are never instantiated: their records carry no operations.
const ZMetaTypeInterface zeMetaType = {
    1, 0, 0, 0, {0}, [](const ZMetaTypeInterface *) { return ze(); }, "Ze", nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr};
const ZMetaTypeInterface easingMetaType = {
    1, 0, 0, 0, {0}, [](const ZMetaTypeInterface *) { return easing(); }, "ZDekEasingEnums", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr};
const ZMetaTypeInterface fontMetaType = {
    1, 0, 0, 0, {0}, [](const ZMetaTypeInterface *) { return font(); }, "ZTavoFontEnums", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr};

// The colour value type's wrapper: its constructor 0 makes a colour from a name or "#rrggbb".
const ZMetaObject *colorValueType() {
    // Declared as a method that takes no object: the first argument slot receives the colour and
    // the second holds the string.
    static const ZMetaObject meta(
        ZClassDecl("ZTavoColorValueType", nullptr)
            .method(ZMetaMethodDecl{"ZTavoColorValueType", ZMetaType::fromName("ZColor"), {ZMetaType::fromType<ZString>()},
                                    [](ZObject *, void **args) {
                                        // Fails without touching the result if either slot is
                                        // missing, and must therefore come before the two are
                                        // dereferenced.
                                        if (!args[0] || !args[1]) return false;
                                        *static_cast<ZColor *>(args[0]) =
                                            ZColor::fromString(static_cast<const ZString *>(args[1])->view());
                                        return true;
                                    }})
            .data());
    return &meta;
}
const ZMetaTypeInterface colorValueMetaType = {
    1, 0, 0, 0, {0}, [](const ZMetaTypeInterface *) { return colorValueType(); }, "ZTavoColorValueType", nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Returns the caller's fallback for a null meta-object, an unknown enumeration or an unknown key.
// That is the difference from keyValue, where an unknown key becomes 0.
int value(const ZMetaObject *meta, const char *enumName, const char *key, int fallback) {
    const ZMetaEnum *e = meta ? meta->findEnum(enumName) : nullptr;
    int v = fallback;
    if (!e || !e->keyToValue(key, &v)) return fallback;
    return v;
}
} // namespace ZTavoEnums

// An unknown name gives 0, the same number the table has for Linear.
int zEasingTypeValue(const char *key) { return keyValue(easingTypeKeys(), key); }

// --- Registration --------------------------------------------------------------------------------
namespace {
// The second pass over the class table. By-hand classes are treated like the others here, because
// the way a constructor is written makes no difference to registration.
const ZHostClass sceneClasses[] = {
#define ZE_CLASS(Class, Base, declare, element) ZE_HOST_CLASS_ROW(Class, element),
#define ZE_CLASS_BY_HAND ZE_CLASS
#include "ze/tavo/ztavoclasses.def"
#undef ZE_CLASS
#undef ZE_CLASS_BY_HAND
};

// Runs while the library's static objects are initialised, and the bool exists merely to make that
// happen. Initialisation within one source file goes from top to bottom, so this has to stay below
// the class definitions and `sceneClasses`, which it reads.
const bool sceneRegistered = [] {
    dekRegisterHostClasses("ZeTavo", sceneClasses);
    // Elements that carry an attached object: ListView and TableView registered again with it, in
    // the same place; Window is an element of this kind only.
    dekRegisterElementWithAttached<ZTavoListView, ZTavoListViewAttached>("ZeTavo", "ListView");
    dekRegisterElementWithAttached<ZTavoTableView, ZTavoTableViewAttached>("ZeTavo", "TableView");
    dekRegisterElementWithAttached<ZTavoWindow, ZTavoWindowAttached>("ZeTavo", "Window");
    // Component is registered with an attached object and no meta-object of its own. What a scene
    // gets from this entry is the pair of hooks, and the object carrying them is a child of the
    // attachee.
    dekRegisterElementType({.uri = "ZeTavo",
                            .elementName = "Component",
                            .attachedMetaObject = &ZTavoComponentAttached::staticMetaObject,
                            .attachedCreate = [](ZObject *a) -> ZObject * { return new ZTavoComponentAttached(a); }});
    // Enumeration holders.
    ZMetaType::registerType(&ZTavoEnums::zeMetaType);
    ZMetaType::registerType(&ZTavoEnums::easingMetaType);
    ZMetaType::registerType(&ZTavoEnums::colorValueMetaType);
    // These entries have a meta-object but nothing that creates an instance, in keeping with the
    // type records above: the names exist to reach enumeration values.
    dekRegisterElementType({.uri = "ZeTavo", .elementName = "Ze", .metaObject = ZTavoEnums::ze()});
    dekRegisterElementType({.uri = "ZeTavo", .elementName = "Easing", .metaObject = ZTavoEnums::easing()});
    ZMetaType::registerType(&ZTavoEnums::fontMetaType);
    dekRegisterElementType({.uri = "ZeTavo", .elementName = "Font", .metaObject = ZTavoEnums::font()});
    // Value types.
    struct Value {
        const char *name;
        const ZMetaObject *meta;
    };
    // These are marked as value types and have lower-case names, unlike the elements. All four go
    // through the one call, so a further value type is one more entry in the list.
    for (Value v : {Value{"font", zFontMetaObject()}, Value{"icon", zTavoIconMetaObject()},
                    Value{"vector3d", zVector3DMetaObject()}, Value{"easingCurve", zEasingCurveMetaObject()}})
        dekRegisterElementType({.uri = "ZeTavo", .elementName = v.name, .metaObject = v.meta, .isValueType = true});
    return true;
}();
} // namespace
