// The binding context: the engine's side of every read native binding code makes. A lookup
// entry is resolved by its initialisation and then read fast; every read goes through the same
// tracked property reads as the interpreter, so dependencies and the trace are the same.
//
// The native retry loop has no bound: an initialisation that cannot make its fast read succeed
// must leave an error. Besides the checks of each initialisation, an entry initialised again and
// again without a successful read in between also ends in an error.
#include "zdekevaluator_p.h"

#include "ze/zcolor.h"

namespace ZDekPrivate {

namespace {
const NativeFrame *frame(const AOTCompiledContext *c) { return static_cast<const NativeFrame *>(c); }
Document *documentOf(const NativeFrame *f) { return f->evaluation->document; }
LookupEntry *entry(const NativeFrame *f, unsigned index) { return index < f->lookupCount ? &f->lookups[index] : nullptr; }
// The name of lookup entry `index`, decoded once per document.
const std::string &lookupName(const NativeFrame *f, unsigned index) {
    static const std::string none;
    const Document &doc = *documentOf(f);
    if (index >= doc.view->lookupCount()) return none;
    return doc.str(dek::unit::lookupString(doc.view->lookup(index)));
}
// Rounds of initialisation without a successful fast read before the entry is given up on.
constexpr int kMaxInitRounds = 3;

// Starts an initialisation: false (with the error left) when the entry cannot be resolved.
// `kind`: the read's, for the trace when it fails because its rounds ran out.
bool beginInit(const NativeFrame *f, unsigned index, LookupEntry **out, const char *kind) {
    LookupEntry *e = entry(f, index);
    if (!e) {
        f->engine->throwError(ZJSEngine::ReferenceError, ZStringLiteral("lookup index out of range"));
        return false;
    }
    if (++e->initRounds > kMaxInitRounds) {
        e->initRounds = 0;
        f->evaluator->traceFailed(kind, lookupName(f, index));
        f->engine->throwError(ZJSEngine::TypeError,
                              ZString::fromUtf8("lookup of " + lookupName(f, index) + " cannot be resolved"));
        return false;
    }
    *out = e;
    return true;
}
void readSucceeded(LookupEntry *e) { e->initRounds = 0; }

// Whether a property of `actual` type satisfies a read that expects `expected`.
bool typeFits(ZMetaType actual, ZMetaType expected) {
    if (!expected.isValid() || actual == expected) return true;
    if ((actual.flags() & ZMetaType::PointerToZObject) && (expected.flags() & ZMetaType::PointerToZObject)) {
        const ZMetaObject *a = actual.metaObject(), *e = expected.metaObject();
        return !e || (a && a->inherits(e));
    }
    return false;
}

// Resolves `name` as a property of `object` for reads of `type`; leaves an error when it cannot.
bool resolveProperty(const NativeFrame *f, LookupEntry *e, ZObject *object, const std::string &name, ZMetaType type,
                     LookupEntry::Kind kind) {
    const ZMetaObject *meta = object->metaObject();
    int index = meta->indexOfProperty(name);
    if (index < 0) {
        f->engine->throwError(kind == LookupEntry::Scope ? ZJSEngine::ReferenceError : ZJSEngine::TypeError,
                              ZString::fromUtf8(kind == LookupEntry::Scope
                                                    ? name + " is not defined"
                                                    : std::string(meta->className()) + " has no property " + name));
        return false;
    }
    ZMetaType actual = meta->property(index)->type;
    // Asked for with the variant type itself, any property is read whole into a variant.
    const bool wrapped = type == ZMetaType::fromType<ZVariant>() && actual != type;
    if (!wrapped && !typeFits(actual, type)) {
        f->engine->throwError(ZJSEngine::TypeError, ZString::fromUtf8("type mismatch reading " + name + ": it is " +
                                                                      describeType(actual) + ", not " +
                                                                      describeType(type)));
        return false;
    }
    e->kind = kind;
    e->meta = meta;
    e->property = index;
    e->resultType = actual;
    e->wrapped = wrapped;
    return true;
}

// A read into `target`: typed storage of the property, or a variant for a wrapped entry.
bool readEntry(const NativeFrame *f, const LookupEntry *e, ZObject *object, void *target) {
    if (!e->wrapped) return f->evaluator->readTrackedInto(object, e->property, target);
    ZVariant value(e->resultType);
    if (!f->evaluator->readTrackedInto(object, e->property, value.data())) return false;
    *static_cast<ZVariant *>(target) = std::move(value);
    return true;
}

// The whole way of a read of a resolved entry: traced, wrapped, or with bookkeeping to do first.
[[gnu::noinline]] bool readTraced(const NativeFrame *f, LookupEntry *e, unsigned index, const char *kind, ZObject *object,
                                  void *target) {
    if (f->evaluator->tracing()) f->evaluator->traceRead(kind, lookupName(f, index));
    if (!readEntry(f, e, object, target)) return false;
    readSucceeded(e);
    return true;
}

// A read noted as a dependency (not the one the last evaluation made next).
[[gnu::noinline]] bool readNoted(Evaluation *ev, ZObject *object, int property, void *target) {
    ev->reads.noteOther(object, property);
    return object->readProperty(property, target);
}

// A read of a resolved entry of `object`, which this engine watches when `watched`. The
// usual one (into typed storage, of a watched object, with no binding waiting and no trace, the
// read the last evaluation made next) is the host's getter and the counting of the read, inline
// and with no call but the getter; every other goes the whole way.
[[gnu::always_inline]] inline bool readResolved(const NativeFrame *f, LookupEntry *e, unsigned index, const char *kind,
                                                ZObject *object, bool watched, void *target) {
    if (e->wrapped || e->initRounds || f->evaluator->tracing() || f->graph->hasQueued() || !watched)
        return readTraced(f, e, index, kind, object, target);
    // The frame's evaluation is the current one whenever its function runs.
    Evaluation *ev = f->evaluation;
    if (!ev->reads.countExpected(object, e->property)) return readNoted(ev, object, e->property, target);
    return object->readProperty(e->property, target);
}
} // namespace

ZDEK_HOT bool AOTCompiledContext::loadScopeObjectPropertyLookup(unsigned index, void *target) const {
    const NativeFrame *f = frame(this);
    if (index >= f->lookupCount) return false;
    LookupEntry *e = &f->lookups[index];
    // A scope entry's class is never null: without a scope object (scopeMeta null) it fails here.
    if (e->kind != LookupEntry::Scope || f->scopeMeta != e->meta) return false;
    return readResolved(f, e, index, "scope", thisObject, f->scopeWatched, target);
}

void AOTCompiledContext::initLoadScopeObjectPropertyLookup(unsigned index, ZMetaType type) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = nullptr;
    if (!beginInit(f, index, &e, "scope")) return;
    if (!thisObject) {
        engine->throwError(ZJSEngine::TypeError, ZStringLiteral("binding has no scope object"));
        return;
    }
    resolveProperty(f, e, thisObject, lookupName(f, index), type, LookupEntry::Scope);
}

bool AOTCompiledContext::loadContextIdLookup(unsigned index, void *target) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = entry(f, index);
    if (!e || e->kind != LookupEntry::Id) return false;
    const std::string &name = lookupName(f, index);
    ZObject *o = Evaluator::findId(f->evaluation->context, name);
    if (!o) return false;
    f->evaluator->traceRead("id", name);
    *static_cast<ZObject **>(target) = o;
    readSucceeded(e);
    return true;
}

void AOTCompiledContext::initLoadContextIdLookup(unsigned index) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = nullptr;
    if (!beginInit(f, index, &e, "id")) return;
    const std::string &name = lookupName(f, index);
    if (!Evaluator::findId(f->evaluation->context, name)) {
        f->evaluator->traceFailed("id", name);
        engine->throwError(ZJSEngine::ReferenceError, ZString::fromUtf8(name + " is not defined"));
        return;
    }
    e->kind = LookupEntry::Id;
    e->resultType = ZMetaType::fromType<ZObject *>();
}

ZDEK_HOT bool AOTCompiledContext::getObjectLookup(unsigned index, ZObject *object, void *target) const {
    const NativeFrame *f = frame(this);
    if (index >= f->lookupCount || !object) return false;
    LookupEntry *e = &f->lookups[index];
    if (e->kind != LookupEntry::Member || object->metaObject() != e->meta) return false;
    return readResolved(f, e, index, "member", object, f->graph->watches(object), target);
}

void AOTCompiledContext::initGetObjectLookup(unsigned index, ZObject *object, ZMetaType type) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = nullptr;
    if (!beginInit(f, index, &e, "member")) return;
    std::string name = lookupName(f, index);
    if (!object) {
        f->evaluator->traceFailed("member", name);
        engine->throwError(ZJSEngine::TypeError, ZString::fromUtf8("Cannot read property '" + name + "' of null"));
        return;
    }
    // A variant read asks with the type the entry yielded last time; the property decides.
    if (e->kind == LookupEntry::Member && type == e->resultType) type = ZMetaType();
    resolveProperty(f, e, object, name, type, LookupEntry::Member);
}

bool AOTCompiledContext::loadSingletonLookup(unsigned index, void *target) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = entry(f, index);
    if (!e || e->kind != LookupEntry::Singleton || !e->singleton) return false;
    if (f->evaluator->tracing()) f->evaluator->traceRead("singleton", lookupName(f, index));
    *static_cast<ZObject **>(target) = e->singleton;
    readSucceeded(e);
    return true;
}

void AOTCompiledContext::initLoadSingletonLookup(unsigned index, unsigned importNamespace) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = nullptr;
    if (!beginInit(f, index, &e, "singleton")) return;
    std::string name = lookupName(f, index);
    Document *doc = documentOf(f);
    std::string alias = importNamespace == NoImportNamespace ? std::string() : doc->str(importNamespace);
    if (ZObject *s = f->evaluator->importedSingleton(*doc, alias, name)) {
        e->kind = LookupEntry::Singleton;
        e->singleton = s;
        e->resultType = ZMetaType::fromType<ZObject *>();
        return;
    }
    f->evaluator->traceFailed("singleton", name);
    engine->throwError(ZJSEngine::ReferenceError, ZString::fromUtf8(name + " is not a singleton of the imports"));
}

bool AOTCompiledContext::getEnumLookup(unsigned index, int *target) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = entry(f, index);
    if (!e || e->kind != LookupEntry::Enum) return false;
    if (f->evaluator->tracing()) f->evaluator->traceRead("enum", lookupName(f, index), e->enumOwner ? e->enumOwner->className() : nullptr);
    *target = e->enumValue;
    readSucceeded(e);
    return true;
}

void AOTCompiledContext::initGetEnumLookup(unsigned index, const ZMetaObject *metaObject, const char *enumName,
                                           const char *enumValue) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = nullptr;
    if (!beginInit(f, index, &e, "enum")) return;
    if (!metaObject || !enumName || !enumValue) {
        engine->throwError(ZJSEngine::TypeError, ZStringLiteral("enumeration owner unknown"));
        return;
    }
    const ZMetaEnum *en = metaObject->findEnum(enumName);
    int value = 0;
    if (!en || !en->keyToValue(enumValue, &value)) {
        engine->throwError(ZJSEngine::TypeError, ZString::fromUtf8(std::string(metaObject->className()) + "." +
                                                                   enumName + " has no key " + enumValue));
        return;
    }
    e->kind = LookupEntry::Enum;
    e->enumValue = value;
    e->enumOwner = metaObject;
    e->resultType = ZMetaType::fromType<int>();
}

bool AOTCompiledContext::loadAttachedLookup(unsigned index, ZObject *object, void *target) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = entry(f, index);
    if (!e || e->kind != LookupEntry::Attached || !object) return false;
    ZObject *a = f->graph->attachedObject(object, e->attachedType);
    if (!a) return false;
    if (f->evaluator->tracing()) f->evaluator->traceRead("attached", lookupName(f, index));
    *static_cast<ZObject **>(target) = a;
    readSucceeded(e);
    return true;
}

void AOTCompiledContext::initLoadAttachedLookup(unsigned index, unsigned importNamespace, ZObject *object) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = nullptr;
    if (!beginInit(f, index, &e, "attached")) return;
    std::string name = lookupName(f, index);
    if (!object) {
        f->evaluator->traceFailed("attached", name);
        engine->throwError(ZJSEngine::TypeError, ZString::fromUtf8("Cannot read attached " + name + " of null"));
        return;
    }
    const ZDekElementType *t = f->evaluator->documents().findAttachedType(*documentOf(f), importNamespace, name);
    if (!t || !t->attachedCreate) {
        engine->throwError(ZJSEngine::TypeError, ZString::fromUtf8(name + " has no attached properties"));
        return;
    }
    e->kind = LookupEntry::Attached;
    e->attachedType = t;
    e->resultType = ZMetaType::fromType<ZObject *>();
}

bool AOTCompiledContext::callObjectPropertyLookup(unsigned index, ZObject *object, void **args,
                                                  const ZMetaType *types, int argc) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = entry(f, index);
    if (!e || e->kind != LookupEntry::Call) return false;
    std::string name = lookupName(f, index);
    // What cannot succeed is an error here: the initialisation has no object to check.
    if (!object) {
        f->evaluator->traceFailed("call", name);
        engine->throwError(ZJSEngine::TypeError, ZString::fromUtf8("Cannot call method '" + name + "' of null"));
        return false;
    }
    const ZMetaMethodDecl *m = object->metaObject()->findMethod(name);
    if (!m || !m->invoke || argc < 0 || size_t(argc) != m->parameterTypes.size()) {
        engine->throwError(ZJSEngine::TypeError, ZString::fromUtf8(std::string(object->metaObject()->className()) +
                                                                   "." + name + " is not a function of " +
                                                                   std::to_string(argc) + " arguments"));
        return false;
    }
    f->evaluator->traceRead("call", name);
    std::vector<ZVariant> converted(static_cast<size_t>(argc));
    std::vector<void *> argv(static_cast<size_t>(argc) + 1);
    for (int i = 1; i <= argc; ++i) {
        ZMetaType want = m->parameterTypes[size_t(i - 1)];
        if (types[i] == want) {
            argv[size_t(i)] = args[i];
            continue;
        }
        if (!valueToVariant(valueFromStorage(types[i], args[i]), want, &converted[size_t(i - 1)])) {
            engine->throwError(ZJSEngine::TypeError, ZString::fromUtf8(name + ": argument " + std::to_string(i) +
                                                                       " is not a " + describeType(want)));
            return false;
        }
        argv[size_t(i)] = converted[size_t(i - 1)].data();
    }
    ZVariant result(m->returnType);
    argv[0] = result.isValid() ? result.data() : nullptr;
    if (!m->invoke(object, argv.data())) {
        engine->throwError(ZJSEngine::TypeError, ZString::fromUtf8(name + " failed"));
        return false;
    }
    if (args[0] && types[0].isValid()) {
        if (types[0] == m->returnType) {
            types[0].assign(args[0], result.constData());
        } else if (types[0] == ZMetaType::fromType<ZVariant>()) {
            *static_cast<ZVariant *>(args[0]) = result;
        } else {
            ZVariant r;
            if (!valueToVariant(Value::variant(result), types[0], &r)) {
                engine->throwError(ZJSEngine::TypeError, ZString::fromUtf8(name + ": result is not a " +
                                                                           describeType(types[0])));
                return false;
            }
            types[0].assign(args[0], r.constData());
        }
    }
    readSucceeded(e);
    return true;
}

void AOTCompiledContext::initCallObjectPropertyLookup(unsigned index) const {
    const NativeFrame *f = frame(this);
    LookupEntry *e = nullptr;
    if (!beginInit(f, index, &e, "call")) return;
    e->kind = LookupEntry::Call;
}

void AOTCompiledContext::setInstructionPointer(int offset) const { frame(this)->evaluation->instructionPointer = offset; }

ZMetaType AOTCompiledContext::lookupResultMetaType(unsigned index) const {
    LookupEntry *e = entry(frame(this), index);
    return e ? e->resultType : ZMetaType();
}

void AOTCompiledContext::setReturnValueUndefined() const { frame(this)->evaluation->undefinedResult = true; }

ZVariant AOTCompiledContext::constructValueType(ZMetaType resultType, const ZMetaObject *, int,
                                                void *ctorArg) const {
    // The one constructor documents use: a colour from its name.
    if (resultType.isValid() && resultType.id() == ZMetaType::ZColorId && ctorArg) {
        ZColor c = ZColor::fromString(static_cast<const ZString *>(ctorArg)->view());
        return ZVariant(resultType, &c);
    }
    return resultType.isValid() ? ZVariant(resultType) : ZVariant();
}

} // namespace ZDekPrivate
