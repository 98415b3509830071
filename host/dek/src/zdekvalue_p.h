// The values a formula computes with, and their conversions to and from the host's typed
// storage. Private to libZe6Dek.
#pragma once

#include "ze/dek/zdektypes.h"
#include "ze/zobject.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace ZDekPrivate {

// A value while a formula is computed: a kind and two words (24 bytes), so that the
// interpreter's stack moves values as plain data. Numbers, flags, integers, types and objects
// are held in place; a text or a value of another host type is held in a shared box (a copy
// counts a reference, a change makes a new value). An object is held by a weak reference (its
// pointer and the object's weak-reference block, which outlives it): a value kept while bindings
// run (on the interpreter's stack, in a local) whose object is destroyed meanwhile reads as null,
// never as a pointer to freed memory.
class Value {
public:
    enum Kind : uint8_t { Undefined, Null, Bool, Int, Number, String, Object, Variant, Type, MathObject };

    Value() noexcept { first_.word = nullptr; second_.word = nullptr; }
    Value(const Value &other) noexcept : tag_(other.tag_), first_(other.first_), second_(other.second_) { retain(); }
    Value(Value &&other) noexcept : tag_(other.tag_), first_(other.first_), second_(other.second_) {
        other.tag_ = Undefined;
    }
    Value &operator=(const Value &other) noexcept {
        if (this != &other) {
            Value copy(other);
            swap(copy);
        }
        return *this;
    }
    Value &operator=(Value &&other) noexcept {
        if (this != &other) {
            Value taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    ~Value() { release(); }

    // What it holds: an object that is gone reads as Null.
    Kind kind() const noexcept { return tag_ == Object && !object() ? Null : tag_; }
    bool isNumeric() const { return tag_ == Int || tag_ == Number || tag_ == Bool; }
    // What each kind holds; read only the one of its kind.
    bool boolValue() const noexcept { return first_.flag; }
    int32_t intValue() const noexcept { return first_.integer; }
    double numberValue() const noexcept { return first_.number; }
    const ZString &text() const noexcept { return first_.text->text; }        // String
    const ZVariant &variantValue() const noexcept { return first_.held->value; } // Variant
    const ZDekElementType *elementType() const noexcept { return tag_ == Type ? first_.type : nullptr; }
    // Type: the name it was written as (an import alias, or a type read as written); empty when none.
    const ZString &alias() const noexcept;
    // Object: null once it is gone.
    ZObject *object() const noexcept {
        return tag_ == Object && first_.block->strongref.load() != 0 ? second_.object : nullptr;
    }

    static Value undefined() { return {}; }
    static Value null() { return Value(Null); }
    static Value boolean(bool x) { Value r(Bool); r.first_.flag = x; return r; }
    static Value integer(int32_t x) { Value r(Int); r.first_.integer = x; return r; }
    static Value number(double x) { Value r(Number); r.first_.number = x; return r; }
    static Value string(ZString x) { Value r(String); r.first_.text = new TextBox{1, std::move(x)}; return r; }
    static Value object(ZObject *x) {
        if (!x) return null();
        Value r(Object);
        r.first_.block = ZeSharedPointer::ExternalRefCountData::getAndRef(x);
        r.second_.object = x;
        return r;
    }
    // What `x` holds: a plain value as itself, any other as a variant.
    static Value variant(ZVariant x);
    // `x` as it is, a variant of a host type that has no kind of its own.
    static Value holding(ZVariant x) { Value r(Variant); r.first_.held = new VariantBox{1, std::move(x)}; return r; }
    // A type, with the name it was written as when that is not its element name.
    static Value typeRef(const ZDekElementType *t, ZString writtenAs = {}) {
        Value r(Type);
        r.first_.type = t;
        if (!writtenAs.isEmpty()) r.second_.alias = new TextBox{1, std::move(writtenAs)};
        return r;
    }
    static Value math() { return Value(MathObject); }
    // An import namespace (`T` of `import X as T`): its members are types and singletons.
    static Value importNamespace(ZString alias) { return typeRef(nullptr, std::move(alias)); }

    double toNumber() const;
    bool truthy() const;
    ZString toString() const;

private:
    // A box shared by the copies of one value; counted without atomics, as an engine's values
    // stay on its thread.
    struct TextBox {
        uint32_t references;
        ZString text;
    };
    struct VariantBox {
        uint32_t references;
        ZVariant value;
    };
    explicit Value(Kind kind) noexcept : Value() { tag_ = kind; }
    void swap(Value &other) noexcept {
        std::swap(tag_, other.tag_);
        std::swap(first_, other.first_);
        std::swap(second_, other.second_);
    }
    void retain() noexcept {
        switch (tag_) {
        case String: ++first_.text->references; break;
        case Variant: ++first_.held->references; break;
        case Object: first_.block->weakref.fetch_add(1, std::memory_order_relaxed); break;
        case Type:
            if (second_.alias) ++second_.alias->references;
            break;
        default: break;
        }
    }
    void release() noexcept {
        switch (tag_) {
        case String:
            if (--first_.text->references == 0) delete first_.text;
            break;
        case Variant:
            if (--first_.held->references == 0) delete first_.held;
            break;
        case Object: ZeSharedPointer::ExternalRefCountData::release(first_.block); break;
        case Type:
            if (second_.alias && --second_.alias->references == 0) delete second_.alias;
            break;
        default: break;
        }
    }

    Kind tag_ = Undefined;
    union {
        void *word;
        bool flag;
        int32_t integer;
        double number;
        TextBox *text;
        VariantBox *held;
        const ZDekElementType *type;
        ZeSharedPointer::ExternalRefCountData *block; // Object
    } first_;
    union {
        void *word;
        ZObject *object; // Object
        TextBox *alias;  // Type
    } second_;
};
static_assert(sizeof(Value) <= 24, "a value is a kind and two words: hold anything larger in a box");

// A value read from storage of `type` (properties, method results).
Value valueFromStorage(ZMetaType type, const void *data);
// Converts `value` to `type`; false when it cannot be (the caller reports a type error).
bool valueToVariant(const Value &value, ZMetaType type, ZVariant *out);
// The same for a text, without making a value of it (a constant of the unit).
bool textToVariant(const ZString &text, ZMetaType type, ZVariant *out);
std::string describeType(ZMetaType type);

} // namespace ZDekPrivate
