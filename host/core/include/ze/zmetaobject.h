// ZMetaObject: a class described as data — its name, base, class infos, properties, enumerations
// and methods. Properties are read either through a getter in their declaration (host types
// declared as data) or through the object's ze_metacall (classes with a static meta-call).
#pragma once

#include "ze/zmetatype.h"
#include "ze/zvariant.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <vector>

class ZObject;

struct ZMetaClassInfo {
    const char *name;
    const char *value;
};

struct ZMetaEnumKey {
    const char *name;
    int value;
};

struct ZMetaEnum {
    const char *name;
    bool isFlag = false;
    std::vector<ZMetaEnumKey> keys;
    // The value of `key`; false when the enumeration has no such key.
    bool keyToValue(std::string_view key, int *value) const;
};

// One declared property. Plain stored properties need only name, type, flags and default; a
// property computed from others has a getter and lists what it depends on, so that a change of
// those is announced as a change of this one too.
struct ZMetaPropertyDecl {
    enum Flag : uint32_t {
        Readable = 0x1,
        Writable = 0x2,
        Resettable = 0x4,
        Designable = 0x1000,
        Scriptable = 0x4000,
        Stored = 0x10000,
        Constant = 0x400,
        Final = 0x800,
        Required = 0x1000000,
        // Derived classes compute it their own way (an item's implicit size from its text), so
        // a read through a pointer of this class cannot know more than that a value comes.
        Overridable = 0x2000000,
        Default = Readable | Writable | Designable | Scriptable | Stored,
        ReadOnly = Readable | Designable | Scriptable | Stored,
    };
    using Getter = std::function<ZVariant(const ZObject *)>;
    using Setter = std::function<void(ZObject *, const ZVariant &)>;

    const char *name = nullptr;
    ZMetaType type;
    uint32_t flags = Default;
    ZVariant defaultValue;          // the value while nothing was written (stored properties)
    Getter getter;                  // computed properties
    Setter setter;                  // side effects of a write (optional)
    std::vector<const char *> dependsOn; // names of properties the getter reads
    // The enumeration whose values an integer property holds: a name of the declaring class or
    // its bases ("Display"), or qualified by the type that declares it ("Ze.CheckState").
    const char *enumName = nullptr;
    int revision = 0;
    // Fields of value types (fonts, icons): read and write one field of a value held elsewhere.
    std::function<ZVariant(const void *value)> valueGetter;
    std::function<void(void *value, const ZVariant &field)> valueSetter;
    // Optional typed form of `getter`: writes the value straight into constructed storage of
    // `type` (no variant built on the way); readProperty prefers it. False when there is no value.
    std::function<bool(const ZObject *, void *out)> readInto;
};

struct ZMetaMethodDecl {
    using Invoker = std::function<bool(ZObject *, void **args)>; // args[0] the result storage
    const char *name = nullptr;
    ZMetaType returnType;
    std::vector<ZMetaType> parameterTypes;
    Invoker invoke;
    // A signal: handlers connected with ZObject::connectSignal run when the object emits it (the
    // engine connects a document's `onName` handlers this way). Signals carry no arguments here.
    bool isSignal = false;
};

class ZMetaObject {
public:
    enum Call {
        InvokeMetaMethod,
        ReadProperty,
        WriteProperty,
        ResetProperty,
        CreateInstance,
        IndexOfMethod,
        RegisterPropertyMetaType,
        RegisterMethodArgumentMetaType,
        BindableProperty,
        CustomCall,
    };
    using StaticMetacall = void (*)(ZObject *, Call, int, void **);

    struct Data {
        const char *className = nullptr;
        const ZMetaObject *superClass = nullptr;
        int revision = 12;
        std::vector<ZMetaClassInfo> classInfos;
        std::vector<ZMetaPropertyDecl> properties;
        // New computations (getter, default, dependencies) of properties that a base declares: the
        // class keeps the base's index and name, so every reader sees one property per name.
        std::vector<ZMetaPropertyDecl> overrides;
        std::vector<ZMetaEnum> enums;
        std::vector<ZMetaMethodDecl> methods;
        StaticMetacall staticMetacall = nullptr;
        // Types of the properties, then of the class itself, as the class declares them.
        std::vector<const ZMetaTypeInterface *> metaTypes;
    };

    explicit ZMetaObject(Data data);
    ~ZMetaObject();
    ZMetaObject(const ZMetaObject &) = delete;
    ZMetaObject &operator=(const ZMetaObject &) = delete;

    const char *className() const noexcept { return d_.className; }
    const ZMetaObject *superClass() const noexcept { return d_.superClass; }
    int revision() const noexcept { return d_.revision; }
    StaticMetacall staticMetacall() const noexcept { return d_.staticMetacall; }
    const std::vector<const ZMetaTypeInterface *> &metaTypes() const noexcept { return d_.metaTypes; }

    int classInfoCount() const noexcept { return int(d_.classInfos.size()); }
    const ZMetaClassInfo &classInfo(int localIndex) const { return d_.classInfos[size_t(localIndex)]; }
    // Searches this class, then its bases; nullptr when absent.
    const char *classInfoValue(std::string_view name) const;

    // Property indexes are absolute: the base classes' properties come first.
    int propertyOffset() const noexcept;
    int propertyCount() const noexcept { return propertyOffset() + int(d_.properties.size()); }
    int ownPropertyCount() const noexcept { return int(d_.properties.size()); }
    // Both O(1): one flat table over this class and its bases, built on first use.
    const ZMetaPropertyDecl *property(int index) const {
        const Flat &f = flat();
        return unsigned(index) < f.count ? f.properties[unsigned(index)] : nullptr;
    }
    // The class (this or a base) that declares property `index`.
    const ZMetaObject *propertyOwner(int index) const {
        const Flat &f = flat();
        return unsigned(index) < f.count ? f.owners[unsigned(index)] : nullptr;
    }
    int indexOfProperty(std::string_view name) const;
    // Property `index` followed by every property whose getter (transitively) reads it, each once
    // and in announcement order; empty for an index this class does not have.
    const std::vector<int> &propertyAndDependents(int index) const;

    int enumCount() const noexcept { return int(d_.enums.size()); }
    const ZMetaEnum &ownEnum(int localIndex) const { return d_.enums[size_t(localIndex)]; }
    // Searches this class, then its bases.
    const ZMetaEnum *findEnum(std::string_view name) const;
    // The enumeration property `index` holds values of (its enumName); null when it has none.
    const ZMetaEnum *propertyEnum(int index) const;

    const ZMetaMethodDecl *findMethod(std::string_view name) const;
    int ownMethodCount() const noexcept { return int(d_.methods.size()); }
    const ZMetaMethodDecl &ownMethod(int localIndex) const { return d_.methods[size_t(localIndex)]; }

    // The absolute index of the property `name` as declared by this class or a base (overrides
    // not counted); -1 when none declares it. Safe before the lookup tables exist.
    int declaredIndexOf(std::string_view name) const;

    bool inherits(const ZMetaObject *base) const noexcept;
    ZObject *cast(ZObject *object) const;
    const ZObject *cast(const ZObject *object) const;

private:
    Data d_;
    // Computed on first use, not at construction: meta-objects of different translation units
    // are constructed in no guaranteed order, and a base's may come after a derived one's.
    mutable std::atomic<int> offset_{-1};
    // Lookup tables over this class and its bases, built on first use for the same reason; a
    // meta-object never changes once constructed, so they stay valid for its lifetime.
    struct Index;
    const Index &index() const;
    // The by-index part of the tables, reachable without a call on the read path.
    struct Flat {
        const ZMetaPropertyDecl *const *properties = nullptr;
        const ZMetaObject *const *owners = nullptr;
        unsigned count = 0;
    };
    const Flat &flat() const {
        if (const Flat *f = flat_.load(std::memory_order_acquire)) return *f;
        return buildFlat();
    }
    const Flat &buildFlat() const;
    mutable std::atomic<const Flat *> flat_{nullptr}; // set once the tables are complete
    mutable std::once_flag indexOnce_;
    mutable std::unique_ptr<Index> index_;
    mutable std::atomic<const Index *> indexReady_{nullptr}; // set once index_ is complete
};

// With ZE_TEST_UNUSUAL_ENUM_VALUES set in the environment, every enumeration the host declares
// gets values unlike its usual ones (plain values moved up by 1000, flags shifted left by 4), so a
// test run shows any enumeration value that code has built in instead of looking it up by name.
void zApplyTestEnumValues(std::vector<ZMetaEnumKey> &keys, bool isFlag);

// Declares a class as data:
//   ZMetaObject::Data d = ZClassDecl("ZTavoItem", &ZObject::staticMetaObject)
//       .property<double>("x", 0.0)
//       .computed<double>("leftPadding", getter, {"padding", "horizontalPadding"})
//       .enumeration("TransformOrigin", {{"TopLeft", 0}, {"Center", 4}})
//       .data();
class ZClassDecl {
public:
    ZClassDecl(const char *className, const ZMetaObject *superClass) {
        d_.className = className;
        d_.superClass = superClass;
    }
    // A stored property with its default value.
    template <typename T>
    ZClassDecl &property(const char *name, const T &defaultValue, uint32_t flags = ZMetaPropertyDecl::Default) {
        return declare(name, ZMetaType::fromType<T>(), ZVariant::fromValue(defaultValue), flags);
    }
    // A stored property of a type known by its record (pointer types, value types).
    ZClassDecl &property(const char *name, ZMetaType type, ZVariant defaultValue = {},
                         uint32_t flags = ZMetaPropertyDecl::Default) {
        if (!defaultValue.isValid()) defaultValue = ZVariant(type);
        return declare(name, type, std::move(defaultValue), flags);
    }
    // A property computed from others; `dependsOn` names what the getter reads of the same object.
    template <typename T>
    ZClassDecl &computed(const char *name, std::function<T(const ZObject *)> getter,
                         std::vector<const char *> dependsOn = {}, uint32_t flags = ZMetaPropertyDecl::ReadOnly) {
        return raw(computedDecl<T>(name, std::move(getter), std::move(dependsOn), flags));
    }
    ZClassDecl &raw(ZMetaPropertyDecl decl) {
        checkUnique(decl.name);
        d_.properties.push_back(std::move(decl));
        return *this;
    }
    // Gives a property that a base declares a computation of this class (an item's implicit size
    // from its text, a default of its own): `decl.name` names the base property, and its type is the
    // base's (or, where the base holds any value, the one this class narrows it to). Readers keep
    // seeing one property of that name, at the base's index.
    ZClassDecl &override(ZMetaPropertyDecl decl) {
        checkUnique(decl.name);
        d_.overrides.push_back(std::move(decl));
        return *this;
    }
    // The same with a new default value of a stored base property.
    template <typename T>
    ZClassDecl &overrideDefault(const char *name, const T &defaultValue, uint32_t flags = ZMetaPropertyDecl::Default) {
        ZMetaPropertyDecl p;
        p.name = name;
        p.type = ZMetaType::fromType<T>();
        p.flags = flags;
        p.defaultValue = ZVariant::fromValue(defaultValue);
        return override(std::move(p));
    }
    template <typename T>
    ZClassDecl &overrideComputed(const char *name, std::function<T(const ZObject *)> getter,
                                 std::vector<const char *> dependsOn = {},
                                 uint32_t flags = ZMetaPropertyDecl::ReadOnly) {
        return override(computedDecl<T>(name, std::move(getter), std::move(dependsOn), flags));
    }
    // Adjusts the property declared last (a setter hook, extra dependencies, ...).
    ZMetaPropertyDecl &last() { return d_.properties.back(); }
    // The property declared last holds values of enumeration `name` (see ZMetaPropertyDecl::enumName).
    ZClassDecl &ofEnum(const char *name) {
        last().enumName = name;
        return *this;
    }
    ZClassDecl &enumeration(const char *name, std::vector<ZMetaEnumKey> keys, bool isFlag = false) {
        zApplyTestEnumValues(keys, isFlag);
        d_.enums.push_back(ZMetaEnum{name, isFlag, std::move(keys)});
        return *this;
    }
    ZClassDecl &method(ZMetaMethodDecl decl) {
        d_.methods.push_back(std::move(decl));
        return *this;
    }
    ZClassDecl &classInfo(const char *name, const char *value) {
        d_.classInfos.push_back({name, value});
        return *this;
    }
    ZMetaObject::Data data() { return std::move(d_); }

private:
    ZClassDecl &declare(const char *name, ZMetaType type, ZVariant def, uint32_t flags) {
        ZMetaPropertyDecl p;
        p.name = name;
        p.type = type;
        p.flags = flags;
        p.defaultValue = std::move(def);
        return raw(std::move(p));
    }
    template <typename T>
    static ZMetaPropertyDecl computedDecl(const char *name, std::function<T(const ZObject *)> getter,
                                          std::vector<const char *> dependsOn, uint32_t flags) {
        ZMetaPropertyDecl p;
        p.name = name;
        p.type = ZMetaType::fromType<T>();
        p.flags = flags;
        p.getter = [getter](const ZObject *o) { return ZVariant::fromValue<T>(getter(o)); };
        if constexpr (!std::is_same_v<T, ZVariant>)
            p.readInto = [getter](const ZObject *o, void *out) {
                *static_cast<T *>(out) = getter(o);
                return true;
            };
        p.dependsOn = std::move(dependsOn);
        return p;
    }
    // A class declares (or overrides) each name once; a second declaration is a programming
    // error of the host, refused at once. Names its bases declare are checked when the
    // meta-object is first used (a base of another source file may not be constructed yet).
    void checkUnique(const char *name) const;
    ZMetaObject::Data d_;
};
