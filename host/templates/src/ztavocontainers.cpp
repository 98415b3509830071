/*
 * Keeps the ordered content of containers and panes, and places the bars of an application window.
 * ZTavoContentItems stores entries that are either an item or the place of a repeater, with the
 * repeater's instances in a run right after that place; shown() derives the plain item list from
 * them and caches it until stale_ is set. Every change ends in changed(), which defers to
 * deferredUpdate(), where the owner's count and content sizes are announced. The window works
 * separately: a written item property syncs its link first, then menu bar, header and footer are
 * laid out again.
 */
#include "ze/templates/ztavocontainers.h"

#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

#include "ze/zobjectlist.h"

#include <algorithm>
#include <cstring>

using namespace ZTavoTemplates;

namespace {
// Bounds the announcements in a row whose readers change the items' sizes again.
constexpr int kMaxRounds = 8;

// The setter hook shared by the window's five linked item properties; the name tells
// itemPropertyWritten() which link to sync.
void windowItemWritten(ZObject *o, const char *name) {
    static_cast<ZTavoApplicationWindow *>(o)->itemPropertyWritten(name);
}

// The item at currentIndex, null outside the list.
ZMetaPropertyDecl currentItemProperty() {
    // Worked out on every read, so dependsOn names what can change it. The count matters as much
    // as the index: with currentIndex 1, an item inserted at 0 makes another item current although
    // the index stays.
    ZMetaPropertyDecl p;
    p.name = "currentItem";
    p.type = ZMetaType(&ZTavoItem::pointerMetaType);
    p.flags = ZMetaPropertyDecl::ReadOnly;
    p.getter = [](const ZObject *o) {
        auto *c = static_cast<const ZTavoContainer *>(o);
        ZTavoItem *item = c->itemAt(c->property("currentIndex").value<int>(-1));
        return ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &item);
    };
    p.dependsOn = {"currentIndex", "count"};
    return p;
}
} // namespace

namespace ZTavoTemplates {
// A write adds the list's objects to those already held and replaces nothing; objects held already
// are skipped by adopt(). `of` finds the list in the owner, so that classes with different owners
// can share the declaration.
ZMetaPropertyDecl contentDataProperty(ZTavoContentItems &(*of)(ZObject *)) {
    ZMetaPropertyDecl p;
    p.name = "contentData";
    p.type = ZMetaType::fromType<ZObjectList>();
    p.flags = ZMetaPropertyDecl::Default;
    p.defaultValue = ZVariant::fromValue(ZObjectList());
    p.setter = [of](ZObject *o, const ZVariant &list) { of(o).adopt(list); };
    return p;
}

// With exactly one content child the size is that child's `childSize`; with none or several, or no
// child list, it is the control's own `contentItemSize`. Only the latter is a declared dependency:
// a change of the lone child reaches readers through the content size announcements in
// deferredUpdate(). The object must be a ZTavoControl, as the getter casts without a check.
ZMetaPropertyDecl contentSizeProperty(const char *name, const char *contentItemSize, const char *childSize) {
    auto ofItem = std::make_shared<const PropertyKey>(contentItemSize);
    auto ofChild = std::make_shared<const PropertyKey>(childSize, &ZTavoItem::staticMetaObject);
    return fallbackProperty<double>(
        name,
        [ofItem, ofChild](const ZObject *o) {
            const ZTavoContentItems *children = static_cast<const ZTavoControl *>(o)->contentChildren();
            if (ZTavoItem *only = children && children->count() == 1 ? children->at(0) : nullptr) return num(only, *ofChild);
            return num(o, *ofItem);
        },
        {contentItemSize});
}

// `count` reads the number last announced, not the current one, so between a change and its
// deferred update readers still see the value they were told.
ZMetaObject::Data containerData() {
    return ZClassDecl("ZTavoContainer", &ZTavoControl::staticMetaObject)
        // The content's size is the content item's implicit size unless written.
        .raw(resolvedNumber("contentWidth", "implicitContentWidth"))
        .raw(resolvedNumber("contentHeight", "implicitContentHeight"))
        .computed<int>("count", [](const ZObject *o) { return static_cast<const ZTavoContainer *>(o)->content().announcedCount(); })
        .raw(contentDataProperty([](ZObject *o) -> ZTavoContentItems & { return static_cast<ZTavoContainer *>(o)->content(); }))
        .property<int>("currentIndex", -1)
        .raw(currentItemProperty())
        .data();
}

// `color` declares no dependencies because its fallback lives in another object, the palette; the
// window observes the palette's Window role and announces `color` itself in propertyChanged().
ZMetaObject::Data applicationWindowData() {
    return ZClassDecl("ZTavoApplicationWindow", &ZTavoWindow::staticMetaObject)
        // The palette's window colour until something (the style's document) binds its own.
        .raw(fallbackProperty<ZColor>(
            "color",
            [](const ZObject *o) {
                ZTavoPalette *p = static_cast<const ZTavoApplicationWindow *>(o)->palette();
                return p ? p->color(ZPalette::Window) : ZColor();
            },
            {}))
        .property("palette", ZMetaType(&ZTavoPalette::pointerMetaType), {},
                  ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        .raw(ZTavoInheritedFont::property())
        .raw(variantProperty("locale"))
        .raw(linkedItemProperty("contentItem", windowItemWritten))
        .raw(linkedItemProperty("background", windowItemWritten))
        .raw(linkedItemProperty("header", windowItemWritten))
        .raw(linkedItemProperty("footer", windowItemWritten))
        .raw(linkedItemProperty("menuBar", windowItemWritten))
        .property("activeFocusControl", ZMetaType(&ZTavoItem::pointerMetaType))
        .property<bool>("active", true)
        .classInfo("DefaultProperty", "contentData")
        .data();
}
} // namespace ZTavoTemplates

ZTavoContainer::ZTavoContainer(ZObject *parent) : ZTavoControl(parent), content_(this) {}

// Handing the list to the control is what lets deferredUpdate() recognise it as the control's
// content children and call contentChildrenChanged().
ZTavoPane::ZTavoPane(ZObject *parent) : ZTavoControl(parent), content_(this) { setContentChildren(&content_); }

ZTavoContentItems::ZTavoContentItems(ZObject *owner) : owner_(owner) {}

// Items and repeaters may outlive the list, so the living ones must drop it as observer; the
// pointers of dead ones are already null.
ZTavoContentItems::~ZTavoContentItems() {
    for (Entry &e : entries_) {
        if (ZTavoItem *item = e.item.data()) item->removePropertyObserver(this);
        if (ZObject *repeater = e.repeater.data()) repeater->removePropertyObserver(this);
    }
}

// The reference is to the cache, so it holds only until the list next changes. Repeater places
// give no item: entries A, repeater, r0, r1, B are shown as A, r0, r1, B.
const std::vector<ZTavoItem *> &ZTavoContentItems::shown() const {
    if (!stale_) return shown_;
    // Entries of items that died since, and places of repeaters that died, go now, in one pass.
    auto &entries = const_cast<std::vector<Entry> &>(entries_);
    // Both pointers must be null: the place of a living repeater has no item, and losing it would
    // leave takeRepeated() nowhere to put new instances.
    std::erase_if(entries, [](const Entry &e) { return e.item.isNull() && e.repeater.isNull(); });
    shown_.clear();
    shown_.reserve(entries.size());
    for (const Entry &e : entries)
        if (ZTavoItem *item = e.item.data()) shown_.push_back(item);
    stale_ = false;
    return shown_;
}

ZTavoItem *ZTavoContentItems::at(int index) const {
    const std::vector<ZTavoItem *> &items = shown();
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : nullptr;
}

// The item must not be held yet. held_ rejects duplicates and lets objectDestroyed() recognise an
// object by its address alone.
void ZTavoContentItems::take(ZTavoItem *item) {
    held_.insert(item);
    const ZTavoItemProperty::Indexes &k = ZTavoItemProperty::indexes();
    item->addPropertyObserver(this, k.implicitWidth);
    item->addPropertyObserver(this, k.implicitHeight);
}

void ZTavoContentItems::release(ZTavoItem *item) {
    held_.erase(item);
    item->removePropertyObserver(this);
}

// Null and held items are ignored, a negative index means the front, and one at or past the end
// appends. An index inside a repeater's run moves to the run's start: in A, repeater, r0, r1, B,
// index 2 names r1, so the new item goes before the repeater and ends up at index 1.
void ZTavoContentItems::insert(int index, ZTavoItem *item) {
    if (!item || held_.count(item)) return;
    // shown() may erase dead entries, so it has to run before an iterator into entries_ is taken.
    const std::vector<ZTavoItem *> &items = shown();
    auto at = entries_.end();
    if (index < int(items.size())) {
        const ZTavoItem *before = items[size_t(std::max(index, 0))];
        at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.item.data() == before; });
        // The run of a repeater's instances stays whole: the new item goes before the repeater.
        if (const ZObject *repeater = at->madeBy)
            at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.repeater.data() == repeater; });
    }
    take(item);
    if (at == entries_.end()) append(Entry{item, {}, nullptr});
    else entries_.insert(at, Entry{item, {}, nullptr}), stale_ = true;
    changed(true);
}

void ZTavoContentItems::append(Entry entry) {
    // At the end the order worked out stays good: no tidying needed.
    if (!stale_ && entry.item) shown_.push_back(entry.item.data());
    entries_.push_back(std::move(entry));
}

// An index outside the list does nothing. The item is only let go, not deleted; an instance of a
// repeater comes back when that repeater's count next changes, since its whole run is then read
// again.
void ZTavoContentItems::remove(int index) {
    ZTavoItem *item = at(index);
    if (!item) return;
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.item.data() == item; });
    release(item);
    entries_.erase(it);
    stale_ = true;
    changed(true);
}

// Instances made by a repeater stay, and `drop` is not asked about them. However many items go,
// the change is reported once.
void ZTavoContentItems::removeIf(const std::function<bool(ZTavoItem *)> &drop) {
    const size_t before = entries_.size();
    std::erase_if(entries_, [&](const Entry &e) {
        ZTavoItem *item = e.item.data();
        if (!item || e.madeBy || !drop(item)) return false;
        release(item);
        return true;
    });
    if (entries_.size() == before) return;
    stale_ = true;
    changed(true);
}

// Objects that are neither repeaters nor items are passed over. `added` is set for plain items
// only, because takeRepeated() reports its own change.
void ZTavoContentItems::adopt(const ZVariant &list) {
    bool added = false;
    for (ZObject *object : list.value<ZObjectList>().objects()) {
        if (held_.count(object)) continue;
        if (auto *repeater = ze_objectcast<ZTavoRepeater>(object)) {
            // Its place among the items; its instances join after it.
            held_.insert(repeater);
            append(Entry{nullptr, repeater, nullptr});
            // A change of `count` is the signal to read the repeater's instances again, in
            // propertyChanged().
            repeater->addPropertyObserver(this, repeater->metaObject()->indexOfProperty("count"));
            takeRepeated(repeater);
        } else if (auto *item = ze_objectcast<ZTavoItem>(object)) {
            take(item);
            append(Entry{item, {}, nullptr});
            added = true;
        }
    }
    if (added) changed(true);
}

// Replaces the repeater's whole run by what it holds now, keeping its place among the other items.
// Does nothing for a repeater without a place here.
void ZTavoContentItems::takeRepeated(ZObject *repeater) {
    auto place = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.repeater.data() == repeater; });
    if (place == entries_.end()) return;
    // The run of what it gave last, right after its place, goes; what it holds now comes there.
    auto end = std::next(place);
    // The old run is released before the new one is read; instances that stay would otherwise
    // still be in held_ and be skipped below. The loop relies on the run being unbroken, which
    // insert() ensures.
    while (end != entries_.end() && end->madeBy == repeater) {
        if (ZTavoItem *item = end->item.data()) release(item);
        ++end;
    }
    std::vector<Entry> run;
    auto *r = static_cast<ZTavoRepeater *>(repeater);
    const int n = r->property("count").value<int>();
    run.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        if (auto *item = ze_objectcast<ZTavoItem>(r->itemAt(i)); item && !held_.count(item)) {
            take(item);
            run.push_back(Entry{item, {}, repeater});
        }
    // Erasing starts after the place itself, which stays for the next change; the returned
    // position is where the new run belongs.
    const auto at = entries_.erase(std::next(place), end);
    entries_.insert(at, std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
    stale_ = true;
    changed(true);
}

// Spacing goes between items only: widths 40, 50 and 60 with spacing 5 give 160. An empty list
// gives 0.
double ZTavoContentItems::rowWidth(double spacing) const {
    double width = 0;
    const std::vector<ZTavoItem *> &items = shown();
    for (size_t i = 0; i < items.size(); ++i) width += (i > 0 ? spacing : 0.0) + num(items[i], "implicitWidth");
    return width;
}

double ZTavoContentItems::tallest() const {
    double height = 0;
    for (ZTavoItem *item : shown()) height = std::max(height, num(item, "implicitHeight"));
    return height;
}

// Several changes before the update merge into one announcement, and a size change does not cancel
// a pending count change. If the update cannot be deferred it runs at once. A change made while
// announcing is marked in cameBack_, which is how a loop is detected.
void ZTavoContentItems::changed(bool countChanged) {
    countPending_ = countPending_ || countChanged;
    sizePending_ = true;
    if (announcing_) cameBack_ = true;
    if (!ZDeferredUpdate::defer(this)) deferredUpdate();
}

void ZTavoContentItems::deferredUpdate() {
    // The announcement before this one changed the items again (their sizes follow the owner's,
    // which follows theirs): another round, up to a bound, where the loop is reported.
    round_ = cameBack_ ? round_ + 1 : 0;
    cameBack_ = false;
    // round_ is 0 for a fresh change and grows by one for each update caused by the one before, so
    // the ninth in a row reaches 8. That one leaves out the content sizes, which breaks the
    // circle, but still announces a changed count.
    const bool loop = round_ == kMaxRounds;
    if (loop) {
        round_ = 0;
        rounds_.end(false, "through the content size of a control");
    } else {
        rounds_.beginRound();
    }
    const bool count = countPending_;
    // Cleared before anything is announced, so that changes made by the readers set them afresh.
    // announced_ is likewise updated first, or readers of `count` would get the old number.
    countPending_ = sizePending_ = false;
    announced_ = this->count();
    const ZMetaObject *meta = owner_->metaObject();
    if (auto *holder = dynamic_cast<ZTavoItemHolder *>(owner_); holder && count) holder->tellViews();
    {
        // What the announcement makes the items change about their sizes is laid out once it is
        // made, not from inside it: a button that takes half of its box's width otherwise hears
        // its own change come back through the box's layout.
        ZDeferredUpdate::Batch batch;
        announcing_ = true;
        // The owner can be any object, so each property is looked up and skipped if its class
        // lacks it.
        if (int index = meta->indexOfProperty("count"); count && index >= 0) owner_->notifyPropertyChanged(index);
        if (!loop) {
            for (const char *name : {"contentWidth", "contentHeight"})
                if (int index = meta->indexOfProperty(name); index >= 0) owner_->notifyPropertyChanged(index);
            // Only a list registered with the control as its content children may trigger their
            // layout.
            if (auto *control = ze_objectcast<ZTavoControl>(owner_); control && control->contentChildren() == this)
                control->contentChildrenChanged();
        }
        announcing_ = false;
    }
    if (!cameBack_) rounds_.end(true, nullptr);
}

// An item or repeater destroyed elsewhere leaves the list (its pointer is already null); told
// once for each property observed, it counts once.
void ZTavoContentItems::objectDestroyed(ZObject *object) {
    if (!held_.erase(object)) return;
    stale_ = true;
    changed(true);
}

// Repeaters are observed for `count` alone and items for their implicit sizes, so the kind of
// object tells what changed. An item's size leaves the count as it was, and the views are not
// told.
void ZTavoContentItems::propertyChanged(ZObject *object, int index) {
    if (ze_objectcast<ZTavoRepeater>(object)) {
        takeRepeated(object);
        return;
    }
    rounds_.note(object, index, true); // an item's implicit size
    changed(false);
}

ZTavoApplicationWindow::ZTavoApplicationWindow(ZObject *parent) : ZTavoWindow(parent) {
    // Made first, because the font follows the palette's chain and the palette property below
    // stores this pointer.
    palette_ = new ZTavoPalette(this, this);
    font_.follow(palette_);
    setStoredValue(metaObject()->indexOfProperty("palette"),
                   ZVariant(ZMetaType(&ZTavoPalette::pointerMetaType), &palette_));
    palette_->addPropertyObserver(this, ZTavoPalette::roleProperty(ZPalette::Window));
    // These links get no width and height properties: the window announces no implicit sizes of
    // its own for the items.
    for (const char *name : {"contentItem", "background", "header", "footer", "menuBar"})
        links_.push_back(std::make_unique<ZTavoItemLink>(this, name, nullptr, nullptr));
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    // The window observes its own size, since the bars span its width and the footer hangs from
    // its height.
    addPropertyObserver(this, item.width);
    addPropertyObserver(this, item.height);
}

ZTavoApplicationWindow::~ZTavoApplicationWindow() {
    palette_->removePropertyObserver(this);
    removePropertyObserver(this);
    for (ZPointer<ZTavoItem> &bar : bars_)
        if (ZTavoItem *b = bar.data()) b->removePropertyObserver(this);
}

// The link takes up the new item before the bars are laid out. Writing contentItem or background
// also lays the bars out again.
void ZTavoApplicationWindow::itemPropertyWritten(const char *name) {
    for (auto &link : links_)
        if (std::strcmp(link->property(), name) == 0) link->sync();
    layOutBars();
}

// Stacks menu bar and header from the top and sets the footer at the bottom, each at its implicit
// height. In a window 300 high with bars of 24, 40 and 30, the menu bar lies at 0, the header at
// 24 and the footer at 270. An absent bar takes no room.
void ZTavoApplicationWindow::layOutBars() {
    ZTavoItem *menuBar = itemProperty(this, "menuBar"), *header = itemProperty(this, "header"),
              *footer = itemProperty(this, "footer");
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    // A bar is let go only if none of the three properties names it now, so one moved from header
    // to footer keeps its place in the window.
    for (ZPointer<ZTavoItem> &bar : bars_)
        if (ZTavoItem *b = bar.data(); b && b != menuBar && b != header && b != footer) {
            b->removePropertyObserver(this);
            b->setLaidOutGeometry({}); // no longer the window's
        }
    bars_.clear();
    for (ZTavoItem *bar : {menuBar, header, footer})
        if (bar) {
            // Each follows its own implicit height.
            bar->addPropertyObserver(this, item.implicitHeight);
            bars_.emplace_back(bar);
        }
    const double w = width();
    double top = 0;
    for (ZTavoItem *bar : {menuBar, header})
        if (bar) {
            const double h = num(bar, "implicitHeight");
            bar->setLaidOutGeometry(ZTavoItem::Geometry{0, top, w, h});
            top += h;
        }
    if (footer) {
        const double h = num(footer, "implicitHeight");
        footer->setLaidOutGeometry(ZTavoItem::Geometry{0, height() - h, w, h});
    }
}

// The palette is observed for its Window role alone, so its change concerns `color`; anything else
// is the window's size or a bar's implicit height.
void ZTavoApplicationWindow::propertyChanged(ZObject *object, int) {
    if (object == palette_) notifyPropertyChanged(metaObject()->indexOfProperty("color"));
    else layOutBars();
}
