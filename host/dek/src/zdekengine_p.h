// Engine internals: loaded documents, id scopes, bindings and the values the interpreter and the
// binding context compute with. Private to libZe6Dek.
#pragma once

#include "ze/dek/unit/instructions.h"
#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/dek/zdektypes.h"
#include "ze/zurl.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ZDekPrivate {

struct Document;
struct Context;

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

// How one entry of a unit's lookup table was resolved for native reads.
struct LookupEntry {
    enum Kind : uint8_t { Unresolved, Scope, Id, Member, Singleton, Enum, Attached, Call };
    Kind kind = Unresolved;
    const ZMetaObject *meta = nullptr; // the class the property was found on
    int property = -1;
    ZMetaType resultType;
    ZObject *singleton = nullptr;
    int enumValue = 0;
    const ZDekElementType *attachedType = nullptr;
    const ZMetaObject *enumOwner = nullptr; // Enum: the class the native code named
    int initRounds = 0; // initialisations without a successful read in between
    // Initialised with the variant type for a property of another type: reads wrap the value.
    bool wrapped = false;
};

struct TypeRef {
    enum Kind { None, Element, SubDocument, InlineComponent, ComponentElement };
    Kind kind = None;
    const ZDekElementType *element = nullptr;
    std::shared_ptr<Document> document;
    uint32_t object = 0; // InlineComponent: the component's root object
};

struct Document {
    std::string url;
    ZDekEngine::UnitOrigin origin = ZDekEngine::FromMemory;
    std::string refusal;
    std::vector<uint8_t> owned; // over-allocated; `data` is 16-aligned inside it
    const uint8_t *data = nullptr;
    size_t size = 0;
    std::optional<ZDekUnitView> view;
    std::vector<const AOTBindingEntry *> native;         // by function index; null: interpreted
    const AOTBindingEntry *table = nullptr;              // the binding table given with the unit

    struct Import {
        std::string uri;
        std::string alias;
        int major = -1, minor = -1;
        const ZDekModule *module = nullptr; // modules from the import path
    };
    std::vector<Import> imports;
    const ZDekModule *ownModule = nullptr; // the module whose resources hold this document

    std::map<uint32_t, TypeRef> types;                 // by string index of the type name
    std::vector<LookupEntry> lookups;                  // mutable: resolved on first native use
    std::map<uint32_t, dek::unit::BytecodeFacts> facts; // by function, for the interpreter
    // Declared properties: one meta-object per (object record, base class).
    struct DynamicMeta {
        std::vector<std::unique_ptr<std::string>> names;
        std::unique_ptr<ZMetaObject> meta;
    };
    std::map<std::pair<uint32_t, const ZMetaObject *>, DynamicMeta> dynamicMetas;

    // A unit string as UTF-8, decoded once per document (names are looked up on every read).
    const std::string &str(uint32_t index) const {
        static const std::string none;
        if (index >= view->stringCount()) return none;
        if (utf8.empty()) utf8.resize(view->stringCount());
        std::optional<std::string> &s = utf8[index];
        if (!s) s = view->stringUtf8(index);
        return *s;
    }
    mutable std::vector<std::optional<std::string>> utf8;
    // The property index binding `k` of object record `object` names on class `meta`: resolved
    // once per document and class, not once per instance.
    int propertyIndex(uint32_t object, uint32_t k, const ZMetaObject *meta, const std::string &name) const;
    struct ResolvedName {
        const ZMetaObject *meta = nullptr;
        int index = -1;
    };
    mutable std::vector<uint32_t> firstBinding; // per object record: the slot of its first binding
    mutable std::vector<ResolvedName> resolvedNames;
    // "url:line:column" of a location word.
    std::string where(uint32_t location) const;
};

// An id scope: one per instantiated document and per component instance.
struct Context {
    std::shared_ptr<Document> document;
    std::map<std::string, ZPointer<ZObject>> ids;
    ZPointer<ZObject> root;
    std::map<std::string, ZVariant> contextProperties;
    std::shared_ptr<Context> parent; // component instances see their outer scope
};

struct WatchedObject;

struct Binding {
    uint64_t id = 0;
    ZObject *target = nullptr;
    int property = -1;
    std::string field; // a field of a value-type property (font.pixelSize)
    std::shared_ptr<Document> document;
    uint32_t function = 0;
    uint32_t location = 0;
    std::shared_ptr<Context> context;
    ZObject *scope = nullptr;
    // What the last evaluation read, each pair once, in the order it read them: the next
    // evaluation checks its reads against this sequence instead of searching. `record` (and
    // `object`) are null once the object is gone; `link` is this dependency's place among the
    // readers of that record.
    struct Dep {
        ZObject *object = nullptr;
        int property = -1;
        WatchedObject *record = nullptr;
        uint32_t link = 0; // index in the record's readers
    };
    std::vector<Dep> deps;
    uint32_t depsVersion = 0; // bumped on every change of deps
    ZVariant lastWritten;
    // Waiting in the engine's queue, and the bindings whose writes put it there (sorted ids).
    bool queued = false;
    std::vector<uint64_t> causes;
    bool dead = false;
};

// The engine's bookkeeping of one object it watches, kept in the object's own data: its
// bindings, the bindings it is the scope of, who reads which of its properties, how each
// property got its value and its attached objects. Every lookup by object is O(1).
struct WatchedObject {
    ZObject *object = nullptr;
    size_t slot = 0;                // its place in the engine's list of records
    std::vector<Binding *> bindings; // bindings whose target is this object
    std::vector<Binding *> scoped;   // bindings of other targets whose scope is this object
    // Who reads which property: one flat list (no list per property to allocate), and a mask
    // of the properties read (by index modulo 64) so that a change nobody reads ends at once.
    struct Reader {
        Binding *binding;
        uint32_t dep; // index in binding->deps
        int property;
    };
    std::vector<Reader> readers;
    uint64_t readMask = 0; // bits are set as readers come, never cleared: a hint, not a count
    static uint64_t maskBit(int property) { return uint64_t(1) << (unsigned(property) & 63u); }
    bool mayBeRead(int property) const { return readMask & maskBit(property); }
    std::vector<uint8_t> sources; // ZDekEngine::ValueSource by property index (Default past the end)
    std::vector<std::pair<const ZDekElementType *, ZObject *>> attached;
    ZObject *attachedTo = nullptr; // for an attached object: its attachee

    Binding *binding(int property, const std::string &field) const {
        for (Binding *b : bindings)
            if (b->property == property && b->field == field) return b;
        return nullptr;
    }
    Binding *plainBinding(int property) const {
        for (Binding *b : bindings)
            if (b->property == property && b->field.empty()) return b;
        return nullptr;
    }
    ZDekEngine::ValueSource source(int property) const {
        return property >= 0 && size_t(property) < sources.size() ? ZDekEngine::ValueSource(sources[size_t(property)])
                                                                   : ZDekEngine::Default;
    }
};

// One evaluation in progress: what it read, where it is.
struct Evaluation {
    Evaluation *outer = nullptr; // the evaluation this one runs inside
    uint64_t serial = 0;         // numbers its reads in the lookup trace
    Binding *binding = nullptr;
    Document *document = nullptr;
    Context *context = nullptr;
    ZObject *scope = nullptr;
    // What it read, each pair once, in first-read order: a binding reads a handful of properties,
    // so a short list beats a tree here, and the usual handful lives in the evaluation itself (an
    // evaluation allocates nothing for its reads unless it reads more).
    class Reads {
    public:
        using Read = std::pair<ZObject *, int>;
        Reads() = default;
        Reads(const Reads &) = delete; // data_ may point into the object itself
        Reads &operator=(const Reads &) = delete;
        const Read *begin() const noexcept { return data_; }
        const Read *end() const noexcept { return data_ + size_; }
        size_t size() const noexcept { return size_; }
        // The reads of the binding's last evaluation, in order: while this one reads the same
        // sequence, each read is known to be new without a search. `version` counts the changes
        // of `previous`: a change while this evaluation runs (a nested evaluation of the same
        // binding, a destroyed object) ends the comparison.
        void expect(const std::vector<Binding::Dep> &previous, const uint32_t &version) noexcept {
            expected_ = &previous;
            version_ = &version;
            seenVersion_ = version;
        }
        // Whether every read so far, and nothing else, matched the expected sequence.
        bool matchedExpected() const noexcept {
            return expecting() && matched_ == expected_->size() && size_ == matched_;
        }
        // An object read so far was destroyed: its reads go, and the expected order no longer holds.
        void forget(const ZObject *object) noexcept {
            size_ = size_t(std::remove_if(data_, data_ + size_, [&](const Read &r) { return r.first == object; }) - data_);
            expected_ = nullptr;
        }
        void note(ZObject *object, int property) {
            const Read key{object, property};
            if (matched_ == size_ && expecting() && size_ < expected_->size() && (*expected_)[size_].object == object &&
                (*expected_)[size_].property == property) {
                ++matched_;
                append(key);
                return;
            }
            if (std::find(begin(), end(), key) != end()) return;
            append(key);
        }

    private:
        bool expecting() const noexcept { return expected_ && *version_ == seenVersion_; }
        void append(const Read &key) {
            if (size_ == capacity_) grow();
            data_[size_++] = key;
        }
        // Past the inline room: double it on the heap.
        [[gnu::noinline]] void grow() {
            std::vector<Read> grown(capacity_ * 2);
            std::copy(begin(), end(), grown.begin());
            heap_ = std::move(grown);
            data_ = heap_.data();
            capacity_ = heap_.size();
        }
        static constexpr size_t kInline = 8;
        Read inline_[kInline];
        Read *data_ = inline_;
        size_t size_ = 0;
        size_t capacity_ = kInline;
        std::vector<Read> heap_;
        const std::vector<Binding::Dep> *expected_ = nullptr;
        const uint32_t *version_ = nullptr;
        uint32_t seenVersion_ = 0;
        size_t matched_ = 0; // leading reads equal to the expected ones
    };
    Reads reads;
    void noteRead(ZObject *object, int property) { reads.note(object, property); }
    int instructionPointer = -1;
    bool undefinedResult = false;
    // The binding's value was undefined: its target goes back to its default.
    bool resetTarget = false;
};

// ---- states (zdekstates.cpp) ----
// One change a PropertyChanges object makes while its state is active: a binding of the document
// (constant or script) of a property of the object's `target`, or of an object reached by a path
// of group names from an id (`control.contentItem.opacity`).
struct StateChange {
    std::shared_ptr<Document> doc;
    dek::unit::BindingRecord binding; // its name is the property's
    std::shared_ptr<Context> ctx;
    std::vector<std::string> path; // the group names before the property; empty: of `target`
};

// The value of a constant binding record as a value of `type`; false when it cannot be one.
bool constantValue(const Document &doc, const dek::unit::BindingRecord &b, ZMetaType type, ZVariant *out);

// The states of one item: follows its `state`, its `states` and each state's `when`, `name` and
// `extend`; applies the chosen state's changes and, on leaving it, restores what the properties
// had before (values, and bindings with their dependencies).
class StateGroup : public ZPropertyObserver {
public:
    StateGroup(EngineData *d, ZObject *owner, std::map<const ZObject *, std::vector<StateChange>> changes);
    ~StateGroup() override;
    StateGroup(const StateGroup &) = delete;
    StateGroup &operator=(const StateGroup &) = delete;
    // Chooses the state again and applies it when it differs from the active one.
    void update();

private:
    struct Saved; // what one property had before the active state changed it
    ZObject *choose();
    void enter(ZObject *state);
    void leave();
    void applyChange(ZObject *changes, const StateChange &change);
    void watch(ZObject *object);
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;

    EngineData *d_;
    ZObject *owner_;  // the group goes with it
    std::map<const ZObject *, std::vector<StateChange>> changes_; // by PropertyChanges object
    std::vector<ZPointer<ZObject>> watched_;
    ZObject *active_ = nullptr; // one of the watched states, forgotten when it goes
    bool activeByWhen_ = false;
    std::vector<std::unique_ptr<Saved>> saved_;
    bool updating_ = false, again_ = false;
};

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
    uint64_t evaluations = 0; // evaluations begun, for their serials
    // Objects the trace names, with their class (read while they live): their entries lose the
    // address when they go.
    std::unordered_map<const ZObject *, const char *> tracedObjects;
    void beginEvaluation(Evaluation &ev) {
        ev.outer = current;
        ev.serial = ++evaluations;
        current = &ev;
    }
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

    // How each property got its value: `sources[{object, property}]`, kept in the records.
    class SourceTable {
    public:
        explicit SourceTable(EngineData *d) : d_(d) {}
        struct Entry {
            WatchedObject *record;
            int property;
            Entry &operator=(ZDekEngine::ValueSource source) {
                if (property < 0) return *this;
                if (record->sources.size() <= size_t(property)) {
                    // Room for every property of the object at once (one byte each) rather than
                    // growing write by write.
                    const int count = record->object->metaObject()->propertyCount();
                    record->sources.resize(std::max(size_t(property) + 1, size_t(std::max(count, 0))));
                }
                record->sources[size_t(property)] = uint8_t(source);
                return *this;
            }
            operator ZDekEngine::ValueSource() const { return record->source(property); }
        };
        Entry operator[](std::pair<const ZObject *, int> key) {
            return {&d_->recordFor(const_cast<ZObject *>(key.first)), key.second};
        }
        // Back to Default (how a property stands that nothing set).
        void erase(std::pair<const ZObject *, int> key) {
            if (WatchedObject *r = d_->recordOf(key.first))
                if (key.second >= 0 && size_t(key.second) < r->sources.size()) r->sources[size_t(key.second)] = 0;
        }

    private:
        EngineData *d_;
    };
    SourceTable sources{this};
    // Whether (object, property, field) has a binding: `bindingByTarget.count(...)`.
    class BindingIndex {
    public:
        explicit BindingIndex(const EngineData *d) : d_(d) {}
        size_t count(const std::tuple<const ZObject *, int, std::string> &key) const {
            return d_->bindingOf(std::get<0>(key), std::get<1>(key), std::get<2>(key)) ? 1 : 0;
        }

    private:
        const EngineData *d_;
    };
    BindingIndex bindingByTarget{this};
    Binding *bindingOf(const ZObject *target, int property, const std::string &field) const {
        const WatchedObject *r = target ? recordOf(target) : nullptr;
        return r ? r->binding(property, field) : nullptr;
    }
    ZDekEngine::ValueSource sourceOf(const ZObject *object, int property) const {
        const WatchedObject *r = object ? recordOf(object) : nullptr;
        return r ? r->source(property) : ZDekEngine::Default;
    }

    // Bindings waiting to run, a heap with the smallest id (creation order) on top; a binding
    // leaves it when it is removed. The causes of a queued binding wait in the binding itself.
    std::vector<std::pair<uint64_t, Binding *>> queue;
    void schedule(Binding *binding, const std::vector<uint64_t> &causes);
    std::vector<uint64_t> cause; // of the writes being made now, sorted
    bool flushing = false;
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
    void traceRead(const char *kind, const std::string &name, const char *owner = nullptr, bool failed = false);
    void traceFailed(const char *kind, const std::string &name) { traceRead(kind, name, nullptr, true); }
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
