// ZObject: the host's object with parent/children ownership, a meta-object, property storage for
// classes declared as data, property-change observers and weak references.
#pragma once

#include "ze/zmetaobject.h"
#include "ze/zpropertyvalues.h"
#include "ze/zstring.h"
#include "ze/zvariant.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZObject;
class ZEvent;
struct ZDynamicMetaObject;

namespace ZeSharedPointer {
// The count block behind weak references to objects. strongref is -1 while the object lives
// (objects are not owned through it) and 0 once it was destroyed.
struct ExternalRefCountData {
    std::atomic<int> weakref{1};
    std::atomic<int> strongref{-1};
    // The object's block with one more weak reference (created on first use).
    static ExternalRefCountData *getAndRef(const ZObject *object);
    // Drops one weak reference and frees the block when none is left.
    static void release(ExternalRefCountData *block) noexcept;
};
} // namespace ZeSharedPointer

// Told when a property of an observed object changes, or the object is destroyed.
class ZPropertyObserver {
public:
    virtual ~ZPropertyObserver() = default;
    virtual void propertyChanged(ZObject *object, int propertyIndex) = 0;
    virtual void objectDestroyed(ZObject *) {}
    // A stored value of the object is about to change (`value` null: it goes back to its
    // default), told only while the object's storeWatch is on. The observer only takes note: it
    // must not change the object here.
    virtual void propertyStoring(ZObject *, int /*propertyIndex*/, const ZVariant * /*value*/) {}
};

struct ZObjectData {
    // What every read, write and notification of a property reaches comes first, in as few cache
    // lines as it fits (a change that reaches thousands of objects misses the cache at each one).
    const ZMetaObject *dynamicMetaObject = nullptr;
    // The written values of declared properties, by absolute index (a resolved property then yields).
    ZPropertyValues values;
    struct Observation {
        ZPropertyObserver *observer;
        int propertyIndex; // -1: every property
        // Unique among this object's observations: an observer removed during a notification
        // and a new one that happens to get its address are not taken for each other.
        uint64_t serial;
    };
    std::vector<Observation> observers;
    uint32_t observerRemovals = 0; // counts removals, so that a notification skips the removed
    bool deleting = false;
    // Who hears of each change of a stored value before it is made (propertyStoring): nobody,
    // the watcher, or every observer (another observer keeps its data about the object elsewhere).
    enum StoreWatch : uint8_t { StoreUnwatched, StoreToWatcher, StoreToEveryObserver };
    StoreWatch storeWatch = StoreUnwatched;
    // The one observer whose own data about this object is kept here, reached without a search
    // (the document engine keeps its binding bookkeeping here); other observers keep theirs
    // elsewhere.
    ZPropertyObserver *watcher = nullptr;
    void *watcherData = nullptr;
    // Watches the objects that object-pointer properties written through writeProperty point
    // at, so that such a property reads null once its object is gone (owned; made on first use).
    ZPropertyObserver *pointeeWatch = nullptr;

    ZObject *parent = nullptr;
    std::vector<ZObject *> children;
    std::atomic<ZeSharedPointer::ExternalRefCountData *> sharedRefcount{nullptr};
    ZString objectName;
    uint64_t nextObservationSerial = 0;
    std::vector<std::pair<const char *, std::function<void()>>> signalHandlers; // by signal name
    // The index of a long observer list, so that adding, removing and telling an observer do not
    // walk the list (owned; made when the list grows long). A removed observation of a long list
    // is a gap (its observer null) until the list is compacted.
    struct ZObjectObserverSet *observerSet = nullptr;
};

class ZObject {
public:
    explicit ZObject(ZObject *parent = nullptr);
    ZObject(const ZObject &) = delete;
    ZObject &operator=(const ZObject &) = delete;
    virtual ~ZObject();

    virtual const ZMetaObject *metaObject() const;
    virtual void *ze_metacast(const char *className);
    virtual int ze_metacall(ZMetaObject::Call call, int index, void **argv);
    virtual bool event(ZEvent *event);
    virtual bool eventFilter(ZObject *watched, ZEvent *event);
    virtual void timerEvent(ZEvent *event);
    virtual void childEvent(ZEvent *event);
    virtual void customEvent(ZEvent *event);
    virtual void connectNotify(int signalIndex);
    virtual void disconnectNotify(int signalIndex);

    static const ZMetaObject staticMetaObject;

    ZObject *parent() const noexcept { return d_.parent; }
    void setParent(ZObject *parent);
    const std::vector<ZObject *> &children() const noexcept { return d_.children; }
    ZString objectName() const { return d_.objectName; }
    void setObjectName(const ZString &name) { d_.objectName = name; }
    ZObjectData *objectData() const noexcept { return &d_; }
    bool inherits(const char *className) const;

    // Property access by absolute index through the meta-object (getter, storage or ze_metacall).
    // `out` is constructed storage of the property's type; the read assigns to it.
    bool readProperty(int index, void *out) const;
    ZVariant readProperty(int index) const;
    bool writeProperty(int index, const void *value);
    bool writeProperty(int index, const ZVariant &value);
    bool writeProperty(int index, ZVariant &&value); // the value given up is stored as it is
    ZVariant property(std::string_view name) const;
    bool setProperty(std::string_view name, const ZVariant &value);
    // Whether a stored property was written since construction (or since reset).
    bool isPropertyWritten(int index) const { return d_.values.isWritten(index); }
    void resetProperty(int index);

    // Stored values of declared properties, for getters and setters of host classes.
    const ZVariant &storedValue(int index) const;
    template <typename T> T stored(int index) const { return storedValue(index).template value<T>(); }
    void setStoredValue(int index, ZVariant value);

    // Announces that property `index` changed, and every property that depends on it.
    void notifyPropertyChanged(int index);
    void addPropertyObserver(ZPropertyObserver *observer, int propertyIndex);
    void removePropertyObserver(ZPropertyObserver *observer);

    // Signals declared by the class (ZMetaMethodDecl::isSignal): connectSignal adds a handler,
    // false when the class declares no such signal; emitSignal runs the handlers connected when it
    // starts, in connection order.
    bool connectSignal(std::string_view signal, std::function<void()> handler);
    void emitSignal(std::string_view signal);

private:
    // Both writeProperty(int, ZVariant) forms: `value` is moved into the store when it is an
    // rvalue and no setter is given it afterwards, copied otherwise.
    template <typename V> bool writeValue(int index, V &&value);
    // Held in the object itself, not behind a pointer of its own: what a change reaches first
    // (the meta-object, written values, observers) then follows the object's header.
    mutable ZObjectData d_;
};

// ze_metacast-based cast; works across libraries because it compares class names.
template <typename T> T *ze_objectcast(ZObject *object) {
    return object ? static_cast<T *>(object->ze_metacast(T::staticMetaObject.className())) : nullptr;
}
template <typename T> const T *ze_objectcast(const ZObject *object) {
    return ze_objectcast<T>(const_cast<ZObject *>(object));
}

// A weak reference to an object: becomes null when the object is destroyed.
template <typename T> class ZPointer {
public:
    ZPointer() = default;
    ZPointer(T *object) { reset(object); }
    ZPointer(const ZPointer &other) { reset(other.data()); }
    ZPointer &operator=(const ZPointer &other) {
        reset(other.data());
        return *this;
    }
    ZPointer &operator=(T *object) {
        reset(object);
        return *this;
    }
    ~ZPointer() { ZeSharedPointer::ExternalRefCountData::release(block_); }
    T *data() const noexcept { return block_ && block_->strongref.load() != 0 ? object_ : nullptr; }
    T *operator->() const noexcept { return data(); }
    explicit operator bool() const noexcept { return data() != nullptr; }
    bool isNull() const noexcept { return data() == nullptr; }

private:
    void reset(T *object) {
        auto *old = block_;
        block_ = object ? ZeSharedPointer::ExternalRefCountData::getAndRef(object) : nullptr;
        object_ = object;
        ZeSharedPointer::ExternalRefCountData::release(old);
    }
    ZeSharedPointer::ExternalRefCountData *block_ = nullptr;
    T *object_ = nullptr;
};

// The declaration of a signal `name` (no arguments): invoking it as a method emits it.
inline ZMetaMethodDecl zSignalDecl(const char *name) {
    ZMetaMethodDecl m{name, ZMetaType::fromType<void>(), {}, [name](ZObject *o, void **) {
                          // Only an object whose class has the signal emits it.
                          const ZMetaMethodDecl *own = o ? o->metaObject()->findMethod(name) : nullptr;
                          if (!own || !own->isSignal) return false;
                          o->emitSignal(name);
                          return true;
                      }};
    m.isSignal = true;
    return m;
}

// Declares the meta-object members of a host class; define staticMetaObject in the .cpp.
#define ZE_OBJECT                                                                                      \
public:                                                                                                \
    static const ZMetaObject staticMetaObject;                                                         \
    const ZMetaObject *metaObject() const override;                                                    \
    void *ze_metacast(const char *className) override;                                                 \
                                                                                                       \
private:

// Defines metaObject and ze_metacast for a class declared with ZE_OBJECT.
#define ZE_OBJECT_IMPL(Class, Base)                                                                    \
    const ZMetaObject *Class::metaObject() const {                                                     \
        auto *dyn = objectData()->dynamicMetaObject;                                                   \
        return dyn ? dyn : &staticMetaObject;                                                          \
    }                                                                                                  \
    void *Class::ze_metacast(const char *name) {                                                       \
        if (!name) return nullptr;                                                                     \
        if (std::string_view(name) == #Class) return static_cast<void *>(this);                        \
        return Base::ze_metacast(name);                                                                \
    }

// A host class from its name, its base and its declaration function (which returns the class's
// ZMetaObject::Data). Each library lists its classes in one table, a .def file of rows
//   ZE_CLASS(Class, Base, declare, element)          a class that is all declaration
//   ZE_CLASS_BY_HAND(Class, Base, declare, element)  a class with behaviour, declared and
//                                                    constructed by hand
// (element: the name the library registers it under, or nullptr), which the library's header
// expands into the declarations (ZE_DECLARE_HOST_CLASS, for ZE_CLASS rows), its source into the
// definitions (ZE_DEFINE_HOST_CLASS, plus the constructor for ZE_CLASS rows) and its registration
// into ZHostClass rows (ZE_HOST_CLASS_ROW). The rows may come in any order: a meta-object reads its
// base's property count when it is first used, not when it is built.
#define ZE_DECLARE_HOST_CLASS(Class, Base)                                                             \
    class Class : public Base {                                                                        \
        ZE_OBJECT                                                                                      \
    public:                                                                                            \
        explicit Class(ZObject *parent = nullptr);                                                     \
        static const ZMetaTypeInterface pointerMetaType;                                               \
    };
// The pointer type record "Class*", the meta-object built from `declare()`, metaObject and
// ze_metacast.
#define ZE_DEFINE_HOST_CLASS(Class, Base, declare)                                                     \
    const ZMetaTypeInterface Class::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(Class, #Class "*");   \
    const ZMetaObject Class::staticMetaObject(declare());                                              \
    ZE_OBJECT_IMPL(Class, Base)
// The same and the constructor of a class that is all declaration.
#define ZE_DEFINE_PLAIN_HOST_CLASS(Class, Base, declare)                                               \
    ZE_DEFINE_HOST_CLASS(Class, Base, declare)                                                         \
    Class::Class(ZObject *parent) : Base(parent) {}

// A class table's row as a library registers it: its type record, meta-object, constructor and
// element name.
struct ZHostClass {
    const ZMetaTypeInterface *pointerType;
    const ZMetaObject *metaObject;
    ZObject *(*create)(ZObject *parent);
    const char *elementName; // null: no element of its own (bases, attached objects)
};
template <typename T> ZObject *zCreateHostObject(ZObject *parent) { return new T(parent); }
#define ZE_HOST_CLASS_ROW(Class, element)                                                              \
    ZHostClass { &Class::pointerMetaType, &Class::staticMetaObject, &zCreateHostObject<Class>, element }
