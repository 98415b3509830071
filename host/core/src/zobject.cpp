#include "ze/zobject.h"

#include <algorithm>
#include <cstring>
#include <span>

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

ZObject::ZObject(ZObject *parent) : d_(std::make_unique<ZObjectData>()) { setParent(parent); }

ZObject::~ZObject() {
    d_->deleting = true;
    if (auto *block = d_->sharedRefcount.load(std::memory_order_acquire)) {
        block->strongref.store(0, std::memory_order_release);
        ZeSharedPointer::ExternalRefCountData::release(block);
    }
    auto observers = std::move(d_->observers);
    for (auto &o : observers) o.observer->objectDestroyed(this);
    // Children go first, newest first, so that siblings created later never outlive earlier ones.
    while (!d_->children.empty()) {
        ZObject *child = d_->children.back();
        d_->children.pop_back();
        child->d_->parent = nullptr;
        delete child;
    }
    if (d_->parent && !d_->parent->d_->deleting) {
        auto &siblings = d_->parent->d_->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

const ZMetaObject *ZObject::metaObject() const {
    return d_->dynamicMetaObject ? d_->dynamicMetaObject : &staticMetaObject;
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
    if (d_->parent == parent) return;
    if (d_->parent) {
        auto &siblings = d_->parent->d_->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    d_->parent = parent;
    if (parent) parent->d_->children.push_back(this);
}

bool ZObject::inherits(const char *className) const {
    for (const ZMetaObject *m = metaObject(); m; m = m->superClass())
        if (std::strcmp(m->className(), className) == 0) return true;
    return false;
}

const ZVariant &ZObject::storedValue(int index) const {
    static const ZVariant invalid;
    if (index >= 0 && size_t(index) < d_->values.size() && d_->written[size_t(index)]) return d_->values[size_t(index)];
    const ZMetaPropertyDecl *decl = metaObject()->property(index);
    return decl ? decl->defaultValue : invalid;
}

void ZObject::setStoredValue(int index, const ZVariant &value) {
    if (index < 0) return;
    if (d_->values.size() <= size_t(index)) {
        d_->values.resize(size_t(index) + 1);
        d_->written.resize(size_t(index) + 1, false);
    }
    d_->values[size_t(index)] = value;
    d_->written[size_t(index)] = true;
}

void ZObject::resetProperty(int index) {
    if (!isPropertyWritten(index)) return;
    d_->written[size_t(index)] = false;
    d_->values[size_t(index)] = ZVariant();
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
    const bool written = object->isPropertyWritten(index);
    if (written || decl->defaultValue.isValid()) {
        // The declaration is at hand: no second meta-object lookup through storedValue().
        const ZVariant &v = written ? object->objectData()->values[size_t(index)] : decl->defaultValue;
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
    if (decl->type == ZMetaType::fromType<ZVariant>()) {
        ZVariant v;
        return readProperty(index, &v) ? v : ZVariant();
    }
    ZVariant v(decl->type);
    return readProperty(index, v.data()) ? v : ZVariant();
}

bool ZObject::writeProperty(int index, const ZVariant &value) {
    const ZMetaPropertyDecl *decl = metaObject()->property(index);
    if (!decl || !(decl->flags & ZMetaPropertyDecl::Writable)) return false;
    if (decl->type != ZMetaType::fromType<ZVariant>() && value.isValid() && value.metaType() != decl->type)
        return false;
    bool changed = !isPropertyWritten(index) || !(storedValue(index) == value);
    setStoredValue(index, value);
    if (decl->setter) decl->setter(this, value);
    if (changed) notifyPropertyChanged(index);
    return true;
}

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
    if (d_->observers.empty()) return;
    const std::vector<int> &known = metaObject()->propertyAndDependents(index);
    const int alone[] = {index}; // an index the class does not declare is still announced
    std::span<const int> changed = known.empty() ? std::span<const int>(alone) : std::span<const int>(known);
    // Observers may remove themselves while being told; work on a copy (on the stack when few).
    using Observation = ZObjectData::Observation;
    constexpr size_t kInline = 8;
    Observation inlineCopy[kInline];
    std::vector<Observation> heapCopy;
    const Observation *observers = inlineCopy;
    const size_t n = d_->observers.size();
    if (n <= kInline) {
        std::copy(d_->observers.begin(), d_->observers.end(), inlineCopy);
    } else {
        heapCopy = d_->observers;
        observers = heapCopy.data();
    }
    // An observer removed meanwhile (destroyed by an earlier one: a view dropping its delegates)
    // is not told.
    const uint32_t removals = d_->observerRemovals;
    auto stillObserving = [&](const Observation &o) {
        return d_->observerRemovals == removals ||
               std::any_of(d_->observers.begin(), d_->observers.end(),
                           [&](const Observation &r) { return r.observer == o.observer; });
    };
    for (int i : changed)
        for (size_t k = 0; k < n; ++k)
            if ((observers[k].propertyIndex == i || observers[k].propertyIndex == -1) && stillObserving(observers[k]))
                observers[k].observer->propertyChanged(this, i);
}

void ZObject::addPropertyObserver(ZPropertyObserver *observer, int propertyIndex) {
    for (auto &o : d_->observers)
        if (o.observer == observer && o.propertyIndex == propertyIndex) return;
    d_->observers.push_back({observer, propertyIndex});
}

void ZObject::removePropertyObserver(ZPropertyObserver *observer) {
    auto &v = d_->observers;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto &o) { return o.observer == observer; }), v.end());
    ++d_->observerRemovals;
}

bool ZObject::connectSignal(std::string_view signal, std::function<void()> handler) {
    const ZMetaMethodDecl *m = metaObject()->findMethod(signal);
    if (!m || !m->isSignal || !handler) return false;
    d_->signalHandlers.emplace_back(m->name, std::move(handler));
    return true;
}

void ZObject::emitSignal(std::string_view signal) {
    // A handler may connect another or destroy the object: run a copy, and stop once it is gone.
    auto handlers = d_->signalHandlers;
    ZPointer<ZObject> alive(this);
    for (auto &[name, handler] : handlers) {
        if (!alive) return;
        if (signal == name) handler();
    }
}
