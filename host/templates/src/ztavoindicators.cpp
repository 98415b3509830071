/*
 * Declares the properties, enumerations and computed values of the indicator, bar and container
 * templates, and implements the containers that arrange their items in code. The data functions
 * build one declaration per class, where computed properties read other properties by name and
 * list the names they depend on. At run time the tab bar, swipe view, scroll view, split view and
 * stack view observe properties and answer in propertyChanged by placing items, moving the checked
 * tab or passing values to the content item. Because those answers write properties themselves,
 * the tab bar and the split view raise a flag while they work and ignore notices that arrive
 * meanwhile.
 */
#include "ze/templates/ztavoindicators.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdektypes.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavocontainers.h"
#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

#include <algorithm>
#include <string_view>

using namespace ZTavoTemplates;

namespace {
// A key's value of the scene's `Ze` enumerations; code never writes the number itself.
int zeValue(const char *enumName, const char *key) {
    // A failed lookup gives 0, which a caller cannot tell from a key whose value really is 0.
    int value = 0;
    return enumValue("Ze", enumName, key, &value) ? value : 0;
}

// The enumeration value of `key` of the object's own class (or its bases).
int ownEnumValue(const ZObject *o, const char *enumName, const char *key) {
    // The lookup starts at the object's actual class, so one helper serves the scroll bar, tool
    // bar and tab bar although each declares its own enumeration.
    int value = 0;
    return enumValue(o->metaObject(), enumName, key, &value) ? value : 0;
}

// `orientation` with the class's usual direction until written, and the two flags that read it.
void orientation(ZClassDecl &decl, const char *defaultKey) {
    // The default is a function that runs on an object, not a value fixed here. The lambda keeps
    // the bare `defaultKey` pointer, so callers must pass a string that outlives the declaration,
    // such as a literal.
    decl.raw(fallbackProperty<int>("orientation", [defaultKey](const ZObject *) { return zeValue("Orientation", defaultKey); },
                                   {}))
        .ofEnum("Ze.Orientation")
        .computed<bool>("horizontal",
                        [](const ZObject *o) { return integer(o, "orientation") == zeValue("Orientation", "Horizontal"); },
                        {"orientation"})
        .computed<bool>("vertical",
                        [](const ZObject *o) { return integer(o, "orientation") == zeValue("Orientation", "Vertical"); },
                        {"orientation"});
}

// A stored integer whose default is the key `defaultKey` of the class's enumeration `enumName`.
ZMetaPropertyDecl ownEnumProperty(const char *name, const char *enumName, const char *defaultKey) {
    // The default is looked up only once an object exists, so a class may add the enumeration
    // after this property in the same chain, as the scroll bar does. Both names are kept as
    // pointers and must be literals or live as long.
    ZMetaPropertyDecl p = fallbackProperty<int>(
        name, [enumName, defaultKey](const ZObject *o) { return ownEnumValue(o, enumName, defaultKey); }, {});
    p.enumName = enumName;
    return p;
}

ZMetaType componentPointer() { return ZMetaType(&ZDekComponent::pointerMetaType); }

// What scroll bars and scroll indicators share: the part of the content shown (`size`, 0 to 1),
// where it starts (`position`), the smallest handle, and the sizes the handle is drawn at.
void scrollDecl(ZClassDecl &decl) {
    // These values are declared without limits of their own. Code that draws the handle reads
    // `visualSize` and `visualPosition`, which do the limiting.
    decl.property<double>("size", 0.0)
        .property<double>("position", 0.0)
        .property<bool>("active", false)
        .property<double>("minimumSize", 0.0);
    orientation(decl, "Vertical");
    // The handle is never below the minimum size and never beyond the whole length. A minimum
    // that is not a number counts as none; an infinite one fills the bar.
    decl.computed<double>("visualSize",
                          [](const ZObject *o) {
                              // The comparison is written so that a NaN minimum makes it false and
                              // leaves `size` in place. With size 0.05 and minimum 0.1 the result
                              // is 0.1, with size 0.4 it stays 0.4, and a size of 1.5 is cut to 1.
                              double size = num(o, "size"), minimum = num(o, "minimumSize");
                              double v = minimum > size ? minimum : size;
                              return v > 1.0 ? 1.0 : v;
                          },
                          {"size", "minimumSize"})
        .computed<double>("visualPosition",
                          [](const ZObject *o) {
                              // The room left is measured from `visualSize`, not `size`, so a
                              // handle enlarged to the minimum still ends inside the bar. With a
                              // visual size of 0.25 the room is 0.75: position 0.9 becomes 0.75
                              // and -0.1 becomes 0. In a mirrored horizontal bar position 0.25
                              // becomes 0.75 - 0.25 = 0.5, while a vertical bar ignores mirroring.
                              double position = num(o, "position");
                              double size = num(o, "visualSize");
                              double room = 1.0 - size;
                              double p = position > room ? room : position;
                              if (p < 0.0) p = 0.0;
                              bool reversed = flag(o, "mirrored") && flag(o, "horizontal");
                              return reversed ? room - p : p;
                          },
                          {"position", "visualSize", "mirrored", "horizontal"});
}

// The size of the item held in `item` (header, footer, label): 0 without one.
double itemSize(const ZObject *o, const char *item, const char *size) {
    ZTavoItem *held = itemProperty(o, item);
    return held ? num(held, size) : 0.0;
}

// The cast is unchecked, so an item property made with this hook belongs only in classes derived
// from ZTavoControl.
void itemWritten(ZObject *o, const char *name) { static_cast<ZTavoControl *>(o)->itemPropertyWritten(name); }

// An item property and the two implicit sizes that follow the item it holds.
void followedItem(ZClassDecl &decl, const char *item, const char *implicitWidth, const char *implicitHeight) {
    // The sizes list only the item itself as their dependency, so a held item that changes its own
    // implicit size needs a separate notice. The constructors of the page and the group box call
    // followItem with the same three names for each item, and the two places must stay in step.
    decl.raw(linkedItemProperty(item, itemWritten))
        .computed<double>(implicitWidth, [item](const ZObject *o) { return itemSize(o, item, "implicitWidth"); }, {item})
        .computed<double>(implicitHeight, [item](const ZObject *o) { return itemSize(o, item, "implicitHeight"); },
                          {item});
}

// The container's own list of items, as the model its view shows.
ZMetaPropertyDecl contentModelProperty() {
    // The value is the container itself, which is why it can be constant: the pointer stays the
    // same while items come and go. The const_cast is needed because the getter receives a const
    // object but the model is handed out as a plain ZObject pointer.
    ZMetaPropertyDecl p;
    p.name = "contentModel";
    p.type = ZMetaType::fromType<ZVariant>();
    p.flags = ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant;
    p.getter = [](const ZObject *o) { return ZVariant::fromValue<ZObject *>(const_cast<ZObject *>(o)); };
    return p;
}

// The bar held by an attached `vertical` or `horizontal` takes that orientation and belongs to
// the flickable the attached object is attached to.
ZMetaPropertyDecl attachedBar(const char *name, const ZMetaTypeInterface &barType, const char *orientationKey) {
    // `orientationKey` is captured as a pointer by the setter and read again at each write, so it
    // must be a literal or live as long as the declaration.
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = ZMetaType(&barType);
    p.flags = ZMetaPropertyDecl::Default;
    p.defaultValue = ZVariant(p.type);
    // Going through string_view compares the characters; comparing two `const char *` directly
    // would compare addresses.
    const bool vertical = std::string_view(orientationKey) == "Vertical";
    p.setter = [orientationKey, vertical](ZObject *o, const ZVariant &v) {
        // An invalid value or one that holds no object pointer counts as no bar. The null is still
        // passed to barWritten below, so clearing the property reaches the attached object too.
        ZObject *bar = v.isValid() && (v.metaType().flags() & ZMetaType::PointerToZObject)
                           ? *static_cast<ZObject *const *>(v.constData())
                           : nullptr;
        // The orientation is written before barWritten runs, so the attached object is handed a
        // bar that already has its direction.
        if (bar) bar->setProperty("orientation", ZVariant::fromValue(zeValue("Orientation", orientationKey)));
        if (auto *attached = dynamic_cast<ZTavoScrollAttached *>(o)) attached->barWritten(vertical, bar);
    };
    return p;
}

// Shared by the tool bar and the tab bar, which both start at `Header`.
const std::vector<ZMetaEnumKey> positionKeys = {{"Header", 0}, {"Footer", 1}};
} // namespace

namespace ZTavoTemplates {
ZMetaObject::Data busyIndicatorData() {
    return ZClassDecl("ZTavoBusyIndicator", &ZTavoControl::staticMetaObject).property<bool>("running", true).data();
}

ZMetaObject::Data progressBarData() {
    return ZClassDecl("ZTavoProgressBar", &ZTavoControl::staticMetaObject)
        .property<double>("from", 0.0)
        .property<double>("to", 1.0)
        .property<double>("value", 0.0)
        .property<bool>("indeterminate", false)
        // How far the value is from `from` to `to`, 0 to 1; 0 for an empty range.
        .computed<double>("position",
                          [](const ZObject *o) {
                              // The test for an empty range comes before the division. A range may
                              // also run downwards: from 100 to 0 with value 25 gives -75 / -100 =
                              // 0.75. From 10 to 20 a value of 15 gives 0.5 and a value of 25 is
                              // limited to 1.
                              double from = num(o, "from"), range = num(o, "to") - from;
                              if (!(range != 0.0)) return 0.0;
                              double p = (num(o, "value") - from) / range;
                              return p < 0.0 ? 0.0 : p > 1.0 ? 1.0 : p;
                          },
                          {"from", "to", "value"})
        .raw(mirroredPosition())
        .data();
}

ZMetaObject::Data pageIndicatorData() {
    return ZClassDecl("ZTavoPageIndicator", &ZTavoControl::staticMetaObject)
        .property<int>("count", 0)
        .property<int>("currentIndex", 0)
        .property<bool>("interactive", false)
        // True while a press is on the indicator; the delegates read it as `pressed`.
        .property<bool>("pressed", false)
        .property("delegate", componentPointer())
        .data();
}

ZMetaObject::Data scrollBarData() {
    ZClassDecl decl("ZTavoScrollBar", &ZTavoControl::staticMetaObject);
    scrollDecl(decl);
    decl.property<double>("stepSize", 0.0)
        .property<bool>("pressed", false)
        .property<bool>("interactive", true)
        .raw(ownEnumProperty("policy", "Policy", "AsNeeded"))
        .raw(ownEnumProperty("snapMode", "SnapMode", "NoSnap"))
        .enumeration("Policy", {{"AsNeeded", 0}, {"AlwaysOff", 1}, {"AlwaysOn", 2}})
        .enumeration("SnapMode", {{"NoSnap", 0}, {"SnapAlways", 1}, {"SnapOnRelease", 2}});
    return decl.data();
}

ZMetaObject::Data scrollIndicatorData() {
    ZClassDecl decl("ZTavoScrollIndicator", &ZTavoControl::staticMetaObject);
    scrollDecl(decl);
    return decl.data();
}

ZMetaObject::Data paneData() {
    return ZClassDecl("ZTavoPane", &ZTavoControl::staticMetaObject)
        .raw(contentSizeProperty("contentWidth", "implicitContentWidth", "implicitWidth"))
        .raw(contentSizeProperty("contentHeight", "implicitContentHeight", "implicitHeight"))
        .raw(contentDataProperty([](ZObject *o) -> ZTavoContentItems & { return static_cast<ZTavoPane *>(o)->content(); }))
        .data();
}

ZMetaObject::Data frameData() { return ZClassDecl("ZTavoFrame", &ZTavoPane::staticMetaObject).data(); }

ZMetaObject::Data toolBarData() {
    return ZClassDecl("ZTavoToolBar", &ZTavoPane::staticMetaObject)
        .raw(ownEnumProperty("position", "Position", "Header"))
        .enumeration("Position", positionKeys)
        .data();
}

ZMetaObject::Data scrollViewData() { return ZClassDecl("ZTavoScrollView", &ZTavoPane::staticMetaObject).data(); }

ZMetaObject::Data pageData() {
    ZClassDecl decl("ZTavoPage", &ZTavoPane::staticMetaObject);
    decl.property<ZString>("title", ZString());
    followedItem(decl, "header", "implicitHeaderWidth", "implicitHeaderHeight");
    followedItem(decl, "footer", "implicitFooterWidth", "implicitFooterHeight");
    return decl.data();
}

ZMetaObject::Data groupBoxData() {
    ZClassDecl decl("ZTavoGroupBox", &ZTavoFrame::staticMetaObject);
    decl.property<ZString>("title", ZString());
    followedItem(decl, "label", "implicitLabelWidth", "implicitLabelHeight");
    return decl.data();
}

ZMetaObject::Data toolSeparatorData() {
    ZClassDecl decl("ZTavoToolSeparator", &ZTavoControl::staticMetaObject);
    orientation(decl, "Vertical");
    return decl.data();
}

ZMetaObject::Data tabBarData() {
    // The tabs side by side, `spacing` apart, as tall as the tallest; without tabs the content
    // item's implicit size. Written values stay.
    auto tabs = [](const ZObject *o) -> const ZTavoContentItems & { return static_cast<const ZTavoContainer *>(o)->content(); };
    // Both sizes replace the declarations inherited from the container. They list `count` as a
    // dependency because adding the first tab or removing the last one switches the source of the
    // size between the tabs and the content item.
    return ZClassDecl("ZTavoTabBar", &ZTavoContainer::staticMetaObject)
        .override(fallbackProperty<double>(
            "contentWidth",
            [tabs](const ZObject *o) {
                return tabs(o).count() > 0 ? tabs(o).rowWidth(num(o, "spacing")) : num(o, "implicitContentWidth");
            },
            {"spacing", "implicitContentWidth", "count"}))
        .override(fallbackProperty<double>(
            "contentHeight",
            [tabs](const ZObject *o) { return tabs(o).count() > 0 ? tabs(o).tallest() : num(o, "implicitContentHeight"); },
            {"implicitContentHeight", "count"}))
        .raw(ownEnumProperty("position", "Position", "Header"))
        .raw(contentModelProperty())
        .enumeration("Position", positionKeys)
        .data();
}

ZMetaObject::Data swipeViewData() {
    ZClassDecl decl("ZTavoSwipeView", &ZTavoContainer::staticMetaObject);
    decl.property<bool>("interactive", true).raw(contentModelProperty());
    orientation(decl, "Horizontal");
    return decl.data();
}

ZMetaObject::Data stackViewData() {
    ZClassDecl decl("ZTavoStackView", &ZTavoControl::staticMetaObject);
    // The transitions of the item that enters and of the item that leaves, per operation.
    for (const char *name : {"popEnter", "popExit", "pushEnter", "pushExit", "replaceEnter", "replaceExit"})
        decl.property(name, ZMetaType(&ZTavoTransition::pointerMetaType));
    // `depth` and `currentItem` are plain stored properties that showInitialItem writes, and
    // `empty` is derived from `depth` alone.
    decl.property<int>("depth", 0)
        .property<bool>("busy", false)
        .computed<bool>("empty", [](const ZObject *o) { return integer(o, "depth") == 0; }, {"depth"})
        .raw(variantProperty("initialItem"));
    // last() means the property declared just before, so this line must directly follow
    // `initialItem` and come before `currentItem`. The setter ignores its argument:
    // showInitialItem reads the property back and relies on the new value being stored by then.
    decl.last().setter = [](ZObject *o, const ZVariant &) { static_cast<ZTavoStackView *>(o)->showInitialItem(); };
    decl.property("currentItem", ZMetaType(&ZTavoItem::pointerMetaType));
    return decl.data();
}

ZMetaObject::Data splitViewData() {
    ZClassDecl decl("ZTavoSplitView", &ZTavoContainer::staticMetaObject);
    orientation(decl, "Horizontal");
    decl.property<bool>("resizing", false).property("handle", componentPointer());
    return decl.data();
}

ZMetaObject::Data scrollBarAttachedData() {
    return ZClassDecl("ZTavoScrollBarAttached", &ZObject::staticMetaObject)
        .raw(attachedBar("horizontal", ZTavoScrollBar::pointerMetaType, "Horizontal"))
        .raw(attachedBar("vertical", ZTavoScrollBar::pointerMetaType, "Vertical"))
        .data();
}

ZMetaObject::Data scrollIndicatorAttachedData() {
    return ZClassDecl("ZTavoScrollIndicatorAttached", &ZObject::staticMetaObject)
        .raw(attachedBar("horizontal", ZTavoScrollIndicator::pointerMetaType, "Horizontal"))
        .raw(attachedBar("vertical", ZTavoScrollIndicator::pointerMetaType, "Vertical"))
        .data();
}

ZMetaObject::Data splitHandleAttachedData() {
    // Set by the split view's pointer handling; writable for applications and tools.
    return ZClassDecl("ZTavoSplitHandleAttached", &ZObject::staticMetaObject)
        .property<bool>("pressed", false)
        .property<bool>("hovered", false)
        .data();
}

// Called from the static initializer that registers the template classes, after the class table
// itself has been registered.
void registerIndicatorElements() {
    auto attached = [](const char *element, const ZMetaObject *meta, const ZMetaObject *attachedMeta,
                       ZObject *(*create)(ZObject *), ZObject *(*attach)(ZObject *)) {
        ZDekElementType e{.uri = "ZeTavo.Templates", .elementName = element, .metaObject = meta};
        // Without a create function the field keeps its default, which leaves an element that
        // exists only for its attached object.
        if (create) e.create = create;
        e.attachedMetaObject = attachedMeta;
        e.attachedCreate = attach;
        dekRegisterElementType(std::move(e));
    };
    // Their type records are registered with the module's class table.
    attached("ScrollBar", &ZTavoScrollBar::staticMetaObject, &ZTavoScrollBarAttached::staticMetaObject,
             [](ZObject *p) -> ZObject * { return new ZTavoScrollBar(p); },
             [](ZObject *a) -> ZObject * { return new ZTavoScrollBarAttached(a); });
    attached("ScrollIndicator", &ZTavoScrollIndicator::staticMetaObject,
             &ZTavoScrollIndicatorAttached::staticMetaObject,
             [](ZObject *p) -> ZObject * { return new ZTavoScrollIndicator(p); },
             [](ZObject *a) -> ZObject * { return new ZTavoScrollIndicatorAttached(a); });
    // The split handle has neither a meta-object nor a create function of its own; only its
    // attached type, with `pressed` and `hovered`, is registered.
    attached("SplitHandle", nullptr, &ZTavoSplitHandleAttached::staticMetaObject, nullptr,
             [](ZObject *a) -> ZObject * { return new ZTavoSplitHandleAttached(a); });
}
} // namespace ZTavoTemplates

ZTavoPage::ZTavoPage(ZObject *parent) : ZTavoPane(parent) {
    // These names must match the ones pageData passes to followedItem, since they are looked up as
    // text and a mismatch would not fail to compile.
    followItem("header", "implicitHeaderWidth", "implicitHeaderHeight");
    followItem("footer", "implicitFooterWidth", "implicitFooterHeight");
}

ZTavoTabBar::ZTavoTabBar(ZObject *parent) : ZTavoContainer(parent) {
    // The bar watches itself for two things: a new `currentIndex` moves the checked state, and a
    // new `count` means the set of tabs to watch has changed.
    for (const char *name : {"currentIndex", "count"}) addPropertyObserver(this, metaObject()->indexOfProperty(name));
}

// Tabs can outlive the bar, and each one still alive would keep a pointer to a destroyed observer.
// Tabs that are already gone read as null and are skipped.
ZTavoTabBar::~ZTavoTabBar() {
    removePropertyObserver(this);
    for (ZPointer<ZTavoItem> &tab : tabs_)
        if (ZTavoItem *t = tab.data()) t->removePropertyObserver(this);
}

// Rebuilds the watched set from nothing. Every old tab is released first, so a tab that stays is
// not observed twice and one that was taken out of the bar stops reporting to it.
void ZTavoTabBar::follow() {
    for (ZPointer<ZTavoItem> &tab : tabs_)
        if (ZTavoItem *t = tab.data()) t->removePropertyObserver(this);
    tabs_.clear();
    // This is an upper bound: items without a `checked` property are left out, so a position in
    // `tabs_` need not equal the tab's index in the bar.
    tabs_.reserve(size_t(count()));
    for (int i = 0; i < count(); ++i)
        if (ZTavoItem *tab = itemAt(i); tab && tab->metaObject()->indexOfProperty("checked") >= 0) {
            tab->addPropertyObserver(this, tab->metaObject()->indexOfProperty("checked"));
            tabs_.emplace_back(tab);
        }
}

// Makes the `checked` flags agree with `currentIndex`, writing only the tabs that differ. With
// three tabs, tab 0 checked and index 2, tab 0 is unchecked, tab 1 is untouched and tab 2 is
// checked. An index that matches no tab, such as -1, unchecks them all.
void ZTavoTabBar::checkCurrent() {
    // Each write below notifies this bar again. The flag makes propertyChanged drop those notices,
    // so a half-finished pass cannot change `currentIndex`.
    syncing_ = true;
    const int current = integer(this, "currentIndex");
    for (int i = 0; i < count(); ++i)
        if (ZTavoItem *tab = itemAt(i); tab && tab->metaObject()->indexOfProperty("checked") >= 0 &&
                                        flag(tab, "checked") != (i == current))
            tab->setProperty("checked", ZVariant::fromValue(i == current));
    syncing_ = false;
}

// Handles notices from two sources, the bar itself and its tabs. If a press checks tab 2 while tab
// 0 is current, the tab branch writes `currentIndex`, and the notice for that write comes back
// through the first branch, where checkCurrent unchecks tab 0. A tab that becomes unchecked leaves
// the index alone.
void ZTavoTabBar::propertyChanged(ZObject *object, int index) {
    if (syncing_) return;
    if (object == this) {
        if (index == metaObject()->indexOfProperty("count")) follow();
        checkCurrent();
        return;
    }
    // A tab checked (by a press or a write) is the current one now.
    if (!flag(object, "checked")) return;
    // The index is searched among the bar's items and not in `tabs_`, whose positions can differ.
    for (int i = 0; i < count(); ++i)
        if (itemAt(i) == object) {
            setProperty("currentIndex", ZVariant::fromValue(i));
            return;
        }
}

ZTavoSwipeView::ZTavoSwipeView(ZObject *parent) : ZTavoContainer(parent) {
    // The content item can be set or replaced after construction, so the setting it needs is
    // applied whenever the property changes.
    addPropertyObserver(this, metaObject()->indexOfProperty("contentItem"));
}

ZTavoSwipeView::~ZTavoSwipeView() { removePropertyObserver(this); }

void ZTavoSwipeView::propertyChanged(ZObject *, int) {
    // A content item that is not an item view is left as it is.
    if (auto *list = ze_objectcast<ZTavoItemView>(contentItem())) list->setRowsFillView(true);
}

ZTavoScrollView::ZTavoScrollView(ZObject *parent) : ZTavoPane(parent) {
    // The two content sizes are watched because the flickable has its own copies, which
    // propertyChanged keeps equal to these.
    addPropertyObserver(this, metaObject()->indexOfProperty("contentWidth"));
    addPropertyObserver(this, metaObject()->indexOfProperty("contentHeight"));
}

ZTavoScrollView::~ZTavoScrollView() { removePropertyObserver(this); }

ZTavoFlickable *ZTavoScrollView::flickable() const { return ze_objectcast<ZTavoFlickable>(contentItem()); }

// Makes a flickable only when the first child arrives and no content item was given, so a content
// item supplied from elsewhere is kept and an empty view creates nothing.
void ZTavoScrollView::contentChildrenChanged() {
    if (!contentItem() && contentChildren()->count() > 0) {
        ZTavoItem *made = new ZTavoFlickable(this);
        // The variant is built from the address of a pointer because the property's type is itself
        // a pointer type; passing `made` directly would make it read the object's own bytes as the
        // pointer.
        setProperty("contentItem", ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &made));
    }
    relayout();
}

// Children are declared on the scroll view but must sit inside the flickable to scroll with it, so
// each layout moves those that are not there yet. Without a flickable the pane's layout applies.
void ZTavoScrollView::layOutContentChildren(const ZTavoItem::Geometry &area) {
    ZTavoFlickable *view = flickable();
    if (!view) return ZTavoPane::layOutContentChildren(area);
    // The content scrolls inside the flickable, from its top left corner.
    const ZTavoContentItems *children = contentChildren();
    // The flickable itself can be among the children and is skipped, since it cannot become its
    // own parent. Position-only geometry puts each child at the corner and leaves its size alone.
    for (int i = 0; i < children->count(); ++i)
        if (ZTavoItem *child = children->at(i); child && child != view) {
            if (child->parentItem() != view) child->setParentItem(view);
            child->setLaidOutGeometry(ZTavoItem::Geometry{0, 0, 0, 0, /*positionOnly=*/true});
        }
    // A direct call that brings the flickable's content size up to date; the -1 is a placeholder,
    // as the method does not look at the index.
    propertyChanged(this, -1);
}

void ZTavoScrollView::propertyChanged(ZObject *, int) {
    // Only a size that differs is written, which avoids needless notices. The `size` in the inner
    // `if` is an initializer and not the condition, so a size of 0 is passed on as well.
    if (ZTavoFlickable *view = flickable())
        for (const char *name : {"contentWidth", "contentHeight"})
            if (double size = num(this, name); view->property(name).value<double>() != size)
                view->setProperty(name, ZVariant::fromValue(size));
}

ZTavoGroupBox::ZTavoGroupBox(ZObject *parent) : ZTavoFrame(parent) {
    followItem("label", "implicitLabelWidth", "implicitLabelHeight");
}

// Registers with index -1 and leaves it to propertyChanged to pick out `count`, `handle` and
// `orientation` by name.
ZTavoSplitView::ZTavoSplitView(ZObject *parent) : ZTavoContainer(parent) { addPropertyObserver(this, -1); }

// The view deletes the handles it made. It stops observing first, so that nothing the deletions
// change on the view comes back into propertyChanged.
ZTavoSplitView::~ZTavoSplitView() {
    removePropertyObserver(this);
    for (ZPointer<ZTavoItem> &handle : handles_) delete handle.data();
}

// Handle i stands between items i and i + 1. The result is null for an index out of range and also
// for a handle that was destroyed elsewhere, so callers must check it.
ZTavoItem *ZTavoSplitView::handleAt(int index) const {
    return index >= 0 && index < handleCount() ? handles_[size_t(index)].data() : nullptr;
}

void ZTavoSplitView::propertyChanged(ZObject *, int index) {
    const ZMetaPropertyDecl *decl = metaObject()->property(index);
    // Creating or deleting handles may change properties of this view. Notices during that work
    // are ignored, because updateHandles would otherwise start again while it is changing the
    // list.
    if (!decl || making_) return;
    const std::string_view name = decl->name;
    if (name == "count" || name == "handle") {
        // When the update is deferred, nothing is done here; otherwise the handles are made at
        // once. A change of orientation needs no new handles, only new positions.
        if (!ZDeferredUpdate::defer(this)) updateHandles();
    } else if (name == "orientation") {
        place();
    }
}

// Brings the list of handles in line with the component and the item count, then places
// everything. Handles destroyed elsewhere are dropped before counting, so the last loop makes
// replacements for them.
void ZTavoSplitView::updateHandles() {
    making_ = true;
    ZVariant component = property("handle");
    auto *handle = component.isValid() && (component.metaType().flags() & ZMetaType::PointerToZObject)
                       ? ze_objectcast<ZDekComponent>(*static_cast<ZObject *const *>(component.constData()))
                       : nullptr;
    // A new component makes every handle again; a new count only the handles it adds or drops.
    std::erase_if(handles_, [](const ZPointer<ZTavoItem> &h) { return h.isNull(); });
    if (handlesFrom_.data() != handle) {
        for (ZPointer<ZTavoItem> &made : handles_) delete made.data();
        handles_.clear();
        handlesFrom_ = handle;
    }
    // One handle fewer than items: three items need two, and one item or none needs zero. The test
    // for more than one item comes before the subtraction, since -1 converted to size_t would be a
    // huge number.
    const size_t wanted = handle && count() > 1 ? size_t(count() - 1) : 0;
    while (handles_.size() > wanted) {
        delete handles_.back().data();
        handles_.pop_back();
    }
    while (handle && handles_.size() < wanted) {
        // A component that yields no item ends the loop; going on would never end, because the
        // list would not grow.
        auto *made = ze_objectcast<ZTavoItem>(handle->create(this));
        if (!made) break; // the engine holds the error
        made->setParentItem(this);
        handles_.emplace_back(made);
    }
    // Cleared before place() so that later changes are heard again.
    making_ = false;
    place();
}

// Lays items and handles end to end along the orientation. With items 100 and 50 wide and a handle
// 6 wide, the first item is at 0, the handle at 100 and the second item at 106.
void ZTavoSplitView::place() {
    const bool horizontal = flag(this, "horizontal");
    double cursor = 0;
    for (int i = 0; i < count(); ++i) {
        // The pair puts the handle before the item it precedes; the first item has none. A missing
        // handle or item is skipped and takes up no length.
        for (ZTavoItem *item : {i > 0 ? handleAt(i - 1) : nullptr, itemAt(i)}) {
            if (!item) continue;
            // Only the position is set, so the length added to the cursor is the item's own.
            item->setLaidOutGeometry(ZTavoItem::Geometry{horizontal ? cursor : 0, horizontal ? 0 : cursor, 0, 0, true});
            cursor += horizontal ? item->width() : item->height();
        }
    }
}

ZTavoStackView::ZTavoStackView(ZObject *parent) : ZTavoControl(parent) {
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    // The current item fills the stack view, so it is placed again whenever the view's own width
    // or height changes.
    addPropertyObserver(this, item.width);
    addPropertyObserver(this, item.height);
}

ZTavoStackView::~ZTavoStackView() { removePropertyObserver(this); }

// Replaces whatever is shown by the item in `initialItem`, which may be an item or a component to
// create one from. Any other value, or none, leaves the view empty with depth 0.
void ZTavoStackView::showInitialItem() {
    ZVariant value = property("initialItem");
    // The property can hold a variant inside a variant. The inner one is copied before the
    // assignment because `held` points into `value`, which the assignment overwrites.
    if (const ZVariant *held = value.get<ZVariant>()) value = ZVariant(*held);
    ZObject *given = value.isValid() && (value.metaType().flags() & ZMetaType::PointerToZObject)
                         ? *static_cast<ZObject *const *>(value.constData())
                         : nullptr;
    // The old item gives up its laid-out geometry before the next line may delete it. Only an
    // object created here from a component is held in `made_`; an item that was passed in is not
    // deleted.
    if (ZTavoItem *old = current_.data()) old->setLaidOutGeometry({});
    delete made_.data();
    made_ = nullptr;
    ZTavoItem *item = ze_objectcast<ZTavoItem>(given);
    if (auto *component = ze_objectcast<ZDekComponent>(given)) {
        // The created object is kept in `made_` even if it turns out not to be an item, so that
        // the next call still deletes it.
        made_ = component->create(this);
        item = ze_objectcast<ZTavoItem>(made_.data());
    }
    if (item && item->parentItem() != this) item->setParentItem(this);
    // Set before the two property writes, so code that reacts to `depth` or `currentItem` and
    // resizes the view already places the new item.
    current_ = item;
    setProperty("depth", ZVariant::fromValue(item ? 1 : 0));
    setProperty("currentItem", ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &item));
    place();
}

void ZTavoStackView::propertyChanged(ZObject *, int) { place(); }

void ZTavoStackView::place() {
    // Unlike the split view, this sets the size as well as the position, so the item covers the
    // whole view.
    if (ZTavoItem *item = current_.data()) item->setLaidOutGeometry(ZTavoItem::Geometry{0, 0, width(), height()});
}
