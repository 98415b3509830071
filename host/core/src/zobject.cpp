#include "ze/zobject.h"

#include "ze/zdeferredupdate.h"
#include "ze/zsmallvector.h"

#include <algorithm>
#include <iterator>
#include <climits>
#include <cstring>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace ZeSharedPointer {
ExternalRefCountData *ExternalRefCountData::getAndRef(const ZObject *object) {
    if (!object) return nullptr;
    ZObjectData *d = object->objectData();
    ExternalRefCountData *block = d->sharedRefcount.load(std::memory_order_acquire);
    if (block) {
        block->weakref.fetch_add(1, std::memory_order_relaxed);
        return block;
    }
    // One weak reference for the object itself, one for the caller.
    auto *fresh = new ExternalRefCountData;
    fresh->weakref.store(2, std::memory_order_relaxed);
    if (d->deleting) fresh->strongref.store(0, std::memory_order_relaxed);
    ExternalRefCountData *expected = nullptr;
    if (!d->sharedRefcount.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
        delete fresh;
        expected->weakref.fetch_add(1, std::memory_order_relaxed);
        return expected;
    }
    return fresh;
}

void ExternalRefCountData::release(ExternalRefCountData *block) noexcept {
    if (block && block->weakref.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
}
} // namespace ZeSharedPointer

const ZMetaObject ZObject::staticMetaObject({.className = "ZObject"});

ZObject::ZObject(ZObject *parent) { setParent(parent); }

// The index of a long observer list (a view's item that each of its thousands of rows follows):
// adding, removing and telling observers then cost what they reach, not the whole list. A removed
// observation stays in the list as a gap (its observer null) until the gaps are half the list.
struct ZObjectObserverSet {
    struct Hash {
        size_t operator()(const std::pair<ZPropertyObserver *, int> &p) const noexcept {
            return std::hash<const void *>()(p.first) * 31u + std::hash<int>()(p.second);
        }
    };
    std::unordered_set<std::pair<ZPropertyObserver *, int>, Hash> pairs;
    std::unordered_map<ZPropertyObserver *, std::vector<uint32_t>> byObserver; // positions in the list
    std::unordered_map<int, std::vector<uint32_t>> byProperty;                 // ascending; -1: every property
    size_t gaps = 0;
    int notifying = 0; // the list is not compacted while positions of it are being walked

    void add(const ZObjectData::Observation &o, uint32_t at) {
        pairs.insert({o.observer, o.propertyIndex});
        byObserver[o.observer].push_back(at);
        byProperty[o.propertyIndex].push_back(at);
    }
    void rebuild(std::vector<ZObjectData::Observation> &list) {
        std::erase_if(list, [](const ZObjectData::Observation &o) { return o.observer == nullptr; });
        pairs.clear();
        byObserver.clear();
        byProperty.clear();
        gaps = 0;
        for (size_t i = 0; i < list.size(); ++i) add(list[i], uint32_t(i));
    }
};

namespace {
// The objects an object's object-pointer and variant properties point at. When one is destroyed,
// each property that points at it reads null at once, so that nothing reads a freed object, and
// the change is announced once the destruction is over: a binding that runs again then meets no
// half-destroyed neighbours of the object that went.
class PointeeWatch final : public ZPropertyObserver, private ZDeferredUpdate::Client {
public:
    explicit PointeeWatch(ZObject *owner) : owner_(owner) {}
    ~PointeeWatch() override {
        for (const Entry &e : entries_)
            if (!watchedBefore(&e)) e.target->removePropertyObserver(this);
    }
    void watch(int index, ZObject *target) {
        forget(index);
        if (!target) return;
        const bool watched = std::any_of(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.target == target; });
        entries_.push_back({index, target});
        if (!watched) target->addPropertyObserver(this, kDestructionOnly);
    }
    void forget(int index) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.index == index; });
        if (it == entries_.end()) return;
        ZObject *target = it->target;
        entries_.erase(it);
        if (std::none_of(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.target == target; }))
            target->removePropertyObserver(this);
    }
    void propertyChanged(ZObject *, int) override {}
    void objectDestroyed(ZObject *gone) override {
        std::erase_if(entries_, [&](const Entry &e) {
            if (e.target != gone) return false;
            if (const ZMetaPropertyDecl *decl = owner_->metaObject()->property(e.index)) {
                // A variant property reads null already (it holds the object weakly); its
                // readers are told all the same, or they would keep what they made of the object.
                ZObject *none = nullptr;
                if (decl->type.flags() & ZMetaType::PointerToZObject) owner_->setStoredValue(e.index, ZVariant(decl->type, &none));
                cleared_.push_back(e.index);
            }
            return true;
        });
        if (!ZDeferredUpdate::defer(this)) deferredUpdate();
    }
    void deferredUpdate() override {
        std::vector<int> cleared;
        cleared.swap(cleared_);
        for (int index : cleared) owner_->notifyPropertyChanged(index);
    }

private:
    // Never a property index: the watch hears of destruction only, not of property changes.
    static constexpr int kDestructionOnly = INT_MIN;
    struct Entry {
        int index;
        ZObject *target;
    };
    bool watchedBefore(const Entry *e) const {
        return std::any_of(entries_.data(), e, [&](const Entry &o) { return o.target == e->target; });
    }
    ZObject *owner_;
    std::vector<Entry> entries_;
    std::vector<int> cleared_; // set to null, not announced yet
};

// Searched from the end: the newest children are the ones that go first (a repeater's instances,
// a view's delegates), and dropping N of them from the front of the search took N squared steps.
void leaveSiblings(std::vector<ZObject *> &siblings, ZObject *child) {
    auto found = std::find(siblings.rbegin(), siblings.rend(), child);
    if (found != siblings.rend()) siblings.erase(std::next(found).base());
}

// The object a variant property's value is, through however many variants wrap it; null for
// any other value (a list's objects are not followed).
ZObject *heldObject(const ZVariant &v) {
    const ZVariant *value = &v;
    while (const ZVariant *inner = value->get<ZVariant>()) value = inner;
    return value->isValid() && (value->metaType().flags() & ZMetaType::PointerToZObject)
               ? *static_cast<ZObject *const *>(value->constData())
               : nullptr;
}

PointeeWatch *pointeeWatch(ZObjectData &d, ZObject *owner) {
    if (!d.pointeeWatch) d.pointeeWatch = new PointeeWatch(owner);
    return static_cast<PointeeWatch *>(d.pointeeWatch);
}
} // namespace

ZObject::~ZObject() {
    d_.deleting = true;
    delete d_.observerSet;
    d_.observerSet = nullptr;
    delete static_cast<PointeeWatch *>(d_.pointeeWatch); // before anything it watches can tell it
    d_.pointeeWatch = nullptr;
    // Weak references read null from here on; the block stays the object's until the end, so
    // that one taken while the object goes (by an observer told of it) is born dead.
    if (auto *block = d_.sharedRefcount.load(std::memory_order_acquire))
        block->strongref.store(0, std::memory_order_release);
    auto observers = std::move(d_.observers);
    for (auto &o : observers)
        if (o.observer) o.observer->objectDestroyed(this);
    // Children go first, newest first, so that siblings created later never outlive earlier ones.
    // What their going changes elsewhere is announced when the whole tree is gone.
    ZDeferredUpdate::Batch batch;
    while (!d_.children.empty()) {
        ZObject *child = d_.children.back();
        d_.children.pop_back();
        child->d_.parent = nullptr;
        delete child;
    }
    if (d_.parent && !d_.parent->d_.deleting) leaveSiblings(d_.parent->d_.children, this);
    ZeSharedPointer::ExternalRefCountData::release(d_.sharedRefcount.exchange(nullptr, std::memory_order_acq_rel));
}

const ZMetaObject *ZObject::metaObject() const {
    return d_.dynamicMetaObject ? d_.dynamicMetaObject : &staticMetaObject;
}

void *ZObject::ze_metacast(const char *className) {
    if (!className) return nullptr;
    if (std::strcmp(className, "ZObject") == 0) return this;
    return nullptr;
}

int ZObject::ze_metacall(ZMetaObject::Call, int index, void **) {
    // ZObject declares no properties of its own: every index belongs to a derived class.
    return index;
}

bool ZObject::event(ZEvent *) { return false; }
bool ZObject::eventFilter(ZObject *, ZEvent *) { return false; }
void ZObject::timerEvent(ZEvent *) {}
void ZObject::childEvent(ZEvent *) {}
void ZObject::customEvent(ZEvent *) {}
void ZObject::connectNotify(int) {}
void ZObject::disconnectNotify(int) {}

void ZObject::setParent(ZObject *parent) {
    if (d_.parent == parent) return;
    if (d_.parent) leaveSiblings(d_.parent->d_.children, this);
    d_.parent = parent;
    if (parent) parent->d_.children.push_back(this);
}

bool ZObject::inherits(const char *className) const {
    for (const ZMetaObject *m = metaObject(); m; m = m->superClass())
        if (std::strcmp(m->className(), className) == 0) return true;
    return false;
}

const ZVariant &ZObject::storedValue(int index) const {
    static const ZVariant invalid;
    if (const ZVariant *written = d_.values.find(index)) return *written;
    const ZMetaPropertyDecl *decl = metaObject()->property(index);
    return decl ? decl->defaultValue : invalid;
}

namespace {
void announceStore(ZObject *object, const ZObjectData &d, int index, const ZVariant *value) {
    if (d.storeWatch == ZObjectData::StoreToWatcher) {
        if (d.watcher) d.watcher->propertyStoring(object, index, value);
        return;
    }
    for (const ZObjectData::Observation &o : d.observers)
        if (o.observer) o.observer->propertyStoring(object, index, value);
}
} // namespace

void ZObject::setStoredValue(int index, ZVariant value) {
    if (index < 0) return;
    if (d_.storeWatch) announceStore(this, d_, index, &value);
    // The class's property count is asked only when the bits may have to grow.
    d_.values.set(index, std::move(value), d_.values.size() ? 0 : metaObject()->propertyCount());
}

void ZObject::resetProperty(int index) {
    if (!isPropertyWritten(index)) return;
    if (d_.pointeeWatch) static_cast<PointeeWatch *>(d_.pointeeWatch)->forget(index);
    if (d_.storeWatch) announceStore(this, d_, index, nullptr);
    d_.values.reset(index);
    notifyPropertyChanged(index);
}

namespace {
// Plain numbers, flags and object pointers are copied directly, without the record's calls.
bool copyPlain(ZMetaType t, void *out, const void *from) noexcept {
    const ZMetaTypeInterface *i = t.iface();
    if (i == ZMetaType::fromType<double>().iface()) {
        *static_cast<double *>(out) = *static_cast<const double *>(from);
    } else if (i == ZMetaType::fromType<int>().iface()) {
        *static_cast<int *>(out) = *static_cast<const int *>(from);
    } else if (i == ZMetaType::fromType<bool>().iface()) {
        *static_cast<bool *>(out) = *static_cast<const bool *>(from);
    } else if ((t.flags() & ZMetaType::PointerToZObject) && t.sizeOf() == sizeof(ZObject *) &&
               !(t.flags() & (ZMetaType::NeedsConstruction | ZMetaType::NeedsDestruction))) {
        *static_cast<ZObject **>(out) = *static_cast<ZObject *const *>(from);
    } else {
        return false;
    }
    return true;
}
} // namespace

namespace {
// Everything but the typed getter, kept out of readProperty so that its common path stays a
// short function without the frame these need.
[[gnu::noinline]] bool readUntyped(const ZObject *object, const ZMetaPropertyDecl *decl, int index, void *out) {
    if (decl->getter) {
        ZVariant v = decl->getter(object);
        if (!v.isValid() || v.metaType() != decl->type) {
            // A var property hands the variant itself on.
            if (decl->type == ZMetaType::fromType<ZVariant>()) {
                *static_cast<ZVariant *>(out) = v;
                return true;
            }
            return false;
        }
        decl->type.assign(out, v.constData());
        return true;
    }
    const ZVariant *written = object->objectData()->values.find(index);
    if (written || decl->defaultValue.isValid()) {
        // The declaration is at hand: no second meta-object lookup through storedValue().
        const ZVariant &v = written ? *written : decl->defaultValue;
        if (decl->type == ZMetaType::fromType<ZVariant>()) {
            *static_cast<ZVariant *>(out) = v;
            return true;
        }
        if (!v.isValid() || v.metaType() != decl->type) return false;
        if (!copyPlain(decl->type, out, v.constData())) decl->type.assign(out, v.constData());
        return true;
    }
    // Classes with a static meta-call answer through ze_metacall.
    void *argv[] = {out};
    return const_cast<ZObject *>(object)->ze_metacall(ZMetaObject::ReadProperty, index, argv) < 0;
}
} // namespace

bool ZObject::readProperty(int index, void *out) const {
    const ZMetaPropertyDecl *decl = metaObject()->property(index);
    if (!decl || !out) return false;
    if (decl->readInto) return decl->readInto(this, out);
    return readUntyped(this, decl, index, out);
}

ZVariant ZObject::readProperty(int index) const {
    const ZMetaPropertyDecl *decl = metaObject()->property(index);
    if (!decl) return {};
    // One variable returned on every path: the value is not copied on its way out.
    ZVariant v;
    if (decl->type == ZMetaType::fromType<ZVariant>()) {
        if (!readProperty(index, &v)) v = ZVariant();
        return v;
    }
    v = ZVariant(decl->type);
    if (!readProperty(index, v.data())) v = ZVariant();
    return v;
}

template <typename V> bool ZObject::writeValue(int index, V &&value) {
    const ZMetaPropertyDecl *decl = metaObject()->property(index);
    if (!decl || !(decl->flags & ZMetaPropertyDecl::Writable)) return false;
    if (decl->type != ZMetaType::fromType<ZVariant>() && value.isValid() && value.metaType() != decl->type)
        return false;
    const bool changed = !isPropertyWritten(index) || !(storedValue(index) == value);
    const bool pointer = decl->type.flags() & ZMetaType::PointerToZObject;
    const bool variant = decl->type == ZMetaType::fromType<ZVariant>();
    ZObject *target = pointer && value.isValid() ? *static_cast<ZObject *const *>(value.constData())
                      : variant                  ? heldObject(value)
                                                 : nullptr;
    // A setter is given the value written after the store: the store keeps its own copy then.
    if (decl->setter) setStoredValue(index, value);
    else setStoredValue(index, std::forward<V>(value));
    if ((pointer || variant) && (target || d_.pointeeWatch)) pointeeWatch(d_, this)->watch(index, target);
    if (decl->setter) decl->setter(this, value);
    if (changed) notifyPropertyChanged(index);
    return true;
}

bool ZObject::writeProperty(int index, const ZVariant &value) { return writeValue(index, value); }
bool ZObject::writeProperty(int index, ZVariant &&value) { return writeValue(index, std::move(value)); }

bool ZObject::writeProperty(int index, const void *value) {
    const ZMetaPropertyDecl *decl = metaObject()->property(index);
    if (!decl) return false;
    if (decl->type == ZMetaType::fromType<ZVariant>()) return writeProperty(index, *static_cast<const ZVariant *>(value));
    return writeProperty(index, ZVariant(decl->type, value));
}

ZVariant ZObject::property(std::string_view name) const { return readProperty(metaObject()->indexOfProperty(name)); }

bool ZObject::setProperty(std::string_view name, const ZVariant &value) {
    return writeProperty(metaObject()->indexOfProperty(name), value);
}

void ZObject::notifyPropertyChanged(int index) {
    // The property and everything that (transitively) depends on it, each once; the meta-object
    // works that list out once per property.
    if (d_.observers.empty()) return;
    const std::vector<int> &known = metaObject()->propertyAndDependents(index);
    const int alone[] = {index}; // an index the class does not declare is still announced
    std::span<const int> changed = known.empty() ? std::span<const int>(alone) : std::span<const int>(known);
    using Observation = ZObjectData::Observation;
    if (ZObjectObserverSet *set = d_.observerSet) {
        // A long list: the observations of each changed property and of every property, in the
        // order they were made, as they stood when the change began. While it is told the list is
        // not compacted, so a position keeps its observation: one removed meanwhile is a gap there
        // (and one made again lives further on), and nothing but the list itself is read per
        // observer.
        ++set->notifying;
        const uint32_t made = uint32_t(d_.observers.size()); // those added meanwhile are not told
        std::vector<uint32_t> positions;
        for (int i : changed) {
            static const std::vector<uint32_t> none;
            auto own = set->byProperty.find(i), every = set->byProperty.find(-1);
            const std::vector<uint32_t> &a = own != set->byProperty.end() ? own->second : none;
            const std::vector<uint32_t> &b = i != -1 && every != set->byProperty.end() ? every->second : none;
            positions.clear();
            positions.reserve(a.size() + b.size());
            std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(positions));
            for (uint32_t at : positions) {
                if (at >= made) break;
                if (ZPropertyObserver *observer = d_.observers[at].observer) observer->propertyChanged(this, i);
            }
        }
        if (--set->notifying == 0 && set->gaps * 2 > d_.observers.size()) set->rebuild(d_.observers);
        return;
    }
    // Observers may remove themselves while being told; work on a copy (on the stack when few).
    constexpr size_t kInline = 8;
    ZSmallVector<Observation, kInline> copy;
    copy.assign(d_.observers.data(), d_.observers.data() + d_.observers.size());
    const Observation *observers = copy.data();
    const size_t n = copy.size();
    // An observer removed meanwhile (destroyed by an earlier one: a view dropping its delegates)
    // is not told, even when a new observer came to live at its address since.
    const uint32_t removals = d_.observerRemovals;
    auto stillObserving = [&](const Observation &o) {
        return d_.observerRemovals == removals ||
               std::any_of(d_.observers.begin(), d_.observers.end(),
                           [&](const Observation &r) { return r.serial == o.serial; });
    };
    for (int i : changed)
        for (size_t k = 0; k < n; ++k)
            if ((observers[k].propertyIndex == i || observers[k].propertyIndex == -1) && stillObserving(observers[k]))
                observers[k].observer->propertyChanged(this, i);
}

void ZObject::addPropertyObserver(ZPropertyObserver *observer, int propertyIndex) {
    auto &v = d_.observers;
    // A short list is searched; a long one (a window's palette that every control's palette
    // follows) is indexed, or adding N observers would take N squared steps.
    constexpr size_t kLongList = 32;
    if (!d_.observerSet && v.size() < kLongList) {
        for (auto &o : v)
            if (o.observer == observer && o.propertyIndex == propertyIndex) return;
        v.push_back({observer, propertyIndex, d_.nextObservationSerial++});
        return;
    }
    if (!d_.observerSet) {
        d_.observerSet = new ZObjectObserverSet;
        d_.observerSet->rebuild(v);
    }
    if (d_.observerSet->pairs.count({observer, propertyIndex})) return;
    v.push_back({observer, propertyIndex, d_.nextObservationSerial++});
    d_.observerSet->add(v.back(), uint32_t(v.size() - 1));
}

void ZObject::removePropertyObserver(ZPropertyObserver *observer) {
    auto &v = d_.observers;
    ++d_.observerRemovals;
    ZObjectObserverSet *set = d_.observerSet;
    if (!set) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](auto &o) { return o.observer == observer; }), v.end());
        return;
    }
    auto where = set->byObserver.find(observer);
    if (where == set->byObserver.end()) return;
    for (uint32_t at : where->second) {
        set->pairs.erase({observer, v[at].propertyIndex});
        v[at].observer = nullptr;
        ++set->gaps;
    }
    set->byObserver.erase(where);
    if (!set->notifying && set->gaps * 2 > v.size()) set->rebuild(v);
}

bool ZObject::connectSignal(std::string_view signal, std::function<void()> handler) {
    const ZMetaMethodDecl *m = metaObject()->findMethod(signal);
    if (!m || !m->isSignal || !handler) return false;
    d_.signalHandlers.emplace_back(m->name, std::move(handler));
    return true;
}

void ZObject::emitSignal(std::string_view signal) {
    // A handler may connect another or destroy the object: run a copy, and stop once it is gone.
    auto handlers = d_.signalHandlers;
    ZPointer<ZObject> alive(this);
    for (auto &[name, handler] : handlers) {
        if (!alive) return;
        if (signal == name) handler();
    }
}
