// Live bindings: evaluation (native function from the binding table, else the interpreter),
// dependency tracking, re-evaluation in creation order, cycle detection, and the removal of a
// binding when the application writes its property.
#include "zdekenginedata_p.h"

#include "ze/zdeferredupdate.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

namespace ZDekPrivate {

using namespace dek::unit;

EngineData::~EngineData() {
    for (auto &root : roots) delete root.data();
    for (WatchedObject *r : records) {
        r->object->removePropertyObserver(this);
        ZObjectData *data = r->object->objectData();
        if (data->recordOwner == this) {
            data->recordOwner = nullptr;
            data->record = nullptr;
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

WatchedObject *EngineData::addRecord(ZObject *object) {
    auto *r = new WatchedObject;
    r->object = object;
    r->slot = records.size();
    records.push_back(r);
    ZObjectData *data = object->objectData();
    if (!data->recordOwner) {
        data->recordOwner = this;
        data->record = r;
    } else {
        foreignRecords.emplace(object, r);
    }
    object->addPropertyObserver(this, -1);
    return r;
}

void EngineData::observe(ZObject *object) {
    if (!object || object == lastObserved) return;
    if (!recordOf(object)) addRecord(object);
    lastObserved = object;
}

Binding *EngineData::addBinding(ZObject *target, int property, std::string field, const std::shared_ptr<Document> &doc,
                                uint32_t function, uint32_t location, const std::shared_ptr<Context> &ctx,
                                ZObject *scope) {
    removeBinding(target, property, field);
    auto b = std::make_unique<Binding>();
    b->id = nextBindingId++;
    b->target = target;
    b->property = property;
    b->field = std::move(field);
    b->document = doc;
    b->function = function;
    b->location = location;
    b->context = ctx;
    b->scope = scope;
    Binding *raw = b.get();
    bindings.emplace(raw->id, std::move(b));
    enterTables(raw);
    return raw;
}

void EngineData::enterTables(Binding *binding) {
    recordFor(binding->target).bindings.push_back(binding);
    if (binding->scope && binding->scope != binding->target) recordFor(binding->scope).scoped.push_back(binding);
}

void EngineData::removeBinding(const ZObject *target, int property, const std::string &field) {
    if (Binding *b = bindingOf(target, property, field)) removeBinding(b);
}

namespace {
void eraseOne(std::vector<Binding *> &list, const Binding *binding) {
    auto it = std::find(list.begin(), list.end(), binding);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}
} // namespace

void EngineData::leaveTables(Binding *binding) {
    unlinkDeps(binding);
    if (binding->queued) {
        binding->queued = false;
        binding->causes.clear();
        std::erase_if(queue, [&](const auto &entry) { return entry.second == binding; });
        std::make_heap(queue.begin(), queue.end(), std::greater<>());
    }
    if (WatchedObject *r = recordOf(binding->target)) eraseOne(r->bindings, binding);
    if (binding->scope && binding->scope != binding->target)
        if (WatchedObject *r = recordOf(binding->scope)) eraseOne(r->scoped, binding);
}

void EngineData::removeBinding(Binding *binding) {
    leaveTables(binding);
    auto b = bindings.find(binding->id);
    if (b == bindings.end()) return;
    // A binding may be removed while it runs (its own write replaced it): keep it until then.
    for (Evaluation *ev = current; ev; ev = ev->outer)
        if (ev->binding == binding) {
            binding->dead = true;
            b->second.release(); // freed by the evaluation that runs it
            break;
        }
    bindings.erase(b);
}

// Takes the binding off every reader list it is on.
void EngineData::unlinkDeps(Binding *binding) {
    for (Binding::Dep &dep : binding->deps) {
        if (!dep.record) continue;
        auto &links = dep.record->readers;
        WatchedObject::Reader moved = links.back();
        links[dep.link] = moved;
        links.pop_back();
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
        WatchedObject &r = recordFor(object);
        binding->deps.push_back({object, property, &r, uint32_t(r.readers.size())});
        r.readers.push_back({binding, uint32_t(binding->deps.size() - 1), property});
        r.readMask |= WatchedObject::maskBit(property);
    }
    ++binding->depsVersion;
}

void EngineData::reportError(const std::string &message) {
    warnings.push_back(message);
    if (firstError.isNull()) firstError = ZString::fromUtf8(message);
}

bool EngineData::engineWrite(ZObject *target, int property, const std::string &field, const ZVariant &value) {
    const ZMetaPropertyDecl *decl = target->metaObject()->property(property);
    if (!decl) return false;
    ZVariant v = value;
    if (!field.empty()) {
        // A field of a value type: read the whole value, change the field, write it back.
        const ZMetaObject *vm = decl->type.metaObject();
        int fi = vm ? vm->indexOfProperty(field) : -1;
        const ZMetaPropertyDecl *fd = fi >= 0 ? vm->property(fi) : nullptr;
        if (!fd || !fd->valueSetter) return false;
        v = target->readProperty(property);
        if (!v.isValid()) v = ZVariant(decl->type);
        fd->valueSetter(v.data(), value);
    }
    ++suppressAppWrites;
    bool ok = target->writeProperty(property, v);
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
    WatchedObject &r = recordFor(attachee); // so that the entry goes with the attachee
    for (auto &[t, a] : r.attached)
        if (t == type) return a;
    ZObject *a = type->attachedCreate(attachee);
    if (!a) return nullptr;
    recordFor(attachee).attached.emplace_back(type, a);
    recordFor(a).attachedTo = attachee; // and with the attached object
    return a;
}

void EngineData::schedule(Binding *binding, const std::vector<uint64_t> &causes) {
    if (!causes.empty() && binding->causes.empty()) {
        binding->causes.assign(causes.begin(), causes.end()); // reuses what the binding holds
    } else if (!causes.empty()) {
        std::vector<uint64_t> merged;
        merged.reserve(binding->causes.size() + causes.size());
        std::set_union(binding->causes.begin(), binding->causes.end(), causes.begin(), causes.end(),
                       std::back_inserter(merged));
        binding->causes = std::move(merged);
    }
    if (binding->queued) return;
    binding->queued = true;
    queue.emplace_back(binding->id, binding);
    std::push_heap(queue.begin(), queue.end(), std::greater<>());
}

void EngineData::run(Binding *binding) {
    schedule(binding, {});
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
            const auto [id, binding] = queue.back();
            queue.pop_back();
            binding->queued = false;
            // Copied, not moved: both vectors keep their storage for the next evaluation.
            cause.assign(binding->causes.begin(), binding->causes.end());
            binding->causes.clear();
            cause.insert(std::lower_bound(cause.begin(), cause.end(), id), id);
            evaluate(binding);
        }
        cause.clear(); // the layouts at the batch's end are caused by the round as a whole
    }
    flushing = false;
    if (!firstError.isNull() && !js->hasError()) js->throwError(firstError);
    firstError = ZString();
}

void EngineData::dropQueueAsLayoutLoop() {
    const Binding *first = queue.front().second;
    const ZMetaPropertyDecl *td = first->target->metaObject()->property(first->property);
    reportError(first->document->where(first->location) + ": binding loop detected for property \"" +
                (td ? td->name : "?") + "\" (through the layout of a container)");
    for (auto &[id, binding] : queue) {
        binding->queued = false;
        binding->causes.clear();
    }
    queue.clear();
}

ZMetaType EngineData::bindingTargetType(const Binding *binding) const {
    const ZMetaPropertyDecl *decl = binding->target->metaObject()->property(binding->property);
    ZMetaType targetType = decl ? decl->type : ZMetaType();
    if (!binding->field.empty() && decl) {
        const ZMetaObject *vm = decl->type.metaObject();
        int fi = vm ? vm->indexOfProperty(binding->field) : -1;
        targetType = fi >= 0 ? vm->property(fi)->type : ZMetaType();
    }
    return targetType;
}

namespace {
// An undefined value resets a resettable property (a width back to the implicit width); for any
// other it is an error of the assignment.
bool resettable(const Evaluation &ev) {
    const Binding *b = ev.binding;
    if (!b || !b->field.empty() || !b->target) return false;
    const ZMetaPropertyDecl *decl = b->target->metaObject()->property(b->property);
    return decl && (decl->flags & ZMetaPropertyDecl::Resettable);
}
} // namespace

bool EngineData::compute(Evaluation &ev, ZMetaType targetType, ZVariant *out, ZDekEngine::ValueSource *source) {
    Binding *binding = ev.binding;
    *source = ZDekEngine::Interpreted;
    bool ok = false;
    const std::vector<const AOTBindingEntry *> &table = ev.document->native;
    const AOTBindingEntry *entry = useTables && binding->function < table.size() ? table[binding->function] : nullptr;
    if (entry) {
        *source = ZDekEngine::Native;
        NativeFrame frame;
        frame.compilationUnit = ev.document;
        frame.thisObject = ev.scope;
        frame.scopeMeta = ev.scope ? ev.scope->metaObject() : nullptr;
        frame.engine = js;
        frame.d = this;
        frame.evaluation = &ev;
        ZMetaType rt = entry->returnType;
        if (!rt.isValid() || rt == ZMetaType::fromType<void>()) {
            entry->functionPtr(&frame, nullptr, nullptr);
            ok = false; // a handler computes no value
        } else {
            alignas(16) unsigned char small[64];
            std::vector<unsigned char> big;
            void *storage = small;
            if (rt.sizeOf() > sizeof small || rt.alignOf() > 16) {
                big.resize(rt.sizeOf() + rt.alignOf());
                storage = big.data() + (rt.alignOf() - reinterpret_cast<uintptr_t>(big.data()) % rt.alignOf()) % rt.alignOf();
            }
            entry->functionPtr(&frame, storage, nullptr);
            // The function constructed its result (its type's default on an error).
            if (!js->hasError() && !ev.undefinedResult && rt == targetType &&
                (rt == ZMetaType::fromType<double>() || rt == ZMetaType::fromType<int>() ||
                 rt == ZMetaType::fromType<bool>())) {
                // A number or flag already of the target's type: no detour through a script value.
                *out = ZVariant(rt, storage);
                rt.destruct(storage);
                return true;
            }
            Value v = valueFromStorage(rt, storage);
            rt.destruct(storage);
            if (!js->hasError()) {
                if (ev.undefinedResult) v = Value::undefined();
                if (v.kind == Value::Undefined && resettable(ev)) {
                    ev.resetTarget = true;
                    return true;
                }
                ok = valueToVariant(v, targetType, out);
                if (!ok)
                    js->throwError(ZJSEngine::TypeError, ZString::fromUtf8("Unable to assign " + describeType(rt) +
                                                                           " to " + describeType(targetType)));
            }
        }
    } else {
        Value v;
        if (interpret(ev, binding->function, &v)) {
            // A handler's value is dropped; an undefined value resets a property that can be reset.
            if (targetType == ZMetaType::fromType<void>()) return true;
            if (v.kind == Value::Undefined && resettable(ev)) {
                ev.resetTarget = true;
                return true;
            }
            ok = valueToVariant(v, targetType, out);
            if (!ok) {
                static const char *kinds[] = {"undefined", "null", "bool", "int", "number", "string",
                                              "object", "value", "type", "Math"};
                js->throwError(ZJSEngine::TypeError, ZString::fromUtf8(std::string("Unable to assign ") +
                                                                       kinds[v.kind] + " to " + describeType(targetType)));
            }
        }
    }
    return ok;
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
        if (!binding->field.empty()) targetName += "." + binding->field;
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
        unlinkDeps(binding);
        linkDeps(binding, ev.reads);
    }
    if (!ok) return;
    Binding *outerWriting = writingBinding;
    writingBinding = binding;
    uint64_t id = binding->id;
    ZObject *target = binding->target;
    int property = binding->property;
    // An undefined value resets the property, as an application's reset would.
    if (ev.resetTarget) target->resetProperty(property);
    else engineWrite(target, property, binding->field, out);
    writingBinding = outerWriting;
    if (bindings.count(id)) {
        // What the property stores now (after any setter's adjustment): a later change of the
        // stored value that the engine did not make is the application's write.
        binding->lastWritten = target->storedValue(property);
        setSource(target, property, source);
    }
}

void EngineData::runHandler(const std::shared_ptr<Document> &doc, uint32_t function, uint32_t location,
                            const std::shared_ptr<Context> &ctx, ZObject *scope, const std::string &name) {
    Binding handler;
    handler.target = scope;
    handler.document = doc;
    handler.function = function;
    handler.location = location;
    handler.context = ctx;
    handler.scope = scope;
    RunningEvaluation running(*this, &handler);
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
    Binding *binding = bindingOf(object, property, std::string());
    if (!binding) return false;
    RunningEvaluation running(*this, binding); // its reads are compared only, never kept
    ZDekEngine::ValueSource source;
    ZVariant out;
    bool ok = compute(running.ev, bindingTargetType(binding), &out, &source);
    running.end();
    if (binding->dead) { // replaced while it ran
        delete binding;
        return false;
    }
    if (ok && result) *result = std::move(out);
    return ok;
}

void EngineData::propertyChanged(ZObject *object, int propertyIndex) {
    WatchedObject *r = recordOf(object);
    if (!r) return;
    // An application's write to a bound property replaces the binding.
    if (!suppressAppWrites) {
        if (Binding *b = r->plainBinding(propertyIndex);
            b && object->isPropertyWritten(propertyIndex) && !(object->storedValue(propertyIndex) == b->lastWritten)) {
            removeBinding(b);
            setSource(object, propertyIndex, ZDekEngine::Assigned);
        }
    }
    if (!r->mayBeRead(propertyIndex)) return;
    // Scheduling changes no reader list: the bindings run in flush(), after this loop.
    const ZMetaPropertyDecl *decl = object->metaObject()->property(propertyIndex);
    bool any = false;
    for (const WatchedObject::Reader &reader : r->readers) {
        if (reader.property != propertyIndex) continue;
        any = true;
        Binding *b = reader.binding;
        if (!cause.empty() && std::binary_search(cause.begin(), cause.end(), b->id)) {
            // The binding's own write, directly or through others, changed what it read.
            const ZMetaPropertyDecl *td = b->target->metaObject()->property(b->property);
            reportError(b->document->where(b->location) + ": binding loop detected for property \"" +
                        (td ? td->name : "?") + "\" (through " + (decl ? decl->name : "?") + ")");
            continue;
        }
        schedule(b, cause);
    }
    if (any) flush();
}

void EngineData::objectDestroyed(ZObject *object) {
    if (object == lastObserved) lastObserved = nullptr;
    objectIds.erase(object);
    WatchedObject *r = recordOf(object);
    if (!r) return;
    // Evaluations in progress forget what they read of it: its address may be reused.
    for (Evaluation *ev = current; ev; ev = ev->outer) ev->reads.forget(object);
    // Its bindings and those it is the scope of go with it.
    while (!r->bindings.empty()) removeBinding(r->bindings.back());
    while (!r->scoped.empty()) removeBinding(r->scoped.back());
    // The bindings that read it keep their other dependencies; the order they read in is no
    // longer known (another object may come to live at the same address).
    for (const WatchedObject::Reader &reader : r->readers) {
        Binding &binding = *reader.binding;
        binding.deps[reader.dep].record = nullptr;
        binding.deps[reader.dep].object = nullptr;
        ++binding.depsVersion;
    }
    // Attached objects: the attachee's entries go with it, and an attached object leaves its
    // attachee's list.
    if (r->attachedTo)
        if (WatchedObject *owner = recordOf(r->attachedTo))
            std::erase_if(owner->attached, [&](const auto &entry) { return entry.second == object; });
    for (auto &[type, a] : r->attached)
        if (WatchedObject *ar = recordOf(a)) ar->attachedTo = nullptr;
    // The record goes.
    WatchedObject *last = records.back();
    records[r->slot] = last;
    last->slot = r->slot;
    records.pop_back();
    ZObjectData *data = object->objectData();
    if (data->recordOwner == this) {
        data->recordOwner = nullptr;
        data->record = nullptr;
    } else {
        foreignRecords.erase(object);
    }
    delete r;
}

} // namespace ZDekPrivate
