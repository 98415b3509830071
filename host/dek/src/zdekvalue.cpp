// Values of formulas and their conversions to and from the host's typed storage.
#include "zdekvalue_p.h"

#include "ze/dek/zdekscriptmath.h"
#include "ze/zcolor.h"
#include "ze/zurl.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ZDekPrivate {

namespace {
// Moves values between the host's typed storage and the kinds a formula computes with, and gives a
// value's reading as number, truth and text. Storage comes in through valueFromStorage, which
// takes off nested variants and boxes whatever has no kind of its own. It goes out through
// valueToVariant, which picks a branch by the wanted type and hands texts to textToVariant. Both
// outward conversions return false with `out` untouched when the type cannot take the value.
ZMetaType tDouble() { return ZMetaType::fromType<double>(); }
ZMetaType tInt() { return ZMetaType::fromType<int>(); }
ZMetaType tBool() { return ZMetaType::fromType<bool>(); }
ZMetaType tString() { return ZMetaType::fromType<ZString>(); }
ZMetaType tUrl() { return ZMetaType::fromType<ZUrl>(); }
ZMetaType tVariant() { return ZMetaType::fromType<ZVariant>(); }
bool isObjectPointer(ZMetaType t) { return (t.flags() & ZMetaType::PointerToZObject) != 0; }

// The shortest text that reads back as the same number, as the script language prints numbers.
ZString numberText(double d) {
    if (ZDekScript::isNaN(d)) return ZStringLiteral("NaN");
    // Negative zero also compares equal to 0, so it prints without its sign.
    if (d == 0) return ZStringLiteral("0");
    if (d == 1.0 / 0.0) return ZStringLiteral("Infinity");
    if (d == -1.0 / 0.0) return ZStringLiteral("-Infinity");
    // The fewest significant digits that read back as the number...
    char buf[40];
    // 17 significant digits identify any double, so `buf` holds an exact text even if the loop
    // runs to its end. 0.1 stops at the first pass with "1e-01".
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    const std::string e(buf);
    const bool negative = e[0] == '-';
    std::string digits;
    size_t at = negative ? 1 : 0;
    // Stops on the 'e' and leaves `at` there, because the exponent is read from the character
    // after it.
    for (; at < e.size() && e[at] != 'e'; ++at)
        if (e[at] != '.') digits += e[at];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int k = int(digits.size());
    // For 1234.5 the text is "1.2345e+03": digits "12345", k = 5, n = 4, which gives "1234" + "."
    // + "5".
    const int n = std::atoi(e.c_str() + at + 1) + 1; // the decimal point's place after the first digit
    // ...written in plain decimals from 1e-6 up to 1e21, with an exponent beyond.
    std::string out = negative ? "-" : "";
    // Whole numbers are padded with zeros: 1500 has digits "15" and n = 4, so two are added. 1e21
    // has n = 22 and falls through to "1e+21"; at the small end 1e-6 has n = -5 and prints
    // "0.000001", while 1e-7 has n = -6 and prints "1e-7".
    if (k <= n && n <= 21) out += digits + std::string(size_t(n - k), '0');
    else if (0 < n && n <= 21) out += digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    else if (-6 < n && n <= 0) out += "0." + std::string(size_t(-n), '0') + digits;
    else
        out += digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "") + "e" + (n - 1 >= 0 ? "+" : "-") +
               std::to_string(std::abs(n - 1));
    return ZString::fromUtf8(out);
}
} // namespace

Value Value::variant(ZVariant x) {
    if (!x.isValid()) return undefined();
    ZMetaType t = x.metaType();
    // A variant holding a plain value is that value.
    if (t != tVariant()) return valueFromStorage(t, x.constData());
    // Reached only when `x` directly holds another variant, which stays boxed here.
    return holding(std::move(x));
}

// Returns a reference, so kinds without an alias share one static empty text. Otherwise the text
// lives in the shared box, and the reference must not outlast the last value sharing it.
const ZString &Value::alias() const noexcept {
    static const ZString none;
    return tag_ == Type && second_.alias ? second_.alias->text : none;
}

double Value::toNumber() const {
    // Switches on kind(), not the raw tag, so an object destroyed meanwhile counts as Null and
    // gives 0, where a live one gives NaN.
    switch (kind()) {
    case Bool: return boolValue() ? 1 : 0;
    case Int: return intValue();
    case Number: return numberValue();
    case Null: return 0;
    case String: {
        std::string t = text().toUtf8();
        if (t.empty()) return 0;
        char *end = nullptr;
        double v = std::strtod(t.c_str(), &end);
        // The whole text must be consumed: "12" gives 12, but "12px" stops at 'p' and gives NaN.
        return end && *end == '\0' ? v : 0.0 / 0.0;
    }
    default: return 0.0 / 0.0;
    }
}

bool Value::truthy() const {
    switch (kind()) {
    case Bool: return boolValue();
    case Int: return intValue() != 0;
    case Number: return ZDekScript::numberTruthy(numberValue());
    case String: return text().size() != 0;
    // A destroyed object never gets here: kind() reports it as Null, which is false.
    case Object: return true;
    case Variant: return variantValue().isValid();
    case Type:
    case MathObject: return true;
    default: return false;
    }
}

ZString Value::toString() const {
    switch (kind()) {
    case Undefined: return ZStringLiteral("undefined");
    case Null: return ZStringLiteral("null");
    case Bool: return boolValue() ? ZStringLiteral("true") : ZStringLiteral("false");
    case Int: return numberText(intValue());
    case Number: return numberText(numberValue());
    case String: return text();
    // kind() has just found the object alive, so the pointer is not null here.
    case Object: return ZString::fromUtf8(std::string(object()->metaObject()->className()));
    case Variant:
        if (const ZUrl *u = variantValue().get<ZUrl>()) return u->toString();
        if (const ZColor *c = variantValue().get<ZColor>()) return ZString::fromUtf8(c->name());
        return ZString::fromUtf8(variantValue().toDebugString());
    default: return ZStringLiteral("[object]");
    }
}

// `data` must point to storage of exactly `type`, since it is read through a plain cast.
Value valueFromStorage(ZMetaType type, const void *data) {
    if (!type.isValid() || !data) return Value::undefined();
    if (type == tDouble()) return Value::number(*static_cast<const double *>(data));
    if (type == tInt()) return Value::integer(*static_cast<const int *>(data));
    if (type == tBool()) return Value::boolean(*static_cast<const bool *>(data));
    if (type == tString()) return Value::string(*static_cast<const ZString *>(data));
    if (type == tVariant()) {
        const ZVariant &inner = *static_cast<const ZVariant *>(data);
        if (!inner.isValid()) return Value::undefined();
        // A variant held in a variant (a var property given a value that was itself held as any
        // value) stands for what it holds: a row object given as a delegate's `model` is that object.
        return valueFromStorage(inner.metaType(), inner.constData());
    }
    // The storage holds the pointer itself; a null one becomes the Null kind.
    if (isObjectPointer(type)) return Value::object(*static_cast<ZObject *const *>(data));
    // The size check keeps the read within the storage; enumerations of another size are boxed
    // below.
    if (type.flags() & ZMetaType::IsEnumeration && type.sizeOf() == 4) return Value::integer(*static_cast<const int *>(data));
    return Value::holding(ZVariant(type, data));
}

bool textToVariant(const ZString &text, ZMetaType type, ZVariant *out) {
    if (type == tVariant()) {
        *out = ZVariant::fromValue(ZVariant::fromValue(text));
        return true;
    }
    // Only the length counts, so the texts "false" and "0" both give true, as in truthy().
    if (type == tBool()) {
        *out = ZVariant::fromValue(text.size() != 0);
        return true;
    }
    if (type == tString()) {
        *out = ZVariant::fromValue(text);
        return true;
    }
    if (type == tUrl()) {
        *out = ZVariant::fromValue(ZUrl(text));
        return true;
    }
    if (type.id() == ZMetaType::ZColorId || (type.name() && std::string_view(type.name()) == "ZColor")) {
        ZColor c = ZColor::fromString(text.view());
        *out = ZVariant(type, &c);
        return true;
    }
    return false; // not a number, an object or any other value
}

bool valueToVariant(const Value &value, ZMetaType type, ZVariant *out) {
    // Texts leave here, so no branch below sees one, and a text is never parsed as a number for a
    // numeric type: "5" for an int returns false.
    if (value.kind() == Value::String) return textToVariant(value.text(), type, out);
    if (type == tVariant()) {
        ZVariant inner;
        switch (value.kind()) {
        case Value::Undefined: break;
        // Null is held as a null object pointer to stay distinct from Undefined, which leaves
        // `inner` invalid. valueFromStorage maps each back to its own kind.
        case Value::Null: inner = ZVariant::fromValue<ZObject *>(nullptr); break;
        case Value::Bool: inner = ZVariant::fromValue(value.boolValue()); break;
        case Value::Int: inner = ZVariant::fromValue<int>(value.intValue()); break;
        case Value::Number: inner = ZVariant::fromValue(value.numberValue()); break;
        case Value::Object: inner = ZVariant::fromValue<ZObject *>(value.object()); break;
        case Value::Variant: inner = value.variantValue(); break;
        default: return false;
        }
        *out = ZVariant::fromValue(inner);
        return true;
    }
    if (type == tDouble()) {
        // Null is accepted and becomes 0, and a flag becomes 0 or 1; Undefined is refused.
        if (!value.isNumeric() && value.kind() != Value::Null) return false;
        *out = ZVariant::fromValue(value.toNumber());
        return true;
    }
    if (type == tInt() || (type.flags() & ZMetaType::IsEnumeration && type.sizeOf() == 4)) {
        // Stricter than for a double: Null is refused too.
        if (!value.isNumeric()) return false;
        int v = value.kind() == Value::Int ? value.intValue() : ZDekScript::toInt32(value.toNumber());
        *out = ZVariant(type, &v);
        return true;
    }
    if (type == tBool()) {
        *out = ZVariant::fromValue(value.truthy());
        return true;
    }
    if (type == tString()) {
        // Undefined is refused instead of being stored as the word "undefined"; Null becomes an
        // empty text, not "null".
        if (value.kind() == Value::Undefined || value.kind() == Value::Type || value.kind() == Value::MathObject) return false;
        *out = ZVariant::fromValue(value.kind() == Value::Null ? ZString() : value.toString());
        return true;
    }
    if (type == tUrl()) {
        if (value.kind() == Value::Variant && value.variantValue().get<ZUrl>()) {
            *out = value.variantValue();
            return true;
        }
        return false;
    }
    if (type.id() == ZMetaType::ZColorId || (type.name() && std::string_view(type.name()) == "ZColor")) {
        if (value.kind() == Value::Variant && value.variantValue().metaType() == type) {
            *out = value.variantValue();
            return true;
        }
        return false;
    }
    if (isObjectPointer(type)) {
        // Both clear the pointer, and so does an object that is already gone, as its kind is Null.
        if (value.kind() == Value::Null || value.kind() == Value::Undefined) {
            ZObject *none = nullptr;
            *out = ZVariant(type, &none);
            return true;
        }
        if (value.kind() != Value::Object) return false;
        const ZMetaObject *want = type.metaObject();
        // Keeps an object of an unrelated class out of a typed pointer. Without a meta-object for
        // `type`, any object is accepted.
        if (want && !value.object()->metaObject()->inherits(want)) return false;
        ZObject *object = value.object();
        *out = ZVariant(type, &object);
        return true;
    }
    // Any other host type needs an exact match of types; nothing is converted.
    if (value.kind() == Value::Variant && value.variantValue().metaType() == type) {
        *out = value.variantValue();
        return true;
    }
    return false;
}

std::string describeType(ZMetaType type) { return type.isValid() && type.name() ? type.name() : "(no type)"; }

} // namespace ZDekPrivate
