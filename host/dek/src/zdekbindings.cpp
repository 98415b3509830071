// Live bindings: evaluation (native function from the binding table, else the interpreter),
// dependency tracking, re-evaluation in dependency order (each binding once per change), cycle
// detection, and the removal of a binding when the application writes its property.
#include "zdekbindinggraph_p.h"
#include "zdekevaluator_p.h"

#include "ze/zdeferredupdate.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <optional>

namespace ZDekPrivate {

using namespace dek::unit;

BindingGraph::BindingGraph(ZJSEngine *js, Evaluator &evaluator) : js_(js), evaluator_(evaluator) {}

BindingGraph::~BindingGraph() {
    for (WatchedObject *r : watchedObjects_) {
        r->object->removePropertyObserver(this);
        ZObjectData *data = r->object->objectData();
        if (data->watcher == this) {
            data->watcher = nullptr;
            data->watcherData = nullptr;
        }
        delete r;
    }
}

WatchedObject *BindingGraph::addWatched(ZObject *object, InstanceRoom *room) {
    WatchedObject *r = WatchedObject::make(room);
    r->object = object;
    r->slot = uint32_t(watchedObjects_.size());
    watchedObjects_.push_back(r);
    ZObjectData *data = object->objectData();
    if (!data->watcher) {
        data->watcher = this;
        data->watcherData = r;
    } else {
        foreignWatched_.emplace(object, r);
    }
    object->addPropertyObserver(this, -1);
    return r;
}

void BindingGraph::observeOther(ZObject *object) {
    if (!object) return;
    if (!findWatched(object)) addWatched(object, flushRoom_);
    lastObserved_ = object;
}

void BindingGraph::reserveReaders(ZObject *object, size_t readers, InstanceRoom *room) {
    watched(object, room).readers.reserve(readers);
}

void BindingGraph::reserveBindings(ZObject *object, size_t bindings, InstanceRoom *room) {
    std::vector<Binding *> &own = watched(object, room).bindings;
    own.reserve(own.size() + bindings);
}

void BindingGraph::setObjectId(ZObject *object, const std::string &id, InstanceRoom *room) {
    auto known = idNames_.find(id);
    watched(object, room).id = &*(known != idNames_.end() ? known : idNames_.insert(id).first);
}

std::vector<std::string> BindingGraph::boundFields(const ZObject *object, int property) const {
    std::vector<std::string> fields;
    if (const WatchedObject *r = findWatched(object))
        for (const Binding *b : r->bindings)
            if (b->property == property) fields.push_back(b->field());
    return fields;
}

ZDEK_HOT int BindingGraph::reevaluate(ZObject *object) {
    WatchedObject *r = object ? findWatched(object) : nullptr;
    if (!r) return 0;
    const int n = int(r->bindings.size());
    for (Binding *b : r->bindings) schedule(b, kCauseNone);
    flush(); // may change the watched object, or end it
    return n;
}

Binding *BindingGraph::addBinding(ZObject *target, int property, uint32_t fieldName, uint32_t function,
                                  uint32_t location, const std::shared_ptr<Context> &ctx, ZObject *scope,
                                  InstanceRoom *room) {
    // An empty name names no field: the binding is of the whole value.
    if (fieldName != kNoField && ctx->document->str(fieldName).empty()) fieldName = kNoField;
    removeBinding(target, property, fieldName == kNoField ? std::string() : ctx->document->str(fieldName));
    const uint32_t deps = ctx->document->depsHintOf(function);
    auto b = Binding::make(deps, room);
    b->id = nextBindingId_++;
    b->target = target;
    b->property = property;
    b->fieldName = fieldName;
    b->function = function;
    b->location = location;
    b->context = ctx;
    b->scope = scope;
    Binding *raw = adoptBinding(std::move(b));
    enterTables(raw, room);
    // It has written nothing yet: a stored value it did not write is not its own.
    raw->overwritten = !(target->storedValue(property) == ZVariant());
    return raw;
}

Binding *BindingGraph::adoptBinding(std::unique_ptr<Binding> binding) {
    Binding *raw = binding.get();
    if (freeBindingSlots_.empty()) {
        binding->slot = uint32_t(bindingSlots_.size());
        bindingSlots_.push_back(std::move(binding));
    } else {
        binding->slot = freeBindingSlots_.back();
        freeBindingSlots_.pop_back();
        bindingSlots_[binding->slot] = std::move(binding);
    }
    ++liveBindings_;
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

void WatchedObject::growSources(int property, InstanceRoom *room) {
    const int declared = object->metaObject()->propertyCount();
    const uint32_t count = uint32_t(std::max(property + 1, declared));
    uint32_t offset = 0;
    auto *grown = static_cast<uint8_t *>(InstanceRoom::allocate(room, count, &offset));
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

void BindingGraph::enterTables(Binding *binding, InstanceRoom *room) {
    watched(binding->target, room).addBinding(binding);
    // The engine hears of the target's stores from now on (propertyStoring).
    ZObjectData *data = binding->target->objectData();
    if (data->watcher != this) data->storeWatch = ZObjectData::StoreToEveryObserver;
    else if (data->storeWatch == ZObjectData::StoreUnwatched) data->storeWatch = ZObjectData::StoreToWatcher;
    if (binding->scope && binding->scope != binding->target) watched(binding->scope, room).links().scoped.push_back(binding);
}

void BindingGraph::removeBinding(const ZObject *target, int property, const std::string &field) {
    if (Binding *b = bindingOf(target, property, field)) removeBinding(b);
}

void BindingGraph::leaveTables(Binding *binding) {
    unlinkDeps(binding);
    WatchedObject *target = findWatched(binding->target);
    if (binding->queued) {
        binding->queued = false;
        binding->causes = kCauseNone;
        --queuedBindings_;
        if (target) --target->queuedBindings;
    }
    if (binding->queueEntries) {
        binding->queueEntries = 0;
        std::erase_if(queue_, [&](const QueueEntry &entry) { return entry.binding == binding; });
        std::make_heap(queue_.begin(), queue_.end(), std::greater<>());
    }
    if (target) target->removeBinding(binding);
    if (binding->scope && binding->scope != binding->target)
        if (WatchedObject *r = findWatched(binding->scope); r && r->linksIfMade())
            eraseOne(r->linksIfMade()->scoped, binding);
}

void BindingGraph::removeBinding(Binding *binding) {
    leaveTables(binding);
    std::unique_ptr<Binding> owned = releaseBinding(binding);
    if (!owned) return;
    // A binding may be removed while it runs (its own write replaced it): keep it until then.
    if (evaluator_.isRunning(binding)) {
        binding->dead = true;
        owned.release(); // freed by the evaluation that runs it
    }
}

std::unique_ptr<Binding> BindingGraph::releaseBinding(Binding *binding) {
    if (!isLive(binding)) return nullptr;
    std::unique_ptr<Binding> owned = std::move(bindingSlots_[binding->slot]);
    freeBindingSlots_.push_back(binding->slot);
    --liveBindings_;
    return owned;
}

// Takes the binding off every reader list it is on.
void BindingGraph::unlinkDeps(Binding *binding) {
    // A running evaluation of it that has only counted its reads writes them out first.
    evaluator_.materializeReads(binding);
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
void BindingGraph::linkDeps(Binding *binding, const Evaluation::Reads &reads) {
    binding->deps.reserve(reads.size());
    for (const auto &[object, property] : reads) {
        WatchedObject &r = watched(object, flushRoom_);
        binding->deps.push_back({object, &r, property, uint32_t(r.readers.size())});
        r.readers.add(binding, uint32_t(binding->deps.size() - 1), property);
    }
    binding->document()->noteDeps(binding->function, binding->deps.size());
    ++binding->depsVersion;
    rankAfterReads(binding);
}

void BindingGraph::rankAfterReads(Binding *binding) {
    uint32_t rank = binding->rank;
    for (const Binding::Dep &dep : binding->deps)
        if (dep.watched)
            dep.watched->forEachBindingOf(dep.property, [&](const Binding *w) {
                if (w != binding) rank = std::max(rank, w->rank + 1);
            });
    // Ranks only rise, and no higher than there are bindings: a loop (reported when it runs)
    // would raise them for ever.
    const uint32_t ceiling = uint32_t(std::min<size_t>(liveBindings_, UINT32_MAX - 1));
    std::vector<Binding *> &raised = rankScratch_; // empty between calls; keeps its room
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


bool BindingGraph::engineWrite(ZObject *target, int property, const std::string &field, const ZVariant &value) {
    return engineWrite(target, property, field, value, nullptr);
}

bool BindingGraph::engineWrite(ZObject *target, int property, const std::string &field, ZVariant &&value) {
    return engineWrite(target, property, field, value, &value);
}

bool BindingGraph::engineWrite(ZObject *target, int property, const std::string &field, const ZVariant &value,
                               ZVariant *givenUp) {
    const ZMetaPropertyDecl *decl = target->metaObject()->property(property);
    return decl && engineWrite(decl, target, property, field, value, givenUp);
}

ZDEK_HOT bool BindingGraph::engineWrite(const ZMetaPropertyDecl *decl, ZObject *target, int property, const std::string &field,
                               const ZVariant &value, ZVariant *givenUp) {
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
    EngineChanges engineChanges(*this);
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
    return ok;
}

ZObject *BindingGraph::attachedObject(ZObject *attachee, const ZDekElementType *type, InstanceRoom *room) {
    if (!attachee || !type || !type->attachedCreate) return nullptr;
    if (!room) room = flushRoom_;
    WatchedObject &r = watched(attachee, room); // so that the entry goes with the attachee
    if (const WatchedObject::Links *links = r.linksIfMade())
        for (auto &[t, a] : links->attached)
            if (t == type) return a;
    ZObject *a = type->attachedCreate(attachee);
    if (!a) return nullptr;
    watched(attachee, room).links().attached.emplace_back(type, a);
    watched(a, room).links().attachedTo = attachee; // and with the attached object
    return a;
}

ZDEK_HOT void BindingGraph::schedule(Binding *binding, uint32_t byCause) {
    if (byCause != kCauseNone &&
        (binding->causes == kCauseNone || causeLinks_[binding->causes].node != byCause)) {
        causeLinks_.push_back({byCause, binding->causes});
        binding->causes = uint32_t(causeLinks_.size() - 1);
    }
    if (binding->queued) return;
    binding->queued = true;
    ++queuedBindings_;
    if (WatchedObject *r = findWatched(binding->target)) ++r->queuedBindings;
    enqueue(binding);
}

ZDEK_HOT void BindingGraph::enqueue(Binding *binding) {
    ++binding->ticket;
    ++binding->queueEntries;
    queue_.push_back({binding->rank, binding->ticket, binding->id, binding});
    std::push_heap(queue_.begin(), queue_.end(), std::greater<>());
}

ZDEK_HOT void BindingGraph::runQueued(Binding *binding) {
    binding->queued = false;
    --queuedBindings_;
    if (WatchedObject *r = findWatched(binding->target)) --r->queuedBindings;
    causeNodes_.push_back({binding->id, binding->causes, 0});
    binding->causes = kCauseNone;
    binding->lastFlush = flushSerial_;
    cause_ = uint32_t(causeNodes_.size() - 1);
    evaluate(binding);
}

bool BindingGraph::causedBy(const Binding *binding) {
    // Only a binding that ran in this flush can be among the causes: the search is rare.
    const uint32_t mark = ++causeMark_;
    causeSearch_.assign(1, cause_);
    causeNodes_[cause_].mark = mark;
    while (!causeSearch_.empty()) {
        CauseNode &node = causeNodes_[causeSearch_.back()];
        causeSearch_.pop_back();
        if (node.binding == binding->id) return true;
        for (uint32_t l = node.from; l != kCauseNone; l = causeLinks_[l].next) {
            CauseNode &from = causeNodes_[causeLinks_[l].node];
            if (from.mark == mark) continue;
            from.mark = mark;
            causeSearch_.push_back(causeLinks_[l].node);
        }
    }
    return false;
}

bool BindingGraph::settle(ZObject *object, int property) {
    WatchedObject *r = flushing_ ? findWatched(object) : nullptr;
    if (!r || !r->queuedBindings || settleDepth_ >= kMaxSettleDepth) return true;
    ZPointer<ZObject> alive(object);
    for (;;) {
        Binding *waiting = nullptr;
        r->forEachBindingOf(property, [&](Binding *b) {
            if (b->queued && !waiting) waiting = b;
        });
        if (!waiting) return true;
        // Its writes have their own causes, and its failure is its own (reported as it fails):
        // the running evaluation's causes and error come back after it.
        const uint32_t outerCause = cause_;
        const bool outerFailed = js_->hasError();
        const ZJSEngine::ErrorType errorType = js_->errorType();
        const ZString error = outerFailed ? js_->errorMessage() : ZString();
        ++settleDepth_;
        runQueued(waiting);
        --settleDepth_;
        cause_ = outerCause;
        if (js_->hasError()) js_->catchError();
        if (outerFailed) js_->throwError(errorType, error);
        if (!alive) return false;
        r = findWatched(object);
        if (!r || !r->queuedBindings) return true;
    }
}

ZDEK_HOT void BindingGraph::flush(InstanceRoom *room) {
    if (flushing_) return;
    flushing_ = true;
    flushRoom_ = room;
    // Containers lay out their children once a round of the queue_ is worked through, not after
    // each binding that changes a child (a repeater's instances evaluate theirs here); what the
    // layouts change is the next round, and rounds that never settle are a loop through a layout.
    // Inside a batch (an instantiation) layouts wait for its end anyway, and while its updates run
    // what they change is evaluated at once, where the loop detection follows the causes.
    const bool roundsOwnBatches = !ZDeferredUpdate::inBatch() && !ZDeferredUpdate::isUpdating();
    for (int round = 0; !queue_.empty(); ++round) {
        if (round == kMaxLayoutRounds) {
            dropQueueAsLayoutLoop();
            break;
        }
        std::optional<ZDeferredUpdate::Batch> batch;
        if (roundsOwnBatches) batch.emplace();
        while (!queue_.empty()) {
            std::pop_heap(queue_.begin(), queue_.end(), std::greater<>());
            const QueueEntry entry = queue_.back();
            queue_.pop_back();
            Binding *binding = entry.binding;
            --binding->queueEntries;
            if (binding->queued && entry.ticket == binding->ticket) runQueued(binding);
        }
        cause_ = kCauseNone; // the layouts at the batch's end are caused by the round as a whole
    }
    causeNodes_.clear();
    causeLinks_.clear();
    ++flushSerial_;
    flushing_ = false;
    flushRoom_ = nullptr;
    evaluator_.raiseReportedError();
}

void BindingGraph::reportLoop(const ZObject *object, int property, const std::string &through) {
    const WatchedObject *r = findWatched(object);
    const Binding *b = r ? r->plainBinding(property) : nullptr;
    const ZMetaPropertyDecl *decl = object->metaObject()->property(property);
    const std::string where = b ? b->document()->where(b->location) : std::string(object->metaObject()->className());
    evaluator_.reportError(where + ": binding loop detected for property \"" + (decl ? decl->name : "?") + "\" (" + through + ")");
}

void BindingGraph::dropQueueAsLayoutLoop() {
    // The loop is reported at the binding that would have run next.
    const QueueEntry *next = nullptr;
    for (const QueueEntry &entry : queue_)
        if (entry.binding->queued && entry.ticket == entry.binding->ticket && (!next || *next > entry)) next = &entry;
    if (next) {
        const Binding *first = next->binding;
        const ZMetaPropertyDecl *td = first->target->metaObject()->property(first->property);
        evaluator_.reportError(first->document()->where(first->location) + ": binding loop detected for property \"" +
                    (td ? td->name : "?") + "\" (through the layout of a container)");
    }
    for (const QueueEntry &entry : queue_) {
        Binding *binding = entry.binding;
        binding->queueEntries = 0;
        if (!binding->queued) continue;
        binding->queued = false;
        binding->causes = kCauseNone;
        --queuedBindings_;
        if (WatchedObject *r = findWatched(binding->target)) --r->queuedBindings;
    }
    queue_.clear();
}

ZDEK_HOT void BindingGraph::evaluate(Binding *binding) {
    // An error left by an earlier evaluation was reported already; this one starts clean.
    RunningEvaluation running(evaluator_, binding);
    Evaluation &ev = running.ev;
    const ZMetaPropertyDecl *decl = binding->target->metaObject()->property(binding->property);
    ZMetaType targetType = Evaluator::bindingTargetType(binding, decl);
    ZDekEngine::ValueSource source = ZDekEngine::Interpreted;
    ZVariant out;
    bool ok = evaluator_.compute(ev, targetType, &out, &source);
    running.end();
    if (binding->dead) { // replaced while it ran
        delete binding;
        return;
    }
    if (!ok && js_->hasError()) {
        std::string targetName = decl ? decl->name : "?";
        if (binding->hasField()) targetName += "." + binding->field();
        // The failed binding leaves its message and gives the target its type's default.
        std::string message = ev.document->where(binding->location) + ": " + targetName + ": " +
                              js_->errorMessage().toUtf8();
        js_->catchError();
        evaluator_.reportError(message);
        js_->throwError(ZString::fromUtf8(message));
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
    const uint64_t id = binding->id;
    const uint32_t slot = binding->slot;
    ZObject *target = binding->target;
    int property = binding->property;
    {
        WrittenBy written(*this, binding);
        // An undefined value resets the property, as an application's reset would.
        if (ev.resetTarget) target->resetProperty(property);
        else if (decl) engineWrite(decl, target, property, binding->field(), out, &out);
    }
    if (liveBinding(slot, id)) {
        // What the property stores now (after any setter's adjustment) is the binding's: a later
        // store that changes it is someone else's (propertyStoring).
        binding->overwritten = false;
        setSource(target, property, source, flushRoom_);
    }
}

ZDEK_HOT void BindingGraph::propertyChanged(ZObject *object, int propertyIndex) {
    WatchedObject *r = findWatched(object);
    if (!r) return;
    // An application's write to a bound property replaces the binding.
    if (!suppressAppWrites_) {
        if (Binding *b = r->plainBinding(propertyIndex);
            b && b->overwritten && object->isPropertyWritten(propertyIndex)) {
            removeBinding(b);
            setSource(object, propertyIndex, ZDekEngine::Assigned, flushRoom_);
        }
    }
    if (!r->readers.mayBeRead(propertyIndex)) return;
    // Scheduling changes no reader list: the bindings run in flush(), after this loop.
    bool any = false;
    r->readers.forEachOf(propertyIndex, [&](const ReaderList::Reader &reader) {
        any = true;
        Binding *b = reader.binding;
        // A binding that is running and has not read the property yet reads the new value.
        if (b->running && !evaluator_.readNow(b, object, propertyIndex)) return;
        if (b->lastFlush == flushSerial_ && cause_ != kCauseNone && causedBy(b)) {
            // The binding's own write, directly or through others, changed what it read.
            const ZMetaPropertyDecl *decl = object->metaObject()->property(propertyIndex);
            const ZMetaPropertyDecl *td = b->target->metaObject()->property(b->property);
            evaluator_.reportError(b->document()->where(b->location) + ": binding loop detected for property \"" +
                        (td ? td->name : "?") + "\" (through " + (decl ? decl->name : "?") + ")");
            return;
        }
        schedule(b, cause_);
    });
    if (any) flush();
}

ZDEK_HOT void BindingGraph::propertyStoring(ZObject *object, int propertyIndex, const ZVariant *value) {
    const WatchedObject *r = findWatched(object);
    Binding *b = r ? r->plainBinding(propertyIndex) : nullptr;
    // The binding's own write (a setter's adjustment of it included) is what it wrote; a binding
    // already overwritten stays so until it writes again.
    if (!b || b->overwritten || b == writingBinding_) return;
    // Not overwritten: what the property stores now is what the binding wrote.
    const ZVariant &now = object->storedValue(propertyIndex);
    if (value) {
        b->overwritten = !(*value == now);
    } else { // back to its default
        const ZMetaPropertyDecl *decl = object->metaObject()->property(propertyIndex);
        b->overwritten = !((decl ? decl->defaultValue : ZVariant()) == now);
    }
}

void BindingGraph::objectDestroyed(ZObject *object) {
    if (object == lastObserved_) lastObserved_ = nullptr;
    // Evaluations in progress forget what they read of it (its address may be reused), and so
    // does the trace.
    evaluator_.forgetObject(object);
    WatchedObject *r = findWatched(object);
    if (!r) return;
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
    WatchedObject *last = watchedObjects_.back();
    watchedObjects_[r->slot] = last;
    last->slot = r->slot;
    watchedObjects_.pop_back();
    ZObjectData *data = object->objectData();
    if (data->watcher == this) {
        data->watcher = nullptr;
        data->watcherData = nullptr;
    } else {
        foreignWatched_.erase(object);
    }
    delete r;
}

std::unique_ptr<Binding> BindingGraph::detachBinding(const ZObject *target, int property) {
    Binding *raw = bindingOf(target, property);
    if (!raw) return nullptr;
    std::unique_ptr<Binding> binding = releaseBinding(raw);
    if (!binding) return nullptr;
    // What it read is read afresh when it comes back.
    leaveTables(raw);
    return binding;
}

void BindingGraph::reattachBinding(std::unique_ptr<Binding> binding, InstanceRoom *room) {
    if (!binding) return;
    removeBinding(binding->target, binding->property, binding->field());
    Binding *raw = adoptBinding(std::move(binding));
    enterTables(raw, room);
    run(raw, room);
}

} // namespace ZDekPrivate
