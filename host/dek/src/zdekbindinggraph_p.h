// The binding graph: the live bindings, the objects the engine watches with who reads what of
// them, the queue of bindings to run in dependency order, the causes of each run (for loops) and
// the write path of computed values. Private to libZe6Dek.
#pragma once

#include "zdekbinding_p.h"
#include "zdekdocument_p.h"

#include "ze/dek/zdekengine.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ZDekPrivate {

class Evaluator;

class BindingGraph : public ZPropertyObserver {
public:
    BindingGraph(ZJSEngine *js, Evaluator &evaluator);
    ~BindingGraph() override;
    BindingGraph(const BindingGraph &) = delete;
    BindingGraph &operator=(const BindingGraph &) = delete;

    // ---- bindings ----
    // `fieldName`: the string of the context's document naming the field bound, or kNoField.
    // `room`: of the instance being built, when the binding is made for one.
    Binding *addBinding(ZObject *target, int property, uint32_t fieldName, uint32_t function, uint32_t location,
                        const std::shared_ptr<Context> &ctx, ZObject *scope, InstanceRoom *room = nullptr);
    void removeBinding(const ZObject *target, int property, const std::string &field = {});
    void removeBinding(Binding *binding);
    // The live binding made with `id` in `slot`, or null: a binding is found again by its slot and
    // id, with no map node of its own.
    Binding *liveBinding(uint32_t slot, uint64_t id) const {
        return slot < bindingSlots_.size() && bindingSlots_[slot] && bindingSlots_[slot]->id == id
                   ? bindingSlots_[slot].get()
                   : nullptr;
    }
    // The binding of (target, property, field); null when there is none.
    Binding *bindingOf(const ZObject *target, int property, const std::string &field) const {
        const WatchedObject *r = target ? findWatched(target) : nullptr;
        return r ? r->binding(property, field) : nullptr;
    }
    // The binding of the whole value of (target, property); null when there is none.
    Binding *bindingOf(const ZObject *target, int property) const {
        const WatchedObject *r = target ? findWatched(target) : nullptr;
        return r ? r->plainBinding(property) : nullptr;
    }
    bool hasBinding(const ZObject *target, int property, const std::string &field = {}) const {
        return bindingOf(target, property, field) != nullptr;
    }
    // The fields of `property` of `object` that have bindings of their own (empty: the whole value).
    std::vector<std::string> boundFields(const ZObject *object, int property) const;
    // Takes the binding of (target, property) out of the live tables, for a state that replaces
    // it; null when there is none. reattachBinding puts it back and evaluates it.
    std::unique_ptr<Binding> detachBinding(const ZObject *target, int property);
    void reattachBinding(std::unique_ptr<Binding> binding, InstanceRoom *room = nullptr);

    // ---- running them ----
    // Queues a binding to run at the next flush (in dependency order, each once).
    void schedule(Binding *binding) { schedule(binding, kCauseNone); }
    // Runs the queued bindings; what they make for an instance being built is made in `room`.
    // Nested in a flush it returns at once: the running flush runs what it queued.
    void flush(InstanceRoom *room = nullptr);
    void run(Binding *binding, InstanceRoom *room = nullptr) {
        schedule(binding, kCauseNone);
        flush(room);
    }
    // Runs every binding of `object` again now; how many there were.
    int reevaluate(ZObject *object);
    // Whether bindings wait in the queue (every tracked read checks: inline).
    bool hasQueued() const noexcept { return queuedBindings_ != 0; }
    // A read of (object, property) while its own binding waits in the queue: that binding runs
    // first, so that the read sees its value and its reader need not run again (at creation, where
    // the bindings of a tree wait together, and wherever a change reaches a binding before what
    // it reads). Nested up to a depth; false when the object went meanwhile.
    bool settle(ZObject *object, int property);
    // A binding loop that host code finds (a view whose model its own rows write): reported at
    // the binding of (object, property), or at the object when the property has none.
    void reportLoop(const ZObject *object, int property, const std::string &through);
    // The binding whose write is being made now (what host code that follows it hears of is its
    // doing); null between writes.
    const Binding *writingBinding() const noexcept { return writingBinding_; }

    // ---- writes ----
    // Writes a value the engine computed (initialisers of read-only properties included).
    bool engineWrite(ZObject *target, int property, const std::string &field, const ZVariant &value);
    bool engineWrite(ZObject *target, int property, const std::string &field, ZVariant &&value);
    // The engine's own changes of properties while it lives: unlike an application's write, they
    // replace no binding.
    class EngineChanges {
    public:
        explicit EngineChanges(BindingGraph &graph) : graph_(graph) { ++graph.suppressAppWrites_; }
        ~EngineChanges() { --graph_.suppressAppWrites_; }
        EngineChanges(const EngineChanges &) = delete;
        EngineChanges &operator=(const EngineChanges &) = delete;

    private:
        BindingGraph &graph_;
    };

    // ---- the objects it watches ----
    // Watches `object` from now on (its bookkeeping made in `room` when there is one).
    void watch(ZObject *object, InstanceRoom *room = nullptr) {
        if (!findWatched(object)) addWatched(object, room);
    }
    // Watches an object a binding reads. Inline: every tracked read comes through here, mostly
    // for the object the previous read was of.
    void observe(ZObject *object) {
        if (object != lastObserved_) observeOther(object);
    }
    // Whether this engine watches `object` (the native reads' quick test).
    bool watches(const ZObject *object) const noexcept {
        return object == lastObserved_ || object->objectData()->watcher == this;
    }
    // Room for readers and bindings of `object` whose number is known ahead.
    void reserveReaders(ZObject *object, size_t readers, InstanceRoom *room);
    void reserveBindings(ZObject *object, size_t bindings, InstanceRoom *room);
    size_t readerCount(const ZObject *object) const {
        const WatchedObject *r = findWatched(object);
        return r ? r->readers.size() : 0;
    }
    // The attached object of `type` for `attachee`, made on first use; it goes with either.
    ZObject *attachedObject(ZObject *attachee, const ZDekElementType *type, InstanceRoom *room = nullptr);
    // The id a document gave an object (each name kept once: an object costs no map node for it).
    void setObjectId(ZObject *object, const std::string &id, InstanceRoom *room = nullptr);
    // The id a type's own document gives its root names it only inside that document: made as an
    // element of another document, the object has the id that document gives it, or none.
    void forgetObjectId(const ZObject *object) {
        if (WatchedObject *r = object ? findWatched(object) : nullptr) r->id = nullptr;
    }
    const std::string *objectId(const ZObject *object) const {
        const WatchedObject *r = object ? findWatched(object) : nullptr;
        return r ? r->id : nullptr;
    }
    // How each property got its value: set (the object watched from then on), cleared back to
    // Default (how a property stands that nothing set) and read.
    void setSource(ZObject *object, int property, ZDekEngine::ValueSource source, InstanceRoom *room = nullptr) {
        watched(object, room).setSource(property, source, room);
    }
    void clearSource(const ZObject *object, int property) {
        if (WatchedObject *r = findWatched(object)) r->clearSource(property);
    }
    ZDekEngine::ValueSource sourceOf(const ZObject *object, int property) const {
        const WatchedObject *r = object ? findWatched(object) : nullptr;
        return r ? r->source(property) : ZDekEngine::Default;
    }

private:
    WatchedObject *findWatched(const ZObject *object) const {
        ZObjectData *data = object->objectData();
        if (data->watcher == this) return static_cast<WatchedObject *>(data->watcherData);
        if (foreignWatched_.empty()) return nullptr;
        auto it = foreignWatched_.find(object);
        return it == foreignWatched_.end() ? nullptr : it->second;
    }
    // The watched object of `object`, made (and the object watched) on first use.
    WatchedObject &watched(ZObject *object, InstanceRoom *room) {
        if (WatchedObject *r = findWatched(object)) return *r;
        return *addWatched(object, room);
    }
    WatchedObject *addWatched(ZObject *object, InstanceRoom *room);
    void observeOther(ZObject *object);
    bool isLive(const Binding *binding) const {
        return binding->slot < bindingSlots_.size() && bindingSlots_[binding->slot].get() == binding;
    }
    Binding *adoptBinding(std::unique_ptr<Binding> binding);
    // Gives up the ownership of a live binding (null when it is not one) and frees its slot.
    std::unique_ptr<Binding> releaseBinding(Binding *binding);
    // A binding enters the watched objects of its target and scope, and leaves them with its reader
    // links and its place in the queue (removal, or a state taking it out for a while).
    void enterTables(Binding *binding, InstanceRoom *room = nullptr);
    void leaveTables(Binding *binding);
    void unlinkDeps(Binding *binding);
    void linkDeps(Binding *binding, const Evaluation::Reads &reads);
    // A binding's rank is above that of every binding whose property it read; a raised rank
    // raises its readers' in turn.
    void rankAfterReads(Binding *binding);
    void schedule(Binding *binding, uint32_t byCause);
    void enqueue(Binding *binding);
    // Takes a queued binding out of the queue and evaluates it, its causes being the cause of its writes.
    void runQueued(Binding *binding);
    void evaluate(Binding *binding);
    // Whether `binding`'s evaluation in this flush led to the writes being made now.
    bool causedBy(const Binding *binding);
    void dropQueueAsLayoutLoop();
    // The stores made while it lives are `binding`'s own writes (a setter's adjustment of them
    // included), no overwrite of it.
    class WrittenBy {
    public:
        WrittenBy(BindingGraph &graph, Binding *binding) : graph_(graph), outer_(graph.writingBinding_) {
            graph.writingBinding_ = binding;
        }
        ~WrittenBy() { graph_.writingBinding_ = outer_; }
        WrittenBy(const WrittenBy &) = delete;
        WrittenBy &operator=(const WrittenBy &) = delete;

    private:
        BindingGraph &graph_;
        Binding *outer_;
    };
    // `givenUp`: what may be moved into the property (`value` itself, or null to copy it).
    bool engineWrite(ZObject *target, int property, const std::string &field, const ZVariant &value,
                     ZVariant *givenUp);
    // The same, given the declaration of `property` (`target`'s).
    bool engineWrite(const ZMetaPropertyDecl *decl, ZObject *target, int property, const std::string &field,
                     const ZVariant &value, ZVariant *givenUp);

    void propertyChanged(ZObject *object, int propertyIndex) override;
    // Marks the plain binding of (object, property) overwritten when a store other than its own
    // write changes the value it wrote.
    void propertyStoring(ZObject *object, int propertyIndex, const ZVariant *value) override;
    void objectDestroyed(ZObject *object) override;

    ZJSEngine *js_;
    Evaluator &evaluator_;
    uint64_t nextBindingId_ = 1;
    // The live bindings, each in a slot it keeps for its life (a freed slot is reused).
    std::vector<std::unique_ptr<Binding>> bindingSlots_;
    std::vector<uint32_t> freeBindingSlots_;
    size_t liveBindings_ = 0;
    // The objects it watches; an object whose watcher slot another engine holds is found in
    // `foreignWatched_`.
    std::vector<WatchedObject *> watchedObjects_;
    std::unordered_map<const ZObject *, WatchedObject *> foreignWatched_;
    // Each id a document gave an object, once: a watched object points at its own.
    std::unordered_set<std::string> idNames_;
    // The object observe() saw last: reads of a binding mostly come from one object, and this
    // spares them the lookup of its watched object. Cleared when that object goes (its address may be reused).
    ZObject *lastObserved_ = nullptr;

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
    std::vector<QueueEntry> queue_;
    size_t queuedBindings_ = 0; // bindings waiting (the queue may also hold stale entries)
    int settleDepth_ = 0;
    static constexpr int kMaxSettleDepth = 64;
    std::vector<Binding *> rankScratch_; // the bindings whose readers rankAfterReads raises next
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
    std::vector<CauseNode> causeNodes_;
    std::vector<CauseLink> causeLinks_;
    std::vector<uint32_t> causeSearch_;
    uint32_t causeMark_ = 0;
    uint32_t cause_ = kCauseNone; // the node of the evaluation whose writes are being made now
    uint32_t flushSerial_ = 1;
    bool flushing_ = false;
    // The room of the instance whose bindings the running flush evaluates (null when it runs for
    // no build): what their evaluations watch and record is made there.
    InstanceRoom *flushRoom_ = nullptr;
    // Rounds of one flush, each ending with the layouts its bindings changed; more is a loop.
    static constexpr int kMaxLayoutRounds = 64;
    Binding *writingBinding_ = nullptr;
    int suppressAppWrites_ = 0;
};

} // namespace ZDekPrivate
