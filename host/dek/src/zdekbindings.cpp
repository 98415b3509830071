// Live bindings: evaluation (native function from the binding table, else the interpreter),
// dependency tracking, re-evaluation in dependency order (each binding once per change), cycle
// detection, and the removal of a binding when the application writes its property.
#include "zdekenginedata_p.h"

#include "ze/zdeferredupdate.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <optional>

namespace ZDekPrivate {

using namespace dek::unit;

EngineData::EngineData(ZDekEngine *engine)
    : q(engine), js(engine->jsEngine()), documents([this](std::string warning) { warnings.push_back(std::move(warning)); }) {}

EngineData::~EngineData() {
    for (auto &root : roots) delete root.data();
    for (WatchedObject *r : watchedObjects) {
        r->object->removePropertyObserver(this);
        ZObjectData *data = r->object->objectData();
        if (data->watcher == this) {
            data->watcher = nullptr;
            data->watcherData = nullptr;
        }
        delete r;
    }
}

void EngineData::addRoot(ZObject *root) {
    // Instances the application deleted leave null entries: they go whenever the list has
    // doubled since the last time, so create-and-delete cycles keep it as long as what lives.
    if (roots.size() >= pruneRootsAt) {
        std::erase_if(roots, [](const ZPointer<ZObject> &r) { return r.isNull(); });
        pruneRootsAt = std::max<size_t>(64, 2 * roots.size());
    }
    roots.emplace_back(root);
}

WatchedObject *EngineData::addWatched(ZObject *object) {
    instanceBytes += sizeof(WatchedObject);
    WatchedObject *r = WatchedObject::make(instanceBlock);
    r->object = object;
    r->slot = uint32_t(watchedObjects.size());
    watchedObjects.push_back(r);
    ZObjectData *data = object->objectData();
    if (!data->watcher) {
        data->watcher = this;
        data->watcherData = r;
    } else {
        foreignWatched.emplace(object, r);
    }
    object->addPropertyObserver(this, -1);
    return r;
}

void EngineData::observe(ZObject *object) {
    if (!object || object == lastObserved) return;
    if (!findWatched(object)) addWatched(object);
    lastObserved = object;
}

Binding *EngineData::addBinding(ZObject *target, int property, uint32_t fieldName, uint32_t function,
                                uint32_t location, const std::shared_ptr<Context> &ctx, ZObject *scope) {
    // An empty name names no field: the binding is of the whole value.
    if (fieldName != kNoField && ctx->document->str(fieldName).empty()) fieldName = kNoField;
    removeBinding(target, property, fieldName == kNoField ? std::string() : ctx->document->str(fieldName));
    const uint32_t deps = ctx->document->depsHintOf(function);
    instanceBytes += Binding::bytesFor(deps);
    auto b = Binding::make(deps, instanceBlock);
    b->id = nextBindingId++;
    b->target = target;
    b->property = property;
    b->fieldName = fieldName;
    b->function = function;
    b->location = location;
    b->context = ctx;
    b->scope = scope;
    Binding *raw = adoptBinding(std::move(b));
    enterTables(raw);
    // It has written nothing yet: a stored value it did not write is not its own.
    raw->overwritten = !(target->storedValue(property) == ZVariant());
    return raw;
}

Binding *EngineData::adoptBinding(std::unique_ptr<Binding> binding) {
    Binding *raw = binding.get();
    if (freeBindingSlots.empty()) {
        binding->slot = uint32_t(bindingSlots.size());
        bindingSlots.push_back(std::move(binding));
    } else {
        binding->slot = freeBindingSlots.back();
        freeBindingSlots.pop_back();
        bindingSlots[binding->slot] = std::move(binding);
    }
    ++liveBindings;
    return raw;
}

void ReaderList::add(Binding *binding, uint32_t dep, int property) {
    readers_.push_back({binding, dep, property});
    mask_ |= maskBit(property);
    if (chains_) {
        chains_->links.push_back({kNone, kNone});
        chain(uint32_t(readers_.size() - 1));
    } else if (readers_.size() >= kChainAt) {
        chains_ = std::make_unique<Chains>();
        chains_->links.assign(readers_.size(), {kNone, kNone});
        for (uint32_t i = 0; i < readers_.size(); ++i) chain(i);
    }
}

void ReaderList::remove(uint32_t index) {
    const uint32_t last = uint32_t(readers_.size() - 1);
    if (chains_) {
        unchain(index);
        if (index != last) {
            // The last reader moves to `index`: its neighbours (or its property's head) follow.
            const Link moved = chains_->links[last];
            chains_->links[index] = moved;
            if (moved.prev != kNone) chains_->links[moved.prev].next = index;
            else if (readers_[last].property >= 0) chains_->heads[size_t(readers_[last].property)] = index;
            if (moved.next != kNone) chains_->links[moved.next].prev = index;
        }
        chains_->links.pop_back();
    }
    readers_[index] = readers_[last];
    readers_.pop_back();
}

// Puts the reader at `index` first among its property's readers.
void ReaderList::chain(uint32_t index) {
    const int property = readers_[index].property;
    if (property < 0) return; // never looked for (no property has a negative index)
    if (chains_->heads.size() <= size_t(property)) chains_->heads.resize(size_t(property) + 1, kNone);
    const uint32_t head = chains_->heads[size_t(property)];
    chains_->links[index] = {kNone, head};
    if (head != kNone) chains_->links[head].prev = index;
    chains_->heads[size_t(property)] = index;
}

void ReaderList::unchain(uint32_t index) {
    const int property = readers_[index].property;
    if (property < 0) return;
    const Link l = chains_->links[index];
    if (l.prev != kNone) chains_->links[l.prev].next = l.next;
    else chains_->heads[size_t(property)] = l.next;
    if (l.next != kNone) chains_->links[l.next].prev = l.prev;
}

void WatchedObject::growSources(int property, InstanceBlock *block, size_t *blockBytes) {
    const int declared = object->metaObject()->propertyCount();
    const uint32_t count = uint32_t(std::max(property + 1, declared));
    *blockBytes += count;
    uint32_t offset = 0;
    auto *grown = static_cast<uint8_t *>(InstanceBlock::allocate(block, count, &offset));
    std::fill(grown, grown + count, uint8_t(ZDekEngine::Default));
    if (sources_) {
        std::copy(sources_, sources_ + sourceCount_, grown);
        InstanceBlock::release(sources_, sourcesBlock_);
    }
    sources_ = grown;
    sourceCount_ = count;
    sourcesBlock_ = offset;
}

void WatchedObject::addBinding(Binding *binding) {
    bindings.push_back(binding);
    if (binding->hasField()) ++fieldBindings_;
    if (plainByProperty_) {
        if (!binding->hasField() && binding->property >= 0) {
            if (plainByProperty_->size() <= size_t(binding->property)) plainByProperty_->resize(size_t(binding->property) + 1);
            (*plainByProperty_)[size_t(binding->property)] = binding;
        }
    } else if (bindings.size() >= kIndexAt) {
        const int count = object->metaObject()->propertyCount();
        plainByProperty_ = std::make_unique<std::vector<Binding *>>();
        plainByProperty_->assign(size_t(std::max(count, 1)), nullptr);
        for (Binding *b : bindings)
            if (!b->hasField() && b->property >= 0) {
                if (plainByProperty_->size() <= size_t(b->property)) plainByProperty_->resize(size_t(b->property) + 1);
                (*plainByProperty_)[size_t(b->property)] = b;
            }
    }
}

namespace {
// Takes `binding` out of `list` (the last entry takes its place). Searched from the end: an
// object that goes takes its bindings out last first, and each is then found at once.
bool eraseOne(std::vector<Binding *> &list, const Binding *binding) {
    auto it = std::find(list.rbegin(), list.rend(), binding);
    if (it == list.rend()) return false;
    *it = list.back();
    list.pop_back();
    return true;
}
} // namespace

void WatchedObject::removeBinding(const Binding *binding) {
    if (!eraseOne(bindings, binding)) return;
    if (binding->hasField()) --fieldBindings_;
    if (plainByProperty_ && !binding->hasField() && binding->property >= 0 &&
        size_t(binding->property) < plainByProperty_->size() &&
        (*plainByProperty_)[size_t(binding->property)] == binding)
        (*plainByProperty_)[size_t(binding->property)] = nullptr;
}

void EngineData::enterTables(Binding *binding) {
    watched(binding->target).addBinding(binding);
    // The engine hears of the target's stores from now on (propertyStoring).
    ZObjectData *data = binding->target->objectData();
    if (data->watcher != this) data->storeWatch = ZObjectData::StoreToEveryObserver;
    else if (data->storeWatch == ZObjectData::StoreUnwatched) data->storeWatch = ZObjectData::StoreToWatcher;
    if (binding->scope && binding->scope != binding->target) watched(binding->scope).links().scoped.push_back(binding);
}

void EngineData::removeBinding(const ZObject *target, int property, const std::string &field) {
    if (Binding *b = bindingOf(target, property, field)) removeBinding(b);
}

bool EngineData::readNow(const Binding *binding, const ZObject *object, int property) const {
    const Evaluation::Reads::Read key{const_cast<ZObject *>(object), property};
    for (const Evaluation *ev = current; ev; ev = ev->outer)
        if (ev->binding == binding && ev->reads.contains(key.object, key.property)) return true;
    return false;
}

void EngineData::leaveTables(Binding *binding) {
    unlinkDeps(binding);
    WatchedObject *target = findWatched(binding->target);
    if (binding->queued) {
        binding->queued = false;
        binding->causes = kCauseNone;
        --queuedBindings;
        if (target) --target->queuedBindings;
    }
    if (binding->queueEntries) {
        binding->queueEntries = 0;
        std::erase_if(queue, [&](const QueueEntry &entry) { return entry.binding == binding; });
        std::make_heap(queue.begin(), queue.end(), std::greater<>());
    }
    if (target) target->removeBinding(binding);
    if (binding->scope && binding->scope != binding->target)
        if (WatchedObject *r = findWatched(binding->scope); r && r->linksIfMade())
            eraseOne(r->linksIfMade()->scoped, binding);
}

void EngineData::removeBinding(Binding *binding) {
    leaveTables(binding);
    std::unique_ptr<Binding> owned = releaseBinding(binding);
    if (!owned) return;
    // A binding may be removed while it runs (its own write replaced it): keep it until then.
    for (Evaluation *ev = current; ev; ev = ev->outer)
        if (ev->binding == binding) {
            binding->dead = true;
            owned.release(); // freed by the evaluation that runs it
            break;
        }
}

std::unique_ptr<Binding> EngineData::releaseBinding(Binding *binding) {
    if (!isLive(binding)) return nullptr;
    std::unique_ptr<Binding> owned = std::move(bindingSlots[binding->slot]);
    freeBindingSlots.push_back(binding->slot);
    --liveBindings;
    return owned;
}

// Takes the binding off every reader list it is on.
void EngineData::unlinkDeps(Binding *binding) {
    // A running evaluation of it that has only counted its reads writes them out first.
    for (Evaluation *ev = current; ev; ev = ev->outer)
        if (ev->binding == binding) ev->reads.materialize();
    for (Binding::Dep &dep : binding->deps) {
        if (!dep.watched) continue;
        ReaderList &readers = dep.watched->readers;
        const ReaderList::Reader moved = readers[readers.size() - 1];
        readers.remove(dep.link);
        if (moved.binding != binding || moved.dep != uint32_t(&dep - binding->deps.data()))
            moved.binding->deps[moved.dep].link = dep.link;
    }
    binding->deps.clear();
    ++binding->depsVersion;
}

// Puts the binding on the reader list of everything it read.
void EngineData::linkDeps(Binding *binding, const Evaluation::Reads &reads) {
    binding->deps.reserve(reads.size());
    for (const auto &[object, property] : reads) {
        WatchedObject &r = watched(object);
        binding->deps.push_back({object, &r, property, uint32_t(r.readers.size())});
        r.readers.add(binding, uint32_t(binding->deps.size() - 1), property);
    }
    binding->document()->noteDeps(binding->function, binding->deps.size());
    ++binding->depsVersion;
    rankAfterReads(binding);
}

void EngineData::rankAfterReads(Binding *binding) {
    uint32_t rank = binding->rank;
    for (const Binding::Dep &dep : binding->deps)
        if (dep.watched)
            dep.watched->forEachBindingOf(dep.property, [&](const Binding *w) {
                if (w != binding) rank = std::max(rank, w->rank + 1);
            });
    // Ranks only rise, and no higher than there are bindings: a loop (reported when it runs)
    // would raise them for ever.
    const uint32_t ceiling = uint32_t(std::min<size_t>(liveBindings, UINT32_MAX - 1));
    std::vector<Binding *> &raised = rankScratch; // empty between calls; keeps its room
    auto raise = [&](Binding *b, uint32_t to) {
        to = std::min(to, ceiling);
        if (to <= b->rank) return;
        b->rank = to;
        if (b->queued) enqueue(b); // its entry moves to its new place
        raised.push_back(b);
    };
    raise(binding, rank);
    if (!binding->ranked) {
        // Its first evaluation: bindings that read its property before it ran go above it.
        binding->ranked = true;
        raised.push_back(binding);
    }
    while (!raised.empty()) {
        Binding *b = raised.back();
        raised.pop_back();
        if (WatchedObject *r = findWatched(b->target))
            r->readers.forEachOf(b->property, [&](const ReaderList::Reader &reader) {
                if (reader.binding != b) raise(reader.binding, b->rank + 1);
            });
    }
}

void EngineData::reportError(const std::string &message) {
    warnings.push_back(message);
    if (firstError.isNull()) firstError = ZString::fromUtf8(message);
}

bool EngineData::engineWrite(ZObject *target, int property, const std::string &field, const ZVariant &value) {
    return engineWrite(target, property, field, value, nullptr);
}

bool EngineData::engineWrite(ZObject *target, int property, const std::string &field, ZVariant &&value) {
    return engineWrite(target, property, field, value, &value);
}

bool EngineData::engineWrite(ZObject *target, int property, const std::string &field, const ZVariant &value,
                             ZVariant *givenUp) {
    const ZMetaPropertyDecl *decl = target->metaObject()->property(property);
    if (!decl) return false;
    // The value itself (not a copy of it), or for a field of a value type the whole value read,
    // changed in that field, to be written back.
    ZVariant whole;
    if (!field.empty()) {
        givenUp = &whole;
        const ZMetaObject *vm = decl->type.metaObject();
        int fi = vm ? vm->indexOfProperty(field) : -1;
        const ZMetaPropertyDecl *fd = fi >= 0 ? vm->property(fi) : nullptr;
        if (!fd || !fd->valueSetter) return false;
        whole = target->readProperty(property);
        if (!whole.isValid()) whole = ZVariant(decl->type);
        fd->valueSetter(whole.data(), value);
    }
    const ZVariant &v = field.empty() ? value : whole;
    ++suppressAppWrites;
    // A refused write leaves what it was given as it was.
    bool ok = givenUp ? target->writeProperty(property, std::move(*givenUp)) : target->writeProperty(property, v);
    if (!ok && !(decl->flags & ZMetaPropertyDecl::Writable) &&
        (decl->type == ZMetaType::fromType<ZVariant>() || !v.isValid() || v.metaType() == decl->type)) {
        // The document initialises a read-only property of its own.
        target->setStoredValue(property, v);
        if (decl->setter) decl->setter(target, v);
        target->notifyPropertyChanged(property);
        ok = true;
    }
    --suppressAppWrites;
    return ok;
}

ZObject *EngineData::attachedObject(ZObject *attachee, const ZDekElementType *type) {
    if (!attachee || !type || !type->attachedCreate) return nullptr;
    WatchedObject &r = watched(attachee); // so that the entry goes with the attachee
    if (const WatchedObject::Links *links = r.linksIfMade())
        for (auto &[t, a] : links->attached)
            if (t == type) return a;
    ZObject *a = type->attachedCreate(attachee);
    if (!a) return nullptr;
    watched(attachee).links().attached.emplace_back(type, a);
    watched(a).links().attachedTo = attachee; // and with the attached object
    return a;
}

void EngineData::schedule(Binding *binding, uint32_t byCause) {
    if (byCause != kCauseNone &&
        (binding->causes == kCauseNone || causeLinks[binding->causes].node != byCause)) {
        causeLinks.push_back({byCause, binding->causes});
        binding->causes = uint32_t(causeLinks.size() - 1);
    }
    if (binding->queued) return;
    binding->queued = true;
    ++queuedBindings;
    if (WatchedObject *r = findWatched(binding->target)) ++r->queuedBindings;
    enqueue(binding);
}

void EngineData::enqueue(Binding *binding) {
    ++binding->ticket;
    ++binding->queueEntries;
    queue.push_back({binding->rank, binding->ticket, binding->id, binding});
    std::push_heap(queue.begin(), queue.end(), std::greater<>());
}

void EngineData::runQueued(Binding *binding) {
    binding->queued = false;
    --queuedBindings;
    if (WatchedObject *r = findWatched(binding->target)) --r->queuedBindings;
    causeNodes.push_back({binding->id, binding->causes, 0});
    binding->causes = kCauseNone;
    binding->lastFlush = flushSerial;
    cause = uint32_t(causeNodes.size() - 1);
    evaluate(binding);
}

bool EngineData::causedBy(const Binding *binding) {
    // Only a binding that ran in this flush can be among the causes: the search is rare.
    const uint32_t mark = ++causeMark;
    causeSearch.assign(1, cause);
    causeNodes[cause].mark = mark;
    while (!causeSearch.empty()) {
        CauseNode &node = causeNodes[causeSearch.back()];
        causeSearch.pop_back();
        if (node.binding == binding->id) return true;
        for (uint32_t l = node.from; l != kCauseNone; l = causeLinks[l].next) {
            CauseNode &from = causeNodes[causeLinks[l].node];
            if (from.mark == mark) continue;
            from.mark = mark;
            causeSearch.push_back(causeLinks[l].node);
        }
    }
    return false;
}

bool EngineData::settle(ZObject *object, int property) {
    WatchedObject *r = flushing ? findWatched(object) : nullptr;
    if (!r || !r->queuedBindings || settleDepth >= kMaxSettleDepth) return true;
    ZPointer<ZObject> alive(object);
    for (;;) {
        Binding *waiting = nullptr;
        r->forEachBindingOf(property, [&](Binding *b) {
            if (b->queued && !waiting) waiting = b;
        });
        if (!waiting) return true;
        // Its writes have their own causes, and its failure is its own (reported as it fails):
        // the running evaluation's causes and error come back after it.
        const uint32_t outerCause = cause;
        const bool outerFailed = js->hasError();
        const ZJSEngine::ErrorType errorType = js->errorType();
        const ZString error = outerFailed ? js->errorMessage() : ZString();
        ++settleDepth;
        runQueued(waiting);
        --settleDepth;
        cause = outerCause;
        if (js->hasError()) js->catchError();
        if (outerFailed) js->throwError(errorType, error);
        if (!alive) return false;
        r = findWatched(object);
        if (!r || !r->queuedBindings) return true;
    }
}

void EngineData::run(Binding *binding) {
    schedule(binding, kCauseNone);
    flush();
}

void EngineData::flush() {
    if (flushing) return;
    flushing = true;
    // Containers lay out their children once a round of the queue is worked through, not after
    // each binding that changes a child (a repeater's instances evaluate theirs here); what the
    // layouts change is the next round, and rounds that never settle are a loop through a layout.
    // Inside a batch (an instantiation) layouts wait for its end anyway, and while its updates run
    // what they change is evaluated at once, where the loop detection follows the causes.
    const bool roundsOwnBatches = !ZDeferredUpdate::inBatch() && !ZDeferredUpdate::isUpdating();
    for (int round = 0; !queue.empty(); ++round) {
        if (round == kMaxLayoutRounds) {
            dropQueueAsLayoutLoop();
            break;
        }
        std::optional<ZDeferredUpdate::Batch> batch;
        if (roundsOwnBatches) batch.emplace();
        while (!queue.empty()) {
            std::pop_heap(queue.begin(), queue.end(), std::greater<>());
            const QueueEntry entry = queue.back();
            queue.pop_back();
            Binding *binding = entry.binding;
            --binding->queueEntries;
            if (binding->queued && entry.ticket == binding->ticket) runQueued(binding);
        }
        cause = kCauseNone; // the layouts at the batch's end are caused by the round as a whole
    }
    causeNodes.clear();
    causeLinks.clear();
    ++flushSerial;
    flushing = false;
    if (!firstError.isNull() && !js->hasError()) js->throwError(firstError);
    firstError = ZString();
}

void EngineData::reportLoop(const ZObject *object, int property, const std::string &through) {
    const WatchedObject *r = findWatched(object);
    const Binding *b = r ? r->plainBinding(property) : nullptr;
    const ZMetaPropertyDecl *decl = object->metaObject()->property(property);
    const std::string where = b ? b->document()->where(b->location) : std::string(object->metaObject()->className());
    reportError(where + ": binding loop detected for property \"" + (decl ? decl->name : "?") + "\" (" + through + ")");
}

void EngineData::dropQueueAsLayoutLoop() {
    // The loop is reported at the binding that would have run next.
    const QueueEntry *next = nullptr;
    for (const QueueEntry &entry : queue)
        if (entry.binding->queued && entry.ticket == entry.binding->ticket && (!next || *next > entry)) next = &entry;
    if (next) {
        const Binding *first = next->binding;
        const ZMetaPropertyDecl *td = first->target->metaObject()->property(first->property);
        reportError(first->document()->where(first->location) + ": binding loop detected for property \"" +
                    (td ? td->name : "?") + "\" (through the layout of a container)");
    }
    for (const QueueEntry &entry : queue) {
        Binding *binding = entry.binding;
        binding->queueEntries = 0;
        if (!binding->queued) continue;
        binding->queued = false;
        binding->causes = kCauseNone;
        --queuedBindings;
        if (WatchedObject *r = findWatched(binding->target)) --r->queuedBindings;
    }
    queue.clear();
}

ZMetaType EngineData::bindingTargetType(const Binding *binding) const {
    const ZMetaPropertyDecl *decl = binding->target->metaObject()->property(binding->property);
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
[[gnu::always_inline]] inline bool EngineData::computeNative(Evaluation &ev, const AOTBindingEntry &entry, ZMetaType targetType, ZVariant *out) {
    NativeFrame frame;
    frame.compilationUnit = ev.document;
    frame.thisObject = ev.scope;
    frame.scopeMeta = ev.scope ? ev.scope->metaObject() : nullptr;
    frame.scopeWatched = ev.scope && ev.scope->objectData()->watcher == this;
    frame.engine = js;
    frame.d = this;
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
        if (js->hasError() || ev.undefinedResult) return convertNative(ev, rt, value, targetType, out);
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
    if (!js->hasError() && !ev.undefinedResult && targetType != ZMetaType::fromType<ZVariant>()) {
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

bool EngineData::convertNative(Evaluation &ev, ZMetaType rt, void *storage, ZMetaType targetType, ZVariant *out) {
    Value v = valueFromStorage(rt, storage);
    rt.destruct(storage);
    if (js->hasError()) return false;
    if (ev.undefinedResult) v = Value::undefined();
    return assignComputed(ev, v, targetType, out, [&] { return describeType(rt); });
}

template <typename DescribeFrom>
bool EngineData::assignComputed(Evaluation &ev, const Value &v, ZMetaType targetType, ZVariant *out, DescribeFrom from) {
    // An undefined value resets a property that can be reset.
    if (v.kind() == Value::Undefined && resettable(ev)) {
        ev.resetTarget = true;
        return true;
    }
    if (valueToVariant(v, targetType, out)) return true;
    js->throwError(ZJSEngine::TypeError, ZString::fromUtf8("Unable to assign " + from() + " to " + describeType(targetType)));
    return false;
}

bool EngineData::compute(Evaluation &ev, ZMetaType targetType, ZVariant *out, ZDekEngine::ValueSource *source) {
    Binding *binding = ev.binding;
    const std::vector<const AOTBindingEntry *> &table = ev.document->native;
    const AOTBindingEntry *entry = documents.useTables() && binding->function < table.size() ? table[binding->function] : nullptr;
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

void EngineData::evaluate(Binding *binding) {
    // An error left by an earlier evaluation was reported already; this one starts clean.
    RunningEvaluation running(*this, binding);
    Evaluation &ev = running.ev;
    const ZMetaPropertyDecl *decl = binding->target->metaObject()->property(binding->property);
    ZMetaType targetType = bindingTargetType(binding);
    ZDekEngine::ValueSource source = ZDekEngine::Interpreted;
    ZVariant out;
    bool ok = compute(ev, targetType, &out, &source);
    running.end();
    if (binding->dead) { // replaced while it ran
        delete binding;
        return;
    }
    if (!ok && js->hasError()) {
        std::string targetName = decl ? decl->name : "?";
        if (binding->hasField()) targetName += "." + binding->field();
        // The failed binding leaves its message and gives the target its type's default.
        std::string message = ev.document->where(binding->location) + ": " + targetName + ": " +
                              js->errorMessage().toUtf8();
        js->catchError();
        reportError(message);
        js->throwError(ZString::fromUtf8(message));
        out = ZVariant(targetType);
        ok = targetType.isValid();
    }
    // Dependencies are what this evaluation read, in its order. A re-evaluation usually reads
    // what it read before, in the same order: then the bookkeeping stands as it is.
    if (!ev.reads.matchedExpected()) {
        ev.reads.materialize();
        unlinkDeps(binding);
        linkDeps(binding, ev.reads);
    }
    if (!ok) return;
    Binding *outerWriting = writingBinding;
    writingBinding = binding;
    const uint64_t id = binding->id;
    const uint32_t slot = binding->slot;
    ZObject *target = binding->target;
    int property = binding->property;
    // An undefined value resets the property, as an application's reset would.
    if (ev.resetTarget) target->resetProperty(property);
    else engineWrite(target, property, binding->field(), std::move(out));
    writingBinding = outerWriting;
    if (liveBinding(slot, id)) {
        // What the property stores now (after any setter's adjustment) is the binding's: a later
        // store that changes it is someone else's (propertyStoring).
        binding->overwritten = false;
        setSource(target, property, source);
    }
}

void EngineData::runHandler(const std::shared_ptr<Document> &doc, uint32_t function, uint32_t location,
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
    if (js->hasError()) {
        std::string message = doc->where(location) + ": " + name + ": " + js->errorMessage().toUtf8();
        js->catchError();
        reportError(message);
    }
}

bool EngineData::evaluateOnce(ZObject *object, int property, ZVariant *result) {
    if (!result) {
        ZVariant unused;
        return evaluateOnce(object, property, &unused);
    }
    const WatchedObject *r = findWatched(object);
    Binding *binding = r ? r->plainBinding(property) : nullptr;
    if (!binding) return false;
    RunningEvaluation running(*this, binding); // its reads are compared only, never kept
    ZDekEngine::ValueSource source;
    // compute() writes its value only when it succeeds: straight into the caller's variant.
    bool ok = compute(running.ev, bindingTargetType(binding), result, &source);
    running.end();
    if (ok && running.ev.resetTarget) *result = ZVariant(); // undefined
    if (binding->dead) { // replaced while it ran
        delete binding;
        return false;
    }
    return ok;
}

void EngineData::propertyChanged(ZObject *object, int propertyIndex) {
    WatchedObject *r = findWatched(object);
    if (!r) return;
    // An application's write to a bound property replaces the binding.
    if (!suppressAppWrites) {
        if (Binding *b = r->plainBinding(propertyIndex);
            b && b->overwritten && object->isPropertyWritten(propertyIndex)) {
            removeBinding(b);
            setSource(object, propertyIndex, ZDekEngine::Assigned);
        }
    }
    if (!r->readers.mayBeRead(propertyIndex)) return;
    // Scheduling changes no reader list: the bindings run in flush(), after this loop.
    bool any = false;
    r->readers.forEachOf(propertyIndex, [&](const ReaderList::Reader &reader) {
        any = true;
        Binding *b = reader.binding;
        // A binding that is running and has not read the property yet reads the new value.
        if (b->running && !readNow(b, object, propertyIndex)) return;
        if (b->lastFlush == flushSerial && cause != kCauseNone && causedBy(b)) {
            // The binding's own write, directly or through others, changed what it read.
            const ZMetaPropertyDecl *decl = object->metaObject()->property(propertyIndex);
            const ZMetaPropertyDecl *td = b->target->metaObject()->property(b->property);
            reportError(b->document()->where(b->location) + ": binding loop detected for property \"" +
                        (td ? td->name : "?") + "\" (through " + (decl ? decl->name : "?") + ")");
            return;
        }
        schedule(b, cause);
    });
    if (any) flush();
}

void EngineData::propertyStoring(ZObject *object, int propertyIndex, const ZVariant *value) {
    const WatchedObject *r = findWatched(object);
    Binding *b = r ? r->plainBinding(propertyIndex) : nullptr;
    // The binding's own write (a setter's adjustment of it included) is what it wrote; a binding
    // already overwritten stays so until it writes again.
    if (!b || b->overwritten || b == writingBinding) return;
    // Not overwritten: what the property stores now is what the binding wrote.
    const ZVariant &now = object->storedValue(propertyIndex);
    if (value) {
        b->overwritten = !(*value == now);
    } else { // back to its default
        const ZMetaPropertyDecl *decl = object->metaObject()->property(propertyIndex);
        b->overwritten = !((decl ? decl->defaultValue : ZVariant()) == now);
    }
}

void EngineData::objectDestroyed(ZObject *object) {
    if (object == lastObserved) lastObserved = nullptr;
    if (auto traced = tracedObjects.empty() ? tracedObjects.end() : tracedObjects.find(object); traced != tracedObjects.end()) {
        // Its reads stay in the trace under its class, not under an address another object may take.
        for (ZDekEngine::TraceEntry &e : traceLog)
            if (e.object == object) e.object = nullptr, e.destroyedClass = traced->second;
        tracedObjects.erase(traced);
    }
    WatchedObject *r = findWatched(object);
    if (!r) return;
    // Evaluations in progress forget what they read of it: its address may be reused.
    for (Evaluation *ev = current; ev; ev = ev->outer) ev->reads.forget(object);
    // Its bindings and those it is the scope of go with it.
    while (!r->bindings.empty()) removeBinding(r->bindings.back());
    if (WatchedObject::Links *links = r->linksIfMade())
        while (!links->scoped.empty()) removeBinding(links->scoped.back());
    // The bindings that read it keep their other dependencies; the order they read in is no
    // longer known (another object may come to live at the same address).
    for (const ReaderList::Reader &reader : r->readers) {
        Binding &binding = *reader.binding;
        binding.deps[reader.dep].watched = nullptr;
        binding.deps[reader.dep].object = nullptr;
        ++binding.depsVersion;
    }
    // Attached objects: the attachee's entries go with it, and an attached object leaves its
    // attachee's list.
    if (const WatchedObject::Links *links = r->linksIfMade()) {
        if (links->attachedTo)
            if (WatchedObject *owner = findWatched(links->attachedTo); owner && owner->linksIfMade())
                std::erase_if(owner->linksIfMade()->attached, [&](const auto &entry) { return entry.second == object; });
        for (auto &[type, a] : links->attached)
            if (WatchedObject *ar = findWatched(a); ar && ar->linksIfMade()) ar->linksIfMade()->attachedTo = nullptr;
    }
    // The watched object goes.
    WatchedObject *last = watchedObjects.back();
    watchedObjects[r->slot] = last;
    last->slot = r->slot;
    watchedObjects.pop_back();
    ZObjectData *data = object->objectData();
    if (data->watcher == this) {
        data->watcher = nullptr;
        data->watcherData = nullptr;
    } else {
        foreignWatched.erase(object);
    }
    delete r;
}

} // namespace ZDekPrivate
