// Live bindings: evaluation (native function from the binding table, else the interpreter),
// dependency tracking, re-evaluation in creation order, cycle detection, and the removal of a
// binding when the application writes its property.
#include "zdekengine_p.h"

#include "ze/zresource.h"

#if defined(ZE_DEK_HAVE_COMPILER)
#include "ze/dek/compiler/compile.h"
#endif

#include <algorithm>
#include <climits>

namespace ZDekPrivate {

using namespace dek::unit;

EngineData::EngineData(ZDekEngine *engine) : q(engine), js(engine->jsEngine()) {
    reader = [](const std::string &url, std::string *error) -> std::optional<std::string> {
        std::optional<std::string> path = zResourcePathFromLocator(url);
        if (!path) {
            if (error) *error = "not a resource URL";
            return std::nullopt;
        }
        std::optional<std::vector<uint8_t>> bytes = zResourceRead(*path, error);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
#if defined(ZE_DEK_HAVE_COMPILER)
    compiler = [](const std::string &source, const std::string &url,
                  std::string *error) -> std::optional<std::vector<uint8_t>> {
        ze::dek::compiler::CompileOptions options;
        options.fileName = url;
        options.importPaths = zImportPaths();
        ze::dek::compiler::CompileResult result = ze::dek::compiler::compileDocument(source, options);
        if (!result.ok()) {
            if (error) {
                *error = "compiling its source failed";
                for (const auto &diag : result.diagnostics) *error += "; " + diag.format();
            }
            return std::nullopt;
        }
        return std::move(result.document->unit);
    };
#endif
}

EngineData::~EngineData() {
    for (auto &root : roots) delete root.data();
    for (auto &[object, pointer] : observed)
        if (ZObject *o = pointer.data()) o->removePropertyObserver(this);
}

void EngineData::observe(ZObject *object) {
    if (!object || object == lastObserved) return;
    auto [it, fresh] = observed.try_emplace(object);
    if (fresh) {
        it->second = object;
        object->addPropertyObserver(this, -1);
    }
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
    observe(target);
    if (scope && scope != target) {
        observe(scope);
        scopedBindings[scope].push_back(b->id);
    }
    Binding *raw = b.get();
    bindingByTarget[{target, property, raw->field}] = raw->id;
    bindings.emplace(raw->id, std::move(b));
    return raw;
}

void EngineData::removeBinding(const ZObject *target, int property, const std::string &field) {
    auto it = bindingByTarget.find({target, property, field});
    if (it == bindingByTarget.end()) return;
    uint64_t id = it->second;
    bindingByTarget.erase(it);
    auto b = bindings.find(id);
    if (b == bindings.end()) return;
    for (auto &dep : b->second->deps) {
        auto d = dependents.find(dep);
        if (d != dependents.end()) d->second.erase(id);
    }
    pending.erase(id);
    // A binding may be removed while it runs (its own write replaced it): keep it until then.
    if (current && current->binding == b->second.get()) {
        b->second->dead = true;
        b->second.release(); // freed by evaluate()
    }
    bindings.erase(b);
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
    auto key = std::make_pair(attachee, type);
    if (auto it = attached.find(key); it != attached.end()) return it->second;
    ZObject *a = type->attachedCreate(attachee);
    if (!a) return nullptr;
    observe(attachee); // so that the entry goes with the attachee
    attached[key] = a;
    return a;
}

void EngineData::run(Binding *binding) {
    pending[binding->id];
    flush();
}

void EngineData::flush() {
    if (flushing) return;
    flushing = true;
    while (!pending.empty()) {
        auto it = pending.begin();
        uint64_t id = it->first;
        std::set<uint64_t> causedBy = std::move(it->second);
        pending.erase(it);
        auto b = bindings.find(id);
        if (b == bindings.end()) continue;
        cause = std::move(causedBy);
        cause.insert(id);
        evaluate(b->second.get());
    }
    cause.clear();
    flushing = false;
    if (!firstError.isNull() && !js->hasError()) js->throwError(firstError);
    firstError = ZString();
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

bool EngineData::compute(Evaluation &ev, ZMetaType targetType, ZVariant *out, ZDekEngine::ValueSource *source) {
    Binding *binding = ev.binding;
    *source = ZDekEngine::Interpreted;
    bool ok = false;
    auto native = useTables ? ev.document->native.find(binding->function) : ev.document->native.end();
    if (native != ev.document->native.end()) {
        *source = ZDekEngine::Native;
        const AOTBindingEntry *entry = native->second;
        NativeFrame frame;
        frame.compilationUnit = ev.document;
        frame.thisObject = ev.scope;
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
                ok = valueToVariant(v, targetType, out);
                if (!ok)
                    js->throwError(ZJSEngine::TypeError, ZString::fromUtf8("Unable to assign " + describeType(rt) +
                                                                           " to " + describeType(targetType)));
            }
        }
    } else {
        Value v;
        if (interpret(ev, binding->function, &v)) {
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
    if (js->hasError()) js->catchError();
    Evaluation ev;
    ev.binding = binding;
    ev.document = binding->document.get();
    ev.context = binding->context.get();
    ev.scope = binding->scope;
    ev.reads.expect(binding->readOrder, binding->readOrderVersion);
    Evaluation *outer = current;
    current = &ev;

    const ZMetaPropertyDecl *decl = binding->target->metaObject()->property(binding->property);
    ZMetaType targetType = bindingTargetType(binding);
    ZDekEngine::ValueSource source = ZDekEngine::Interpreted;
    ZVariant out;
    bool ok = compute(ev, targetType, &out, &source);
    current = outer;
    if (binding->dead) { // replaced while it ran
        delete binding;
        return;
    }
    std::string targetName = decl ? decl->name : "?";
    if (!binding->field.empty()) targetName += "." + binding->field;
    if (!ok && js->hasError()) {
        // The failed binding leaves its message and gives the target its type's default.
        std::string message = ev.document->where(binding->location) + ": " + targetName + ": " +
                              js->errorMessage().toUtf8();
        js->catchError();
        reportError(message);
        js->throwError(ZString::fromUtf8(message));
        out = ZVariant(targetType);
        ok = targetType.isValid();
    }
    // Dependencies are what this evaluation read.
    // A re-evaluation usually reads what it read before: then the bookkeeping stands as it is.
    // The same sequence as last time needs no set lookups; another order of the same set none
    // of the bookkeeping either.
    bool sameReads = ev.reads.size() == binding->deps.size() &&
                     (ev.reads.matchedExpected() ||
                      std::all_of(ev.reads.begin(), ev.reads.end(), [&](const auto &r) { return binding->deps.count(r); }));
    if (!ev.reads.matchedExpected()) {
        binding->readOrder.assign(ev.reads.begin(), ev.reads.end());
        ++binding->readOrderVersion;
    }
    if (!sameReads) {
        for (auto &dep : binding->deps) {
            auto d = dependents.find(dep);
            if (d != dependents.end()) d->second.erase(binding->id);
        }
        binding->deps = std::set<std::pair<ZObject *, int>>(ev.reads.begin(), ev.reads.end());
        for (auto &dep : binding->deps) dependents[dep].insert(binding->id);
    }
    if (!ok) return;
    Binding *outerWriting = writingBinding;
    writingBinding = binding;
    uint64_t id = binding->id;
    ZObject *target = binding->target;
    int property = binding->property;
    engineWrite(target, property, binding->field, out);
    writingBinding = outerWriting;
    if (bindings.count(id)) {
        binding->lastWritten = target->readProperty(property);
        sources[{target, property}] = source;
    }
}

bool EngineData::evaluateOnce(ZObject *object, int property, ZVariant *result) {
    auto it = bindingByTarget.find({object, property, std::string()});
    if (it == bindingByTarget.end()) return false;
    auto b = bindings.find(it->second);
    if (b == bindings.end()) return false;
    Binding *binding = b->second.get();
    if (js->hasError()) js->catchError();
    Evaluation ev;
    ev.binding = binding;
    ev.document = binding->document.get();
    ev.context = binding->context.get();
    ev.scope = binding->scope;
    ev.reads.expect(binding->readOrder, binding->readOrderVersion); // compared only, never updated here
    Evaluation *outer = current;
    current = &ev;
    ZDekEngine::ValueSource source;
    ZVariant out;
    bool ok = compute(ev, bindingTargetType(binding), &out, &source);
    current = outer;
    if (binding->dead) { // replaced while it ran
        delete binding;
        return false;
    }
    if (ok && result) *result = std::move(out);
    return ok;
}

void EngineData::propertyChanged(ZObject *object, int propertyIndex) {
    // An application's write to a bound property replaces the binding.
    if (!suppressAppWrites) {
        auto it = bindingByTarget.find({object, propertyIndex, std::string()});
        if (it != bindingByTarget.end()) {
            auto b = bindings.find(it->second);
            if (b != bindings.end() && object->isPropertyWritten(propertyIndex) &&
                !(object->readProperty(propertyIndex) == b->second->lastWritten)) {
                removeBinding(object, propertyIndex);
                sources[{object, propertyIndex}] = ZDekEngine::Assigned;
            }
        }
    }
    auto d = dependents.find({object, propertyIndex});
    if (d == dependents.end()) return;
    const ZMetaPropertyDecl *decl = object->metaObject()->property(propertyIndex);
    for (uint64_t id : std::vector<uint64_t>(d->second.begin(), d->second.end())) {
        if (cause.count(id)) {
            // The binding's own write, directly or through others, changed what it read.
            auto b = bindings.find(id);
            std::string where = b != bindings.end() ? b->second->document->where(b->second->location) : "?";
            const ZMetaPropertyDecl *td =
                b != bindings.end() ? b->second->target->metaObject()->property(b->second->property) : nullptr;
            reportError(where + ": binding loop detected for property \"" + (td ? td->name : "?") + "\" (through " +
                        (decl ? decl->name : "?") + ")");
            continue;
        }
        pending[id].insert(cause.begin(), cause.end());
    }
    flush();
}

void EngineData::objectDestroyed(ZObject *object) {
    if (object == lastObserved) lastObserved = nullptr;
    observed.erase(object);
    if (!attached.empty())
        for (auto it = attached.begin(); it != attached.end();)
            it = it->first.first == object || it->second == object ? attached.erase(it) : std::next(it);
    // Every table is keyed by object first: only the object's own range is visited, so the cost
    // of a destruction does not grow with the number of live bindings.
    std::vector<std::tuple<const ZObject *, int, std::string>> gone;
    for (auto it = bindingByTarget.lower_bound({object, INT_MIN, std::string()});
         it != bindingByTarget.end() && std::get<0>(it->first) == object; ++it)
        gone.push_back(it->first);
    if (auto s = scopedBindings.find(object); s != scopedBindings.end()) {
        for (uint64_t id : s->second) {
            auto b = bindings.find(id);
            if (b != bindings.end() && b->second->scope == object)
                gone.emplace_back(b->second->target, b->second->property, b->second->field);
        }
        scopedBindings.erase(s);
    }
    for (auto &key : gone) removeBinding(std::get<0>(key), std::get<1>(key), std::get<2>(key));
    // A binding depends on (object, property) exactly when it is listed among that pair's
    // dependents, and what it read last is among its dependencies.
    auto firstDep = dependents.lower_bound({object, INT_MIN});
    auto lastDep = firstDep;
    for (; lastDep != dependents.end() && lastDep->first.first == object; ++lastDep) {
        for (uint64_t id : lastDep->second) {
            auto b = bindings.find(id);
            if (b == bindings.end()) continue;
            Binding &binding = *b->second;
            binding.deps.erase({object, lastDep->first.second});
            // Another object may come to live at the same address: the order is no longer known.
            if (!binding.readOrder.empty()) {
                binding.readOrder.clear();
                ++binding.readOrderVersion;
            }
        }
    }
    dependents.erase(firstDep, lastDep);
    auto firstSource = sources.lower_bound({object, INT_MIN});
    auto lastSource = firstSource;
    while (lastSource != sources.end() && lastSource->first.first == object) ++lastSource;
    sources.erase(firstSource, lastSource);
    objectIds.erase(object);
}

} // namespace ZDekPrivate
