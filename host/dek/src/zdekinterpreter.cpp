// The bytecode interpreter and the name reads it shares with the binding context. Every read of
// a property goes through readTracked, which records the (object, property) pair for the
// binding's dependencies and the name for the lookup trace.
#include "zdekevaluator_p.h"

#include "ze/dek/zdekinstancemodel.h"
#include "ze/dek/zdekmodels.h"
#include "ze/dek/zdekscriptmath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace ZDekPrivate {

using namespace dek::unit;

// Does nothing unless tracing is on. The entry is credited to the binding being evaluated, if
// there is one; a read outside an evaluation is logged with its kind, name and owner alone.
void Evaluator::traceRead(const char *kind, const std::string &name, const char *owner, bool failed) {
    if (!trace_) return;
    ZDekEngine::TraceEntry entry{kind, name};
    if (const Binding *b = current_ ? current_->binding : nullptr) {
        const ZMetaPropertyDecl *decl = b->target ? b->target->metaObject()->property(b->property) : nullptr;
        entry.object = b->target;
        entry.property = decl ? decl->name : "";
        // A binding on one field of a grouped value is logged with both names: property "font"
        // with field "size" becomes "font.size".
        if (b->hasField()) entry.property += "." + b->field();
        if (b->target) tracedObjects_.emplace(b->target, b->target->metaObject()->className());
    }
    if (current_) entry.evaluation = current_->serial;
    if (owner) entry.owner = owner;
    entry.failed = failed;
    traceLog_.push_back(std::move(entry));
}

// The order matters: the object is observed, queued work is settled, the dependency is noted, and
// then the value is read. False means either that the object or property does not exist or that
// settling failed; `out` is untouched in both cases.
bool Evaluator::readTracked(ZObject *object, int property, Value *out) {
    const ZMetaPropertyDecl *decl = object ? object->metaObject()->property(property) : nullptr;
    if (!decl) return false;
    graph_.observe(object);
    // Settling comes before the read, so that a value still waiting for queued work is not read
    // too early. If it fails, the read is given up before a dependency is noted.
    if (graph_.hasQueued() && !graph_.settle(object, property)) return false;
    // Noted before the value is looked at, so a property that has no value yet is a dependency
    // too. Without a current evaluation there is nobody to note it for.
    if (current_) current_->noteRead(object, property);
    ZVariant v = object->readProperty(property);
    if (!v.isValid()) {
        // A property without a value (a var property never written) reads as undefined.
        *out = decl->type == ZMetaType::fromType<ZVariant>() ? Value::undefined() : Value::variant(ZVariant(decl->type));
        return true;
    }
    *out = decl->type == ZMetaType::fromType<ZVariant>() ? valueFromStorage(decl->type, &v) : Value::variant(v);
    return true;
}

// Imports are tried in the document's order and the first that yields an instance wins. The alias
// must match exactly: an empty one searches just the imports written without an alias, so a
// singleton from an aliased import is not found by its bare name.
ZObject *Evaluator::importedSingleton(const Document &doc, const std::string &alias, const std::string &name) {
    for (const auto &imp : doc.imports) {
        if (imp.alias != alias) continue;
        if (ZObject *s = q_->singletonInstance(imp.uri, name, imp.major < 0 ? 0xFF : imp.major, imp.minor)) {
            graph_.observe(s);
            return s;
        }
    }
    return nullptr;
}

// Walks from the innermost context outwards, so an inner id hides the same id further out. The
// first context that has the id ends the walk even if its pointer gives null; lookupName() then
// treats the name as no id and goes on to its next step.
ZObject *Evaluator::findId(const Context *ctx, const std::string &name) {
    for (; ctx; ctx = ctx->parent.get()) {
        auto it = ctx->ids.find(name);
        if (it != ctx->ids.end()) return it->second.data();
    }
    return nullptr;
}

// The first match wins, in this order: ids, context properties, the scope object, the roots of the
// enclosing contexts, singletons, Math, element types, the document's root element, import
// aliases. So an id "title" hides a property "title" of the scope object. Changing the order
// changes what existing documents mean. When nothing matches, a ReferenceError is raised and false
// returned.
bool Evaluator::lookupName(Evaluation &ev, const std::string &name, Value *out, bool attachedScope, uint32_t lookup) {
    Document &doc = *ev.document;
    // A name wanted for its attached object is resolved among the attached types alone; it never
    // falls through to the ids and properties below.
    if (attachedScope) {
        const ZDekElementType *t = documents_.findAttachedType(doc, NoImportNamespace, name);
        traceRead("attached", name, nullptr, !t || !t->attachedCreate);
        if (!t || !t->attachedCreate) {
            js_->throwError(ZJSEngine::ReferenceError, ZString::fromUtf8(name + " has no attached properties"));
            return false;
        }
        *out = Value::object(graph_.attachedObject(ev.scope, t));
        return true;
    }
    if (ZObject *o = findId(ev.context, name)) {
        traceRead("id", name);
        *out = Value::object(o);
        return true;
    }
    // All contexts are searched for context properties before the scope object is asked, so one
    // set on an outer context still hides a scope property of that name. The value comes straight
    // from the map, not through readTracked(), so no dependency is noted here.
    for (const Context *c = ev.context; c; c = c->parent.get()) {
        auto it = c->contextProperties.find(name);
        if (it != c->contextProperties.end()) {
            traceRead("context", name);
            *out = Value::variant(it->second);
            return true;
        }
    }
    if (ev.scope) {
        // `lookup` is the number of the bytecode's lookup entry for this name, handed on with the
        // class of the scope object to find the property's index.
        int index = doc.scopePropertyIndex(lookup, ev.scope->metaObject(), name);
        if (index >= 0) {
            traceRead("scope", name);
            return readTracked(ev.scope, index, out);
        }
    }
    // The scope object was searched just above, so it is skipped when it is also a root. Contexts
    // whose root is null are passed over.
    for (const Context *c = ev.context; c; c = c->parent.get()) {
        ZObject *root = c->root.data();
        if (!root || root == ev.scope) continue;
        int index = root->metaObject()->indexOfProperty(name);
        if (index >= 0) {
            traceRead("scope", name);
            return readTracked(root, index, out);
        }
    }
    if (ZObject *s = importedSingleton(doc, {}, name)) {
        traceRead("singleton", name);
        *out = Value::object(s);
        return true;
    }
    // Tested after ids, properties and singletons, each of which may therefore hide the built-in
    // Math, and before element types, which may not.
    if (name == "Math") {
        traceRead("type", name);
        *out = Value::math();
        return true;
    }
    if (const ZDekElementType *t = documents_.findElement(doc, name)) {
        traceRead("type", name);
        *out = Value::typeRef(t, ZString::fromUtf8(name)); // as written: its attached reads are traced by it
        return true;
    }
    if (const ZDekElementType *t = documents_.documentRootElement(doc, name, 0)) {
        traceRead("type", name);
        *out = Value::typeRef(t);
        return true;
    }
    for (const auto &imp : doc.imports)
        if (imp.alias == name) {
            // Not traced: the alias only qualifies the type or singleton read that follows.
            *out = Value::importNamespace(ZString::fromUtf8(name));
            return true;
        }
    traceFailed("scope", name);
    js_->throwError(ZJSEngine::ReferenceError, ZString::fromUtf8(name + " is not defined"));
    return false;
}

namespace {
// An enumeration key of `meta` or its bases, in any of its enumerations; the class that declares
// it, or null.
const ZMetaObject *findEnumKey(const ZMetaObject *meta, const std::string &key, int *value) {
    // Goes from the class itself up through its bases, so a key declared in a derived class hides
    // the same key in a base.
    for (const ZMetaObject *m = meta; m; m = m->superClass())
        for (int e = 0; e < m->enumCount(); ++e)
            if (m->ownEnum(e).keyToValue(key, value)) return m;
    return nullptr;
}
// Whether `key` is written as an array index is (digits, no leading zero but in "0" itself): "1"
// names element 1, "01", "1.5" and "-1" name none.
bool isArrayIndex(const std::string &key, size_t *index) {
    // The limit of ten characters keeps the sum below within 64 bits, since ten digits give at
    // most 9999999999. The test after the loop then narrows the range: 4294967294 is the largest
    // index accepted, 4294967295 is refused.
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return false;
    uint64_t n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + uint64_t(c - '0');
    }
    if (n >= UINT32_MAX) return false;
    *index = size_t(n);
    return true;
}
} // namespace

// What an unknown name does depends on the kind of base. Objects, strings, variants and import
// aliases give undefined and succeed; an element type, null or undefined raises a TypeError and
// returns false. GetMember and Subscript both end up here, so a.b and a["b"] behave alike.
bool Evaluator::getMember(Evaluation &ev, const Value &base, const std::string &name, Value *out) {
    switch (base.kind()) {
    case Value::Object: {
        traceRead("member", name);
        // A model row read with the empty role (a delegate's `model[textRole]` while no role is
        // named) answers with its entry itself: a list of texts shows its texts.
        const bool entryItself = name.empty() && ze_objectcast<ZDekModelRow>(base.object());
        // Properties are asked before enumeration keys, so a property hides a key of the same
        // name. The property's value is tracked as a dependency; a key is a constant and needs no
        // tracking.
        int index = base.object()->metaObject()->indexOfProperty(entryItself ? "modelData" : name);
        if (index >= 0) return readTracked(base.object(), index, out);
        int e = 0;
        if (findEnumKey(base.object()->metaObject(), name, &e)) {
            *out = Value::integer(e);
            return true;
        }
        *out = Value::undefined();
        return true;
    }
    case Value::Type: {
        if (!base.elementType()) { // import namespace: T.Overlay, Impl.Color
            // An alias's members are its module's types and singletons; a singleton is also
            // registered as an element type, so it is asked for first.
            std::string alias = base.alias().toUtf8();
            std::string qualified = alias + "." + name;
            if (ZObject *s = importedSingleton(*ev.document, alias, name)) {
                traceRead("singleton", name);
                *out = Value::object(s);
                return true;
            }
            if (const ZDekElementType *t = documents_.findElement(*ev.document, qualified)) {
                traceRead("type", qualified);
                *out = Value::typeRef(t, ZString::fromUtf8(name));
                return true;
            }
            // A name the alias does not offer leaves the switch and reads as undefined, without an
            // error.
            break;
        }
        int v = 0;
        // The search covers base classes too, so the owner that goes into the trace is the class
        // that declares the key, which may be a base of the type written in the script.
        const ZMetaObject *owner = base.elementType()->metaObject ? findEnumKey(base.elementType()->metaObject, name, &v) : nullptr;
        if (owner) {
            traceRead("enum", name, owner->className());
            *out = Value::integer(v);
            return true;
        }
        // `ListView.view`, `T.Overlay.overlay`: a property of the attached object of the scope
        // object, read as the native code reads it.
        if (base.elementType()->attachedCreate && base.elementType()->attachedMetaObject) {
            // Reached just when no enumeration key matched, so a key hides an attached property of
            // the same name.
            int index = base.elementType()->attachedMetaObject->indexOfProperty(name);
            if (index >= 0) {
                traceRead("attached", base.alias().isEmpty() ? base.elementType()->elementName : base.alias().toUtf8());
                traceRead("member", name);
                // The dependency is noted on the attached object, not on the scope object, so the
                // binding follows changes to the attached property itself.
                return readTracked(graph_.attachedObject(ev.scope, base.elementType()), index, out);
            }
        }
        traceFailed("enum", name);
        js_->throwError(ZJSEngine::TypeError,
                       ZString::fromUtf8(base.elementType()->elementName + " has no member " + name));
        return false;
    }
    // A string has no member but its length: "abc"["length"] is 3, while "abc"["0"] is undefined.
    // Nothing is traced, as no object is read.
    case Value::String:
        if (name == "length") {
            *out = Value::integer(int32_t(base.text().size()));
            return true;
        }
        *out = Value::undefined();
        return true;
    case Value::Variant: {
        traceRead("member", name);
        // A list value has its length and its elements by index, as script arrays do; any other
        // key names nothing in it.
        if (const ZDekList *list = ZDekList::in(base.variantValue())) {
            // In a list of three elements "2" reads the last one, while "3" and "01" are
            // undefined: the first is past the end, the second is no index.
            size_t i = 0;
            if (name == "length")
                *out = list->size() <= size_t(INT32_MAX) ? Value::integer(int32_t(list->size())) : Value::number(double(list->size()));
            else
                *out = isArrayIndex(name, &i) && i < list->size() ? Value::variant((*list)[i]) : Value::undefined();
            return true;
        }
        // A field of a value type is read out of the value's own storage. No dependency is noted
        // here; if the value came from a property, readTracked() noted that property when it was
        // read.
        const ZMetaObject *meta = base.variantValue().metaType().metaObject();
        int index = meta ? meta->indexOfProperty(name) : -1;
        const ZMetaPropertyDecl *decl = index >= 0 ? meta->property(index) : nullptr;
        if (decl && decl->valueGetter) {
            *out = Value::variant(decl->valueGetter(base.variantValue().constData()));
            return true;
        }
        *out = Value::undefined();
        return true;
    }
    // The one case besides an unknown member of an element type where reading a member is an
    // error. It is traced as failed before the error is raised.
    case Value::Undefined:
    case Value::Null:
        traceFailed("member", name);
        js_->throwError(ZJSEngine::TypeError, ZString::fromUtf8("Cannot read property '" + name + "' of " +
                                                               (base.kind() == Value::Null ? "null" : "undefined")));
        return false;
    // Numbers, booleans and the Math object have no readable members. Calls such as Math.max do
    // not come this way: CallMember goes to callMember().
    default: break;
    }
    *out = Value::undefined();
    return true;
}

// Calls a Math function or an invokable method of an object; a base of another kind raises a
// TypeError. Each false return of this method follows an error raised here, and `out` is then
// unset.
bool Evaluator::callMember(Evaluation &, const Value &base, const std::string &name, std::vector<Value> &args,
                            Value *out) {
    // Traced before the checks, so calls that turn out to be errors are in the log as well.
    traceRead("call", name);
    if (base.kind() == Value::MathObject) {
        // An argument that was left out counts as NaN, so Math.floor() gives NaN rather than an
        // error.
        auto arg = [&](size_t i) { return i < args.size() ? args[i].toNumber() : 0.0 / 0.0; };
        if (name == "max" || name == "min") {
            // Without arguments the result is the value that loses to each number: minus infinity
            // for max, plus infinity for min.
            if (args.empty()) {
                *out = Value::number(name == "max" ? -1.0 / 0.0 : 1.0 / 0.0);
                return true;
            }
            double r = arg(0);
            for (size_t i = 1; i < args.size(); ++i) r = name == "max" ? ZDekScript::mathMax(r, arg(i)) : ZDekScript::mathMin(r, arg(i));
            *out = Value::number(r);
            return true;
        }
        using Fn = double (*)(double);
        // Each function here takes its first argument and ignores further ones. Rounding is
        // floor(x + 0.5), so halves go up: 2.5 gives 3 and -2.5 gives -2, where std::round would
        // give -3.
        static const std::pair<const char *, Fn> unary[] = {
            {"abs", [](double x) { return std::fabs(x); }},   {"floor", [](double x) { return std::floor(x); }},
            {"ceil", [](double x) { return std::ceil(x); }},  {"sqrt", [](double x) { return std::sqrt(x); }},
            {"round", [](double x) { return std::floor(x + 0.5); }},
        };
        for (auto &[n, fn] : unary)
            if (name == n) {
                *out = Value::number(fn(arg(0)));
                return true;
            }
        js_->throwError(ZJSEngine::TypeError, ZString::fromUtf8("Math." + name + " is not a function"));
        return false;
    }
    if (base.kind() != Value::Object) {
        js_->throwError(ZJSEngine::TypeError, ZString::fromUtf8("Cannot call method '" + name + "' of " +
                                                               (base.kind() == Value::Null ? "null" : "a non-object")));
        return false;
    }
    const ZMetaMethodDecl *m = base.object()->metaObject()->findMethod(name);
    if (!m || !m->invoke) {
        js_->throwError(ZJSEngine::TypeError, ZString::fromUtf8(std::string(base.object()->metaObject()->className()) +
                                                               "." + name + " is not a function"));
        return false;
    }
    // The count must match exactly: missing arguments are not filled in and extra ones are not
    // dropped.
    if (args.size() != m->parameterTypes.size()) {
        js_->throwError(ZJSEngine::TypeError, ZString::fromUtf8(name + ": wrong number of arguments"));
        return false;
    }
    // `holders` owns the converted arguments and `argv` points into them, so both get their full
    // size first and are not grown later. Slot 0 is for the result and the arguments follow: for
    // f(a, b), argv is {result, a, b}.
    std::vector<ZVariant> holders(args.size());
    std::vector<void *> argv(args.size() + 1);
    for (size_t i = 0; i < args.size(); ++i) {
        // All arguments are converted before the method is invoked, so a bad second argument
        // cannot leave a call half done. The message counts from 1.
        if (!valueToVariant(args[i], m->parameterTypes[i], &holders[i])) {
            js_->throwError(ZJSEngine::TypeError, ZString::fromUtf8(name + ": argument " + std::to_string(i + 1) +
                                                                   " is not a " + describeType(m->parameterTypes[i])));
            return false;
        }
        argv[i + 1] = holders[i].data();
    }
    ZVariant result(m->returnType);
    // A method without a return value gets a null result slot, and the same null makes the call
    // yield undefined below.
    argv[0] = m->returnType.isValid() && m->returnType != ZMetaType::fromType<void>() ? result.data() : nullptr;
    if (!m->invoke(base.object(), argv.data())) {
        js_->throwError(ZJSEngine::TypeError, ZString::fromUtf8(name + " failed"));
        return false;
    }
    // A method whose result is any value (an item model's data) gives what that value holds.
    *out = argv[0] ? valueFromStorage(result.metaType(), result.constData()) : Value::undefined();
    return true;
}

namespace {
// An element of a list the script writes, as a list value holds it: the plain value itself.
ZVariant listElement(const Value &v) {
    ZVariant held;
    // Converting to the ZVariant type yields a variant inside a variant; the lines below take off
    // the outer one. A value that cannot be converted becomes an empty variant, so the list keeps
    // its length and the other elements their positions.
    if (!valueToVariant(v, ZMetaType::fromType<ZVariant>(), &held)) return {};
    const ZVariant *inner = held.get<ZVariant>();
    return inner ? *inner : ZVariant();
}

// Integers and doubles count as one kind and compare by value, so 1 === 1.0 holds and NaN equals
// nothing. Booleans are kept out of that, so true === 1 is false. Otherwise the kinds must match
// first, which makes null === undefined false.
bool strictEqual(const Value &a, const Value &b) {
    if (a.isNumeric() && a.kind() != Value::Bool && b.isNumeric() && b.kind() != Value::Bool) {
        if (a.kind() == Value::Int && b.kind() == Value::Int) return a.intValue() == b.intValue();
        return a.toNumber() == b.toNumber();
    }
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case Value::Undefined:
    case Value::Null: return true;
    case Value::Bool: return a.boolValue() == b.boolValue();
    case Value::String: return a.text() == b.text();
    case Value::Object: return a.object() == b.object();
    case Value::Variant: return a.variantValue() == b.variantValue();
    // Import namespaces have no element type, so it takes the alias to tell two of them apart.
    case Value::Type: return a.elementType() == b.elementType() && a.alias() == b.alias();
    default: return true;
    }
}

// Null and undefined equal each other and nothing else, so null == 0 is false. Two strings compare
// as text, so "1" == "1.0" is false, while a string and a number compare as numbers, so "1" == 1
// is true. Booleans count as numeric here: true == 1 holds.
bool looseEqual(const Value &a, const Value &b) {
    bool an = a.kind() == Value::Null || a.kind() == Value::Undefined;
    bool bn = b.kind() == Value::Null || b.kind() == Value::Undefined;
    if (an || bn) return an && bn;
    if (a.kind() == Value::String && b.kind() == Value::String) return a.text() == b.text();
    if ((a.isNumeric() || a.kind() == Value::String) && (b.isNumeric() || b.kind() == Value::String))
        return a.toNumber() == b.toNumber();
    return strictEqual(a, b);
}

// The operand conversions of operators.def; `apply` is the operator's spelling.
template <typename Apply> Value applyNumber(const Value &a, const Value &b, Apply apply) {
    return Value::number(apply(a.toNumber(), b.toNumber()));
}
template <typename Apply> Value applyNumber(const Value &a, Apply apply) { return Value::number(apply(a.toNumber())); }
// Both operands are converted to 32 bits before the operator sees them, and the result is an
// integer value, not a double.
template <typename Apply> Value applyInt32(const Value &a, const Value &b, Apply apply) {
    return Value::integer(apply(ZDekScript::toInt32(a.toNumber()), ZDekScript::toInt32(b.toNumber())));
}
// One string operand is enough to make this a concatenation: 1 + 2 is 3, but "1" + 2 is "12".
// `apply` is used just for the numeric case.
template <typename Apply> Value applyAdditive(const Value &a, const Value &b, Apply apply) {
    if (a.kind() != Value::String && b.kind() != Value::String) return applyNumber(a, b, apply);
    ZString s = a.toString();
    s.append(b.toString());
    return Value::string(s);
}
// Strings by code units (their comparison's sign against 0), anything else as numbers (false
// with a NaN).
template <typename Apply> Value applyRelational(const Value &a, const Value &b, Apply apply) {
    // Two strings compare as text, so "10" < "9" is true. With one number among the operands, "10"
    // < 9 compares 10 with 9 and is false.
    if (a.kind() == Value::String && b.kind() == Value::String) return Value::boolean(apply(a.text().view().compare(b.text().view()), 0));
    return Value::boolean(apply(a.toNumber(), b.toNumber()));
}
// Passing `true` as the second operand lets one helper serve both spellings: == gives equal ==
// true, and != gives equal != true.
template <typename Apply> Value applyLoose(const Value &a, const Value &b, Apply apply) {
    return Value::boolean(apply(looseEqual(a, b), true));
}
template <typename Apply> Value applyStrict(const Value &a, const Value &b, Apply apply) {
    return Value::boolean(apply(strictEqual(a, b), true));
}
template <typename Apply> Value applyTruth(const Value &a, Apply apply) { return Value::boolean(apply(a.truthy())); }

// These turn an operator token or a ZDekScript function into a callable for the `apply` parameter.
// They are needed just while operators.def is included below.
#define INFIX(op) [](auto x, auto y) { return x op y; }
#define PREFIX(op) [](auto x) { return op x; }
#define HELPER(name) [](auto... x) { return ZDekScript::name(x...); }

// The operator an instruction computes, applied to the values it pops; false for any other
// instruction.
bool applyOperator(Op op, std::vector<Value> &stack) {
    // Each row of the table becomes one case. The right operand lies on top: for 7 - 2 the stack
    // ends in 7, 2; the 2 is popped and the 7 is overwritten with 5. A unary operator replaces the
    // top value in place. The caller must have made sure that the operands are there.
    switch (op) {
#define BINARY_OPERATOR(name, text, token, precedence, instruction, operands, spelling) \
    case Op::instruction: {                                                            \
        Value b = std::move(stack.back());                                             \
        stack.pop_back();                                                              \
        stack.back() = apply##operands(stack.back(), b, spelling);                     \
        return true;                                                                   \
    }
#define UNARY_OPERATOR(name, text, token, instruction, operands, spelling) \
    case Op::instruction: stack.back() = apply##operands(stack.back(), spelling); return true;
#include "ze/dek/unit/operators.def"
    default: return false;
    }
}

#undef INFIX
#undef PREFIX
#undef HELPER

// Upper bound on instructions per evaluation: bytecode may loop, a binding must not hang.
constexpr uint64_t kInstructionBudget = 1u << 20;

// Upper bounds on a list value, checked as it is built: its elements in all (those of the lists
// it holds included) and how deep lists nest in it. Lists of lists that double at every step
// would otherwise hold more elements than whatever walks them (a print, a view, a comparison)
// could ever visit, and nesting without end a stack to walk and free.
constexpr size_t kMaxListElements = 100000;
constexpr int kMaxListDepth = 64;

// Adds the elements and nesting of `value` to the weight of a list being built; false once a
// bound is passed. A list knows its own weight, so this costs nothing however large it is.
struct ListWeight {
    // Starts at the number of direct elements; add() then adds what the nested lists hold. For
    // [[1, 2], [3]] that is 2 + 2 + 1 = 5 elements at a depth of 2.
    size_t elements = 0;
    int depth = 0; // of the list being built

    bool add(const ZVariant &value) {
        if (const ZDekList *list = ZDekList::in(value)) {
            // Capped at one more than the bound: enough to fail the test below, and small enough
            // that the sum cannot wrap, as the caller stops at the first false.
            elements += std::min(list->elementsInAll(), kMaxListElements + 1);
            depth = std::max(depth, list->depth() + 1);
        }
        return depth <= kMaxListDepth && elements <= kMaxListElements;
    }
};
} // namespace

// Runs one function of the document's bytecode on the stack and locals that all evaluations share.
// `result` is written by Return alone; each false return leaves it as it was.
bool Evaluator::interpret(Evaluation &ev, uint32_t function, Value *result) {
    Document &doc = *ev.document;
    const ZDekUnitView &unit = *doc.view;
    if (function >= unit.functionCount()) {
        js_->throwError(ZJSEngine::ReferenceError, ZStringLiteral("binding refers to a missing function"));
        return false;
    }
    std::span<const uint8_t> code = unit.bytecode(function);
    // The check of a function's bytecode is kept with the document, one slot per function, so it
    // is made on the first run and skipped on later ones.
    if (doc.facts.size() != unit.functionCount()) doc.facts.resize(unit.functionCount());
    std::optional<BytecodeFacts> &checked = doc.facts[function];
    if (!checked) {
        BytecodeLimits limits;
        if (doc.lookupWords.size() != unit.lookupCount()) doc.lookupWords = unit.lookups();
        limits.lookups = doc.lookupWords;
        limits.constantCount = unit.constantCount();
        limits.stringCount = unit.stringCount();
        BytecodeFacts facts;
        // Bytecode that fails the check leaves its slot empty, so each later run checks it again
        // and raises the same error instead of executing it.
        if (auto bad = checkBytecode(code, limits, facts)) {
            js_->throwError(ZJSEngine::SyntaxError, ZString::fromUtf8("bad bytecode: " + *bad));
            return false;
        }
        checked = std::move(facts);
    }
    // This run's values lie above those of the evaluation it runs inside (whose stack and locals
    // stay as they are), and go when it ends, however it ends.
    std::vector<Value> &stack = interpreterStack_;
    // Positions are kept as indices, not pointers or iterators: a nested evaluation may make the
    // shared vectors grow and move their contents.
    const size_t base = stack.size();
    const size_t localBase = interpreterLocals_.size();
    // Made before this run adds anything, so the many early returns below need no cleanup of their
    // own. It removes what lies above the two starting sizes and nothing beneath them.
    struct Unwind {
        Evaluator *d;
        size_t base, localBase;
        ~Unwind() {
            d->interpreterStack_.erase(d->interpreterStack_.begin() + ptrdiff_t(base), d->interpreterStack_.end());
            d->interpreterLocals_.erase(d->interpreterLocals_.begin() + ptrdiff_t(localBase), d->interpreterLocals_.end());
        }
    } unwind{this, base, localBase};
    stack.reserve(base + checked->maxStackDepth + 1);
    // Locals are addressed from `localBase`: with a base of 5, local 3 is slot 8 of the shared
    // vector.
    interpreterLocals_.resize(localBase + checked->localSlots);
    // A local by index; one past those the bytecode declared is made on first use. Nested runs
    // have ended whenever this one touches its locals: they are the last.
    auto local = [&](int64_t index) -> Value & {
        const size_t at = localBase + size_t(index);
        if (at >= interpreterLocals_.size()) interpreterLocals_.resize(at + 1);
        return interpreterLocals_[at];
    };
    // Does not test for an empty stack; it relies on the popCount() test made before each
    // instruction.
    auto pop = [&]() {
        Value v = std::move(stack.back());
        stack.pop_back();
        return v;
    };
    // The operand is the number of a lookup entry, and that entry names the string. LoadString and
    // AsType differ: their operand is the string's number itself.
    auto name = [&](int64_t lookup) -> const std::string & { return doc.str(lookupString(unit.lookup(uint32_t(lookup)))); };

    size_t pc = 0;
    // `pc` is a byte offset into the code, while `steps` counts instructions executed. The budget
    // is 1 << 20, or 1048576 steps, and each turn of a loop in the bytecode uses it up further.
    for (uint64_t steps = 0; steps < kInstructionBudget; ++steps) {
        // Subtracting `base` leaves just the values of this run, so an instruction cannot pop
        // those of the evaluation around it.
        std::optional<Instruction> in = decodeInstruction(code, pc);
        // The bytecode was checked: these hold, but a wrong answer is cheaper than a wild read.
        if (!in || stack.size() - base < size_t(in->popCount())) {
            js_->throwError(ZJSEngine::SyntaxError, ZStringLiteral("bad bytecode"));
            return false;
        }
        // The following instruction is the default; the jumps below overwrite `next`, and `pc`
        // changes after the instruction is done.
        size_t next = pc + in->size;
        ev.instructionPointer = int(next);
        switch (in->op) {
        case Op::LoadUndefined: stack.push_back(Value::undefined()); break;
        case Op::LoadTrue: stack.push_back(Value::boolean(true)); break;
        case Op::LoadFalse: stack.push_back(Value::boolean(false)); break;
        case Op::LoadNull: stack.push_back(Value::null()); break;
        case Op::LoadInt8:
        case Op::LoadInt32: stack.push_back(Value::integer(int32_t(in->operand))); break;
        case Op::LoadConst: {
            // Whole numbers keep the integer kind, which strictEqual() compares without converting
            // to double.
            uint64_t c = unit.constant(uint32_t(in->operand));
            stack.push_back(isIntegerConstant(c) ? Value::integer(constantInteger(c)) : Value::number(decodeConstant(c)));
            break;
        }
        case Op::LoadString: stack.push_back(Value::string(ZString(unit.string(uint32_t(in->operand))))); break;
        // Values that are still on the stack besides the result are removed by `unwind`.
        case Op::Return:
            *result = pop();
            return true;
        case Op::LoadContext: {
            Value v;
            if (!lookupName(ev, name(in->operand), &v, false, uint32_t(in->operand))) return false;
            stack.push_back(std::move(v));
            break;
        }
        case Op::LoadAttachedScope: {
            Value v;
            if (!lookupName(ev, name(in->operand), &v, true)) return false;
            stack.push_back(std::move(v));
            break;
        }
        case Op::LoadAttached: {
            // Unlike LoadAttachedScope, this takes the attached object of the value on the stack,
            // which must be an object, and not that of the scope object.
            Value base = pop();
            std::string n = name(in->operand);
            traceRead("attached", n);
            const ZDekElementType *t = documents_.findAttachedType(doc, NoImportNamespace, n);
            if (!t || !t->attachedCreate || base.kind() != Value::Object) {
                js_->throwError(ZJSEngine::TypeError, ZString::fromUtf8(base.kind() != Value::Object
                                                                           ? "Cannot read attached " + n + " of a non-object"
                                                                           : n + " has no attached properties"));
                return false;
            }
            stack.push_back(Value::object(graph_.attachedObject(base.object(), t)));
            break;
        }
        case Op::GetMember: {
            Value base = pop(), v;
            if (!getMember(ev, base, name(in->operand), &v)) return false;
            stack.push_back(std::move(v));
            break;
        }
        case Op::CallMember: {
            std::vector<Value> args(in->argc);
            // Arguments were pushed from left to right, so they come off last first, and filling
            // from the back restores their order. The object the method belongs to lies beneath
            // them.
            for (size_t k = in->argc; k-- > 0;) args[k] = pop();
            Value base = pop(), v;
            if (!callMember(ev, base, name(in->operand), args, &v)) return false;
            stack.push_back(std::move(v));
            break;
        }
        case Op::Subscript: {
            // The key is on top and the base beneath it. The key is turned into text, so list[2]
            // asks getMember() for "2", the form isArrayIndex() accepts.
            Value key = pop(), base = pop(), v;
            if (!getMember(ev, base, key.toString().toUtf8(), &v)) return false;
            stack.push_back(std::move(v));
            break;
        }
        case Op::AsType: {
            pop(); // the type as read; the operand names it
            Value v = pop();
            traceRead("as", doc.str(uint32_t(in->operand)));
            const ZDekElementType *t = documents_.findElement(doc, doc.str(uint32_t(in->operand)));
            // Anything that does not fit gives null and no error: a value that is no object, an
            // unknown type, or an object of an unrelated class.
            bool ok = v.kind() == Value::Object && t && t->metaObject && v.object()->metaObject()->inherits(t->metaObject);
            stack.push_back(ok ? v : Value::null());
            break;
        }
        case Op::Jump: next = size_t(in->jumpTarget()); break;
        // The condition is popped whether or not the jump is taken. The comparison covers both
        // instructions: JumpIfFalse jumps when `t` is false.
        case Op::JumpIfTrue:
        case Op::JumpIfFalse: {
            bool t = pop().truthy();
            if (t == (in->op == Op::JumpIfTrue)) next = size_t(in->jumpTarget());
            break;
        }
        // Suits operators that may stop after the left operand. In a || b with a = 5,
        // JumpIfTrueKeep jumps and leaves 5 as the result; with a = 0 the value is dropped, so
        // that b can take its place.
        case Op::JumpIfTrueKeep:
        case Op::JumpIfFalseKeep: {
            bool t = stack.back().truthy();
            if (t == (in->op == Op::JumpIfTrueKeep)) next = size_t(in->jumpTarget());
            else stack.pop_back();
            break;
        }
        case Op::MakeList: {
            // The checked bytecode leaves at least `argc` values on the stack here.
            ListWeight weight{in->argc, 1};
            // The weight is taken while the elements are still on the stack, so a list over the
            // bounds is refused before it is built. Only a Variant can hold a nested list; other
            // elements are already counted through `argc`.
            for (size_t k = 0; k < in->argc; ++k) {
                const Value &element = stack[stack.size() - 1 - k];
                if (element.kind() == Value::Variant && !weight.add(element.variantValue())) {
                    js_->throwError(ZJSEngine::RangeError,
                                   ZString::fromUtf8(weight.depth > kMaxListDepth
                                                         ? "list values nest more than " + std::to_string(kMaxListDepth) + " deep"
                                                         : "a list value holds more than " + std::to_string(kMaxListElements) +
                                                               " elements in all"));
                    return false;
                }
            }
            std::vector<ZVariant> elements(in->argc);
            // The last element is on top, so filling from the back gives the order in which they
            // were pushed. With an `argc` of 0 the result is an empty list.
            for (size_t k = in->argc; k-- > 0;) elements[k] = listElement(pop());
            stack.push_back(Value::variant(ZVariant::fromValue(ZDekList(std::move(elements)))));
            break;
        }
        case Op::Dup: stack.push_back(stack.back()); break;
        case Op::Pop: stack.pop_back(); break;
        case Op::LoadLocal: stack.push_back(local(in->operand)); break;
        case Op::StoreLocal: {
            // The value leaves the stack, so an assignment that is also used as a value needs a
            // Dup before it.
            Value v = pop();
            local(in->operand) = std::move(v);
            break;
        }
        default:
            // The operators, from their table.
            if (!applyOperator(in->op, stack)) {
                js_->throwError(ZJSEngine::SyntaxError,
                               ZString::fromUtf8("unsupported instruction " + std::string(in->info->name)));
                return false;
            }
            break;
        }
        pc = next;
    }
    // Reached just when the budget is used up, as each other way out returns from inside the loop.
    // The evaluation then fails with an error instead of hanging.
    js_->throwError(ZJSEngine::RangeError, ZStringLiteral("binding evaluation did not finish"));
    return false;
}

} // namespace ZDekPrivate
