// Native code generation over the laid-out document the back end made: each function comes with
// its formula, its scope object's class and declared properties, and its lookups with their unit
// indices and bytecode offsets. Each formula's reads are checked against the function's lookup
// list, so a formula whose reads the bytecode does not match gets no native code rather than
// wrong code.
//
// Each formula becomes a body that performs its reads in script evaluation order through the
// helpers its caller names. The lookups are consumed in bytecode order, which for these formulas
// is the order of the text: a name chain left to right, a call's object, then its
// arguments, then the method; `?:` and `||`/`&&` operands in the text's order. A read the script
// would skip sits in a branch that the generated code does not enter either.
#include "ze/dek/compiler/nativegen.h"

#include "ze/dek/compiler/typedatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace ze::dek::compiler {
namespace {

// ---------------------------------------------------------------------------------------------
// Values of a formula and the code that computes them.

enum class Kind { Double, Int, Bool, String, Url, Object, Null, Variant, Type, Alias, Math, Undefined };

struct Val {
    Kind kind = Kind::Double;
    std::string var;      // the C++ expression or variable holding it
    std::string cls;      // Object: the class; Type: the element's class
    std::string attached; // Type: the attached class
    std::string alias;    // Alias, and Type when qualified: the import's module
    std::string ns = "ZDekPrivate::NoImportNamespace"; // Type: the import namespace of its reads
    std::string typeName; // Type: the name as written
    int lookup = -1;      // Type: the lookup that named it (for attached and singleton reads)
    bool convertible = false; // Variant: read whole, to be converted to a number by the script's rules
    // Variant: what it holds is known only when the binding runs (a var: a number, a text, null,
    // undefined...), so only the conversion to a number can be written for it.
    bool anyKind = false;
    int object = -1;          // Object read by an id: its laid-out object, whose declared properties it has
    // Object held in a declared property of the document: only its declared type is known, so its
    // members are read whole, as variants, by name.
    bool untypedMembers = false;
    std::string inlineType; // untypedMembers: the inline component it was declared as, if one
};

bool numeric(Kind k) { return k == Kind::Double || k == Kind::Int; }

std::string cxxString(const std::string &utf8) {
    std::string out = "\"";
    char buf[8];
    for (unsigned char ch : utf8) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch < 0x20 || ch >= 0x7f) {
            std::snprintf(buf, sizeof buf, "\\%03o", ch);
            out += buf;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

// A UTF-16 literal of exactly `text`'s code units, NULs and lone surrogates included: printable
// ASCII as written, every other unit as a four-digit hex escape (the literal is split after one
// where a hex digit follows, which would otherwise continue the escape).
std::string cxxUtf16View(const std::u16string &text) {
    std::string out = "std::u16string_view(u\"";
    char buf[8];
    bool afterEscape = false;
    for (char16_t ch : text) {
        const bool hexDigit = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        if (afterEscape && hexDigit) out += "\" u\"";
        afterEscape = false;
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch >= 0x20 && ch < 0x7f) {
            out += char(ch);
        } else {
            std::snprintf(buf, sizeof buf, "\\x%04x", unsigned(ch));
            out += buf;
            afterEscape = true;
        }
    }
    return out + "\", " + std::to_string(text.size()) + ")";
}

std::string cxxDouble(double v) {
    if (std::isnan(v)) return "std::numeric_limits<double>::quiet_NaN()";
    if (std::isinf(v)) return v > 0 ? "std::numeric_limits<double>::infinity()" : "-std::numeric_limits<double>::infinity()";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

struct Failure {
    std::string why;
};

// The operators' native forms, from their table: the conversion of the operands and the C++
// spelling applied to the converted values (an operator, or a helper of the script arithmetic).
enum class Operands { Number, Int32, Additive, Relational, Loose, Strict, Truth };

struct NativeOperator {
    Operands operands = Operands::Truth;
    const char *infix = "";     // or the prefix of a unary operator ("" for the conversion alone)
    const char *helper = nullptr;

    // `arithmetic`: the namespace of the script arithmetic's helpers.
    std::string apply(const std::string &arithmetic, const std::string &x, const std::string &y) const {
        if (helper) return arithmetic + helper + "(" + x + ", " + y + ")";
        return "(" + x + " " + infix + " " + y + ")";
    }
    std::string apply(const std::string &x) const { return *infix ? "(" + std::string(infix) + x + ")" : x; }
};

#define INFIX(op) #op, nullptr
#define PREFIX(op) #op, nullptr
#define HELPER(name) "", #name

NativeOperator nativeOperator(BinaryOp op) {
    switch (op) {
#define BINARY_OPERATOR(name, text, token, precedence, instruction, operands, spelling) \
    case BinaryOp::name: return {Operands::operands, spelling};
#include "ze/dek/unit/operators.def"
    default: return {};
    }
}

NativeOperator nativeOperator(UnaryOp op) {
    switch (op) {
#define UNARY_OPERATOR(name, text, token, instruction, operands, spelling) \
    case UnaryOp::name: return {Operands::operands, spelling};
#include "ze/dek/unit/operators.def"
    }
    return {};
}

#undef INFIX
#undef PREFIX
#undef HELPER

// The C++ type and how a property of this host type is read.
struct PropertyRead {
    Kind kind;
    std::string cxx;
    std::string typeSource; // expression of a type source for the read helpers
    std::string cls;        // object pointers: the class
};

std::optional<PropertyRead> propertyRead(const TypeProperty &p, const TargetNames &names) {
    const std::string &aot = names.helpers;
    const HostType t = p.type();
    switch (t.kind) {
    case HostType::Double: return PropertyRead{Kind::Double, "double", aot + "Builtin<double>{}", {}};
    case HostType::Int: return PropertyRead{Kind::Int, "int", aot + "Builtin<int>{}", {}};
    case HostType::Bool: return PropertyRead{Kind::Bool, "bool", aot + "Builtin<bool>{}", {}};
    case HostType::String: return PropertyRead{Kind::String, "ZString", aot + "Builtin<ZString>{}", {}};
    case HostType::Url: return PropertyRead{Kind::Url, "ZUrl", aot + "Builtin<ZUrl>{}", {}};
    // A property holding any value is read as that value, into a variant that starts empty.
    case HostType::Variant: return PropertyRead{Kind::Variant, "ZVariant", aot + "Builtin<ZVariant>{}", {}};
    case HostType::Object:
        if (t.className == "ZObject") return PropertyRead{Kind::Object, "ZObject *", aot + "Builtin<ZObject *>{}", "ZObject"};
        [[fallthrough]];
    case HostType::Component: {
        std::string cls = !p.objectClass.empty()             ? p.objectClass
                          : t.kind == HostType::Component ? "ZDekComponent"
                                                          : t.className;
        return PropertyRead{Kind::Object, "ZObject *", names.typeByName + "(" + cxxString(t.spelling()) + ")", cls};
    }
    case HostType::Unknown: return std::nullopt;
    default: return PropertyRead{Kind::Variant, "ZVariant", {}, {}};
    }
}

// The C++ type of each kind of value a body holds.
const char *cxxType(Kind k) {
    switch (k) {
    case Kind::Double: return "double";
    case Kind::Int: return "int";
    case Kind::Bool: return "bool";
    case Kind::String: return "ZString";
    case Kind::Url: return "ZUrl";
    case Kind::Object:
    case Kind::Null: return "ZObject *";
    case Kind::Variant: return "ZVariant";
    default: return nullptr;
    }
}

class FormulaGen {
public:
    FormulaGen(const CompiledDocument &doc, const TypeDatabase &types, const LaidOutObject &scope,
               const std::vector<CompiledLookup> &lookups, const std::vector<CompiledImport> &imports,
               const HostType &resultType, const TargetNames &names)
        : aot(names.helpers), arithmetic(names.arithmetic), names_(names), doc_(doc), types_(types),
          scopeClass_(scope.className), declared_(scope.declared), lookups_(lookups), imports_(imports),
          handler_(resultType.kind == HostType::Void), colorResult_(resultType.kind == HostType::Color) {}

    std::string code;
    size_t consumed() const { return next_; }

    Val gen(const Expr &e, int depth) {
        if (depth > 200) throw Failure{"formula nested too deeply"};
        switch (e.kind) {
        case ExprKind::Number: return {Kind::Double, cxxDouble(e.number)};
        case ExprKind::Boolean: return {Kind::Bool, e.boolean ? "true" : "false"};
        case ExprKind::String: {
            std::string v = temp();
            code += "    const ZString " + v + "(" + cxxUtf16View(e.text16) + ");\n";
            return {Kind::String, v};
        }
        case ExprKind::Null: return {Kind::Null, "static_cast<ZObject *>(nullptr)"};
        case ExprKind::Undefined: return {Kind::Undefined, ""};
        case ExprKind::As: return cast(e, depth);
        case ExprKind::Paren: return gen(*e.operands[0], depth + 1);
        case ExprKind::Identifier: return identifier(e);
        case ExprKind::Member: return member(e, depth);
        case ExprKind::Call: return call(e, depth);
        case ExprKind::Unary: return unary(e, depth);
        case ExprKind::Binary: return binary(e, depth);
        case ExprKind::Conditional: return conditional(e, depth);
        default: throw Failure{"no native form for this kind of expression"};
        }
    }

    // Converts a finished formula to the binding's type.
    std::string convert(const Val &v, Kind returnKind, const std::string &returnType) {
        if (v.kind == Kind::Undefined) {
            code += "    c->setReturnValueUndefined();\n";
            return returnKind == Kind::Variant ? "ZVariant()" : returnType + "{}";
        }
        if (returnKind == Kind::Double) {
            if (v.kind == Kind::Double) return v.var;
            if (v.kind == Kind::Int) return "double(" + v.var + ")";
            if (v.kind == Kind::Bool) return "(" + v.var + " ? 1.0 : 0.0)";
        } else if (returnKind == Kind::Int) {
            if (v.kind == Kind::Int) return v.var;
            if (v.kind == Kind::Double) return arithmetic + "toInt32(" + v.var + ")";
            if (v.kind == Kind::Bool) return "(" + v.var + " ? 1 : 0)";
        } else if (returnKind == Kind::Bool) {
            if (v.kind == Kind::Bool) return v.var;
            if (v.kind == Kind::Double || v.kind == Kind::Int || v.kind == Kind::String || v.kind == Kind::Object ||
                v.kind == Kind::Null)
                return truth(v);
        } else if (returnKind == Kind::String) {
            if (v.kind == Kind::String) return "std::move(" + v.var + ")";
            if (v.kind == Kind::Variant && v.convertible) return aot + "variantToString(c, " + v.var + ")";
            if (v.kind == Kind::Int) return "ZString::number(" + v.var + ")";
        } else if (returnKind == Kind::Url) {
            if (v.kind == Kind::Url) return "std::move(" + v.var + ")";
            // A URL written as text: parsed afresh at every evaluation (the empty text gives the
            // empty URL).
            if (v.kind == Kind::String) return "ZUrl(" + v.var + ")";
        } else if (returnKind == Kind::Object) {
            if (v.kind == Kind::Object || v.kind == Kind::Null) return v.var;
        } else if (returnKind == Kind::Variant) {
            if (v.kind == Kind::Variant) return "std::move(" + v.var + ")";
            if (v.kind == Kind::Object || v.kind == Kind::Null) return aot + "objectVariant(" + v.var + ")";
            // A number or flag kept as any value holds its own type (a model of `count` items).
            if (v.kind == Kind::Int || v.kind == Kind::Double || v.kind == Kind::Bool)
                return std::string("ZVariant::fromValue<") + cxxType(v.kind) + ">(" + v.var + ")";
        }
        throw Failure{"the formula's value does not convert to the binding's type"};
    }

private:
    std::string temp() { return "t" + std::to_string(temps_++); }

    const CompiledLookup &take(const std::string &name) {
        if (next_ >= lookups_.size() || lookups_[next_].name != name)
            throw Failure{"the lookups of the bytecode do not follow the formula at '" + name + "'"};
        return lookups_[next_++];
    }
    static std::string at(const CompiledLookup &l) {
        return std::to_string(l.index) + ", " + std::to_string(l.offsetPast);
    }

    Val read(const std::string &helper, const CompiledLookup &l, const std::string &object, const TypeProperty &p) {
        std::optional<PropertyRead> r = propertyRead(p, names_);
        if (!r) throw Failure{"property '" + p.name + "' has no type"};
        std::string v = temp();
        if (r->kind == Kind::Variant && r->typeSource.empty()) {
            if (object.empty()) throw Failure{"no variant read of a scope property"};
            code += "    ZVariant " + v + ";\n";
            code += "    if (!" + aot + "variantRead(c, " + at(l) + ", " + object + ", &" + v + ")) return false;\n";
        } else {
            code += "    " + r->cxx + " " + v + "{};\n";
            code += "    if (!" + aot + helper + "(c, " + at(l) + ", " + (object.empty() ? "" : object + ", ") +
                    r->typeSource + ", &" + v + ")) return false;\n";
        }
        Val out{r->kind, v};
        out.cls = r->cls;
        // A value held as any value converts further by the script's rules (to a number, a text).
        out.convertible = out.anyKind = p.type().kind == HostType::Variant;
        return out;
    }

    Val identifier(const Expr &e) {
        const std::string &name = e.text;
        auto id = doc_.ids.find(name);
        if (id != doc_.ids.end() && next_ < lookups_.size() && lookups_[next_].id) {
            const CompiledLookup &l = take(name);
            const std::string &idClass = doc_.objects[id->second].className;
            if (idClass.empty()) throw Failure{"id '" + name + "' has no known class"};
            std::string v = temp();
            code += "    ZObject *" + v + " = nullptr;\n";
            code += "    if (!" + aot + "idRead(c, " + at(l) + ", &" + v + ")) return false;\n";
            Val out{Kind::Object, v, idClass};
            out.object = int(id->second);
            return out;
        }
        if (auto d = declared_.find(name); d != declared_.end()) {
            const CompiledLookup &l = take(name);
            Val v = read("scopeRead", l, "", declaredProperty(name, d->second));
            v.untypedMembers = v.kind == Kind::Object;
            if (v.untypedMembers && doc_.inlineDeclared.count(d->second.spelling())) v.inlineType = d->second.spelling();
            return v;
        }
        if (!scopeClass_.empty()) {
            if (const TypeProperty *p = types_.findProperty(scopeClass_, name)) {
                const CompiledLookup &l = take(name);
                return read("scopeRead", l, "", *p);
            }
        }
        if (name == "Math") {
            take(name);
            return {Kind::Math, ""};
        }
        for (const Import &imp : doc_.syntax->imports)
            if (imp.alias == name) {
                take(name);
                Val a{Kind::Alias, ""};
                a.alias = imp.uri;
                a.typeName = imp.alias;
                return a;
            }
        if (auto el = doc_.typeElement(name)) {
            Val t{Kind::Type, ""};
            t.cls = el->className;
            t.attached = el->attachedClassName;
            t.typeName = name;
            t.lookup = int(next_);
            take(name);
            return t;
        }
        throw Failure{"name '" + name + "' cannot be typed"};
    }

    // A member read whole, as a variant, to be converted further by the script's rules.
    Val wholeRead(const CompiledLookup &l, const std::string &object, const HostType &type = {}) {
        std::string v = temp();
        code += "    ZVariant " + v + ";\n";
        code += "    if (!" + aot + "memberRead(c, " + at(l) + ", " + object +
                ", " + aot + "Builtin<ZVariant>{}, &" + v + ")) return false;\n";
        Val out{Kind::Variant, v};
        out.convertible = true;
        out.anyKind = type.kind != HostType::Double && type.kind != HostType::Int && type.kind != HostType::Bool;
        return out;
    }

    // A declared property as the reads see it: an object type by its class's pointer type.
    TypeProperty declaredProperty(const std::string &name, const HostType &type) const {
        if (type.kind == HostType::Named && type.className[0] >= 'A' && type.className[0] <= 'Z')
            if (auto el = doc_.typeElement(type.className); el && !el->className.empty() && !el->valueType)
                return TypeProperty{name, el->className + "*", el->className};
        return TypeProperty{name, type.spelling()};
    }

    // The owner's type name: object classes travel as pointers, namespaces by their own name.
    std::string ownerTypeName(const TypeClass &owner) const {
        return owner.base.empty() ? owner.name : owner.name + "*";
    }

    Val member(const Expr &e, int depth) {
        const Expr &baseExpr = *e.operands[0];
        const std::string &name = e.text;
        Val base = gen(baseExpr, depth + 1);
        if (base.kind == Kind::Variant) {
            const CompiledLookup &l = take(name);
            std::string v = temp();
            code += "    ZVariant " + v + ";\n";
            code += "    if (!" + aot + "variantMemberRead(c, " + at(l) + ", " + base.var + ", " + cxxString(name) +
                    ", &" + v + ")) return false;\n";
            return {Kind::Variant, v};
        }
        if (base.kind == Kind::Object && (base.untypedMembers || base.object >= 0)) {
            if (base.untypedMembers) {
                // Whatever the object is, a property its declared type has holds that type.
                const CompiledLookup &l = take(name);
                if (auto c = doc_.inlineDeclared.find(base.inlineType); c != doc_.inlineDeclared.end())
                    if (auto d = c->second.find(name); d != c->second.end())
                        return read("memberRead", l, base.var, declaredProperty(name, d->second));
                const TypeProperty *p = base.cls.empty() ? nullptr : types_.findProperty(base.cls, name);
                return wholeRead(l, base.var, p ? p->type() : HostType());
            }
            // A property the object that the id names declares itself (`control.row`).
            const auto &declared = doc_.objects[size_t(base.object)].declared;
            if (auto d = declared.find(name); d != declared.end()) {
                const CompiledLookup &l = take(name);
                return read("memberRead", l, base.var, declaredProperty(name, d->second));
            }
        }
        if (base.kind == Kind::Object) {
            const CompiledLookup &l = take(name);
            if (!l.attachedClass.empty()) {
                // `control.ScrollBar`: the attached object of the object read before.
                std::string a = temp();
                code += "    ZObject *" + a + " = nullptr;\n";
                code += "    if (!" + aot + "attachedRead(c, " + at(l) + ", ZDekPrivate::NoImportNamespace, " +
                        base.var + ", &" + a + ")) return false;\n";
                return {Kind::Object, a, l.attachedClass};
            }
            const TypeProperty *p = base.cls.empty() ? nullptr : types_.findProperty(base.cls, name);
            if (!p) throw Failure{"'" + name + "' is not a property of " + (base.cls.empty() ? "an untyped object" : base.cls)};
            // A property that derived classes compute their own way is read whole, as a variant.
            if (p->overridable) return wholeRead(l, base.var, p->type());
            return read("memberRead", l, base.var, *p);
        }
        if (base.kind == Kind::Alias) {
            std::optional<TypeElement> el = types_.moduleKnown(base.alias) ? types_.element(base.alias, name) : std::nullopt;
            int lookup = int(next_);
            take(name);
            if (!el) throw Failure{"'" + name + "' is not a type of " + base.alias};
            Val t{Kind::Type, ""};
            t.cls = el->className;
            t.attached = el->attachedClassName;
            t.typeName = base.typeName + "." + name;
            t.alias = base.alias;
            t.lookup = lookup;
            // Qualified singleton and attached reads name the alias by its string in the unit.
            auto imp = std::find_if(imports_.begin(), imports_.end(),
                                    [&](const CompiledImport &i) { return i.alias == base.typeName; });
            if (imp == imports_.end() || imp->aliasString == 0)
                throw Failure{"the unit has no string for the alias '" + base.typeName + "'"};
            t.ns = std::to_string(imp->aliasString) + "u";
            return t;
        }
        if (base.kind == Kind::Type) {
            const CompiledLookup &l = take(name);
            if (!base.cls.empty()) {
                if (const TypeClass *owner = types_.findEnumKey(base.cls, name)) {
                    std::string enumName;
                    for (const TypeEnum &en : owner->enums)
                        if (std::find(en.keys.begin(), en.keys.end(), name) != en.keys.end()) {
                            enumName = en.name;
                            break;
                        }
                    std::string v = temp();
                    code += "    int " + v + " = 0;\n";
                    code += "    if (!" + aot + "enumRead(c, " + at(l) + ", " + names_.typeByName + "(" +
                            cxxString(ownerTypeName(*owner)) + "), " + cxxString(enumName) + ", " + cxxString(name) +
                            ", &" + v + ")) return false;\n";
                    return {Kind::Int, v};
                }
            }
            if (base.lookup < 0) throw Failure{"type '" + base.typeName + "' has no lookup of its own"};
            const CompiledLookup &typeLookup = lookups_[size_t(base.lookup)];
            if (!base.attached.empty()) {
                if (const TypeProperty *p = types_.findProperty(base.attached, name)) {
                    std::string a = temp();
                    code += "    ZObject *" + a + " = nullptr;\n";
                    code += "    if (!" + aot + "attachedRead(c, " + at(typeLookup) +
                            ", " + base.ns + ", c->thisObject, &" + a + ")) return false;\n";
                    return read("memberRead", l, a, *p);
                }
            }
            if (!base.cls.empty()) {
                if (const TypeProperty *p = types_.findProperty(base.cls, name)) {
                    std::string s = singleton(base, typeLookup);
                    return read("memberRead", l, s, *p);
                }
            }
            throw Failure{"'" + base.typeName + "." + name + "' cannot be typed"};
        }
        throw Failure{"member '" + name + "' of a value that is not an object"};
    }

    std::string singleton(const Val &type, const CompiledLookup &l) {
        std::string s = temp();
        code += "    ZObject *" + s + " = nullptr;\n";
        code += "    if (!" + aot + "singletonRead(c, " + at(l) + ", " + type.ns + ", &" + s + ")) return false;\n";
        return s;
    }

    // The script's ToInt32 of a number, as the bitwise operators take their operands.
    std::string int32(const Val &v) {
        if (v.kind == Kind::Int) return v.var;
        return arithmetic + "toInt32(" + number(v) + ")";
    }

    // `object as Type`: the object when it is of the type, else null. A type without a
    // meta-object casts to null.
    Val cast(const Expr &e, int depth) {
        Val object = keep(gen(*e.operands[0], depth + 1));
        if (object.kind != Kind::Object && object.kind != Kind::Null) throw Failure{"'as' of a value that is not an object"};
        // The bytecode reads the type by name; the native code finds it by name instead.
        for (size_t from = 0, dot = 0; dot != std::string::npos; from = dot + 1) {
            dot = e.text.find('.', from);
            take(e.text.substr(from, dot == std::string::npos ? dot : dot - from));
        }
        std::optional<TypeElement> el = doc_.typeElement(e.text);
        if (!el || el->className.empty()) throw Failure{"'as' names a type without a class"};
        std::string v = temp();
        code += "    ZObject *" + v + " = " + aot + "castTo(" + object.var + ", " + names_.typeByName + "(" +
                cxxString(el->className + "*") + "));\n";
        return {Kind::Object, v, el->className};
    }

    // A colour written as its name ("transparent"): built by the colour value type's string
    // constructor at every evaluation.
    Val colorFromText(const Val &text) {
        std::string v = temp();
        code += "    ZVariant " + v + " = " + aot + "colorFromString(c, " + names_.typeByName +
                "(\"ZTavoColorValueType\"), " + names_.typeByName + "(\"ZColor\"), " + text.var + ");\n";
        return {Kind::Variant, v};
    }

    std::string number(const Val &v) {
        if (v.kind == Kind::Double) return v.var;
        if (v.kind == Kind::Int) return "double(" + v.var + ")";
        if (v.kind == Kind::Variant && v.convertible) {
            // Converted at once and released before anything else is read.
            std::string n = temp();
            code += "    const double " + n + " = " + aot + "variantToNumber(" + v.var + ");\n";
            code += "    " + v.var + " = ZVariant();\n";
            return n;
        }
        throw Failure{"a number was expected"};
    }

    Val call(const Expr &e, int depth) {
        const Expr &callee = *e.operands[0];
        if (callee.kind != ExprKind::Member) throw Failure{"call of a non-method"};
        size_t argc = e.operands.size() - 1;
        const Expr &objectExpr = *callee.operands[0];
        // Math.max / Math.min are computed inline: neither `Math` nor the method is read.
        if (objectExpr.kind == ExprKind::Identifier && objectExpr.text == "Math" &&
            !doc_.ids.count("Math") && !(scopeClass_.size() && types_.findProperty(scopeClass_, "Math"))) {
            bool isMax = callee.text == "max" && argc >= 2 && argc <= 4;
            bool isMin = callee.text == "min" && argc == 2;
            if (!isMax && !isMin) throw Failure{"Math." + callee.text + " with " + std::to_string(argc) + " arguments"};
            take("Math");
            std::vector<std::string> args;
            for (size_t i = 1; i <= argc; ++i) {
                Val a = gen(*e.operands[i], depth + 1);
                std::string n = number(a);
                std::string keep = temp();
                code += "    const double " + keep + " = " + n + ";\n";
                args.push_back(keep);
            }
            take(callee.text);
            std::string v = temp();
            std::string list;
            for (size_t i = 0; i < args.size(); ++i) list += (i ? ", " : "") + args[i];
            code += "    const double " + v + " = " + arithmetic + (isMax ? "mathMax(" : "mathMin(") + list + ");\n";
            return {Kind::Double, v};
        }
        Val target = gen(objectExpr, depth + 1);
        // A method of an object called for its effect (`textField.selectAll()` in a handler):
        // the return slot is empty and of no type.
        if (target.kind == Kind::Object && argc == 0 && handler_) {
            const CompiledLookup &l = take(callee.text);
            code += "    {\n        void *args[1] = {nullptr};\n        const ZMetaType types[1] = {ZMetaType()};\n";
            code += "        if (!" + aot + "methodCall(c, " + at(l) + ", " + target.var +
                    ", args, types, 0)) return false;\n    }\n";
            return {Kind::Null, "static_cast<ZObject *>(nullptr)"};
        }
        // The colour blend: singleton first, then the arguments, then the call.
        if (target.kind != Kind::Type || target.lookup < 0 || target.cls.empty() || callee.text != "blend" ||
            argc != 3)
            throw Failure{"method call without a native form"};
        std::string s = singleton(target, lookups_[size_t(target.lookup)]);
        Val first = gen(*e.operands[1], depth + 1);
        Val second = gen(*e.operands[2], depth + 1);
        Val factor = gen(*e.operands[3], depth + 1);
        if (first.kind != Kind::Variant || second.kind != Kind::Variant)
            throw Failure{"blend of values that are not colour reads"};
        std::string f = number(factor);
        const CompiledLookup &l = take(callee.text);
        std::string v = temp();
        code += "    ZVariant " + v + ";\n";
        code += "    if (!" + aot + "blendCall(c, " + at(l) + ", " + s + ", " + first.var + ", " + second.var + ", " + f +
                ", " + names_.typeByName + "(\"ZColor\"), &" + v + ")) return false;\n";
        return {Kind::Variant, v};
    }

    std::string truth(const Val &v) {
        switch (v.kind) {
        case Kind::Bool:
        case Kind::Double:
        case Kind::Int:
        case Kind::String:
        case Kind::Object:
        case Kind::Variant: return aot + "truthy(" + v.var + ")";
        case Kind::Null: return "false";
        default: throw Failure{"truthiness of a value without a native form"};
        }
    }

    // An expression whose truth alone is used (a condition, the operand of `!`). A `&&` or `||`
    // there need not give one of its operands' values, only whether it would be truthy, so its
    // operands may be of different kinds (`control.indicator && !control.mirrored`). The right
    // operand is read only when the script would read it.
    std::string condition(const Expr &e, int depth) {
        if (depth > 200) throw Failure{"formula nested too deeply"};
        if (e.kind == ExprKind::Paren) return condition(*e.operands[0], depth + 1);
        if (e.kind == ExprKind::Unary && e.unaryOp == UnaryOp::Not)
            return "(!" + condition(*e.operands[0], depth + 1) + ")";
        if (e.kind == ExprKind::Binary && (e.binaryOp == BinaryOp::And || e.binaryOp == BinaryOp::Or)) {
            std::string left = condition(*e.operands[0], depth + 1);
            std::string r = temp();
            code += "    bool " + r + " = " + left + ";\n";
            std::string saved = std::move(code);
            code.clear();
            std::string right = condition(*e.operands[1], depth + 1);
            std::string rightCode = std::move(code);
            code = std::move(saved);
            code += std::string("    if (") + (e.binaryOp == BinaryOp::And ? "" : "!") + r + ") {\n" + indent(rightCode) +
                    "        " + r + " = " + right + ";\n    }\n";
            return r;
        }
        Val v = gen(e, depth + 1);
        // A value read whole is true or false by what it holds, not by its number.
        if (v.kind == Kind::Variant && v.anyKind) return truth(v);
        return truth(keep(v));
    }

    Val unary(const Expr &e, int depth) {
        const NativeOperator n = nativeOperator(e.unaryOp);
        if (n.operands == Operands::Truth) return {Kind::Bool, n.apply(condition(*e.operands[0], depth + 1))};
        Val a = gen(*e.operands[0], depth + 1);
        return {Kind::Double, n.apply(number(a))};
    }

    // Holds a value computed from reads, so that later reads cannot change what it stands for.
    Val keep(const Val &v) {
        if (v.kind == Kind::Variant && v.convertible) return {Kind::Double, number(v)};
        if (v.kind == Kind::String || v.kind == Kind::Variant || v.kind == Kind::Url) return v;
        const char *t = cxxType(v.kind);
        if (!t) return v;
        std::string k = temp();
        code += std::string("    const ") + t + " " + k + " = " + v.var + ";\n";
        Val out = v;
        out.var = k;
        return out;
    }

    Val binary(const Expr &e, int depth) {
        BinaryOp op = e.binaryOp;
        if (op == BinaryOp::And || op == BinaryOp::Or) return logical(e, depth);
        const NativeOperator n = nativeOperator(op);
        Val a = keep(operand(gen(*e.operands[0], depth + 1), n, e));
        Val b = keep(operand(gen(*e.operands[1], depth + 1), n, e));
        switch (n.operands) {
        // Text has no native form here: number() refuses it.
        case Operands::Number:
        case Operands::Additive: return {Kind::Double, n.apply(arithmetic, number(a), number(b))};
        case Operands::Int32: return {Kind::Int, n.apply(arithmetic, int32(a), int32(b))};
        case Operands::Relational: return {Kind::Bool, n.apply(arithmetic, number(a), number(b))};
        case Operands::Loose:
        case Operands::Strict: {
            if (a.kind == Kind::Int && b.kind == Kind::Int) return {Kind::Bool, n.apply(arithmetic, a.var, b.var)};
            if (numeric(a.kind) && numeric(b.kind)) return {Kind::Bool, n.apply(arithmetic, number(a), number(b))};
            if (a.kind == Kind::Bool && b.kind == Kind::Bool) return {Kind::Bool, n.apply(arithmetic, a.var, b.var)};
            bool objA = a.kind == Kind::Object || a.kind == Kind::Null, objB = b.kind == Kind::Object || b.kind == Kind::Null;
            if (objA && objB) return {Kind::Bool, n.apply(arithmetic, a.var, b.var)};
            throw Failure{"comparison of values without a native form"};
        }
        case Operands::Truth: break;
        }
        throw Failure{"operator without a native form"};
    }

    // A value read whole is a number, a text, null or undefined only when the binding runs: only
    // the operators that take numbers of every kind can convert it here.
    static const Val &operand(const Val &v, const NativeOperator &n, const Expr &e) {
        if (v.kind == Kind::Variant && v.anyKind && n.operands != Operands::Number && n.operands != Operands::Int32)
            throw Failure{std::string("'") + binaryOpText(e.binaryOp) + "' of a value whose kind is known only when it runs"};
        return v;
    }

    // The common kind of two values that one result holds; Null joins objects.
    static std::optional<Kind> join(Kind a, Kind b) {
        if (a == b) return a;
        if (numeric(a) && numeric(b)) return Kind::Double;
        if ((a == Kind::Object && b == Kind::Null) || (a == Kind::Null && b == Kind::Object)) return Kind::Object;
        // A value read whole and a number: the number goes in a variant too, so that the script's
        // conversion of the variant where a number is wanted gives each its own number.
        if ((a == Kind::Variant && numeric(b)) || (numeric(a) && b == Kind::Variant)) return Kind::Variant;
        return std::nullopt;
    }
    std::string as(const Val &v, Kind k) {
        if (k == Kind::Double) return number(v);
        if (k == Kind::Variant && numeric(v.kind)) return "ZVariant::fromValue(" + number(v) + ")";
        if (k == Kind::String || k == Kind::Variant || k == Kind::Url) return "std::move(" + v.var + ")";
        return v.var;
    }

    // Both branches are generated in their own blocks; only the one the script evaluates runs.
    Val branches(const std::string &cond, const Expr &yes, const Expr &no, int depth, const Val *leftValue,
                 bool leftOnTrue) {
        std::string saved = std::move(code);
        code.clear();
        Val y = leftValue && leftOnTrue ? *leftValue : gen(yes, depth + 1);
        std::string yesCode = std::move(code);
        code.clear();
        Val n = leftValue && !leftOnTrue ? *leftValue : gen(no, depth + 1);
        std::string noCode = std::move(code);
        // A colour binding's text branch names a colour.
        auto textToColor = [&](Val &text, const Val &other, std::string &block) {
            if (!colorResult_ || text.kind != Kind::String || other.kind != Kind::Variant) return;
            code = std::move(block);
            text = colorFromText(text);
            block = std::move(code);
        };
        textToColor(y, n, yesCode);
        textToColor(n, y, noCode);
        code = std::move(saved);
        // An undefined branch reports the binding's value as undefined and gives the other's kind.
        if (y.kind == Kind::Undefined || n.kind == Kind::Undefined) {
            const Val &defined = y.kind == Kind::Undefined ? n : y;
            const char *t = cxxType(defined.kind);
            if (!t) throw Failure{"the branches give values of different kinds"};
            std::string r = temp();
            Val out{defined.kind, r};
            out.cls = defined.cls;
            auto assign = [&](const Val &v) {
                return v.kind == Kind::Undefined ? std::string("        c->setReturnValueUndefined();\n")
                                                 : "        " + r + " = " + as(v, defined.kind) + ";\n";
            };
            code += std::string("    ") + t + " " + r + "{};\n";
            code += "    if (" + cond + ") {\n" + indent(yesCode) + assign(y) + "    } else {\n" + indent(noCode) +
                    assign(n) + "    }\n";
            return out;
        }
        std::optional<Kind> k = join(y.kind, n.kind);
        const char *t = k ? cxxType(*k) : nullptr;
        if (!t) throw Failure{"the branches give values of different kinds"};
        std::string r = temp();
        Val out{*k, r};
        // A value read whole stays one the script converts further, whichever branch gave it.
        out.convertible = *k == Kind::Variant && (y.convertible || n.convertible || numeric(y.kind) || numeric(n.kind));
        out.anyKind = *k == Kind::Variant && (y.anyKind || n.anyKind);
        out.cls = y.kind == Kind::Object ? y.cls : n.cls;
        code += std::string("    ") + t + " " + r + "{};\n";
        code += "    if (" + cond + ") {\n" + indent(yesCode) + "        " + r + " = " + as(y, *k) + ";\n    } else {\n" +
                indent(noCode) + "        " + r + " = " + as(n, *k) + ";\n    }\n";
        return out;
    }
    static std::string indent(const std::string &block) {
        std::string out;
        std::istringstream in(block);
        for (std::string line; std::getline(in, line);) out += "    " + line + "\n";
        return out;
    }

    Val logical(const Expr &e, int depth) {
        // A value read whole is handed on as it is, and true or false by what it holds.
        Val left = gen(*e.operands[0], depth + 1);
        Val a = left.kind == Kind::Variant && left.anyKind ? left : keep(left);
        std::string cond = truth(a);
        // a || b: a when truthy, else b; a && b: b when a is truthy, else a.
        if (e.binaryOp == BinaryOp::Or) return branches(cond, *e.operands[0], *e.operands[1], depth, &a, true);
        return branches(cond, *e.operands[1], *e.operands[0], depth, &a, false);
    }

    Val conditional(const Expr &e, int depth) {
        std::string c = condition(*e.operands[0], depth + 1);
        return branches(c, *e.operands[1], *e.operands[2], depth, nullptr, true);
    }

    const std::string &aot;        // the helpers' namespace
    const std::string &arithmetic; // the script arithmetic's
    const TargetNames &names_;
    const CompiledDocument &doc_;
    const TypeDatabase &types_;
    const std::string &scopeClass_;
    const std::map<std::string, HostType> &declared_;
    const std::vector<CompiledLookup> &lookups_;
    const std::vector<CompiledImport> &imports_;
    bool handler_; // a signal handler: its value is dropped
    bool colorResult_;
    size_t next_ = 0;
    int temps_ = 0;
};

// How a binding's body gives its result: the kind of value it holds, its C++ spelling and the
// constant expression of its type record. A handler gives none.
struct ReturnType {
    Kind kind;
    std::string cxx;
    std::string record;
    bool handler = false;
};

std::optional<ReturnType> returnTypeOf(const HostType &t, const TargetNames &names) {
    auto builtin = [](Kind kind, const char *cxx) {
        return ReturnType{kind, cxx, std::string("ZMetaType(&ZePrivate::ZMetaTypeInterfaceWrapper<") + cxx + ">::metaType)"};
    };
    switch (t.kind) {
    case HostType::Double: return builtin(Kind::Double, "double");
    case HostType::Int: return builtin(Kind::Int, "int");
    case HostType::Bool: return builtin(Kind::Bool, "bool");
    case HostType::String: return builtin(Kind::String, "ZString");
    case HostType::Url: return builtin(Kind::Url, "ZUrl");
    // A component is handed on as it was read, under the library's own record of its type.
    case HostType::Component:
        return ReturnType{Kind::Object, "ZObject *", "ZMetaType(&" + names.componentPointerMetaType + ")"};
    case HostType::Object: return builtin(Kind::Object, "ZObject *");
    case HostType::Void: return ReturnType{Kind::Undefined, "void", "ZMetaType(&" + names.voidMetaType + ")", true};
    case HostType::Unknown: return std::nullopt;
    default: return builtin(Kind::Variant, "ZVariant");
    }
}

std::string joinPath(const std::string &owner, const std::string &member) {
    return owner.empty() ? member : owner + "." + member;
}

// Text for a `//` comment of the generated source: no line break, and no backslash that would
// splice the next line into the comment.
std::string commentText(std::string text) {
    for (char &ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f || ch == '\\') ch = '?';
    return text;
}

// A row of the binding table, its fields labelled: no binding takes arguments.
std::string tableRow(const std::string &function, const std::string &returnType, const std::string &thunk) {
    return "{.functionIndex = " + function + ", .returnType = " + returnType +
           ", .argumentTypes = {nullptr, nullptr, 0}, .functionPtr = " + thunk + "},";
}

// Calls fn(lineNumber, words) for each line of `text` that says something ('#' starts a
// comment), until fn returns false.
template <typename F> void forEachDeclaration(std::string_view text, F fn) {
    std::istringstream in{std::string(text)};
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        if (words >> std::ws; words.eof()) continue;
        if (!fn(lineNumber, words)) return;
    }
}

// The functions the notes keep interpreted, each with the line that names it.
std::map<uint32_t, int> parseNotes(const std::string &notes, std::vector<std::string> &errors) {
    std::map<uint32_t, int> interpreted;
    forEachDeclaration(notes, [&](int lineNumber, std::istringstream &words) {
        std::string keyword, arg, extra;
        words >> keyword;
        if (keyword == "interpret" && (words >> arg) && !(words >> extra) && !arg.empty() && arg.size() <= 9 &&
            std::all_of(arg.begin(), arg.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            interpreted.emplace(uint32_t(std::stoul(arg)), lineNumber);
            return true;
        }
        errors.push_back("notes line " + std::to_string(lineNumber) + ": expected 'interpret <function index>'");
        return true;
    });
    return interpreted;
}

} // namespace

NativeCode generateNativeCode(const CompiledDocument &document, const NativeOptions &native) {
    NativeCode out;
    const TargetNames &names = native.names;
    const std::string &aot = names.helpers;
    out.includes = std::string("#include \"ze/dek/zdekaot.h\"\n#include \"") + names.helpersHeader +
                   "\"\n\n#include <limits>\n#include <utility>\n";
    const std::string terminator =
        tableRow("0", "ZMetaType(&" + names.voidMetaType + ")", "nullptr") + " // the end of the table";
    const std::string file = commentText(document.fileName.substr(document.fileName.rfind('/') + 1));
    std::map<uint32_t, int> forced = parseNotes(native.notes, out.noteErrors);
    // A note about a function the document does not have is out of date: say so.
    for (const auto &[index, line] : forced) {
        // A structured binding is captured through a copy: not every compiler lets a lambda name one.
        const bool known = std::any_of(document.functions.begin(), document.functions.end(),
                                       [wanted = index](const CompiledFunction &f) { return f.index == wanted; });
        if (!known)
            out.noteErrors.push_back("notes line " + std::to_string(line) + ": the document has no function " +
                                     std::to_string(index));
    }

    std::vector<std::pair<uint32_t, std::string>> entries;
    for (size_t i = 0; i < document.functions.size(); ++i) {
        const CompiledFunction &f = document.functions[i];
        // Where the binding is written: `contentItem.color (Button.dek:30)`.
        const std::string where = commentText(joinPath(document.objects[f.object].path, f.propertyName)) + " (" + file +
                                  ":" + std::to_string(f.loc.line) + ")";
        std::string label = "function " + std::to_string(f.index) + " " + where + ": ";
        if (forced.count(f.index)) {
            out.interpreted.push_back(label + "interpreted by the document's notes");
            continue;
        }
        if (!f.typed || !document.types) {
            out.interpreted.push_back(label + (document.types ? f.untyped : "no type database"));
            continue;
        }
        if (!f.value || f.value->kind != ValueKind::Script || !f.value->expr) {
            out.interpreted.push_back(label + "a statement block");
            continue;
        }
        std::optional<ReturnType> rt = returnTypeOf(f.resultType, names);
        if (!rt) {
            out.interpreted.push_back(label + "result type '" + f.resultType.spelling() + "' has no native form");
            continue;
        }
        FormulaGen gen(document, *document.types, document.objects[document.objects[f.object].scope], f.lookups,
                       document.imports, f.resultType, names);
        std::string body;
        try {
            Val v = gen.gen(*f.value->expr, 0);
            if (gen.consumed() != f.lookups.size())
                throw Failure{"the formula reads fewer names than the bytecode looks up"};
            body = "// " + where + "\n";
            if (rt->handler) {
                // A handler: what it computes is dropped, every read and call is made.
                body += "bool body" + std::to_string(f.index) + "(const " + aot + "Context *c) {\n" + gen.code +
                        "    return true;\n}\n\n";
            } else {
                std::string result = gen.convert(v, rt->kind, rt->cxx);
                body += "bool body" + std::to_string(f.index) + "(const " + aot + "Context *c, " + rt->cxx +
                        " &result) {\n" + gen.code + "    result = " + result + ";\n    return true;\n}\n\n";
            }
        } catch (const Failure &failure) {
            out.interpreted.push_back(label + failure.why);
            continue;
        }
        out.definitions += body;
        out.functions.push_back({f.index, rt->cxx});
        const std::string body_ = "&body" + std::to_string(f.index);
        const std::string thunk = rt->handler ? "&" + aot + "voidThunk<" + body_ + ">"
                                                    : "&" + aot + "thunk<" + rt->cxx + ", " + body_ + ">";
        entries.push_back({f.index, tableRow(std::to_string(f.index), rt->record, thunk) + " // " + where});
    }
    std::sort(entries.begin(), entries.end());
    for (auto &e : entries) out.tableEntries.push_back(std::move(e.second));
    out.tableEntries.push_back(terminator);
    return out;
}

std::optional<TargetNames> parseTargetNames(std::string_view text, std::string *error) {
    TargetNames names;
    // Each key once, with the field it fills.
    const std::pair<const char *, std::string TargetNames::*> fields[] = {
        {"helpersHeader", &TargetNames::helpersHeader},
        {"helpers", &TargetNames::helpers},
        {"arithmetic", &TargetNames::arithmetic},
        {"typeByName", &TargetNames::typeByName},
        {"voidMetaType", &TargetNames::voidMetaType},
        {"componentPointerMetaType", &TargetNames::componentPointerMetaType},
        {"precompiledPrefix", &TargetNames::precompiledPrefix},
        {"releaseBindingTablePrefix", &TargetNames::releaseBindingTablePrefix},
    };
    std::set<std::string> seen;
    std::string why;
    forEachDeclaration(text, [&](int lineNumber, std::istringstream &words) {
        std::string key, value, extra;
        words >> key;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        auto field = std::find_if(std::begin(fields), std::end(fields), [&](const auto &f) { return key == f.first; });
        if (!(words >> value) || (words >> extra)) why = where + "expected 'key value'";
        else if (field == std::end(fields)) why = where + "unknown name '" + key + "'";
        else if (!seen.insert(key).second) why = where + "'" + key + "' given twice";
        else names.*(field->second) = value;
        return why.empty();
    });
    for (const auto &[key, member] : fields)
        if (why.empty() && !seen.count(key)) why = std::string("no '") + key + "' given";
    if (why.empty()) return names;
    if (error) *error = why;
    return std::nullopt;
}

std::string nativeBindingTable(const NativeCode &code, const std::string &name) {
    std::string out = "const ZDekPrivate::AOTBindingEntry " + name + "[] = {\n";
    for (const std::string &e : code.tableEntries) out += "    " + e + "\n";
    return out + "};\n";
}

} // namespace ze::dek::compiler
