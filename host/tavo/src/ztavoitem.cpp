#include "ze/tavo/ztavoitem.h"

#include "ze/dek/zdekscenenames.h"
#include "ze/dek/zdektypes.h"
#include "ze/zobjectlist.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
ZMetaType itemPointer() { return ZMetaType(&ZTavoItem::pointerMetaType); }

// Geometry that a property of the item's own (a binding, an assignment) decides once written; until
// then the position and size its container lays it out at, and without one the usual fallback:
// 0 for the position, the implicit size for the size.
enum class Axis { X, Y, Width, Height };
double numberAt(const ZTavoItem *item, int index) {
    double size = 0.0; // the geometry and implicit sizes are doubles in every item class
    item->readProperty(index, &size);
    return size;
}
// What a layout decides of an axis the item has not written: a position (0 without a layout), or a
// size; none where the size is the implicit one (no layout, or a positioner's that places only).
std::optional<double> laidOutValue(const std::optional<ZTavoItem::Geometry> &laidOut, Axis axis) {
    const bool sized = laidOut && !laidOut->positionOnly;
    switch (axis) {
    case Axis::X: return laidOut ? laidOut->x : 0.0;
    case Axis::Y: return laidOut ? laidOut->y : 0.0;
    case Axis::Width: return sized ? std::optional<double>(laidOut->width) : std::nullopt;
    case Axis::Height: return sized ? std::optional<double>(laidOut->height) : std::nullopt;
    }
    return std::nullopt;
}
double unwrittenGeometry(const ZTavoItem *item, Axis axis) {
    if (std::optional<double> laidOut = laidOutValue(item->laidOutGeometry(), axis)) return *laidOut;
    return numberAt(item, axis == Axis::Width ? ZTavoItemProperty::indexes().implicitWidth
                                              : ZTavoItemProperty::indexes().implicitHeight);
}
template <const char *Name, Axis axis>
ZMetaPropertyDecl geometryProperty(std::vector<const char *> dependsOn) {
    ZMetaPropertyDecl p;
    p.name = Name;
    p.type = ZMetaType::fromType<double>();
    // A width or height reset follows the implicit size again.
    p.flags = ZMetaPropertyDecl::Default |
              (axis == Axis::Width || axis == Axis::Height ? uint32_t(ZMetaPropertyDecl::Resettable) : 0u);
    p.defaultValue = ZVariant::fromValue(0.0);
    p.getter = [](const ZObject *o) {
        static const int self = ZTavoItem::staticMetaObject.indexOfProperty(Name);
        if (o->isPropertyWritten(self)) return o->storedValue(self);
        return ZVariant::fromValue(unwrittenGeometry(static_cast<const ZTavoItem *>(o), axis));
    };
    p.readInto = [](const ZObject *o, void *out) {
        static const int self = ZTavoItem::staticMetaObject.indexOfProperty(Name);
        if (o->isPropertyWritten(self)) {
            const double *written = o->storedValue(self).template get<double>();
            if (written) *static_cast<double *>(out) = *written;
            return written != nullptr;
        }
        *static_cast<double *>(out) = unwrittenGeometry(static_cast<const ZTavoItem *>(o), axis);
        return true;
    };
    p.dependsOn = std::move(dependsOn);
    return p;
}
constexpr char xName[] = "x";
constexpr char yName[] = "y";
constexpr char widthName[] = "width";
constexpr char heightName[] = "height";

ZMetaObject::Data itemData() {
    ZClassDecl decl("ZTavoItem", &ZObject::staticMetaObject);
    decl.raw(geometryProperty<xName, Axis::X>({}))
        .raw(geometryProperty<yName, Axis::Y>({}))
        .property<double>("z", 0.0)
        .property<double>("implicitWidth", 0.0, ZMetaPropertyDecl::Default | ZMetaPropertyDecl::Overridable)
        .property<double>("implicitHeight", 0.0, ZMetaPropertyDecl::Default | ZMetaPropertyDecl::Overridable)
        .raw(geometryProperty<widthName, Axis::Width>({"implicitWidth"}))
        .raw(geometryProperty<heightName, Axis::Height>({"implicitHeight"}))
        .property("parent", itemPointer())
        .property<bool>("visible", true)
        .property<double>("opacity", 1.0)
        .property<bool>("clip", false)
        .property<double>("rotation", 0.0)
        .property<double>("scale", 1.0)
        .property<bool>("focus", false)
        .property<bool>("activeFocus", false)
        .property<bool>("antialiasing", true)
        .property<double>("baselineOffset", 0.0)
        .property<int>("transformOrigin", 4)
        .ofEnum("TransformOrigin")
        // The item's states and the transitions between them; the engine applies the state that
        // `state` names or whose `when` holds.
        .property<ZString>(ZDekSceneNames::state, ZString())
        .property<ZObjectList>(ZDekSceneNames::states, ZObjectList())
        .property<ZObjectList>("transitions", ZObjectList())
        // The child items, announced as changed whenever one comes or goes.
        .computed<ZObjectList>("children", [](const ZObject *o) {
            ZObjectList list;
            for (ZTavoItem *child : static_cast<const ZTavoItem *>(o)->childItems()) list.append(child);
            return list;
        })
        .enumeration("TransformOrigin", {{"TopLeft", 0}, {"Top", 1}, {"TopRight", 2}, {"Left", 3}, {"Center", 4},
                                         {"Right", 5}, {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8}});
    // `enabled` is the item's own flag and its parent's: a disabled parent disables its children.
    ZMetaPropertyDecl enabled;
    enabled.name = "enabled";
    enabled.type = ZMetaType::fromType<bool>();
    enabled.flags = ZMetaPropertyDecl::Default;
    enabled.defaultValue = ZVariant::fromValue(true);
    enabled.getter = [](const ZObject *o) { return ZVariant::fromValue(static_cast<const ZTavoItem *>(o)->isEnabled()); };
    enabled.dependsOn = {"parent"};
    enabled.setter = [](ZObject *o, const ZVariant &) {
        // Every descendant follows; tell them all, nearest first.
        std::vector<ZTavoItem *> pending(static_cast<ZTavoItem *>(o)->childItems());
        for (size_t i = 0; i < pending.size(); ++i) {
            ZTavoItem *item = pending[i];
            item->notifyPropertyChanged(ZTavoItemProperty::indexes().enabled);
            pending.insert(pending.end(), item->childItems().begin(), item->childItems().end());
        }
    };
    decl.raw(std::move(enabled));
    return decl.data();
}

// The setter of `parent` keeps the child lists in step.
ZMetaObject::Data itemDataWithParentHook() {
    ZMetaObject::Data d = itemData();
    for (auto &p : d.properties)
        if (std::string_view(p.name) == "parent")
            p.setter = [](ZObject *o, const ZVariant &v) {
                auto *item = static_cast<ZTavoItem *>(o);
                ZTavoItem *parent = v.isValid() ? *static_cast<ZTavoItem *const *>(v.constData()) : nullptr;
                item->setParentItem(parent);
            };
    return d;
}
} // namespace

ZE_DEFINE_HOST_CLASS(ZTavoItem, ZObject, itemDataWithParentHook)

ZTavoItem::ZTavoItem(ZObject *parent) : ZObject(parent) {
    if (auto *item = ze_objectcast<ZTavoItem>(parent)) setParentItem(item);
}

ZTavoItem::~ZTavoItem() {
    // Leave the parent without announcing a change of this item's own properties: its derived
    // parts are gone already, and nothing may evaluate against it any more. The parent, alive,
    // tells of its children.
    if (ZTavoItem *old = parentItem()) {
        old->removeChildItem(this);
        old->notifyPropertyChanged(ZTavoItemProperty::indexes().children);
    }
    for (ZTavoItem *child : childItems()) {
        // Children outlive the visual link only when owned elsewhere; forget this parent.
        child->parentItem_ = nullptr;
        child->setStoredValue(ZTavoItemProperty::indexes().parent, ZVariant(ZMetaType(&pointerMetaType)));
    }
}

ZTavoItem *ZTavoItem::parentItem() const { return parentItem_; }

void ZTavoItem::closeGap() const {
    childItems_.erase(childItems_.begin() + std::ptrdiff_t(gapBegin_), childItems_.begin() + std::ptrdiff_t(gapEnd_));
    gapBegin_ = gapEnd_ = 0;
}

void ZTavoItem::removeChildItem(ZTavoItem *child) {
    if (gapEnd_ < childItems_.size() && childItems_[gapEnd_] == child && gapBegin_ != gapEnd_) {
        ++gapEnd_; // the one after the gap
    } else if (gapBegin_ > 0 && childItems_[gapBegin_ - 1] == child && gapBegin_ != gapEnd_) {
        --gapBegin_; // the one before it
    } else {
        // Searched from the end: the newest children are the ones that go first.
        const auto &items = childItems();
        auto found = std::find(items.rbegin(), items.rend(), child);
        if (found == items.rend()) return;
        gapBegin_ = size_t(std::distance(items.begin(), std::next(found).base()));
        gapEnd_ = gapBegin_ + 1;
    }
    if (childObserver_) childObserver_->childItemRemoved(child);
}

void ZTavoItem::setParentItem(ZTavoItem *parent) {
    ZTavoItem *old = parentItem_;
    if (old == parent) return;
    const int index = ZTavoItemProperty::indexes().parent;
    // An item never becomes its own ancestor: the visual tree stays a tree.
    for (ZTavoItem *p = parent; p; p = p->parentItem())
        if (p == this) {
            // A write of `parent` that is refused leaves the property naming the parent it has.
            setStoredValue(index, ZVariant(ZMetaType(&pointerMetaType), &parentItem_));
            return;
        }
    if (old) old->removeChildItem(this);
    if (parent) {
        parent->childItems_.push_back(this);
        if (parent->childObserver_) parent->childObserver_->childItemAdded(this);
    }
    parentItem_ = parent;
    setStoredValue(index, ZVariant(ZMetaType(&pointerMetaType), &parent));
    notifyPropertyChanged(index);
    const int children = ZTavoItemProperty::indexes().children;
    for (ZTavoItem *changed : {old, parent})
        if (changed) changed->notifyPropertyChanged(children);
}

void ZTavoItem::setLaidOutGeometry(std::optional<Geometry> geometry) {
    if (geometry == laidOut_) return;
    const std::optional<Geometry> before = std::exchange(laidOut_, geometry);
    // Only what moved is announced (a container that follows its children's sizes would lay
    // them out again for a size that a layout of positions leaves as it was); what the item's
    // own bindings or assignments decide does not move.
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    const std::pair<int, Axis> axes[] = {{item.x, Axis::X}, {item.y, Axis::Y}, {item.width, Axis::Width}, {item.height, Axis::Height}};
    for (const auto &[index, axis] : axes)
        if (!isPropertyWritten(index) && laidOutValue(before, axis) != laidOutValue(laidOut_, axis))
            notifyPropertyChanged(index);
}

double ZTavoItem::width() const { return numberAt(this, ZTavoItemProperty::indexes().width); }
double ZTavoItem::height() const { return numberAt(this, ZTavoItemProperty::indexes().height); }
bool ZTavoItem::isEnabled() const {
    // The item's own flag and every ancestor's; a cyclic item tree is cut at a bound.
    const int own = ZTavoItemProperty::indexes().enabled;
    int depth = 0;
    // Asked for every palette colour a binding reads: the written flag only, since one never
    // written is the declared default, true.
    for (const ZTavoItem *item = this; item && depth < 4096; item = item->parentItem(), ++depth)
        if (const ZVariant *written = item->objectData()->values.find(own); written && !written->value<bool>(true))
            return false;
    return true;
}

namespace ZTavoItemProperty {
int index(const char *name) { return ZTavoItem::staticMetaObject.indexOfProperty(name); }
const Indexes &indexes() {
    static const Indexes resolved{index("x"),      index("y"),        index("width"),
                                  index("height"), index("implicitWidth"), index("implicitHeight"),
                                  index("children"), index("parent"),  index("enabled")};
    return resolved;
}
} // namespace ZTavoItemProperty

namespace {
// The scene module's item types are known to the engine as soon as the library is loaded.
const bool itemRegistered = [] {
    ZMetaType::registerType(&ZTavoItem::pointerMetaType);
    dekRegisterElementType({.uri = "ZeTavo",
                            .elementName = "Item",
                            .metaObject = &ZTavoItem::staticMetaObject,
                            .create = [](ZObject *parent) -> ZObject * { return new ZTavoItem(parent); }});
    return true;
}();
} // namespace
