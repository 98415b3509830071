// The engine's data: its documents, instances, bindings and the objects it watches, and the
// operations the loader, the builder of object trees, the interpreter and the
// binding context share. Private to libZe6Dek.
#pragma once

#include "zdekbinding_p.h"
#include "zdekdocument_p.h"
#include "zdekdocumentcache_p.h"
#include "zdekstates_p.h"
#include "zdekvalue_p.h"

#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ZDekPrivate {

// The binding context handed to native binding functions.
struct NativeFrame : AOTCompiledContext {
    EngineData *d = nullptr;
    Evaluation *evaluation = nullptr;
    const ZMetaObject *scopeMeta = nullptr; // thisObject's, looked up once per evaluation
    bool scopeWatched = false;              // this engine watches thisObject
    // The document's lookup entries (fixed in number once it is loaded).
    LookupEntry *lookups = nullptr;
    size_t lookupCount = 0;
};

class EngineData : public ZPropertyObserver {
public:
    explicit EngineData(ZDekEngine *q);
    ~EngineData() override;

    ZDekEngine *q;
    ZJSEngine *js;
    bool trace = false;
    std::vector<ZDekEngine::TraceEntry> traceLog;
    uint64_t evaluations = 0; // evaluations begun, for their serials
    // Objects the trace names, with their class (read while they live): their entries lose the
    // address when they go.
    std::unordered_map<const ZObject *, const char *> tracedObjects;
    std::vector<std::string> warnings;

    std::vector<ZPointer<ZObject>> roots; // instances handed out, deleted with the engine
    size_t pruneRootsAt = 64;             // the size at which entries of deleted instances go
    void addRoot(ZObject *root);
    DocumentCache documents;

    // ---- object trees ----
    // A required property of the root named like a context property takes its value from it (a
    // view's delegate its model's roles, an application its initial properties).
    ZObject *instantiate(const std::shared_ptr<Document> &doc, uint32_t object, ZObject *parent,
                         const std::shared_ptr<Context> &outer, const std::map<std::string, ZVariant> &contextProperties,
                         std::string *error, const std::map<std::string, ZVariant> *offered = nullptr);
    ZObject *attachedObject(ZObject *attachee, const ZDekElementType *type);
    // Builds nest through sub-documents, inline components and the delegates that views and
    // repeaters make while a build's bindings run: one depth bounds them all (each build under
    // way counts one, and so does each object being built). What each nested build makes is
    // named, so that the refusal names the chain; once refused, every build under way fails with
    // the same message, so that the nesting unwinds at once instead of each level trying its next
    // row again.
    struct Nesting {
        int depth = 0;
        // What the nested builds make, outermost first, each with how many times over it nests
        // in itself directly (a delegate that makes itself).
        std::vector<std::pair<std::string, int>> builds;
        std::string refusal;             // set at the limit, until the outermost level ends
    } nesting;
    static constexpr int kMaxNestingDepth = 48;
    // One level of nesting while it lives; `build` names a build (empty: an object within one).
    // refused() past the limit or after a refusal: the level then counts nothing.
    class NestingLevel {
    public:
        NestingLevel(EngineData *d, std::string build);
        ~NestingLevel();
        NestingLevel(const NestingLevel &) = delete;
        NestingLevel &operator=(const NestingLevel &) = delete;
        bool refused() const { return refused_; }

    private:
        EngineData *d_;
        bool refused_ = false, named_ = false, repeated_ = false;
    };

    // ---- bindings ----
    uint64_t nextBindingId = 1;
    // While an instance is built: the block its bindings and watched objects are made in (null
    // when its document's last instance made none), and the bytes of those made for it so far.
    InstanceBlock *instanceBlock = nullptr;
    size_t instanceBytes = 0;
    // The live bindings, each in a slot it keeps for its life (a freed slot is reused): a binding
    // is found again by its slot and id, with no map node of its own.
    std::vector<std::unique_ptr<Binding>> bindingSlots;
    std::vector<uint32_t> freeBindingSlots;
    size_t liveBindings = 0;
    // The binding made with `id` in `slot`, when it still lives.
    Binding *liveBinding(uint32_t slot, uint64_t id) const {
        return slot < bindingSlots.size() && bindingSlots[slot] && bindingSlots[slot]->id == id ? bindingSlots[slot].get()
                                                                                               : nullptr;
    }
    bool isLive(const Binding *binding) const {
        return binding->slot < bindingSlots.size() && bindingSlots[binding->slot].get() == binding;
    }
    Binding *adoptBinding(std::unique_ptr<Binding> binding);
    // Gives up the ownership of a live binding (null when it is not one) and frees its slot.
    std::unique_ptr<Binding> releaseBinding(Binding *binding);
    // The objects it watches; an object whose watcher slot another engine holds is found in
    // `foreignWatched`.
    std::vector<WatchedObject *> watchedObjects;
    std::unordered_map<const ZObject *, WatchedObject *> foreignWatched;
    WatchedObject *findWatched(const ZObject *object) const {
        ZObjectData *data = object->objectData();
        if (data->watcher == this) return static_cast<WatchedObject *>(data->watcherData);
        if (foreignWatched.empty()) return nullptr;
        auto it = foreignWatched.find(object);
        return it == foreignWatched.end() ? nullptr : it->second;
    }
    // The watched object of `object`, made (and the object watched) on first use.
    WatchedObject &watched(ZObject *object) {
        if (WatchedObject *r = findWatched(object)) return *r;
        return *addWatched(object);
    }
    WatchedObject *addWatched(ZObject *object);
    // Each id a document gave an object, once: a watched object points at its own (an
    // object costs no map node for its id).
    std::unordered_set<std::string> idNames;
    void setObjectId(ZObject *object, const std::string &id) {
        auto known = idNames.find(id);
        watched(object).id = &*(known != idNames.end() ? known : idNames.insert(id).first);
    }
    // The id a type's own document gives its root names it only inside that document: made as an
    // element of another document, the object has the id that document gives it, or none.
    void forgetObjectId(const ZObject *object) {
        if (WatchedObject *r = object ? findWatched(object) : nullptr) r->id = nullptr;
    }

    // How each property got its value, kept by the watched objects: set (the object watched from then
    // on), cleared back to Default (how a property stands that nothing set) and read.
    void setSource(ZObject *object, int property, ZDekEngine::ValueSource source) {
        watched(object).setSource(property, source, instanceBlock, &instanceBytes);
    }
    void clearSource(const ZObject *object, int property) {
        if (WatchedObject *r = findWatched(object)) r->clearSource(property);
    }
    ZDekEngine::ValueSource sourceOf(const ZObject *object, int property) const {
        const WatchedObject *r = object ? findWatched(object) : nullptr;
        return r ? r->source(property) : ZDekEngine::Default;
    }
    // The binding of (target, property, field); null when there is none.
    Binding *bindingOf(const ZObject *target, int property, const std::string &field) const {
        const WatchedObject *r = target ? findWatched(target) : nullptr;
        return r ? r->binding(property, field) : nullptr;
    }
    bool hasBinding(const ZObject *target, int property, const std::string &field = {}) const {
        return bindingOf(target, property, field) != nullptr;
    }

    // Bindings waiting to run: a heap in dependency order (the lowest rank on top, then the
    // smallest id, which is creation order), so that a binding runs after the bindings whose
    // properties it read. A binding leaves it when it is removed; an entry whose ticket is not its
    // binding's current one is stale (the binding ran early, or its rank rose) and is skipped. The
    // causes of a queued binding wait in the binding itself.
    struct QueueEntry {
        uint32_t rank;
        uint32_t ticket;
        uint64_t id;
        Binding *binding;
        bool operator>(const QueueEntry &o) const noexcept { return rank != o.rank ? rank > o.rank : id > o.id; }
    };
    std::vector<QueueEntry> queue;
    size_t queuedBindings = 0; // bindings waiting (the queue may also hold stale entries)
    void schedule(Binding *binding, uint32_t byCause);
    void enqueue(Binding *binding);
    // Takes a queued binding out of the queue and evaluates it, its causes being the cause of its writes.
    void runQueued(Binding *binding);
    // A read of (object, property) while its own binding waits in the queue: that binding runs
    // first, so that the read sees its value and its reader need not run again (at creation, where
    // the bindings of a tree wait together, and wherever a change reaches a binding before what
    // it reads). Nested up to a depth; false when the object went meanwhile.
    bool settle(ZObject *object, int property);
    int settleDepth = 0;
    static constexpr int kMaxSettleDepth = 64;
    // Whether a running evaluation of `binding` has read (object, property) so far.
    bool readNow(const Binding *binding, const ZObject *object, int property) const;
    // A binding's rank is above that of every binding whose property it read; a raised rank
    // raises its readers' in turn.
    void rankAfterReads(Binding *binding);
    std::vector<Binding *> rankScratch; // the bindings whose readers rankAfterReads raises next
    // Why bindings run during a flush: one node per evaluation, linked to the nodes of the
    // evaluations whose writes queued it. A binding that a write would queue again although its
    // own evaluation led to that write is a loop. The graph lives for one flush and keeps its
    // storage; unlike sets of causes copied from binding to binding, a long chain of bindings
    // costs one node per binding.
    struct CauseNode {
        uint64_t binding; // its id (an address may be reused within a flush)
        uint32_t from;    // its first link
        uint32_t mark;    // of the last search that reached it
    };
    struct CauseLink {
        uint32_t node;
        uint32_t next;
    };
    std::vector<CauseNode> causeNodes;
    std::vector<CauseLink> causeLinks;
    std::vector<uint32_t> causeSearch;
    uint32_t causeMark = 0;
    uint32_t cause = kCauseNone; // the node of the evaluation whose writes are being made now
    uint32_t flushSerial = 1;
    // Whether `binding`'s evaluation in this flush led to the writes being made now.
    bool causedBy(const Binding *binding);
    bool flushing = false;
    // Rounds of one flush, each ending with the layouts its bindings changed; more is a loop.
    static constexpr int kMaxLayoutRounds = 64;
    void dropQueueAsLayoutLoop();
    Binding *writingBinding = nullptr;
    int suppressAppWrites = 0;
    ZString firstError;
    Evaluation *current = nullptr;
    // The object observe() saw last: reads of a binding mostly come from one object, and this
    // spares them the lookup of its watched object. Cleared when that object goes (its address may be reused).
    ZObject *lastObserved = nullptr;

    void observe(ZObject *object);
    // `fieldName`: the string of the context's document naming the field bound, or kNoField.
    Binding *addBinding(ZObject *target, int property, uint32_t fieldName, uint32_t function, uint32_t location,
                        const std::shared_ptr<Context> &ctx, ZObject *scope);
    void removeBinding(const ZObject *target, int property, const std::string &field = {});
    void removeBinding(Binding *binding);
    // A binding enters the watched objects of its target and scope, and leaves them with its reader
    // links and its place in the queue (removal, or a state taking it out for a while).
    void enterTables(Binding *binding);
    void leaveTables(Binding *binding);
    void unlinkDeps(Binding *binding);
    void linkDeps(Binding *binding, const Evaluation::Reads &reads);
    void run(Binding *binding);
    void flush();
    void evaluate(Binding *binding);
    // The value type a binding's result is converted to (its property's, or its field's).
    ZMetaType bindingTargetType(const Binding *binding) const;
    // Runs the binding's function (native or interpreted) for `ev`, converted to `targetType`.
    // Writes *out only when it succeeds.
    bool compute(Evaluation &ev, ZMetaType targetType, ZVariant *out, ZDekEngine::ValueSource *source);
    bool computeNative(Evaluation &ev, const AOTBindingEntry &entry, ZMetaType targetType, ZVariant *out);
    // A native function's result in `storage` (of type `rt`, destroyed here) converted to `targetType`.
    bool convertNative(Evaluation &ev, ZMetaType rt, void *storage, ZMetaType targetType, ZVariant *out);
    // A computed value given to the binding's target, converted to `targetType`; `from()` names
    // what the value was for the error when it does not convert.
    template <typename DescribeFrom>
    bool assignComputed(Evaluation &ev, const Value &v, ZMetaType targetType, ZVariant *out, DescribeFrom from);
    // One evaluation of the binding of (object, property), without writing the result and without
    // touching its dependencies.
    bool evaluateOnce(ZObject *object, int property, ZVariant *result);
    void reportError(const std::string &message);
    // A binding loop that host code finds (a view whose model its own rows write): reported at
    // the binding of (object, property), or at the object when the property has none.
    void reportLoop(const ZObject *object, int property, const std::string &through);
    // Runs a signal handler's function for `scope` (its reads make no dependencies; an error is
    // reported like a binding's).
    void runHandler(const std::shared_ptr<Document> &doc, uint32_t function, uint32_t location,
                    const std::shared_ptr<Context> &ctx, ZObject *scope, const std::string &name);
    // Writes a value the engine computed (initialisers of read-only properties included).
    bool engineWrite(ZObject *target, int property, const std::string &field, const ZVariant &value);
    bool engineWrite(ZObject *target, int property, const std::string &field, ZVariant &&value);
    // `givenUp`: what may be moved into the property (`value` itself, or null to copy it).
    bool engineWrite(ZObject *target, int property, const std::string &field, const ZVariant &value,
                     ZVariant *givenUp);

    // ---- reads shared by the interpreter and the binding context ----
    void traceRead(const char *kind, const std::string &name, const char *owner = nullptr, bool failed = false);
    void traceFailed(const char *kind, const std::string &name) { traceRead(kind, name, nullptr, true); }
    bool readTracked(ZObject *object, int property, Value *out);
    // Inline: every native read comes through here.
    [[gnu::always_inline]] bool readTrackedInto(ZObject *object, int property, void *out) {
        if (!object) return false;
        if (object != lastObserved) observe(object);
        if (queuedBindings && !settle(object, property)) return false;
        if (current) current->noteRead(object, property);
        return object->readProperty(property, out);
    }
    // Resolves an unqualified name in the evaluation's scope.
    // `lookup`: the unit's lookup entry that names it, when there is one.
    bool lookupName(Evaluation &ev, const std::string &name, Value *out, bool attachedScope = false,
                    uint32_t lookup = UINT32_MAX);
    bool getMember(Evaluation &ev, const Value &base, const std::string &name, Value *out);
    bool callMember(Evaluation &ev, const Value &base, const std::string &name, std::vector<Value> &args, Value *out);
    ZObject *findId(const Context *ctx, const std::string &name) const;
    bool interpret(Evaluation &ev, uint32_t function, Value *result);
    // The interpreter's operand stack and locals, kept for the engine's life: a nested run works
    // above the values of the run it is nested in, and leaves them as they were.
    std::vector<Value> interpreterStack;
    std::vector<Value> interpreterLocals;

    // ---- states ----
    std::map<const ZObject *, std::unique_ptr<StateGroup>> stateGroups; // by owner
    // Starts following the states of `owner`, given the changes of the PropertyChanges objects
    // built with it, and applies the state chosen now.
    void followStates(ZObject *owner, std::map<const ZObject *, std::vector<StateChange>> changes);
    // Takes the binding of (target, property) out of the live tables, for a state that replaces
    // it; null when there is none. reattachBinding puts it back and evaluates it.
    std::unique_ptr<Binding> detachBinding(const ZObject *target, int property);
    void reattachBinding(std::unique_ptr<Binding> binding);

    void propertyChanged(ZObject *object, int propertyIndex) override;
    // Marks the plain binding of (object, property) overwritten when a store other than its own
    // write changes the value it wrote.
    void propertyStoring(ZObject *object, int propertyIndex, const ZVariant *value) override;
    void objectDestroyed(ZObject *object) override;
};

// One evaluation while it runs: set up from its binding (an error left from before cleared), and
// the engine's current evaluation, linked to the one it runs inside, until it ends. Removing a
// running binding and forgetting a destroyed object's reads both walk that chain.
class RunningEvaluation {
public:
    RunningEvaluation(EngineData &d, Binding *binding) : d_(&d) {
        if (d.js->hasError()) d.js->catchError();
        ev.binding = binding;
        ev.document = binding->document();
        ev.context = binding->context.get();
        ev.scope = binding->scope;
        ev.reads.expect(binding->deps, binding->depsVersion);
        ev.outer = d.current;
        ev.serial = ++d.evaluations;
        d.current = &ev;
        ++binding->running;
    }
    ~RunningEvaluation() { end(); }
    RunningEvaluation(const RunningEvaluation &) = delete;
    RunningEvaluation &operator=(const RunningEvaluation &) = delete;
    // It is the current evaluation no longer; what it computed stays readable in `ev`.
    void end() noexcept {
        if (!d_) return;
        --ev.binding->running;
        d_->current = ev.outer;
        d_ = nullptr;
    }
    Evaluation ev;

private:
    EngineData *d_;
};

} // namespace ZDekPrivate

class ZDekPrivateComponentAccess {
public:
    static ZDekComponent *make(ZDekEngine *engine, ZObject *parent, std::shared_ptr<ZDekPrivate::Document> doc,
                               uint32_t object, std::shared_ptr<ZDekPrivate::Context> outer) {
        auto *c = new ZDekComponent(engine, parent);
        c->document_ = std::move(doc);
        c->object_ = object;
        c->outerContext_ = std::move(outer);
        return c;
    }
    static std::shared_ptr<ZDekPrivate::Document> document(const ZDekComponent *c) {
        return std::static_pointer_cast<ZDekPrivate::Document>(c->document_);
    }
    static std::shared_ptr<ZDekPrivate::Context> outer(const ZDekComponent *c) {
        return std::static_pointer_cast<ZDekPrivate::Context>(c->outerContext_);
    }
    static uint32_t object(const ZDekComponent *c) { return c->object_; }
};
