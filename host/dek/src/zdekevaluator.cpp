// Evaluations: a binding's function run natively from its document's binding table or by the
// interpreter, its result converted to its target's type, and signal handlers run the same way.
#include "zdekevaluator_p.h"

#include <cstring>

namespace ZDekPrivate {

Evaluator::Evaluator(ZDekEngine *engine, DocumentCache &documents, BindingGraph &graph)
    : q_(engine), js_(engine->jsEngine()), documents_(documents), graph_(graph) {}

bool Evaluator::readNow(const Binding *binding, const ZObject *object, int property) const {
    const Evaluation::Reads::Read key{const_cast<ZObject *>(object), property};
    for (const Evaluation *ev = current_; ev; ev = ev->outer)
        if (ev->binding == binding && ev->reads.contains(key.object, key.property)) return true;
    return false;
}

void Evaluator::forgetObject(const ZObject *object) {
    if (auto traced = tracedObjects_.empty() ? tracedObjects_.end() : tracedObjects_.find(object);
        traced != tracedObjects_.end()) {
        // Its reads stay in the trace under its class, not under an address another object may take.
        for (ZDekEngine::TraceEntry &e : traceLog_)
            if (e.object == object) e.object = nullptr, e.destroyedClass = traced->second;
        tracedObjects_.erase(traced);
    }
    for (Evaluation *ev = current_; ev; ev = ev->outer) ev->reads.forget(object);
}

std::vector<ZDekEngine::TraceEntry> Evaluator::takeTrace() {
    tracedObjects_.clear();
    return std::exchange(traceLog_, {});
}

void Evaluator::reportError(const std::string &message) {
    warnings_.push_back(message);
    if (firstError_.isNull()) firstError_ = ZString::fromUtf8(message);
}

void Evaluator::raiseReportedError() {
    if (!firstError_.isNull() && !js_->hasError()) js_->throwError(firstError_);
    firstError_ = ZString();
}

ZMetaType Evaluator::bindingTargetType(const Binding *binding, const ZMetaPropertyDecl *decl) {
    ZMetaType targetType = decl ? decl->type : ZMetaType();
    if (binding->hasField() && decl) {
        const ZMetaObject *vm = decl->type.metaObject();
        int fi = vm ? vm->indexOfProperty(binding->field()) : -1;
        targetType = fi >= 0 ? vm->property(fi)->type : ZMetaType();
    }
    return targetType;
}

namespace {
// An undefined value resets a resettable property (a width back to the implicit width); for any
// other it is an error of the assignment.
bool resettable(const Evaluation &ev) {
    const Binding *b = ev.binding;
    if (!b || b->hasField() || !b->target) return false;
    const ZMetaPropertyDecl *decl = b->target->metaObject()->property(b->property);
    return decl && (decl->flags & ZMetaPropertyDecl::Resettable);
}
} // namespace

namespace {
// The types of native results stored as they are: numbers and flags.
enum class ScalarResult { None, Double, Int, Bool };
ScalarResult scalarResultOf(ZMetaType t) {
    return t == ZMetaType::fromType<double>() ? ScalarResult::Double
           : t == ZMetaType::fromType<int>()  ? ScalarResult::Int
           : t == ZMetaType::fromType<bool>() ? ScalarResult::Bool
                                              : ScalarResult::None;
}
// Stores a number or flag computed natively: in place when `out` holds one of its type already.
template <typename T> void storeScalar(ZVariant *out, const void *value) {
    T v;
    std::memcpy(&v, value, sizeof v);
    if (out->metaType() == ZMetaType::fromType<T>()) std::memcpy(out->data(), &v, sizeof v);
    else *out = ZVariant::fromValue(v);
}
} // namespace

// Inline in compute(), its one caller.
[[gnu::always_inline]] inline bool Evaluator::computeNative(Evaluation &ev, const AOTBindingEntry &entry, ZMetaType targetType, ZVariant *out) {
    NativeFrame frame;
    frame.compilationUnit = ev.document;
    frame.thisObject = ev.scope;
    frame.scopeMeta = ev.scope ? ev.scope->metaObject() : nullptr;
    frame.scopeWatched = ev.scope && ev.scope->objectData()->watcher == &graph_;
    frame.engine = js_;
    frame.evaluator = this;
    frame.graph = &graph_;
    frame.evaluation = &ev;
    frame.lookups = ev.document->lookups.data();
    frame.lookupCount = ev.document->lookups.size();
    const ZMetaType rt = entry.returnType;
    // A number or flag of the target's own type (most bindings) is stored as it is, with no
    // detour through a script value.
    if (const ScalarResult scalar = rt == targetType ? scalarResultOf(rt) : ScalarResult::None;
        scalar != ScalarResult::None) {
        alignas(8) unsigned char value[8];
        entry.functionPtr(&frame, value, nullptr);
        if (js_->hasError() || ev.undefinedResult) return convertNative(ev, rt, value, targetType, out);
        if (scalar == ScalarResult::Double) storeScalar<double>(out, value);
        else if (scalar == ScalarResult::Int) storeScalar<int>(out, value);
        else storeScalar<bool>(out, value);
        return true;
    }
    if (!rt.isValid() || rt == ZMetaType::fromType<void>()) {
        entry.functionPtr(&frame, nullptr, nullptr);
        return false; // a handler computes no value
    }
    alignas(16) unsigned char small[64];
    std::vector<unsigned char> big;
    void *storage = small;
    if (rt.sizeOf() > sizeof small || rt.alignOf() > 16) {
        big.resize(rt.sizeOf() + rt.alignOf());
        storage = big.data() + (rt.alignOf() - reinterpret_cast<uintptr_t>(big.data()) % rt.alignOf()) % rt.alignOf();
    }
    entry.functionPtr(&frame, storage, nullptr);
    // The function constructed its result (its type's default on an error). A value already of
    // the target's type (or a variant holding one) converts to itself: no detour through a script
    // value. A variant target converts what it is given.
    if (!js_->hasError() && !ev.undefinedResult && targetType != ZMetaType::fromType<ZVariant>()) {
        if (rt == targetType) {
            *out = ZVariant(rt, storage);
            rt.destruct(storage);
            return true;
        }
        if (auto *held = rt == ZMetaType::fromType<ZVariant>() ? static_cast<ZVariant *>(storage) : nullptr;
            held && held->isValid() && held->metaType() == targetType) {
            *out = std::move(*held);
            rt.destruct(storage);
            return true;
        }
    }
    return convertNative(ev, rt, storage, targetType, out);
}

bool Evaluator::convertNative(Evaluation &ev, ZMetaType rt, void *storage, ZMetaType targetType, ZVariant *out) {
    Value v = valueFromStorage(rt, storage);
    rt.destruct(storage);
    if (js_->hasError()) return false;
    if (ev.undefinedResult) v = Value::undefined();
    return assignComputed(ev, v, targetType, out, [&] { return describeType(rt); });
}

template <typename DescribeFrom>
bool Evaluator::assignComputed(Evaluation &ev, const Value &v, ZMetaType targetType, ZVariant *out, DescribeFrom from) {
    // An undefined value resets a property that can be reset.
    if (v.kind() == Value::Undefined && resettable(ev)) {
        ev.resetTarget = true;
        return true;
    }
    if (valueToVariant(v, targetType, out)) return true;
    js_->throwError(ZJSEngine::TypeError, ZString::fromUtf8("Unable to assign " + from() + " to " + describeType(targetType)));
    return false;
}

ZDEK_HOT bool Evaluator::compute(Evaluation &ev, ZMetaType targetType, ZVariant *out, ZDekEngine::ValueSource *source) {
    Binding *binding = ev.binding;
    const std::vector<const AOTBindingEntry *> &table = ev.document->native;
    const AOTBindingEntry *entry = documents_.useTables() && binding->function < table.size() ? table[binding->function] : nullptr;
    if (entry) {
        *source = ZDekEngine::Native;
        return computeNative(ev, *entry, targetType, out);
    }
    *source = ZDekEngine::Interpreted;
    Value v;
    if (!interpret(ev, binding->function, &v)) return false;
    // A handler's value is dropped.
    if (targetType == ZMetaType::fromType<void>()) return true;
    return assignComputed(ev, v, targetType, out, [&] {
        static const char *kinds[] = {"undefined", "null", "bool", "int", "number", "string", "object", "value", "type", "Math"};
        return std::string(kinds[v.kind()]);
    });
}


void Evaluator::runHandler(const std::shared_ptr<Document> &doc, uint32_t function, uint32_t location,
                            const std::shared_ptr<Context> &ctx, ZObject *scope, const std::string &name) {
    Binding handler;
    handler.target = scope;
    handler.function = function;
    handler.location = location;
    handler.context = ctx;
    handler.scope = scope;
    RunningEvaluation running(*this, &handler);
    running.ev.document = doc.get();
    ZDekEngine::ValueSource source;
    ZVariant out;
    compute(running.ev, ZMetaType::fromType<void>(), &out, &source);
    running.end();
    if (js_->hasError()) {
        std::string message = doc->where(location) + ": " + name + ": " + js_->errorMessage().toUtf8();
        js_->catchError();
        reportError(message);
    }
}

ZDEK_HOT bool Evaluator::evaluateOnce(Binding *binding, ZVariant *result) {
    if (!result) {
        ZVariant unused;
        return evaluateOnce(binding, &unused);
    }
    RunningEvaluation running(*this, binding); // its reads are compared only, never kept
    ZDekEngine::ValueSource source;
    // compute() writes its value only when it succeeds: straight into the caller's variant.
    bool ok = compute(running.ev, bindingTargetType(binding, binding->target->metaObject()->property(binding->property)), result,
                      &source);
    running.end();
    if (ok && running.ev.resetTarget) *result = ZVariant(); // undefined
    if (binding->dead) { // replaced while it ran
        delete binding;
        return false;
    }
    return ok;
}

} // namespace ZDekPrivate
