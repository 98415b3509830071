/*
 * Runs the engine's public calls by handing them to d_, which holds the document cache, the
 * binding graph and the evaluator. A create call gets a document from the cache, instantiates its
 * object record 0 and registers the result as a root. Property writes from the application go
 * through the graph, so that bindings they replace are dropped and the value's source is recorded.
 * Singletons are kept apart from the roots in singletons_, keyed by module and name, and are made
 * on first request.
 */
#include "ze/dek/zdekengine.h"

#include "zdekenginedata_p.h"

#include <algorithm>

#include <cstring>
#include <mutex>
#include <set>

void ZJSEngine::throwError(ErrorType type, const ZString &message) {
    // The first error wins: later failures in the same evaluation are consequences of it.
    if (hasError_) return;
    hasError_ = true;
    errorType_ = type;
    errorMessage_ = message;
}

// Clearing hasError_ lets throwError record again; until then it ignores new errors. With no error
// pending the result is an empty string.
ZString ZJSEngine::catchError() {
    ZString message = errorMessage_;
    hasError_ = false;
    errorMessage_ = ZString();
    return message;
}

const ZMetaObject ZDekEngine::staticMetaObject({.className = "ZDekEngine", .superClass = &ZObject::staticMetaObject});
ZE_OBJECT_IMPL(ZDekEngine, ZObject)

ZDekEngine::ZDekEngine(ZObject *parent) : ZObject(parent), d_(std::make_unique<ZDekPrivate::EngineData>(this)) {}

ZDekEngine::~ZDekEngine() {
    // Instances and their bindings go before the singletons they may read.
    d_.reset();
    // d_ is already null here, so a singleton's destructor must not call back into engine methods
    // that use it.
    for (auto &[key, object] : singletons_) delete object;
}

// The enumerator's value is the array index, with no range check: the strings must stay in the
// order of ValueSource, and a new source needs its string here.
const char *ZDekEngine::valueSourceName(ValueSource source) {
    static const char *const names[] = {"default", "constant", "interpreted", "native", "assigned"};
    return names[source];
}

ZObject *ZDekEngine::create(const ZUrl &url, std::string *error, const InitialProperties &initial) {
    return createAt(url.toString().toUtf8(), error, initial);
}

// A document that fails to load is reported twice, through `error` and as the script engine's
// pending error. `error` may be null, which is why the message is collected in `why` first.
ZObject *ZDekEngine::createAt(const std::string &url, std::string *error, const InitialProperties &initial) {
    std::string why;
    auto doc = d_->documents.loadDocument(url, &why);
    if (!doc) {
        if (error) *error = why;
        js_.throwError(ZString::fromUtf8(why));
        return nullptr;
    }
    ZObject *root = d_->instantiate(doc, 0, nullptr, nullptr, initial, error);
    if (root) d_->addRoot(root);
    return root;
}

ZObject *ZDekEngine::createType(const std::string &uri, const std::string &typeName, std::string *error,
                               const InitialProperties &initial) {
    // The URL belongs to the cache. When the module has no such type, the reason goes to `error`
    // alone and nothing is loaded.
    const std::string *url = d_->documents.typeDocumentUrl(uri, typeName, error);
    return url ? createAt(*url, error, initial) : nullptr;
}

// The cache copies the bytes, so the caller may release `data` after the call. From there on the
// path is that of createAt.
ZObject *ZDekEngine::createFromUnit(const uint8_t *data, size_t size, const std::string &url,
                                    const ZDekPrivate::AOTBindingEntry *bindingTable, std::string *error,
                                    const InitialProperties &initial) {
    std::string why;
    std::shared_ptr<ZDekPrivate::Document> doc = d_->documents.loadMemoryUnit(data, size, url, bindingTable, &why);
    if (!doc) {
        if (error) *error = why;
        js_.throwError(ZString::fromUtf8(why));
        return nullptr;
    }
    ZObject *root = d_->instantiate(doc, 0, nullptr, nullptr, initial, error);
    if (root) d_->addRoot(root);
    return root;
}

// Looks only among documents already loaded: asking never triggers a load, and an unknown URL
// gives nullopt.
std::optional<ZDekEngine::UnitOrigin> ZDekEngine::unitOrigin(const std::string &url) const {
    auto doc = d_->documents.find(url);
    if (!doc) return std::nullopt;
    return doc->origin;
}

// An empty result means either that nothing is loaded at `url` or that no refusal was recorded.
std::string ZDekEngine::unitRefusal(const std::string &url) const {
    auto doc = d_->documents.find(url);
    return doc ? doc->refusal : std::string();
}

void ZDekEngine::setSourceReader(SourceReader reader) { d_->documents.setReader(std::move(reader)); }
void ZDekEngine::setSourceCompiler(SourceCompiler compiler) { d_->documents.setCompiler(std::move(compiler)); }
void ZDekEngine::clearDocumentCache() {
    d_->documents.clear();
}
void ZDekEngine::setUseBindingTables(bool on) { d_->documents.setUseTables(on); }
bool ZDekEngine::useBindingTables() const { return d_->documents.useTables(); }

bool ZDekEngine::setPropertyValue(ZObject *object, std::string_view property, const ZVariant &value) {
    if (!object) return false;
    const size_t dot = property.find('.');
    // For "font.pixelSize" dot is 4, so "font" is looked up here and "pixelSize" is left as the
    // field. Without a dot, substr takes the whole name.
    const int index = object->metaObject()->indexOfProperty(property.substr(0, dot));
    if (index < 0) return false;
    ZVariant written = value;
    if (dot == std::string_view::npos) {
        // The whole value: its own binding and those of its fields go.
        for (const std::string &field : d_->graph.boundFields(object, index)) d_->graph.removeBinding(object, index, field);
    } else {
        // One field: the value is read, changed in that field and written back whole, so the
        // binding of the whole value and that of the field go; the other fields keep theirs.
        const std::string field(property.substr(dot + 1));
        const ZMetaPropertyDecl *decl = object->metaObject()->property(index);
        const ZMetaObject *fields = decl->type.metaObject();
        // A property holding an object pointer is excluded: its fields belong to the other object
        // and cannot be changed in a copy and written back.
        const int fi = fields && !(decl->type.flags() & ZMetaType::PointerToZObject) ? fields->indexOfProperty(field) : -1;
        const ZMetaPropertyDecl *fd = fi >= 0 ? fields->property(fi) : nullptr;
        // A valid value must have exactly the field's type, as nothing is converted here; an
        // invalid one is passed on to the setter. Returning at this point leaves every binding in
        // place.
        if (!fd || !fd->valueSetter || (value.isValid() && value.metaType() != fd->type)) return false;
        written = object->readProperty(index);
        // When the current value is unreadable or of another type, the write starts from a
        // default-constructed one, so the setter always gets storage of the declared type.
        if (!written.isValid() || written.metaType() != decl->type) written = ZVariant(decl->type);
        fd->valueSetter(written.data(), value);
        d_->graph.removeBinding(object, index);
        d_->graph.removeBinding(object, index, field);
    }
    if (!object->writeProperty(index, written)) return false;
    // Recorded only after a successful write, replacing whatever source the property had.
    d_->graph.setSource(object, index, Assigned);
    return true;
}

ZDekEngine::ValueSource ZDekEngine::valueSource(const ZObject *object, int propertyIndex) const {
    return d_->graph.sourceOf(object, propertyIndex);
}

std::string ZDekEngine::objectId(const ZObject *object) const {
    const std::string *id = d_->graph.objectId(object);
    return id ? *id : std::string();
}

bool ZDekEngine::hasBinding(const ZObject *object, int propertyIndex) const {
    return d_->graph.hasBinding(object, propertyIndex);
}

ZDEK_HOT int ZDekEngine::reevaluateBindings(ZObject *object) {
    return d_->graph.reevaluate(object);
}

// Computes the value without writing it to the property. False covers a null object, a property
// without a binding and a failed evaluation.
ZDEK_HOT bool ZDekEngine::evaluateBinding(ZObject *object, int propertyIndex, ZVariant *result) {
    ZDekPrivate::Binding *binding = object ? d_->graph.bindingOf(object, propertyIndex) : nullptr;
    return binding && d_->evaluator.evaluateOnce(binding, result);
}

std::vector<std::string> ZDekEngine::takeWarnings() { return d_->evaluator.takeWarnings(); }
void ZDekEngine::addWarning(std::string message) { d_->evaluator.addWarning(std::move(message)); }
void ZDekEngine::setLookupTrace(bool on) { d_->evaluator.setTracing(on); }
std::vector<ZDekEngine::TraceEntry> ZDekEngine::takeLookupTrace() { return d_->evaluator.takeTrace(); }

bool ZDekEngine::ensureModuleRegistered(const std::string &uri) {
    static std::mutex mutex;
    static std::set<std::string> done;
    // The lock is held while the registration function runs, and the mutex is not recursive: that
    // function must not call ensureModuleRegistered itself.
    std::lock_guard lock(mutex);
    if (done.count(uri)) return true;
    auto fn = ZDekModuleRegistration::registrationFunction(uri);
    // An unknown module is not remembered, so a later call finds it once its function has been
    // registered.
    if (!fn) return false;
    fn();
    done.insert(uri);
    return true;
}

bool ZDekEngine::isModuleVersionAvailable(const std::string &uri, int major, int minor) const {
    // The major must match exactly and the minor is a minimum: with 2.5 registered, a request for
    // 2.3 succeeds and one for 2.7 does not. A negative minor accepts any.
    for (ZTypeRevision v : ZDekPrivate::registeredModuleVersions(uri))
        if (v.majorVersion() == major && (minor < 0 || v.minorVersion() >= minor)) return true;
    return false;
}

ZObject *ZDekEngine::singletonInstance(const std::string &uri, const std::string &name, int major, int minor) {
    // The key has no version, so imports of different versions share one instance.
    const std::string key = uri + "/" + name;
    for (const auto &s : ZDekPrivate::registeredSingletons(uri)) {
        if (s.name != name) continue;
        // A singleton added in a later version of the module is not offered to older imports.
        int requested = major * 256 + (minor < 0 ? 0xFF : minor);
        if (s.addedInVersion > requested && s.addedInVersion / 256 == major) return nullptr;
        if (s.addedInVersion / 256 > major) return nullptr;
        if (auto it = singletons_.find(key); it != singletons_.end()) return it->second;
        ZObject *object = s.factory(this, &js_);
        // Stored even when the factory returned null, so later calls return that null without
        // running it again.
        singletons_[key] = object;
        return object;
    }
    // A document the module's definition lists as a singleton: made once per engine.
    const ZDekModule *module = zImportModule(uri, nullptr);
    const auto *line = module ? module->definition.findType(name, major == 0xFF ? -1 : major, minor) : nullptr;
    if (!line || !line->singleton) return nullptr;
    if (auto it = singletons_.find(key); it != singletons_.end()) return it->second;
    std::string why;
    auto doc = d_->documents.loadDocument(ZDekPrivate::DocumentCache::fileUrl(*module, line->file), &why);
    ZObject *object = doc ? d_->instantiate(doc, 0, nullptr, nullptr, {}, &why) : nullptr;
    // Only a success is stored, so a failed load is tried again on the next request. The object is
    // not passed to addRoot: the destructor deletes it through singletons_, after the roots.
    if (object) singletons_[key] = object;
    return object;
}
