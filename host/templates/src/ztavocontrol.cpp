#include "ze/templates/ztavocontrol.h"
#include "ze/templates/ztavocontainers.h"

#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace ZTavoTemplates;

namespace {
// The part of a length left after two paddings; never negative (a not-a-number stays one).
double remaining(double whole, double a, double b) {
    double r = whole - a - b;
    return r < 0 ? 0.0 : r;
}

// An item's implicit size as the control sees it: 0 without an item.
double implicitOf(const ZObject *o, const PropertyKey &itemKey, const PropertyKey &sizeKey) {
    ZTavoItem *item = itemProperty(o, itemKey);
    return item ? num(item, sizeKey) : 0.0;
}

// The names the computed properties read, each resolved once on the class that declares it.
const ZMetaObject *const kItem = &ZTavoItem::staticMetaObject;
const ZMetaObject *const kControl = &ZTavoControl::staticMetaObject;
const PropertyKey kWidth("width", kItem), kHeight("height", kItem), kImplicitWidth("implicitWidth", kItem),
    kImplicitHeight("implicitHeight", kItem), kLeftPadding("leftPadding", kControl),
    kRightPadding("rightPadding", kControl), kTopPadding("topPadding", kControl),
    kBottomPadding("bottomPadding", kControl), kContentItem("contentItem", kControl),
    kBackground("background", kControl), kLeftInset("leftInset", kControl), kRightInset("rightInset", kControl),
    kTopInset("topInset", kControl), kBottomInset("bottomInset", kControl),
    kAvailableWidth("availableWidth", kControl), kAvailableHeight("availableHeight", kControl);

void itemWritten(ZObject *o, const char *name) { static_cast<ZTavoControl *>(o)->itemPropertyWritten(name); }
} // namespace

namespace ZTavoTemplates {

ZMetaObject::Data controlData() {
    ZClassDecl decl("ZTavoControl", &ZTavoItem::staticMetaObject);
    // A side's padding is its own value once written, else the horizontal or vertical padding,
    // which are their own value once written, else `padding`.
    decl.property<double>("padding", 0.0)
        .raw(resolvedNumber("horizontalPadding", "padding"))
        .raw(resolvedNumber("verticalPadding", "padding"))
        .raw(resolvedNumber("leftPadding", "horizontalPadding"))
        .raw(resolvedNumber("rightPadding", "horizontalPadding"))
        .raw(resolvedNumber("topPadding", "verticalPadding"))
        .raw(resolvedNumber("bottomPadding", "verticalPadding"))
        // Insets have no general form: the sides fall back to the horizontal or vertical inset.
        .property<double>("horizontalInset", 0.0)
        .property<double>("verticalInset", 0.0)
        .raw(resolvedNumber("leftInset", "horizontalInset"))
        .raw(resolvedNumber("rightInset", "horizontalInset"))
        .raw(resolvedNumber("topInset", "verticalInset"))
        .raw(resolvedNumber("bottomInset", "verticalInset"))
        .computed<double>(
            "availableWidth",
            [](const ZObject *o) { return remaining(num(o, kWidth), num(o, kLeftPadding), num(o, kRightPadding)); },
            {"width", "leftPadding", "rightPadding"})
        .computed<double>(
            "availableHeight",
            [](const ZObject *o) { return remaining(num(o, kHeight), num(o, kTopPadding), num(o, kBottomPadding)); },
            {"height", "topPadding", "bottomPadding"})
        .raw(linkedItemProperty("contentItem", itemWritten))
        .raw(linkedItemProperty("background", itemWritten))
        // The items' own implicit sizes are announced through the item links.
        .computed<double>("implicitContentWidth",
                          [](const ZObject *o) { return implicitOf(o, kContentItem, kImplicitWidth); },
                          {"contentItem"})
        .computed<double>("implicitContentHeight",
                          [](const ZObject *o) { return implicitOf(o, kContentItem, kImplicitHeight); },
                          {"contentItem"})
        .computed<double>("implicitBackgroundWidth",
                          [](const ZObject *o) { return implicitOf(o, kBackground, kImplicitWidth); },
                          {"background"})
        .computed<double>("implicitBackgroundHeight",
                          [](const ZObject *o) { return implicitOf(o, kBackground, kImplicitHeight); },
                          {"background"})
        .property<double>("spacing", 0.0)
        .raw(ZTavoInheritedFont::property())
        .raw(valueTypeProperty("locale", "ZLocale"))
        .property("palette", ZMetaType(&ZTavoPalette::pointerMetaType), {},
                  ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        // Set by the layout-direction machinery (locale, layout mirroring) or the application.
        .property<bool>("mirrored", false)
        // States that the focus and pointer systems set; writable for applications and tools.
        .property<bool>("visualFocus", false)
        .property<bool>("hovered", false)
        .property<bool>("hoverEnabled", true)
        .property<bool>("wheelEnabled", false)
        .property<int>("focusReason", 0)
        // The class's usual focus policy, by key of the Ze.FocusPolicy enumeration, until written.
        .raw(fallbackProperty<int>(
            "focusPolicy",
            [](const ZObject *o) {
                const char *key = o->metaObject()->classInfoValue("DefaultFocusPolicy");
                int value = 0;
                return key && enumValue("Ze", "FocusPolicy", key, &value) ? value : 0;
            },
            {}))
        .ofEnum("Ze.FocusPolicy")
        .classInfo("DefaultFocusPolicy", "NoFocus")
        .classInfo("DefaultProperty", "contentData");
    return decl.data();
}
} // namespace ZTavoTemplates

ZTavoControl::ZTavoControl(ZObject *parent) : ZTavoItem(parent) {
    palette_ = new ZTavoPalette(this, this);
    font_.follow(palette_);
    static const int palette = staticMetaObject.indexOfProperty("palette");
    setStoredValue(palette, ZVariant(ZMetaType(&ZTavoPalette::pointerMetaType), &palette_));
    followItem("contentItem", "implicitContentWidth", "implicitContentHeight");
    followItem("background", "implicitBackgroundWidth", "implicitBackgroundHeight");
    addPropertyObserver(&layout_, -1);
}

ZTavoControl::~ZTavoControl() { removePropertyObserver(&layout_); }

ZTavoItem *ZTavoControl::contentItem() const { return itemProperty(this, "contentItem"); }
ZTavoItem *ZTavoControl::background() const { return itemProperty(this, "background"); }

void ZTavoControl::followItem(const char *property, const char *widthProperty, const char *heightProperty) {
    links_.push_back(std::make_unique<ZTavoItemLink>(this, property, widthProperty, heightProperty));
}

void ZTavoControl::itemPropertyWritten(const char *name) {
    for (auto &link : links_)
        if (std::strcmp(link->property(), name) == 0) link->sync();
}

ZTavoControl::Layout::Layout(ZTavoControl *control) : control_(control) {}

void ZTavoControl::Layout::propertyChanged(ZObject *, int index) {
    // Everything the two rectangles are computed from; the paddings and insets are announced
    // through their resolved sides, width and height through the available size as well.
    // Each is declared by ZTavoControl or ZTavoItem, so its index is the same in every control.
    static const std::array<int, 12> decisive = [this] {
        std::array<int, 12> out{};
        const PropertyKey *const keys[] = {&kLeftPadding, &kTopPadding, &kAvailableWidth, &kAvailableHeight,
                                           &kLeftInset,   &kTopInset,   &kRightInset,     &kBottomInset,
                                           &kWidth,       &kHeight,     &kContentItem,    &kBackground};
        for (size_t i = 0; i < out.size(); ++i) out[i] = keys[i]->index(control_);
        return out;
    }();
    if (std::find(decisive.begin(), decisive.end(), index) != decisive.end() && !ZDeferredUpdate::defer(this)) apply();
}

void ZTavoControl::relayout() {
    layout_.request();
}

ZTavoItem::Geometry ZTavoControl::contentArea() const {
    return ZTavoItem::Geometry{num(this, kLeftPadding), num(this, kTopPadding), num(this, kAvailableWidth),
                               num(this, kAvailableHeight)};
}

void ZTavoControl::layOutContentChildren(const ZTavoItem::Geometry &area) {
    const ZTavoContentItems *children = contentChildren();
    for (int i = 0; children && i < children->count(); ++i)
        if (ZTavoItem *child = children->at(i); child && child != contentItem())
            child->setLaidOutGeometry(ZTavoItem::Geometry{area.x, area.y, 0, 0, /*positionOnly=*/true});
}

void ZTavoControl::Layout::apply() {
    ZTavoControl *c = control_;
    ZTavoItem *content = itemProperty(c, kContentItem), *background = itemProperty(c, kBackground);
    // An item the control no longer holds keeps no geometry of the control's.
    for (ZPointer<ZTavoItem> *last : {&content_, &background_})
        if (ZTavoItem *old = last->data(); old && old != content && old != background) old->setLaidOutGeometry({});
    content_ = content;
    background_ = background;
    if (background && background != c) {
        const double left = num(c, kLeftInset), top = num(c, kTopInset);
        background->setLaidOutGeometry(ZTavoItem::Geometry{left, top,
                                                           remaining(num(c, kWidth), left, num(c, kRightInset)),
                                                           remaining(num(c, kHeight), top, num(c, kBottomInset))});
    }
    const ZTavoItem::Geometry area = c->contentArea();
    if (content && content != c) content->setLaidOutGeometry(area);
    c->layOutContentChildren(area);
}
