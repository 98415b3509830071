// ZMetaType: the host's run-time type records. A record describes size, alignment, flags and the
// operations of one type; its id is assigned by the host the first time the type is used, except
// for the built-in types whose ids are fixed. Types are found by name with ZMetaType::fromName.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ZMetaObject;
class ZObject;

struct ZMetaTypeInterface {
    using DefaultCtrFn = void (*)(const ZMetaTypeInterface *, void *);
    using CopyCtrFn = void (*)(const ZMetaTypeInterface *, void *, const void *);
    using MoveCtrFn = void (*)(const ZMetaTypeInterface *, void *, void *);
    using DtorFn = void (*)(const ZMetaTypeInterface *, void *);
    using EqualsFn = bool (*)(const ZMetaTypeInterface *, const void *, const void *);
    using DebugStreamFn = void (*)(const ZMetaTypeInterface *, std::string &, const void *);
    using MetaObjectFn = const ZMetaObject *(*)(const ZMetaTypeInterface *);
    using RegisterFn = void (*)();

    uint16_t revision;
    uint16_t alignment;
    uint32_t size;
    uint32_t flags;
    mutable std::atomic<int> typeId; // 0 until the host assigns one
    MetaObjectFn metaObjectFn;
    const char *name;
    DefaultCtrFn defaultCtr;
    CopyCtrFn copyCtr;
    MoveCtrFn moveCtr;
    DtorFn dtor;
    EqualsFn equals;
    DebugStreamFn debugStream;
    RegisterFn legacyRegisterOp;
};

class ZMetaType {
public:
    enum TypeFlag : uint32_t {
        NeedsConstruction = 0x1,
        NeedsDestruction = 0x2, // without it a value is dropped without calling its destructor
        // A value moves by copying its bytes and forgetting the source (no member points into
        // the value itself: not for a std::string, std::map or std::function member).
        RelocatableType = 0x4,
        PointerToZObject = 0x8,
        IsEnumeration = 0x10,
        IsPointer = 0x800,
        IsZObjectClass = 0x1000,
    };
    // Built-in ids fixed by the host.
    enum BuiltinId : int {
        UnknownType = 0,
        Bool = 1,
        Int = 2,
        Double = 6,
        ZStringId = 10,
        ZUrlId = 17,
        ZObjectStar = 39,
        ZVariantId = 41,
        Void = 43,
        ZColorId = 0x1003,
        FirstDynamicId = 0x10000,
    };
    // Flags for host type records of object classes and of pointers to them.
    static constexpr uint32_t ObjectClassFlags = NeedsConstruction | NeedsDestruction | IsZObjectClass;
    static constexpr uint32_t ObjectPointerFlags = RelocatableType | PointerToZObject | IsPointer;

    constexpr ZMetaType() = default;
    constexpr explicit ZMetaType(const ZMetaTypeInterface *iface) : iface_(iface) {}

    bool isValid() const noexcept { return iface_ != nullptr; }
    const ZMetaTypeInterface *iface() const noexcept { return iface_; }
    // Inline: type comparisons on every property read come down to this.
    int id() const {
        if (!iface_) return 0;
        const int id = iface_->typeId.load(std::memory_order_acquire);
        return id != 0 ? id : registerType(iface_);
    }
    const char *name() const noexcept { return iface_ ? iface_->name : nullptr; }
    size_t sizeOf() const noexcept { return iface_ ? iface_->size : 0; }
    size_t alignOf() const noexcept { return iface_ ? iface_->alignment : 0; }
    uint32_t flags() const noexcept { return iface_ ? iface_->flags : 0; }
    const ZMetaObject *metaObject() const;

    // Constructs a value in `where` (a copy of `copy` when given, else the default value).
    void construct(void *where, const void *copy = nullptr) const;
    void destruct(void *where) const;
    // Replaces the value in constructed storage `where` by a copy of `from`.
    void assign(void *where, const void *from) const;
    bool equals(const void *a, const void *b) const;
    std::string debugString(const void *value) const;

    template <typename T> static ZMetaType fromType();
    // Registered types by name ("double", "ZTavoItem*", "ZColor", ...); invalid when unknown.
    static ZMetaType fromName(const char *name, size_t size);
    static ZMetaType fromName(std::string_view name) { return fromName(name.data(), name.size()); }
    // Makes a type known by name and assigns its id when it has none; returns the id.
    static int registerType(const ZMetaTypeInterface *iface);

    friend bool operator==(ZMetaType a, ZMetaType b) noexcept {
        if (a.iface_ == b.iface_) return true;
        if (!a.iface_ || !b.iface_) return false;
        return a.id() == b.id();
    }
    friend bool operator!=(ZMetaType a, ZMetaType b) noexcept { return !(a == b); }

private:
    const ZMetaTypeInterface *iface_ = nullptr;
};

namespace ZePrivate {
// The host's own records of the standard types, one per type for the whole process.
template <typename T> struct ZMetaTypeInterfaceWrapper;
#define ZE_DECLARE_BUILTIN_METATYPE(T)                                                                 \
    template <> struct ZMetaTypeInterfaceWrapper<T> {                                                  \
        static const ZMetaTypeInterface metaType;                                                      \
    };
class ZStringFwd;
} // namespace ZePrivate

class ZString;
class ZUrl;
class ZVariant;
namespace ZePrivate {
ZE_DECLARE_BUILTIN_METATYPE(double)
ZE_DECLARE_BUILTIN_METATYPE(bool)
ZE_DECLARE_BUILTIN_METATYPE(int)
ZE_DECLARE_BUILTIN_METATYPE(ZString)
ZE_DECLARE_BUILTIN_METATYPE(ZUrl)
ZE_DECLARE_BUILTIN_METATYPE(ZObject *)
ZE_DECLARE_BUILTIN_METATYPE(ZVariant)
ZE_DECLARE_BUILTIN_METATYPE(void)
} // namespace ZePrivate

template <typename T> ZMetaType ZMetaType::fromType() {
    return ZMetaType(&ZePrivate::ZMetaTypeInterfaceWrapper<T>::metaType);
}

// Operations of a type record for a C++ type, for records that host libraries and plugins define.
namespace ZePrivate {
template <typename T> struct ZMetaTypeOps {
    static void defaultCtr(const ZMetaTypeInterface *, void *where) { new (where) T(); }
    static void copyCtr(const ZMetaTypeInterface *, void *where, const void *from) {
        new (where) T(*static_cast<const T *>(from));
    }
    static void moveCtr(const ZMetaTypeInterface *, void *where, void *from) {
        new (where) T(std::move(*static_cast<T *>(from)));
    }
    static void dtor(const ZMetaTypeInterface *, void *where) { static_cast<T *>(where)->~T(); }
    static bool equals(const ZMetaTypeInterface *, const void *a, const void *b) {
        return *static_cast<const T *>(a) == *static_cast<const T *>(b);
    }
};
// Meta-object function of a pointer type record: answers the class's static meta-object.
template <typename T> const ZMetaObject *metaObjectOfPointee(const ZMetaTypeInterface *) {
    return &T::staticMetaObject;
}
// Registration routine of pointer type records: makes the record known by name.
void registerPointerType(const ZMetaTypeInterface *iface);
} // namespace ZePrivate

// A type record for `T*` where T is an object class; `name` is "T*".
#define ZE_OBJECT_POINTER_METATYPE(T, typeName)                                                        \
    ZMetaTypeInterface {                                                                               \
        .revision = 1, .alignment = 8, .size = 8, .flags = ZMetaType::ObjectPointerFlags, .typeId = {0},   \
        .metaObjectFn = &ZePrivate::metaObjectOfPointee<T>, .name = typeName,                          \
        .defaultCtr = &ZePrivate::ZMetaTypeOps<T *>::defaultCtr,                                       \
        .copyCtr = &ZePrivate::ZMetaTypeOps<T *>::copyCtr, .moveCtr = &ZePrivate::ZMetaTypeOps<T *>::moveCtr, \
        .dtor = &ZePrivate::ZMetaTypeOps<T *>::dtor, .equals = &ZePrivate::ZMetaTypeOps<T *>::equals,  \
        .debugStream = nullptr, .legacyRegisterOp = nullptr                                            \
    }
