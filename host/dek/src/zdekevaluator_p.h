// The evaluator: runs a binding's or handler's function (native from the binding table, else the
// interpreter), makes its tracked reads, converts its result, and keeps the evaluations in
// progress, the lookup trace and the errors reported. Private to libZe6Dek.
#pragma once

#include "zdekbinding_p.h"
#include "zdekbindinggraph_p.h"
#include "zdekdocument_p.h"
#include "zdekdocumentcache_p.h"
#include "zdekvalue_p.h"

#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekengine.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZDekPrivate {

class Evaluator;

// The binding context handed to native binding functions.
struct NativeFrame : AOTCompiledContext {
    Evaluator *evaluator = nullptr;
    BindingGraph *graph = nullptr;
    Evaluation *evaluation = nullptr;
    const ZMetaObject *scopeMeta = nullptr; // thisObject's, looked up once per evaluation
    bool scopeWatched = false;              // this engine watches thisObject
    // The document's lookup entries (fixed in number once it is loaded).
    LookupEntry *lookups = nullptr;
    size_t lookupCount = 0;
};

class Evaluator {
public:
    Evaluator(ZDekEngine *engine, DocumentCache &documents, BindingGraph &graph);
    Evaluator(const Evaluator &) = delete;
    Evaluator &operator=(const Evaluator &) = delete;

    ZDekEngine *engine() const noexcept { return q_; }
    DocumentCache &documents() const noexcept { return documents_; }

    // ---- evaluating ----
    // The value type a binding's result is converted to (its property's, or its field's), given
    // the declaration of its property.
    static ZMetaType bindingTargetType(const Binding *binding, const ZMetaPropertyDecl *decl);
    // Runs the function of the current evaluation `ev` (native or interpreted), converted to
    // `targetType`. Writes *out only when it succeeds.
    bool compute(Evaluation &ev, ZMetaType targetType, ZVariant *out, ZDekEngine::ValueSource *source);
    // One evaluation of `binding`, without writing the result and without touching its
    // dependencies.
    bool evaluateOnce(Binding *binding, ZVariant *result);
    // Runs a signal handler's function for `scope` (its reads make no dependencies; an error is
    // reported like a binding's).
    void runHandler(const std::shared_ptr<Document> &doc, uint32_t function, uint32_t location,
                    const std::shared_ptr<Context> &ctx, ZObject *scope, const std::string &name);
    // Whether an evaluation of `binding` is in progress.
    bool isRunning(const Binding *binding) const {
        for (const Evaluation *ev = current_; ev; ev = ev->outer)
            if (ev->binding == binding) return true;
        return false;
    }
    // Whether a running evaluation of `binding` has read (object, property) so far.
    bool readNow(const Binding *binding, const ZObject *object, int property) const;
    // The binding's dependencies change: its running evaluations that have only counted their
    // reads write them out first.
    void materializeReads(const Binding *binding) {
        for (Evaluation *ev = current_; ev; ev = ev->outer)
            if (ev->binding == binding) ev->reads.materialize();
    }
    // An object went: the running evaluations forget what they read of it (its address may be
    // reused), and the trace names it by its class.
    void forgetObject(const ZObject *object);

    // ---- reads shared by the interpreter and the binding context ----
    bool tracing() const noexcept { return trace_; }
    void setTracing(bool on) { trace_ = on; }
    std::vector<ZDekEngine::TraceEntry> takeTrace();
    void traceRead(const char *kind, const std::string &name, const char *owner = nullptr, bool failed = false);
    void traceFailed(const char *kind, const std::string &name) { traceRead(kind, name, nullptr, true); }
    bool readTracked(ZObject *object, int property, Value *out);
    // Inline: every native read comes through here.
    [[gnu::always_inline]] bool readTrackedInto(ZObject *object, int property, void *out) {
        if (!object) return false;
        graph_.observe(object);
        if (graph_.hasQueued() && !graph_.settle(object, property)) return false;
        if (current_) current_->noteRead(object, property);
        return object->readProperty(property, out);
    }
    static ZObject *findId(const Context *ctx, const std::string &name);
    // The singleton `name` of the document's imports under `alias` (watched), or null.
    ZObject *importedSingleton(const Document &doc, const std::string &alias, const std::string &name);

    // ---- errors ----
    void reportError(const std::string &message);
    void addWarning(std::string message) { warnings_.push_back(std::move(message)); }
    std::vector<std::string> takeWarnings() { return std::exchange(warnings_, {}); }
    // The first error reported since the last call is left in the script engine (unless one is
    // there already).
    void raiseReportedError();

private:
    friend class RunningEvaluation;
    bool computeNative(Evaluation &ev, const AOTBindingEntry &entry, ZMetaType targetType, ZVariant *out);
    // A native function's result in `storage` (of type `rt`, destroyed here) converted to `targetType`.
    bool convertNative(Evaluation &ev, ZMetaType rt, void *storage, ZMetaType targetType, ZVariant *out);
    // A computed value given to the binding's target, converted to `targetType`; `from()` names
    // what the value was for the error when it does not convert.
    template <typename DescribeFrom>
    bool assignComputed(Evaluation &ev, const Value &v, ZMetaType targetType, ZVariant *out, DescribeFrom from);
    bool interpret(Evaluation &ev, uint32_t function, Value *result);
    // Resolves an unqualified name in the evaluation's scope.
    // `lookup`: the unit's lookup entry that names it, when there is one.
    bool lookupName(Evaluation &ev, const std::string &name, Value *out, bool attachedScope = false,
                    uint32_t lookup = UINT32_MAX);
    bool getMember(Evaluation &ev, const Value &base, const std::string &name, Value *out);
    bool callMember(Evaluation &ev, const Value &base, const std::string &name, std::vector<Value> &args, Value *out);

    ZDekEngine *q_;
    ZJSEngine *js_;
    DocumentCache &documents_;
    BindingGraph &graph_;
    Evaluation *current_ = nullptr;
    uint64_t evaluations_ = 0; // evaluations begun, for their serials
    bool trace_ = false;
    std::vector<ZDekEngine::TraceEntry> traceLog_;
    // Objects the trace names, with their class (read while they live): their entries lose the
    // address when they go.
    std::unordered_map<const ZObject *, const char *> tracedObjects_;
    std::vector<std::string> warnings_;
    ZString firstError_;
    // The interpreter's operand stack and locals, kept for the engine's life: a nested run works
    // above the values of the run it is nested in, and leaves them as they were.
    std::vector<Value> interpreterStack_;
    std::vector<Value> interpreterLocals_;
};

// One evaluation while it runs: set up from its binding (an error left from before cleared), and
// the evaluator's current evaluation, linked to the one it runs inside, until it ends. Removing a
// running binding and forgetting a destroyed object's reads both walk that chain.
class RunningEvaluation {
public:
    RunningEvaluation(Evaluator &evaluator, Binding *binding) : e_(&evaluator) {
        if (evaluator.js_->hasError()) evaluator.js_->catchError();
        ev.binding = binding;
        ev.document = binding->document();
        ev.context = binding->context.get();
        ev.scope = binding->scope;
        ev.reads.expect(binding->deps, binding->depsVersion);
        ev.outer = evaluator.current_;
        ev.serial = ++evaluator.evaluations_;
        evaluator.current_ = &ev;
        ++binding->running;
    }
    ~RunningEvaluation() { end(); }
    RunningEvaluation(const RunningEvaluation &) = delete;
    RunningEvaluation &operator=(const RunningEvaluation &) = delete;
    // It is the current evaluation no longer; what it computed stays readable in `ev`.
    void end() noexcept {
        if (!e_) return;
        --ev.binding->running;
        e_->current_ = ev.outer;
        e_ = nullptr;
    }
    Evaluation ev;

private:
    Evaluator *e_;
};

} // namespace ZDekPrivate
