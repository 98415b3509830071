// A loaded document (its unit, resolved imports, types and lookup entries) and the id scopes of
// its instances. Private to libZe6Dek.
#pragma once

#include "ze/dek/unit/instructions.h"
#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/dek/zdektypes.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZDekPrivate {

struct Document;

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
    std::vector<std::optional<dek::unit::BytecodeFacts>> facts; // by function, once checked by the interpreter
    std::vector<uint32_t> lookupWords;                  // the unit's lookup table, for checking its functions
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
    // The property index the name of lookup entry `lookup` has on class `meta` (the interpreter's
    // scope reads): resolved once per entry and class, not once per read.
    int scopePropertyIndex(uint32_t lookup, const ZMetaObject *meta, const std::string &name) const {
        if (lookup >= view->lookupCount()) return meta->indexOfProperty(name);
        if (scopeNames.empty()) scopeNames.resize(view->lookupCount());
        ResolvedName &r = scopeNames[lookup];
        if (r.meta != meta) r = {meta, meta->indexOfProperty(name)};
        return r.index;
    }
    mutable std::vector<ResolvedName> scopeNames;
    // Sizes an instance of the document came to need, kept for the next one, each by a unit index
    // (below `count`) and capped at what the hint's type holds.
    template <typename T> class Hints {
    public:
        uint32_t of(uint32_t index) const { return index < hints_.size() ? hints_[index] : 0; }
        void note(uint32_t index, uint32_t count, size_t value) {
            if (index >= hints_.size()) {
                if (index >= count) return;
                hints_.resize(count);
            }
            hints_[index] = T(std::min<size_t>(value, kMax));
        }
        static constexpr T kMax = std::numeric_limits<T>::max();

    private:
        std::vector<T> hints_;
    };
    // How many properties each function read at its last evaluation, up to kMaxDepsHint: the room
    // a new binding of it is allocated with.
    mutable Hints<uint8_t> depsHints; // by function
    uint32_t depsHintOf(uint32_t function) const { return depsHints.of(function); }
    void noteDeps(uint32_t function, size_t count) const {
        depsHints.note(function, view->functionCount(), std::min<size_t>(count, kMaxDepsHint));
    }
    static constexpr uint8_t kMaxDepsHint = 16;
    // What the last instance came to hold, for the room the next one is made with: its bindings,
    // the bytes of the engine's bookkeeping (InstanceBlock) and the readers of the object each
    // record of this document applied to (by record).
    mutable uint32_t bindingsHint = 0;
    mutable size_t instanceBytesHint = 0;
    mutable Hints<uint16_t> readersHints; // by object record
    uint32_t readersHintOf(uint32_t object) const { return readersHints.of(object); }
    void noteReaders(uint32_t object, size_t count) const { readersHints.note(object, view->objectCount(), count); }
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

private:
    friend class ContextRef;
    // While bindings hold it, the context holds itself: a binding keeps a plain pointer.
    uint32_t bindingHolds_ = 0;
    std::shared_ptr<Context> heldByBindings_;
};

// A binding's hold on its context: one pointer in the record (a shared pointer takes two), no
// atomic count per binding. The context lives while any binding or shared pointer holds it.
class ContextRef {
public:
    ContextRef() = default;
    ContextRef(const ContextRef &) = delete;
    ContextRef &operator=(const ContextRef &) = delete;
    ~ContextRef() { release(); }
    ContextRef &operator=(const std::shared_ptr<Context> &context) {
        if (context && context->bindingHolds_++ == 0) context->heldByBindings_ = context;
        release();
        context_ = context.get();
        return *this;
    }
    Context *get() const noexcept { return context_; }
    Context *operator->() const noexcept { return context_; }

private:
    void release() noexcept {
        Context *context = std::exchange(context_, nullptr);
        if (context && --context->bindingHolds_ == 0) {
            // The last hold may be the last owner: the context goes once nothing touches it.
            std::shared_ptr<Context> last = std::move(context->heldByBindings_);
        }
    }
    Context *context_ = nullptr;
};

} // namespace ZDekPrivate
