// The values a formula computes with, and their conversions to and from the host's typed
// storage. Private to libZe6Dek.
#pragma once

#include "ze/dek/zdektypes.h"
#include "ze/zobject.h"

#include <cstdint>
#include <string>

namespace ZDekPrivate {

// A value while a formula is computed. An object is held by a weak reference (its pointer and
// the object's weak-reference block, which outlives it): a value kept while bindings run (on the
// interpreter's stack, in a local) whose object is destroyed meanwhile reads as null, never as
// a pointer to freed memory. Read the kind through kind() and the object through object().
struct Value {
    enum Kind : uint8_t { Undefined, Null, Bool, Int, Number, String, Object, Variant, Type, MathObject };
    Kind tag = Undefined;
    bool b = false;
    int32_t i = 0;
    double d = 0;
    ZString s;
    ZPointer<ZObject> ref; // Object
    ZVariant v;
    const ZDekElementType *type = nullptr; // Type

    Kind kind() const noexcept { return tag == Object && !ref ? Null : tag; }
    ZObject *object() const noexcept { return ref.data(); }

    static Value undefined() { return {}; }
    static Value null() { Value r; r.tag = Null; return r; }
    static Value boolean(bool x) { Value r; r.tag = Bool; r.b = x; return r; }
    static Value integer(int32_t x) { Value r; r.tag = Int; r.i = x; return r; }
    static Value number(double x) { Value r; r.tag = Number; r.d = x; return r; }
    static Value string(ZString x) { Value r; r.tag = String; r.s = std::move(x); return r; }
    static Value object(ZObject *x) { Value r; r.tag = x ? Object : Null; r.ref = x; return r; }
    static Value variant(ZVariant x);
    static Value typeRef(const ZDekElementType *t) { Value r; r.tag = Type; r.type = t; return r; }
    static Value math() { Value r; r.tag = MathObject; return r; }
    // An import namespace (`T` of `import X as T`): its members are types and singletons.
    static Value importNamespace(ZString alias) { Value r; r.tag = Type; r.s = std::move(alias); return r; }
    bool isNumeric() const { return tag == Int || tag == Number || tag == Bool; }
    double toNumber() const;
    bool truthy() const;
    ZString toString() const;
};

// A value read from storage of `type` (properties, method results).
Value valueFromStorage(ZMetaType type, const void *data);
// Converts `value` to `type`; false when it cannot be (the caller reports a type error).
bool valueToVariant(const Value &value, ZMetaType type, ZVariant *out);
std::string describeType(ZMetaType type);

} // namespace ZDekPrivate
