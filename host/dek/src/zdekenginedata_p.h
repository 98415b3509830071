// The engine's private side: the owner of its parts (the documents, the evaluator and the binding
// graph), which wires them together, builds object trees from documents with them and keeps the
// instances it handed out and the states of their items. Private to libZe6Dek.
#pragma once

#include "zdekbinding_p.h"
#include "zdekbindinggraph_p.h"
#include "zdekdocument_p.h"
#include "zdekdocumentcache_p.h"
#include "zdekevaluator_p.h"
#include "zdekstates_p.h"
#include "zdekvalue_p.h"

#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZDekPrivate {

class EngineData {
public:
    explicit EngineData(ZDekEngine *q);
    ~EngineData();
    EngineData(const EngineData &) = delete;
    EngineData &operator=(const EngineData &) = delete;

    ZDekEngine *const q;
    ZJSEngine *const js;
    DocumentCache documents;
    Evaluator evaluator;
    BindingGraph graph;

    // Keeps an instance handed out, to delete it with the engine when it still lives.
    void addRoot(ZObject *root);

    // ---- object trees ----
    // A required property of the root named like a context property takes its value from it (a
    // view's delegate its model's roles, an application its initial properties).
    ZObject *instantiate(const std::shared_ptr<Document> &doc, uint32_t object, ZObject *parent,
                         const std::shared_ptr<Context> &outer, const std::map<std::string, ZVariant> &contextProperties,
                         std::string *error, const std::map<std::string, ZVariant> *offered = nullptr);
    // Builds nest through sub-documents, inline components and the delegates that views and
    // repeaters make while a build's bindings run: one depth bounds them all (each build under
    // way counts one, and so does each object being built). What each nested build makes is
    // named, so that the refusal names the chain; once refused, every build under way fails with
    // the same message, so that the nesting unwinds at once instead of each level trying its next
    // row again.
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
    // Why the nesting was refused; empty while it is not.
    const std::string &nestingRefusal() const noexcept { return nesting_.refusal; }

    // ---- states ----
    // Starts following the states of `owner`, given the changes of the PropertyChanges objects
    // built with it, and applies the state chosen now (what it makes in `room`).
    void followStates(ZObject *owner, std::map<const ZObject *, std::vector<StateChange>> changes,
                      InstanceRoom *room = nullptr);
    // The states of `owner` go with it.
    void forgetStates(const ZObject *owner) { stateGroups_.erase(owner); }

private:
    std::vector<ZPointer<ZObject>> roots_; // instances handed out, deleted with the engine
    size_t pruneRootsAt_ = 64;             // the size at which entries of deleted instances go
    struct Nesting {
        int depth = 0;
        // What the nested builds make, outermost first, each with how many times over it nests
        // in itself directly (a delegate that makes itself).
        std::vector<std::pair<std::string, int>> builds;
        std::string refusal; // set at the limit, until the outermost level ends
    } nesting_;
    std::map<const ZObject *, std::unique_ptr<StateGroup>> stateGroups_; // by owner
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
