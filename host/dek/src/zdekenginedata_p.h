// The engine's data: its documents, instances, bindings and the records of the objects it
// watches, and the operations the loader, the builder of object trees, the interpreter and the
// binding context share. Private to libZe6Dek.
#pragma once

#include "zdekbinding_p.h"
#include "zdekdocument_p.h"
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
#include <utility>
#include <vector>

namespace ZDekPrivate {

// The binding context handed to native binding functions.
struct NativeFrame : AOTCompiledContext {
    EngineData *d = nullptr;
    Evaluation *evaluation = nullptr;
    const ZMetaObject *scopeMeta = nullptr; // thisObject's, looked up once per evaluation
};

class EngineData : public ZPropertyObserver {
public:
    explicit EngineData(ZDekEngine *q);
    ~EngineData() override;

    ZDekEngine *q;
    ZJSEngine *js;
    ZDekEngine::SourceReader reader;
    ZDekEngine::SourceCompiler compiler;
    bool useTables = true;
    bool trace = false;
    std::vector<ZDekEngine::TraceEntry> traceLog;
    std::vector<std::string> warnings;

    std::map<std::string, std::shared_ptr<Document>> documents;
    // Modules whose documents were created by type, by the URL of their resource directory:
    // every document loaded from there has that module's other documents in scope.
    std::map<std::string, const ZDekModule *> moduleDirectories;
    std::map<std::string, std::pair<const ZDekModule *, std::string>> importedModules;
    std::vector<ZPointer<ZObject>> roots; // instances handed out, deleted with the engine
    size_t pruneRootsAt = 64;             // the size at which entries of deleted instances go
    void addRoot(ZObject *root);
    // The document URL of each module type made before, by module and type name.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> typeUrls;

    // ---- loading ----
    std::shared_ptr<Document> loadDocument(const std::string &url, std::string *error);
    std::shared_ptr<Document> adoptUnit(const uint8_t *data, size_t size, bool copy, const std::string &url,
                                        const AOTBindingEntry *table, ZDekEngine::UnitOrigin origin,
                                        std::string *error);
    bool resolveImports(Document &doc, std::string *error);
    const TypeRef *resolveType(const std::shared_ptr<Document> &doc, uint32_t typeName, std::string *error);
    const ZDekElementType *findElement(const Document &doc, const std::string &name) const;
    const ZDekElementType *findElementIn(const Document &doc, uint32_t importNamespace, const std::string &name) const;
    // The type whose attached object `name` reads: an element, or the element a document type of
    // the document's own module derives from.
    const ZDekElementType *findAttachedType(const Document &doc, uint32_t importNamespace, const std::string &name);
    const ZDekElementType *documentRootElement(const Document &doc, const std::string &name, int depth);
    // Modules whose documents were created by type name: a document in one's resource directory
    // belongs to it.
    std::vector<const ZDekModule *> typeModules;

    // ---- object trees ----
    // A required property of the root named like a context property takes its value from it (a
    // view's delegate its model's roles, an application its initial properties).
    ZObject *instantiate(const std::shared_ptr<Document> &doc, uint32_t object, ZObject *parent,
                         const std::shared_ptr<Context> &outer, const std::map<std::string, ZVariant> &contextProperties,
                         std::string *error);
    ZObject *attachedObject(ZObject *attachee, const ZDekElementType *type);

    // ---- bindings ----
    uint64_t nextBindingId = 1;
    std::unordered_map<uint64_t, std::unique_ptr<Binding>> bindings;
    // The records of the watched objects; an object whose record slot another engine holds has
    // its record in `foreignRecords`.
    std::vector<WatchedObject *> records;
    std::unordered_map<const ZObject *, WatchedObject *> foreignRecords;
    WatchedObject *recordOf(const ZObject *object) const {
        ZObjectData *data = object->objectData();
        if (data->recordOwner == this) return static_cast<WatchedObject *>(data->record);
        if (foreignRecords.empty()) return nullptr;
        auto it = foreignRecords.find(object);
        return it == foreignRecords.end() ? nullptr : it->second;
    }
    // The record of `object`, made (and the object watched) on first use.
    WatchedObject &recordFor(ZObject *object) {
        if (WatchedObject *r = recordOf(object)) return *r;
        return *addRecord(object);
    }
    WatchedObject *addRecord(ZObject *object);
    std::map<const ZObject *, std::string> objectIds; // the ids documents gave their objects

    // How each property got its value, kept in the records: set (the object watched from then
    // on), cleared back to Default (how a property stands that nothing set) and read.
    void setSource(ZObject *object, int property, ZDekEngine::ValueSource source) {
        recordFor(object).setSource(property, source);
    }
    void clearSource(const ZObject *object, int property) {
        if (WatchedObject *r = recordOf(object)) r->setSource(property, ZDekEngine::Default);
    }
    ZDekEngine::ValueSource sourceOf(const ZObject *object, int property) const {
        const WatchedObject *r = object ? recordOf(object) : nullptr;
        return r ? r->source(property) : ZDekEngine::Default;
    }
    // The binding of (target, property, field); null when there is none.
    Binding *bindingOf(const ZObject *target, int property, const std::string &field) const {
        const WatchedObject *r = target ? recordOf(target) : nullptr;
        return r ? r->binding(property, field) : nullptr;
    }
    bool hasBinding(const ZObject *target, int property, const std::string &field = {}) const {
        return bindingOf(target, property, field) != nullptr;
    }

    // Bindings waiting to run, a heap with the smallest id (creation order) on top; a binding
    // leaves it when it is removed. The causes of a queued binding wait in the binding itself.
    std::vector<std::pair<uint64_t, Binding *>> queue;
    void schedule(Binding *binding, const std::vector<uint64_t> &causes);
    std::vector<uint64_t> cause; // of the writes being made now, sorted
    bool flushing = false;
    // Rounds of one flush, each ending with the layouts its bindings changed; more is a loop.
    static constexpr int kMaxLayoutRounds = 64;
    void dropQueueAsLayoutLoop();
    Binding *writingBinding = nullptr;
    int suppressAppWrites = 0;
    ZString firstError;
    Evaluation *current = nullptr;
    // The object observe() saw last: reads of a binding mostly come from one object, and this
    // spares them the record lookup. Cleared when that object goes (its address may be reused).
    ZObject *lastObserved = nullptr;

    void observe(ZObject *object);
    Binding *addBinding(ZObject *target, int property, std::string field, const std::shared_ptr<Document> &doc,
                        uint32_t function, uint32_t location, const std::shared_ptr<Context> &ctx, ZObject *scope);
    void removeBinding(const ZObject *target, int property, const std::string &field = {});
    void removeBinding(Binding *binding);
    // A binding enters the records of its target and scope, and leaves them with its reader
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
    bool compute(Evaluation &ev, ZMetaType targetType, ZVariant *out, ZDekEngine::ValueSource *source);
    // One evaluation of the binding of (object, property), without writing the result and without
    // touching its dependencies.
    bool evaluateOnce(ZObject *object, int property, ZVariant *result);
    void reportError(const std::string &message);
    // Runs a signal handler's function for `scope` (its reads make no dependencies; an error is
    // reported like a binding's).
    void runHandler(const std::shared_ptr<Document> &doc, uint32_t function, uint32_t location,
                    const std::shared_ptr<Context> &ctx, ZObject *scope, const std::string &name);
    // Writes a value the engine computed (initialisers of read-only properties included).
    bool engineWrite(ZObject *target, int property, const std::string &field, const ZVariant &value);

    // ---- reads shared by the interpreter and the binding context ----
    void traceRead(const char *kind, const std::string &name, const char *owner = nullptr);
    bool readTracked(ZObject *object, int property, Value *out);
    // Inline: every native read comes through here.
    [[gnu::always_inline]] bool readTrackedInto(ZObject *object, int property, void *out) {
        if (!object) return false;
        if (object != lastObserved) observe(object);
        if (current) current->noteRead(object, property);
        return object->readProperty(property, out);
    }
    // Resolves an unqualified name in the evaluation's scope.
    bool lookupName(Evaluation &ev, const std::string &name, Value *out, bool attachedScope = false);
    bool getMember(Evaluation &ev, const Value &base, const std::string &name, Value *out);
    bool callMember(Evaluation &ev, const Value &base, const std::string &name, std::vector<Value> &args, Value *out);
    ZObject *findId(const Context *ctx, const std::string &name) const;
    bool interpret(Evaluation &ev, uint32_t function, Value *result);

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
        ev.document = binding->document.get();
        ev.context = binding->context.get();
        ev.scope = binding->scope;
        ev.reads.expect(binding->deps, binding->depsVersion);
        ev.outer = d.current;
        d.current = &ev;
    }
    ~RunningEvaluation() { end(); }
    RunningEvaluation(const RunningEvaluation &) = delete;
    RunningEvaluation &operator=(const RunningEvaluation &) = delete;
    // It is the current evaluation no longer; what it computed stays readable in `ev`.
    void end() noexcept {
        if (!d_) return;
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
