// Helpers for the generated native binding code: one place for each pattern the generated
// functions repeat, so that the generator emits calls and the rules live here. The names the
// generator writes (this namespace, the records, the type-by-name macro) are in cache/aotnames.txt.
//
// Every read goes through the lookup retry loop: the fast operation, and on failure the
// bytecode position, the initialisation and the engine's error check, then the fast operation
// again. A read helper returns false when the binding has to end with an error pending; the
// generated body then returns false at once and the thunk stores the default of its type.
// Strings and variants read on the way are locals of the body, so they are released on every
// path, the error paths included.
//
// Only the binding context's header, host value classes and the script arithmetic are used
// here: the generated code knows no host internals, no property offsets, no enumeration values.
#pragma once

#include "ze/dek/zdekaot.h"
#include "ze/ostel/aotnames.h"
#include "ze/ostel/scriptmath.h"
#include "ze/zmetaobject.h"
#include "ze/zmetatype.h"
#include "ze/zstring.h"
#include "ze/zurl.h"
#include "ze/zvariant.h"

#include <new>
#include <string>
#include <utility>

class ZDekComponent;

// The library's own type records used by the binding tables: void (the terminator and signal
// handlers) and the delegate component pointer. Defined in cache/aotrecords.cpp.
extern const ZMetaTypeInterface ZE_OSTEL_VOID_META_TYPE;
extern const ZMetaTypeInterface ZE_OSTEL_COMPONENT_POINTER_META_TYPE;

// A host type found by name, kept in a function-local static: each expansion is a lambda of its
// own type, so every use site gets its own static, resolved (under the run-time's one-time
// guard) the first time the site calls it and never again.
#define ZE_AOT_TYPE_BY_NAME(typeName)                                                                 \
    ([]() -> ZMetaType {                                                                               \
        static const ZMetaType cached = ZMetaType::fromName(typeName, sizeof(typeName) - 1);           \
        return cached;                                                                                 \
    })

namespace ZeOstel::Aot {

using Context = ZDekPrivate::AOTCompiledContext;

// The host's own record of a built-in type, as a type source for the read helpers.
template <typename T> struct Builtin {
    ZMetaType operator()() const { return ZMetaType::fromType<T>(); }
};

// ---- the read kinds ------------------------------------------------------------------------

// Scope read: `out` is constructed storage of the expected type.
template <typename T, typename TypeFn>
inline bool scopeRead(const Context *c, unsigned index, int offset, TypeFn type, T *out) {
    while (!c->loadScopeObjectPropertyLookup(index, out)) {
        c->setInstructionPointer(offset);
        c->initLoadScopeObjectPropertyLookup(index, type());
        if (c->engine->hasError()) return false;
    }
    return true;
}

// Id read: an object of the document's context.
inline bool idRead(const Context *c, unsigned index, int offset, ZObject **out) {
    while (!c->loadContextIdLookup(index, out)) {
        c->setInstructionPointer(offset);
        c->initLoadContextIdLookup(index);
        if (c->engine->hasError()) return false;
    }
    return true;
}

// Member read of a property whose type the code knows.
template <typename T, typename TypeFn>
inline bool memberRead(const Context *c, unsigned index, int offset, ZObject *object, TypeFn type, T *out) {
    while (!c->getObjectLookup(index, object, out)) {
        c->setInstructionPointer(offset);
        c->initGetObjectLookup(index, object, type());
        if (c->engine->hasError()) return false;
    }
    return true;
}

// Variant read: a member read into a variant of the lookup's result type, re-created after each
// initialisation because the initialisation may change that type.
inline bool variantRead(const Context *c, unsigned index, int offset, ZObject *object, ZVariant *out) {
    *out = ZVariant(c->lookupResultMetaType(index));
    while (!c->getObjectLookup(index, object, out->data())) {
        c->setInstructionPointer(offset);
        c->initGetObjectLookup(index, object, out->metaType());
        if (c->engine->hasError()) return false;
        *out = ZVariant(c->lookupResultMetaType(index));
    }
    return true;
}

// The value a variant holds: a var hands its value on in a variant of its own.
inline const ZVariant &held(const ZVariant &v) {
    const ZVariant *p = &v;
    while (p->isValid() && p->metaType() == ZMetaType::fromType<ZVariant>()) p = static_cast<const ZVariant *>(p->constData());
    return *p;
}

// Member read of a value read whole (`control.palette.light` where `palette` was read as a
// variant): a value of invalid type is undefined, and reading a member of it is the script's type
// error, raised here with the message the script gives; otherwise a variant read of the member
// of the object the value holds.
inline bool variantMemberRead(const Context *c, unsigned index, int offset, const ZVariant &whole, const char *member,
                              ZVariant *out) {
    const ZVariant &holder = held(whole);
    if (!holder.isValid()) {
        c->setInstructionPointer(offset);
        c->engine->throwError(ZJSEngine::TypeError,
                              ZString::fromUtf8(std::string("Cannot read property '") + member + "' of undefined"));
        return false;
    }
    ZObject *object = (holder.metaType().flags() & ZMetaType::PointerToZObject)
                          ? *static_cast<ZObject *const *>(holder.constData())
                          : nullptr;
    return variantRead(c, index, offset, object, out);
}

// Singleton read (`Color`); the namespace is the qualifying import's string index, or
// NoImportNamespace.
inline bool singletonRead(const Context *c, unsigned index, int offset, unsigned importNamespace, ZObject **out) {
    while (!c->loadSingletonLookup(index, out)) {
        c->setInstructionPointer(offset);
        c->initLoadSingletonLookup(index, importNamespace);
        if (c->engine->hasError()) return false;
    }
    return true;
}

// Enum read: the owner is the class that declares the enumeration, found by name; its record's
// meta-object (none when it has none) goes to the initialisation with the two names.
template <typename OwnerFn>
inline bool enumRead(const Context *c, unsigned index, int offset, OwnerFn owner, const char *enumName,
                     const char *key, int *out) {
    while (!c->getEnumLookup(index, out)) {
        c->setInstructionPointer(offset);
        c->initGetEnumLookup(index, owner().metaObject(), enumName, key);
        if (c->engine->hasError()) return false;
    }
    return true;
}

// Attached read: the attached object of `object` (the scope object for a type standing alone).
inline bool attachedRead(const Context *c, unsigned index, int offset, unsigned importNamespace, ZObject *object,
                         ZObject **out) {
    while (!c->loadAttachedLookup(index, object, out)) {
        c->setInstructionPointer(offset);
        c->initLoadAttachedLookup(index, importNamespace, object);
        if (c->engine->hasError()) return false;
    }
    return true;
}

// Method call: args[0] / types[0] are the result, the arguments follow. A failed call is
// initialised and made again with the same storage.
inline bool methodCall(const Context *c, unsigned index, int offset, ZObject *object, void **args,
                       const ZMetaType *types, int argc) {
    while (!c->callObjectPropertyLookup(index, object, args, types, argc)) {
        c->setInstructionPointer(offset);
        c->initCallObjectPropertyLookup(index);
        if (c->engine->hasError()) return false;
    }
    return true;
}

// The colour blend call: two colour variants and a factor in, a colour variant out. The result
// variant is made with the type found by name on every evaluation (not only when a lookup is
// initialised); the colour arguments go with whatever types their reads gave them. The caller
// owns `first` and `second`, so they are released on every path.
template <typename ColorTypeFn>
inline bool blendCall(const Context *c, unsigned index, int offset, ZObject *colorSingleton, ZVariant &first,
                      ZVariant &second, double factor, ColorTypeFn colorType, ZVariant *result) {
    *result = ZVariant(colorType());
    void *args[4] = {result->data(), first.data(), second.data(), &factor};
    const ZMetaType types[4] = {result->metaType(), first.metaType(), second.metaType(),
                                ZMetaType::fromType<double>()};
    return methodCall(c, index, offset, colorSingleton, args, types, 3);
}

// `object as Type`: the object when it is of the type found by name, else null. A type without a
// meta-object (or none of that name) casts every object to null rather than asking a null
// meta-object.
template <typename TypeFn> inline ZObject *castTo(const ZObject *object, TypeFn type) {
    const ZMetaObject *meta = type().metaObject();
    return meta && object ? meta->cast(const_cast<ZObject *>(object)) : nullptr;
}

// A colour from its name: the colour value type's string constructor (index 0) through the
// binding context, at every call. The wrapper's record is asked for first, then the colour's.
template <typename WrapperFn, typename ColorFn>
inline ZVariant colorFromString(const Context *c, WrapperFn wrapper, ColorFn color, const ZString &name) {
    const ZMetaObject *wrapperMeta = wrapper().metaObject();
    const ZMetaType colorType = color();
    ZString argument = name;
    return c->constructValueType(colorType, wrapperMeta, 0, &argument);
}

// ---- results -------------------------------------------------------------------------------

// Result storage is uninitialised memory of the entry's type, or null when the value is not
// wanted (the binding still performs every read).
template <typename T> inline void storeResult(const Context *, void *storage, T &&value) {
    if (storage) new (storage) std::decay_t<T>(std::forward<T>(value));
}
// A variant result without a valid type is reported as undefined and still stored.
inline void storeResult(const Context *c, void *storage, ZVariant &&value) {
    if (!value.isValid()) c->setReturnValueUndefined();
    if (storage) new (storage) ZVariant(std::move(value));
}
// The default of the type after a read ended with an error: 0, false, null string, empty URL,
// null pointer, invalid variant (not reported as undefined: the error says what happened).
template <typename T> inline void storeDefault(void *storage) {
    if (storage) new (storage) T();
}

// The thunk of a binding whose body computes a T: the body returns false when a read ended with
// an error pending.
template <typename T, bool (*Body)(const Context *, T &)>
void thunk(const Context *c, void *storage, void ** /*arguments*/) {
    T value{};
    if (!Body(c, value)) {
        storeDefault<T>(storage);
        return;
    }
    storeResult(c, storage, std::move(value));
}

// A signal handler: nothing is stored.
template <bool (*Body)(const Context *)> void voidThunk(const Context *c, void *, void **) { (void)Body(c); }

// ---- conversions -----------------------------------------------------------------------------

// A variant read whole (a variant-typed read) as a number, as the script converts it: numbers and
// booleans as they are, a string by the script's string-to-number rule, an empty variant as
// undefined (not a number), anything else by the host's conversion from 0.
inline double variantToNumber(const ZVariant &v) {
    if (!v.isValid()) return Script::notANumber();
    if (const double *d = v.get<double>()) return *d;
    if (const int *i = v.get<int>()) return *i;
    if (const bool *b = v.get<bool>()) return *b ? 1.0 : 0.0;
    if (const ZString *s = v.get<ZString>()) return Script::stringToNumber(s->toUtf8());
    return v.value<double>(0.0);
}

// A variant read whole as a string, as the script converts it; a variant of invalid type is
// reported as undefined (and gives the text "undefined").
inline ZString variantToString(const Context *c, const ZVariant &v) {
    if (!v.isValid()) {
        c->setReturnValueUndefined();
        return ZString::fromUtf8("undefined");
    }
    if (const ZString *s = v.get<ZString>()) return *s;
    if (const double *d = v.get<double>()) return ZString::fromUtf8(Script::numberText(*d));
    if (const int *i = v.get<int>()) return ZString::fromUtf8(Script::numberText(*i));
    if (const bool *b = v.get<bool>()) return ZString::fromUtf8(*b ? "true" : "false");
    if (const ZUrl *u = v.get<ZUrl>()) return u->toString();
    if (v.metaType().flags() & ZMetaType::PointerToZObject) {
        const ZObject *o = *static_cast<ZObject *const *>(v.constData());
        return ZString::fromUtf8(o ? o->metaObject()->className() : "null");
    }
    return ZString::fromUtf8(v.toDebugString());
}

// An object pointer handed on in a variant, under the generic object-pointer type.
inline ZVariant objectVariant(ZObject *object) { return ZVariant(ZMetaType::fromType<ZObject *>(), &object); }

// ---- truthiness of the values a formula handles ---------------------------------------------

inline bool truthy(bool b) { return b; }
inline bool truthy(double d) { return Script::numberTruthy(d); }
inline bool truthy(int i) { return Script::integerTruthy(i); }
inline bool truthy(const ZString &s) { return Script::stringTruthy(s.size()); }
inline bool truthy(const ZObject *o) { return Script::objectTruthy(o); }
// A value read whole, by the script's rules for what it holds (an undefined value is false).
inline bool truthy(const ZVariant &whole) {
    const ZVariant &v = held(whole);
    if (!v.isValid()) return false;
    if (const bool *b = v.get<bool>()) return *b;
    if (const double *d = v.get<double>()) return Script::numberTruthy(*d);
    if (const int *i = v.get<int>()) return Script::integerTruthy(*i);
    if (const ZString *s = v.get<ZString>()) return Script::stringTruthy(s->size());
    if (v.metaType().flags() & ZMetaType::PointerToZObject)
        return Script::objectTruthy(*static_cast<ZObject *const *>(v.constData()));
    return true; // any other value is an object of the script
}

} // namespace ZeOstel::Aot
