/*
 * Declares the property tables of the popup, dialog, menu, drawer, tool tip and overlay templates
 * and implements what those objects do at run time. The tables and the code meet by name: setters
 * in the tables call methods such as makeStandardButtons() or makeEntries(), and those methods
 * read their input back through the property system. A popup opens by moving itself into the
 * window's overlay, with an optional dim item behind it, and closes by returning to the parent it
 * had before. The menu bar and the button box create their items from a delegate component and
 * keep guarded pointers to them, so that a later pass can replace or drop them. Flags such as
 * `changing_` and `making_` stop the notifications these steps send from starting the same work
 * again.
 */
#include "ze/templates/ztavopopups.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdektypes.h"
#include "ze/tavo/ztavoscene.h"
#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

#include <algorithm>
#include <unordered_set>

using namespace ZTavoTemplates;

namespace {
using F = ZMetaPropertyDecl;

ZMetaType componentType() { return ZMetaType(&ZDekComponent::pointerMetaType); }
ZMetaType pointerTo(const ZMetaTypeInterface &record) { return ZMetaType(&record); }

// The cast is unchecked, so only tables of classes derived from ZTavoControl may use this as their
// write hook.
void itemWritten(ZObject *o, const char *name) { static_cast<ZTavoControl *>(o)->itemPropertyWritten(name); }

// The key tables of the enumerations these templates declare.
const std::vector<ZMetaEnumKey> &closePolicyKeys() {
    static const std::vector<ZMetaEnumKey> k{{"NoAutoClose", 0x0},
                                             {"CloseOnPressOutside", 0x1},
                                             {"CloseOnPressOutsideParent", 0x2},
                                             {"CloseOnReleaseOutside", 0x4},
                                             {"CloseOnReleaseOutsideParent", 0x8},
                                             {"CloseOnEscape", 0x10}};
    return k;
}
const std::vector<ZMetaEnumKey> &standardButtonKeys() {
    // Each key but NoButton is a single bit, so a set of buttons is their sum: Ok with Cancel is
    // 0x400 + 0x400000 = 0x400400.
    static const std::vector<ZMetaEnumKey> k{
        {"NoButton", 0x0},          {"Ok", 0x400},           {"Save", 0x800},         {"SaveAll", 0x1000},
        {"Open", 0x2000},           {"Yes", 0x4000},         {"YesToAll", 0x8000},    {"No", 0x10000},
        {"NoToAll", 0x20000},       {"Abort", 0x40000},      {"Retry", 0x80000},      {"Ignore", 0x100000},
        {"Close", 0x200000},        {"Cancel", 0x400000},    {"Discard", 0x800000},   {"Help", 0x1000000},
        {"Apply", 0x2000000},       {"Reset", 0x4000000},    {"RestoreDefaults", 0x8000000}};
    return k;
}

// A flag of this object's own class by key (the enumeration values may be moved for tests).
int ownEnumValue(const ZObject *o, const char *enumName, const char *key) {
    // An unknown enumeration or key gives 0, which adds nothing when the result is combined with
    // other flags.
    int value = 0;
    return enumValue(o->metaObject(), enumName, key, &value) ? value : 0;
}

// A side's margin: its own value once written, else the general `margins` (-1: none set).
ZMetaPropertyDecl marginSide(const char *name) { return resolvedNumber(name, "margins"); }

// The content model of a control that holds items: the control itself, whose items its document's
// view or repeater shows.
ZMetaPropertyDecl contentModelProperty() {
    ZMetaPropertyDecl p;
    p.name = "contentModel";
    p.type = ZMetaType::fromType<ZVariant>();
    p.flags = F::ReadOnly | F::Constant;
    // The value is the object itself, the same for its whole life, which is why the property can
    // be constant. The const_cast is needed because the variant holds a plain ZObject pointer.
    p.getter = [](const ZObject *o) { return ZVariant::fromValue(const_cast<ZObject *>(o)); };
    return p;
}

// The implicit size `size` of the item held in `item`; 0 without an item. Announced with the
// item's own changes through the control's item link.
ZMetaPropertyDecl implicitItemSize(const char *name, const char *item, const char *size) {
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = ZMetaType::fromType<double>();
    p.flags = F::ReadOnly;
    // The lambda keeps the bare `item` and `size` pointers, so callers must pass strings that
    // outlive the declaration, as string literals do.
    p.getter = [item, size](const ZObject *o) {
        ZTavoItem *i = itemProperty(o, item);
        return ZVariant::fromValue(i ? num(i, size) : 0.0);
    };
    // This covers only the replacement of the item. A size change of the same item reaches the
    // property through the followItem() calls in the ZTavoDialog constructor.
    p.dependsOn = {item};
    return p;
}

// The object a pointer-valued property holds; null for any other value.
ZObject *objectOfProperty(const ZObject *o, const char *name) {
    ZVariant v = o->property(name);
    // The type flag has to be tested before the read below, which takes the variant's storage as a
    // pointer; an int or a string there would be read as an address.
    if (!v.isValid() || !(v.metaType().flags() & ZMetaType::PointerToZObject)) return nullptr;
    return *static_cast<ZObject *const *>(v.constData());
}
} // namespace

namespace ZTavoTemplates {
ZMetaObject::Data popupData() {
    // `opened` is read-only for documents; setOpened() writes its stored value instead. The
    // margins start at -1 for "none set", so code that sums them has to clamp them at 0 first, as
    // ZTavoMenu::fit() does.
    return ZClassDecl("ZTavoPopup", &ZTavoControl::staticMetaObject)
        .property<bool>("modal", false)
        // Dimmed behind while modal, unless told otherwise.
        .raw(fallbackProperty<bool>("dim", [](const ZObject *o) { return flag(o, "modal"); }, {"modal"}))
        .raw(fallbackProperty<int>(
            "closePolicy",
            [](const ZObject *o) {
                // With the keys as declared above this is 0x10 | 0x1 = 0x11. The lookup goes
                // through the object's own class each time, so it follows enumeration values that
                // have been moved.
                return ownEnumValue(o, "ClosePolicyFlag", "CloseOnEscape") |
                       ownEnumValue(o, "ClosePolicyFlag", "CloseOnPressOutside");
            },
            {}))
        .property<double>("margins", -1.0)
        .raw(marginSide("topMargin"))
        .raw(marginSide("leftMargin"))
        .raw(marginSide("rightMargin"))
        .raw(marginSide("bottomMargin"))
        .raw(contentSizeProperty("contentWidth", "implicitContentWidth", "implicitWidth"))
        .raw(contentSizeProperty("contentHeight", "implicitContentHeight", "implicitHeight"))
        .raw(contentDataProperty([](ZObject *o) -> ZTavoContentItems & { return static_cast<ZTavoPopup *>(o)->content(); }))
        .property<bool>("opened", false, F::ReadOnly)
        .method(ZMetaMethodDecl{"open", ZMetaType::fromType<void>(), {}, [](ZObject *o, void **) {
                                    // The method is declared void, so the result of open() is
                                    // dropped; a document learns from `opened` whether the popup
                                    // did open.
                                    static_cast<ZTavoPopup *>(o)->open();
                                    return true;
                                }})
        .method(ZMetaMethodDecl{"close", ZMetaType::fromType<void>(), {}, [](ZObject *o, void **) {
                                    static_cast<ZTavoPopup *>(o)->close();
                                    return true;
                                }})
        .property("enter", ZMetaType::fromType<ZObject *>())
        .property("exit", ZMetaType::fromType<ZObject *>())
        .enumeration("ClosePolicyFlag", closePolicyKeys(), true)
        .data();
}

ZMetaObject::Data dialogData() {
    return ZClassDecl("ZTavoDialog", &ZTavoPopup::staticMetaObject)
        .property<ZString>("title", ZString())
        .raw(linkedItemProperty("header", itemWritten))
        .raw(linkedItemProperty("footer", itemWritten))
        .raw(implicitItemSize("implicitHeaderWidth", "header", "implicitWidth"))
        .raw(implicitItemSize("implicitHeaderHeight", "header", "implicitHeight"))
        .raw(implicitItemSize("implicitFooterWidth", "footer", "implicitWidth"))
        .raw(implicitItemSize("implicitFooterHeight", "footer", "implicitHeight"))
        .data();
}

ZMetaObject::Data dialogButtonBoxData() {
    ZMetaPropertyDecl standard;
    standard.name = "standardButtons";
    standard.type = ZMetaType::fromType<int>();
    standard.defaultValue = ZVariant::fromValue(0);
    // The hook ignores the value it is given: makeStandardButtons() reads `standardButtons` back
    // from the object, so the new value must be stored before the hook runs.
    standard.setter = [](ZObject *o, const ZVariant &) { static_cast<ZTavoDialogButtonBox *>(o)->makeStandardButtons(); };
    return ZClassDecl("ZTavoDialogButtonBox", &ZTavoContainer::staticMetaObject)
        .raw(contentModelProperty())
        .property("delegate", componentType())
        .property<int>("alignment", 0, F::Default | F::Resettable)
        .raw(fallbackProperty<int>("position", [](const ZObject *o) { return ownEnumValue(o, "Position", "Footer"); }, {}))
        .raw(std::move(standard))
        .enumeration("Position", {{"Header", 0}, {"Footer", 1}})
        .enumeration("StandardButton", standardButtonKeys(), true)
        .data();
}

ZMetaObject::Data drawerData() {
    return ZClassDecl("ZTavoDrawer", &ZTavoPopup::staticMetaObject)
        .raw(fallbackProperty<int>(
            "edge",
            [](const ZObject *) {
                // The edge comes from the global `Ze` enumeration and not from the drawer's own
                // class, so the object is not needed; 0 stands in if the key is not found.
                int value = 0;
                return enumValue("Ze", "Edge", "LeftEdge", &value) ? value : 0;
            },
            {}))
        // How far the drawer is open, 0 to 1; driven by dragging and the transitions.
        .property<double>("position", 0.0)
        .property<double>("dragMargin", 0.0)
        .property<bool>("interactive", true)
        .data();
}

ZMetaObject::Data toolTipData() {
    return ZClassDecl("ZTavoToolTip", &ZTavoPopup::staticMetaObject)
        .property<ZString>("text", ZString())
        .property<int>("delay", 0)
        .property<int>("timeout", -1)
        .data();
}

ZMetaObject::Data toolTipAttachedData() {
    ZClassDecl decl("ZTavoToolTipAttached", &ZObject::staticMetaObject);
    // Each writable property shares this hook, so writing any one of them passes the whole set on
    // to the tool tip.
    auto update = [](ZObject *o, const ZVariant &) { static_cast<ZTavoToolTipAttached *>(o)->update(); };
    decl.property<ZString>("text", ZString());
    // last() is the property declared just before, so each setter assignment must stay directly
    // behind its own declaration.
    decl.last().setter = update;
    decl.property<int>("delay", 0);
    decl.last().setter = update;
    decl.property<int>("timeout", -1);
    decl.last().setter = update;
    decl.property<bool>("visible", false);
    decl.last().setter = update;
    // Read-only and constant because the constructor stores the tool tip once and the attached
    // object keeps that one.
    decl.property("toolTip", pointerTo(ZTavoToolTip::pointerMetaType), {}, F::ReadOnly | F::Constant);
    return decl.data();
}

ZMetaObject::Data menuData() {
    return ZClassDecl("ZTavoMenu", &ZTavoPopup::staticMetaObject)
        .property<ZString>("title", ZString())
        .raw(contentModelProperty())
        .computed<int>("count", [](const ZObject *o) { return static_cast<const ZTavoMenu *>(o)->content().announcedCount(); })
        .property("delegate", componentType())
        .property<int>("currentIndex", -1)
        .property<bool>("cascade", false)
        .property<double>("overlap", 0.0)
        .data();
}

ZMetaObject::Data menuItemData() {
    return ZClassDecl("ZTavoMenuItem", &ZTavoAbstractButton::staticMetaObject)
        .property<bool>("highlighted", false)
        .raw(linkedItemProperty("arrow", itemWritten))
        .property("subMenu", pointerTo(ZTavoMenu::pointerMetaType))
        .property("menu", pointerTo(ZTavoMenu::pointerMetaType))
        .classInfo("DefaultFocusPolicy", "NoFocus")
        .data();
}

ZMetaObject::Data menuSeparatorData() { return ZClassDecl("ZTavoMenuSeparator", &ZTavoControl::staticMetaObject).data(); }

ZMetaObject::Data menuBarData() {
    ZClassDecl d("ZTavoMenuBar", &ZTavoContainer::staticMetaObject);
    d.raw(contentModelProperty()).property("delegate", componentType());
    // last() is `delegate` here, since it is declared after `contentModel`. Writing a delegate
    // therefore rebuilds the bar's entries.
    d.last().setter = [](ZObject *o, const ZVariant &) { static_cast<ZTavoMenuBar *>(o)->makeEntries(); };
    return d.data();
}

ZMetaObject::Data menuBarItemData() {
    return ZClassDecl("ZTavoMenuBarItem", &ZTavoAbstractButton::staticMetaObject)
        .property<bool>("highlighted", false)
        .property("menuBar", pointerTo(ZTavoMenuBar::pointerMetaType))
        .property("menu", pointerTo(ZTavoMenu::pointerMetaType))
        .classInfo("DefaultFocusPolicy", "NoFocus")
        .data();
}

ZMetaObject::Data overlayAttachedData() {
    ZMetaPropertyDecl overlay;
    overlay.name = "overlay";
    overlay.type = pointerTo(ZTavoItem::pointerMetaType);
    overlay.flags = F::ReadOnly;
    // The overlay item of the window that shows the popup; null outside a window.
    overlay.getter = [](const ZObject *o) {
        // The search starts at the parent because the attached object is no item itself. It runs
        // on each read, so the result follows the popup's current window.
        ZTavoWindow *w = zTavoWindowOf(o->parent());
        ZTavoItem *item = w ? w->overlay() : nullptr;
        return ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &item);
    };
    return ZClassDecl("ZTavoOverlayAttached", &ZObject::staticMetaObject)
        .property("modal", componentType())
        .property("modeless", componentType())
        .raw(std::move(overlay))
        .data();
}
} // namespace ZTavoTemplates

// Its list shows its entries: they are not laid out as content children.
ZTavoMenu::ZTavoMenu(ZObject *parent) : ZTavoPopup(parent) {
    // The base constructor has just set the popup's own content as content children; this takes
    // that back, so it can only happen here, after the base is built.
    setContentChildren(nullptr);
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    // These are the inputs of fit(): the implicit size it measures, the parent that decides the
    // window, and below them the two margins. The window's height is watched from fit() itself, as
    // the window can change.
    for (int index : {item.implicitWidth, item.implicitHeight, item.parent}) addPropertyObserver(this, index);
    for (const char *name : {"topMargin", "bottomMargin"}) addPropertyObserver(this, metaObject()->indexOfProperty(name));
}

ZTavoMenu::~ZTavoMenu() {
    removePropertyObserver(this);
    // `window_` is a guarded pointer, so a window destroyed before the menu reads as null and is
    // skipped.
    if (ZTavoWindow *w = window_.data()) w->removePropertyObserver(this);
}

// Limits the menu's height to the room in its window and lifts the limit once the menu fits again.
// In a window 600 high with a top margin of 10 and no bottom margin, the room is 590: an implicit
// height of 800 is laid out as 590, while one of 400 is left alone.
void ZTavoMenu::fit() {
    ZTavoWindow *window = zTavoWindowOf(this);
    // The observer moves only when the window differs from the last one, so repeated calls do not
    // register twice and the old window stops reporting here.
    if (window != window_.data()) {
        if (ZTavoWindow *old = window_.data()) old->removePropertyObserver(this);
        window_ = window;
        if (window) window->addPropertyObserver(this, ZTavoItemProperty::indexes().height);
    }
    // An unset margin is -1 and must count as 0, or it would add a unit of room.
    const double margins = std::max(0.0, num(this, "topMargin")) + std::max(0.0, num(this, "bottomMargin"));
    const double room = window ? std::max(0.0, window->height() - margins) : 0;
    const double wanted = num(this, "implicitHeight");
    if (window && wanted > room) {
        // The cap changes only the size; a position already laid out is kept, and 0, 0 is used
        // when there is none.
        const std::optional<ZTavoItem::Geometry> &laid = laidOutGeometry();
        capped_ = true;
        setLaidOutGeometry(
            ZTavoItem::Geometry{laid ? laid->x : 0.0, laid ? laid->y : 0.0, num(this, "implicitWidth"), room});
    } else if (capped_) {
        // Geometry is cleared only if this method set it. Without the flag, a menu that fits would
        // lose a geometry laid out by someone else.
        capped_ = false;
        setLaidOutGeometry({});
    }
}

ZTavoPopup::ZTavoPopup(ZObject *parent) : ZTavoControl(parent), content_(this) { setContentChildren(&content_); }
// The dim item lives in the overlay and not under the popup, so the popup has to free it. If it is
// already gone the guarded pointer is null and the delete does nothing.
ZTavoPopup::~ZTavoPopup() { delete dim_.data(); }

namespace {
// Stores the value directly because the property is read-only, then announces it by hand. Handlers
// of the notification may delete the popup, so it comes last and callers check their guard before
// touching a member again.
void setOpened(ZTavoPopup *popup, bool opened) {
    const int index = popup->metaObject()->indexOfProperty("opened");
    popup->setStoredValue(index, ZVariant::fromValue(opened));
    popup->notifyPropertyChanged(index);
}
} // namespace

bool ZTavoPopup::open() {
    // A call made from a handler while the popup is still opening or closing is refused, so the
    // two sequences cannot interleave.
    if (changing_) return false;
    // Opening an open popup counts as success and leaves its dim item and its remembered parent
    // untouched.
    if (flag(this, "opened")) return true;
    ZTavoWindow *window = zTavoWindowOf(this);
    if (!window) return false;
    changing_ = true;
    ZPointer<ZTavoPopup> self(this); // what the dim item runs may delete the popup
    ZTavoItem *overlay = window->overlay();
    if (flag(this, "modal") || flag(this, "dim")) {
        ZTavoOverlayAttached *attached = nullptr;
        // The attached object is a child of the popup, so it is found by type among the children.
        // With no match, the last failed cast leaves `attached` null and the popup opens without a
        // dim item.
        for (ZObject *child : children())
            if ((attached = ze_objectcast<ZTavoOverlayAttached>(child))) break;
        const char *which = flag(this, "modal") ? "modal" : "modeless";
        if (auto *component = attached ? ze_objectcast<ZDekComponent>(objectOfProperty(attached, which)) : nullptr)
            if (auto *dim = ze_objectcast<ZTavoItem>(component->create(overlay))) {
                dim->setParentItem(overlay);
                dim->setLaidOutGeometry(ZTavoItem::Geometry{0, 0, window->width(), window->height()});
                dim_ = dim;
            }
    }
    if (!self) return false;
    // Must be read before the move below, as close() puts the popup back under this parent.
    parentBefore_ = parentItem();
    setParentItem(overlay); // after the dim item: in front of it
    setOpened(this, true);
    // `changing_` is a member, so it may be reset only if the popup survived the handlers of
    // `opened`.
    if (self) changing_ = false;
    return true;
}

// Undoes open() in order: the dim item goes first, then the popup returns to its former parent,
// then `opened` turns false. If that parent has been destroyed meanwhile, its guarded pointer is
// null and the popup is left without a parent item.
void ZTavoPopup::close() {
    if (changing_ || !flag(this, "opened")) return;
    changing_ = true;
    ZPointer<ZTavoPopup> self(this);
    delete dim_.data();
    // Deleting the dim item can run code that deletes the popup too, so no member may be touched
    // before this test.
    if (!self) return;
    setParentItem(parentBefore_.data());
    setOpened(this, false);
    if (self) changing_ = false;
}

ZTavoDialog::ZTavoDialog(ZObject *parent) : ZTavoPopup(parent) {
    followItem("header", "implicitHeaderWidth", "implicitHeaderHeight");
    followItem("footer", "implicitFooterWidth", "implicitFooterHeight");
}

namespace {
// The items a container made from its delegate leave its items, in one pass, and are freed.
void dropMadeItems(ZTavoContainer &container, std::vector<ZPointer<ZTavoItem>> &made) {
    // The living items are collected first, so that the container lets go of them before they are
    // freed and does not hold dangling pointers. The set keeps the removal to one pass with a
    // quick lookup per item.
    std::unordered_set<const ZTavoItem *> mine;
    for (auto &pointer : made)
        if (ZTavoItem *item = pointer.data()) mine.insert(item);
    container.content().removeIf([&](ZTavoItem *item) { return mine.count(item) != 0; });
    // Each pointer is read again here: freeing one item may have destroyed another, whose pointer
    // is then null.
    for (auto &pointer : made) delete pointer.data();
    made.clear();
}
} // namespace

ZTavoMenuBar::ZTavoMenuBar(ZObject *parent) : ZTavoContainer(parent) {
    // Menus added among the bar's items show up as a change of `count`, which is why the bar
    // observes itself.
    addPropertyObserver(this, metaObject()->indexOfProperty("count"));
}

ZTavoMenuBar::~ZTavoMenuBar() { removePropertyObserver(this); }

ZTavoMenu *ZTavoMenuBar::menuAt(int index) const {
    // Null means either an index out of range or a menu that was destroyed and whose record has
    // not been dropped yet.
    return index >= 0 && size_t(index) < menus_.size() ? menus_[size_t(index)].menu.data() : nullptr;
}

// Brings the bar in line with its menus in a fixed order: drop the records of destroyed menus,
// collect new menus from the items, discard entries of an old delegate, then create the entries
// that are missing.
void ZTavoMenuBar::makeEntries() {
    if (making_) return; // the entries' own arrival changes the count
    making_ = true;
    {
        // The inner block ends the batch before `making_` is cleared, so whatever the batch held
        // back still meets the guard above.
        ZDeferredUpdate::Batch batch;
        // Menus gone take their entries with them.
        std::erase_if(menus_, [this](Shown &s) {
            if (s.menu.data()) return false;
            delete s.entry.data();
            // The guarded pointer is null by now, so the raw address serves as the key; it is not
            // dereferenced. It must leave `known_`, or a new menu allocated at the same address
            // would be taken for a known one and get no record.
            known_.erase(s.raw);
            return true;
        });
        // Menus written among the bar's items become the bar's menus, taken out in one pass; a
        // menu written again joins once.
        content().removeIf([this](ZTavoItem *item) {
            auto *menu = ze_objectcast<ZTavoMenu>(item);
            if (!menu) return false;
            // insert() reports false for a menu already known. Such a menu still leaves the items
            // but gets no second record.
            if (known_.insert(menu).second) menus_.push_back(Shown{menu, nullptr, menu});
            return true;
        });
        // A new delegate makes every entry again; otherwise only the new menus get one.
        auto *delegate = ze_objectcast<ZDekComponent>(objectOfProperty(this, "delegate"));
        if (entriesFrom_.data() != delegate) {
            // Deleting an entry nulls its guarded pointer, which makes the loop below create it
            // anew. With no delegate that loop does not run and the bar stays without entries.
            for (Shown &s : menus_) delete s.entry.data();
            entriesFrom_ = delegate;
        }
        for (int m = 0; delegate && m < menuCount(); ++m) {
            Shown &s = menus_[size_t(m)];
            // With entries at 0 and 1 and a third menu just added, only index 2 gets past this
            // test.
            if (s.entry.data()) continue;
            auto *entry = ze_objectcast<ZTavoItem>(delegate->create(this));
            if (!entry) continue;
            ZTavoMenuBar *bar = this;
            ZTavoMenu *menu = s.menu.data();
            // The entry gets its bar, menu and text before it is inserted, so it is already filled
            // in when the bar first shows it.
            entry->setProperty("menuBar", ZVariant(ZMetaType(&ZTavoMenuBar::pointerMetaType), &bar));
            entry->setProperty("menu", ZVariant(ZMetaType(&ZTavoMenu::pointerMetaType), &menu));
            entry->setProperty("text", menu->property("title"));
            s.entry = entry;
            // The entry goes in at its menu's index, so entries stand in the order of the menus.
            insertItem(m, entry);
        }
    }
    making_ = false;
}

ZTavoDialogButtonBox::ZTavoDialogButtonBox(ZObject *parent) : ZTavoContainer(parent) {
    // contentArea() depends on these two properties, so a change of either has to be noticed.
    for (const char *name : {"alignment", "contentWidth"}) addPropertyObserver(this, metaObject()->indexOfProperty(name));
}

ZTavoDialogButtonBox::~ZTavoDialogButtonBox() { removePropertyObserver(this); }

// Narrows the base area to the width of the buttons and shifts it by the alignment. For an area
// 300 wide at x = 0 and a content width of 200, right alignment gives x = 100 and centring gives x
// = 50, both 200 wide.
ZTavoItem::Geometry ZTavoDialogButtonBox::contentArea() const {
    ZTavoItem::Geometry area = ZTavoContainer::contentArea();
    const int alignment = property("alignment").value<int>();
    auto has = [alignment](const char *key) {
        int flag = 0;
        // The test for a non-zero flag matters: a value of 0 would pass the mask comparison for
        // every alignment.
        return enumValue("Ze", "AlignmentFlag", key, &flag) && (alignment & flag) == flag && flag != 0;
    };
    const bool right = has("AlignRight"), centre = has("AlignHCenter");
    if (!right && !centre && !has("AlignLeft")) return area;
    // Content wider than the area is cut to the area's width, so the shift below becomes 0 and not
    // negative.
    const double width = std::min(num(this, "contentWidth"), area.width);
    // std::min returns its first argument when the comparison fails, so a NaN content width
    // arrives here; the negated test catches it along with negative widths.
    if (!(width >= 0)) return area; // a content width that is not a number places nothing
    if (right) area.x += area.width - width;
    else if (centre) area.x += (area.width - width) / 2;
    area.width = width;
    return area;
}

void ZTavoDialogButtonBox::makeStandardButtons() {
    // The list shows the new set of buttons once, not each button on its way.
    ZDeferredUpdate::Batch batch;
    // The old buttons go before the delegate is looked at, so without a delegate the box ends up
    // with none of its made buttons. Items that were not made here stay.
    dropMadeItems(*this, made_);
    auto *delegate = ze_objectcast<ZDekComponent>(objectOfProperty(this, "delegate"));
    if (!delegate) return;
    const int buttons = property("standardButtons").value<int>();
    const ZMetaEnum *e = metaObject()->findEnum("StandardButton");
    // The conditional yields a copy of the keys that lasts for the whole loop; without the
    // enumeration it is empty and no button is made.
    for (const ZMetaEnumKey &key : e ? e->keys : std::vector<ZMetaEnumKey>{}) {
        // NoButton has no bit and would match any set, so it is skipped. For 0x400400 only Ok
        // (0x400) and Cancel (0x400000) pass.
        if (key.value == 0 || (buttons & key.value) != key.value) continue;
        auto *button = ze_objectcast<ZTavoItem>(delegate->create(this));
        if (!button) continue;
        button->setProperty("text", ZVariant::fromValue(ZString::fromUtf8(key.name)));
        // Recorded so that the next call can remove exactly these buttons.
        made_.emplace_back(button);
        insertItem(count(), button);
    }
}

namespace {
// `Overlay` is attached only: popups name their dim components on it.
const bool overlayRegistered = [] {
    dekRegisterElementType({.uri = "ZeTavo.Templates",
                            .elementName = "Overlay",
                            .attachedMetaObject = &ZTavoOverlayAttached::staticMetaObject,
                            .attachedCreate = [](ZObject *a) -> ZObject * { return new ZTavoOverlayAttached(a); }});
    return true;
}();
} // namespace

// The tool tip is the attached object's own (not an item of the attachee's, which would count it
// among its content); it still finds the attachee's window through its owners.
ZTavoToolTipAttached::ZTavoToolTipAttached(ZObject *attachee) : ZObject(attachee), tip_(new ZTavoToolTip(this)) {
    // `toolTip` is read-only, so its stored value is set directly.
    setStoredValue(metaObject()->indexOfProperty("toolTip"), ZVariant(ZMetaType(&ZTavoToolTip::pointerMetaType), &tip_));
}

// Can run on any write, in any order: open() does nothing on an open tip and close() nothing on a
// closed one. The values are copied first, so the tip opens with its current text and times.
void ZTavoToolTipAttached::update() {
    for (const char *name : {"text", "delay", "timeout"}) tip_->setProperty(name, property(name));
    if (flag(this, "visible")) tip_->open();
    else tip_->close();
}
