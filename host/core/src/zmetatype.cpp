/*
 * Describes value types by records of function pointers, so that values can be built, copied,
 * compared and printed through untyped memory. It defines the built-in records and a process-wide
 * registry from names to records. registerType gives a record its id and fromName finds it again;
 * both enter the built-in names first and then work under the registry's mutex. The remaining
 * ZMetaType methods forward to the record and put up with a missing record or function.
 */
#include "ze/zmetatype.h"

#include "ze/zmetaobject.h"
#include "ze/zobject.h"
#include "ze/zstring.h"
#include "ze/zurl.h"
#include "ze/zvariant.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {
// The map keeps bare pointers, so a registered record must live as long as the registry.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, const ZMetaTypeInterface *> byName;
    int nextId = ZMetaType::FirstDynamicId;
};
// A function-local static, so a registration made while another file's globals are being set up
// finds it constructed.
Registry &registry() {
    static Registry r;
    return r;
}

// Seventeen significant digits let a double be read back exactly, so 0.1 prints as
// 0.10000000000000001. Types other than double and bool are printed through int.
template <typename T> void debugNumber(const ZMetaTypeInterface *, std::string &out, const void *v) {
    char buf[64];
    if constexpr (std::is_same_v<T, double>) std::snprintf(buf, sizeof buf, "%.17g", *static_cast<const double *>(v));
    else if constexpr (std::is_same_v<T, bool>) std::snprintf(buf, sizeof buf, "%s", *static_cast<const bool *>(v) ? "true" : "false");
    else std::snprintf(buf, sizeof buf, "%d", int(*static_cast<const T *>(v)));
    out = buf;
}
void debugString(const ZMetaTypeInterface *, std::string &out, const void *v) {
    out = "\"" + static_cast<const ZString *>(v)->toUtf8() + "\"";
}
void debugUrl(const ZMetaTypeInterface *, std::string &out, const void *v) {
    out = static_cast<const ZUrl *>(v)->toString().toUtf8();
}
void debugObject(const ZMetaTypeInterface *, std::string &out, const void *v) {
    const ZObject *o = *static_cast<ZObject *const *>(v);
    out = o ? std::string(o->metaObject()->className()) : std::string("null");
}
void debugVariant(const ZMetaTypeInterface *, std::string &out, const void *v) {
    out = static_cast<const ZVariant *>(v)->toDebugString();
}
const ZMetaObject *objectMetaObject(const ZMetaTypeInterface *) { return &ZObject::staticMetaObject; }

// Leaves the meta-object function null and takes equality from ZMetaTypeOps. A type that needs
// something else there has its record written out: double for sameDouble, ZObject* for
// objectMetaObject.
#define ZE_BUILTIN_RECORD(T, idValue, nameText, flagsValue, debugFn)                                   \
    ZMetaTypeInterface {                                                                               \
        1, uint16_t(alignof(T)), uint32_t(sizeof(T)), flagsValue, {idValue}, nullptr, nameText,        \
            &ZePrivate::ZMetaTypeOps<T>::defaultCtr, &ZePrivate::ZMetaTypeOps<T>::copyCtr,             \
            &ZePrivate::ZMetaTypeOps<T>::moveCtr, &ZePrivate::ZMetaTypeOps<T>::dtor,                   \
            &ZePrivate::ZMetaTypeOps<T>::equals, debugFn, nullptr                                      \
    }
} // namespace

namespace ZePrivate {
// Two numbers are the same value when their bits are: -0 differs from +0 (a binding that turns
// one into the other has changed its result) and a NaN equals itself (no endless change).
bool sameDouble(const ZMetaTypeInterface *, const void *a, const void *b) {
    // Two NaNs are therefore equal only when all their bits match.
    return std::memcmp(a, b, sizeof(double)) == 0;
}
const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<double>::metaType = {
    1, alignof(double), sizeof(double), ZMetaType::RelocatableType, {ZMetaType::Double}, nullptr, "double",
    &ZMetaTypeOps<double>::defaultCtr, &ZMetaTypeOps<double>::copyCtr, &ZMetaTypeOps<double>::moveCtr,
    &ZMetaTypeOps<double>::dtor, &sameDouble, &debugNumber<double>, nullptr};
const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<bool>::metaType =
    ZE_BUILTIN_RECORD(bool, ZMetaType::Bool, "bool", ZMetaType::RelocatableType, &debugNumber<bool>);
const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<int>::metaType =
    ZE_BUILTIN_RECORD(int, ZMetaType::Int, "int", ZMetaType::RelocatableType, &debugNumber<int>);
const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<ZString>::metaType =
    ZE_BUILTIN_RECORD(ZString, ZMetaType::ZStringId, "ZString",
                      ZMetaType::NeedsConstruction | ZMetaType::NeedsDestruction | ZMetaType::RelocatableType,
                      &debugString);
const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<ZUrl>::metaType =
    ZE_BUILTIN_RECORD(ZUrl, ZMetaType::ZUrlId, "ZUrl",
                      ZMetaType::NeedsConstruction | ZMetaType::NeedsDestruction | ZMetaType::RelocatableType,
                      &debugUrl);
const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<ZObject *>::metaType = {
    1, 8, 8, ZMetaType::ObjectPointerFlags, {ZMetaType::ZObjectStar}, &objectMetaObject, "ZObject*",
    &ZMetaTypeOps<ZObject *>::defaultCtr, &ZMetaTypeOps<ZObject *>::copyCtr, &ZMetaTypeOps<ZObject *>::moveCtr,
    &ZMetaTypeOps<ZObject *>::dtor, &ZMetaTypeOps<ZObject *>::equals, &debugObject, nullptr};
const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<ZVariant>::metaType =
    ZE_BUILTIN_RECORD(ZVariant, ZMetaType::ZVariantId, "ZVariant",
                      ZMetaType::NeedsConstruction | ZMetaType::NeedsDestruction, &debugVariant);
// With every function null, construct and destruct do nothing, equals gives false and debugString
// gives the name in angle brackets.
const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<void>::metaType = {
    0, 0, 0, 0, {ZMetaType::Void}, nullptr, "void", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

void registerPointerType(const ZMetaTypeInterface *iface) { ZMetaType::registerType(iface); }
} // namespace ZePrivate

namespace {
// The built-in records are known by name from the start.
struct BuiltinNames {
    // Takes no lock: registerType and fromName both pass through ensureBuiltins before they touch
    // the map, and the static there makes other threads wait until this is done.
    BuiltinNames() {
        using namespace ZePrivate;
        for (const ZMetaTypeInterface *t :
             {&ZMetaTypeInterfaceWrapper<double>::metaType, &ZMetaTypeInterfaceWrapper<bool>::metaType,
              &ZMetaTypeInterfaceWrapper<int>::metaType, &ZMetaTypeInterfaceWrapper<ZString>::metaType,
              &ZMetaTypeInterfaceWrapper<ZUrl>::metaType, &ZMetaTypeInterfaceWrapper<ZObject *>::metaType,
              &ZMetaTypeInterfaceWrapper<ZVariant>::metaType, &ZMetaTypeInterfaceWrapper<void>::metaType})
            registry().byName.emplace(t->name, t);
        // Script-level aliases the compiler and engine use for property declarations.
        registry().byName.emplace("real", &ZMetaTypeInterfaceWrapper<double>::metaType);
    }
};
void ensureBuiltins() {
    static BuiltinNames once;
    (void)once;
}
} // namespace

// Returns the id the record already has, or gives it the next dynamic one, so repeated calls
// agree. A null record gives 0; an unnamed one gets an id but cannot be found by fromName.
int ZMetaType::registerType(const ZMetaTypeInterface *iface) {
    if (!iface) return 0;
    ensureBuiltins();
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    int id = iface->typeId.load(std::memory_order_acquire);
    if (iface->name) {
        auto [it, inserted] = r.byName.emplace(iface->name, iface);
        // A second record of the same name (a library's own copy) shares the first record's id.
        if (!inserted && it->second != iface && id == 0) {
            // If the first record holds 70, the copy's 0 becomes 70 and nextId does not move. The
            // map goes on naming the first record.
            int existing = it->second->typeId.load(std::memory_order_acquire);
            if (existing != 0) {
                iface->typeId.store(existing, std::memory_order_release);
                return existing;
            }
        }
    }
    if (id == 0) {
        id = r.nextId++;
        iface->typeId.store(id, std::memory_order_release);
    }
    return id;
}

const ZMetaObject *ZMetaType::metaObject() const {
    return iface_ && iface_->metaObjectFn ? iface_->metaObjectFn(iface_) : nullptr;
}

// Copies exactly size characters, so the name may be a piece of a longer string and needs no
// terminator. A name not registered yet gives an empty ZMetaType.
ZMetaType ZMetaType::fromName(const char *name, size_t size) {
    if (!name) return {};
    ensureBuiltins();
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(std::string(name, size));
    return it == r.byName.end() ? ZMetaType() : ZMetaType(it->second);
}

// The storage must be raw and fit the type's size and alignment: a value already there would be
// overwritten without its destructor. A null copy asks for the default value.
void ZMetaType::construct(void *where, const void *copy) const {
    if (!iface_ || !where) return;
    if (copy) {
        if (iface_->copyCtr) iface_->copyCtr(iface_, where, copy);
    } else if (iface_->defaultCtr) {
        iface_->defaultCtr(iface_, where);
    }
}

void ZMetaType::destruct(void *where) const {
    if (iface_ && where && iface_->dtor) iface_->dtor(iface_, where);
}

// Destroys the old value and copy-constructs in its place, so where must hold a live value. The
// same address is left alone, because destroying it would destroy the source; for the same reason
// from must not belong to the value at where.
void ZMetaType::assign(void *where, const void *from) const {
    if (!iface_ || !where || !from || where == from) return;
    destruct(where);
    construct(where, from);
}

// Without a record any two values count as equal; a record without a comparison gives false, even
// for the same address.
bool ZMetaType::equals(const void *a, const void *b) const {
    if (!iface_) return true;
    if (iface_->equals) return iface_->equals(iface_, a, b);
    return false;
}

// Falls back to the type's name in angle brackets when there is no printer or no value, and to an
// empty string without a record.
std::string ZMetaType::debugString(const void *value) const {
    std::string out;
    if (iface_ && iface_->debugStream && value) iface_->debugStream(iface_, out, value);
    else if (iface_) out = std::string("<") + (iface_->name ? iface_->name : "?") + ">";
    return out;
}
