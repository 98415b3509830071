// The values a formula computes with, and their conversions to and from the host's typed
// storage. Private to libZe6Dek.
#pragma once

#include "ze/dek/zdektypes.h"
#include "ze/zobject.h"

#include <cstdint>
#include <string>

namespace ZDekPrivate {

// A value while a formula is computed.
struct Value {
    enum Kind : uint8_t { Undefined, Null, Bool, Int, Number, String, Object, Variant, Type, MathObject };
    Kind kind = Undefined;
    bool b = false;
    int32_t i = 0;
    double d = 0;
    ZString s;
    ZObject *o = nullptr;
    ZVariant v;
    const ZDekElementType *type = nullptr; // Type

    static Value undefined() { return {}; }
    static Value null() { Value r; r.kind = Null; return r; }
    static Value boolean(bool x) { Value r; r.kind = Bool; r.b = x; return r; }
    static Value integer(int32_t x) { Value r; r.kind = Int; r.i = x; return r; }
    static Value number(double x) { Value r; r.kind = Number; r.d = x; return r; }
    static Value string(ZString x) { Value r; r.kind = String; r.s = std::move(x); return r; }
    static Value object(ZObject *x) { Value r; r.kind = x ? Object : Null; r.o = x; return r; }
    static Value variant(ZVariant x);
    static Value typeRef(const ZDekElementType *t) { Value r; r.kind = Type; r.type = t; return r; }
    bool isNumeric() const { return kind == Int || kind == Number || kind == Bool; }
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
