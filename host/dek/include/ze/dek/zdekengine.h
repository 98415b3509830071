// ZDekEngine: the document engine. This header holds the engine's module side (imports and
// per-engine singletons) and ZJSEngine, the script engine with its error state.
#pragma once

#include "ze/dek/zdekregistration.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZDekPrivate {
struct AOTBindingEntry;
class EngineData;
}

class ZJSEngine {
public:
    enum ErrorType { GenericError, RangeError, ReferenceError, SyntaxError, TypeError, URIError, EvalError };

    bool hasError() const noexcept { return hasError_; }
    void throwError(ErrorType type, const ZString &message);
    void throwError(const ZString &message) { throwError(GenericError, message); }
    ErrorType errorType() const noexcept { return errorType_; }
    ZString errorMessage() const { return errorMessage_; }
    // Takes the pending error away; returns its message.
    ZString catchError();

private:
    bool hasError_ = false;
    ErrorType errorType_ = GenericError;
    ZString errorMessage_;
};

class ZDekEngine : public ZObject {
    ZE_OBJECT
public:
    explicit ZDekEngine(ZObject *parent = nullptr);
    ~ZDekEngine() override;

    ZJSEngine *jsEngine() noexcept { return &js_; }

    // Runs the registration function of `uri` once per process (through ZDekModuleRegistration).
    static bool ensureModuleRegistered(const std::string &uri);
    // Whether `uri` is registered at a version that allows importing major.minor.
    bool isModuleVersionAvailable(const std::string &uri, int major, int minor) const;

    // The singleton `name` of `uri` for an import of major.minor: created on first request by its
    // factory and owned by this engine; null when unknown or not available at that version.
    ZObject *singletonInstance(const std::string &uri, const std::string &name, int major, int minor);

    // ---- documents ----
    // How a property got its current value.
    enum ValueSource { Default, Constant, Interpreted, Native, Assigned };
    static const char *valueSourceName(ValueSource source);
    // How a document's unit was obtained.
    enum UnitOrigin { FromUnitCache, FromSource, FromMemory };

    // Values for the root's required properties, by name (what a view gives each delegate).
    using InitialProperties = std::map<std::string, ZVariant>;
    // Instantiates the document at `url` ("zrc:/..."): its precompiled unit from the unit-cache
    // hooks, verified, or else its source compiled. The caller owns the result; objects still
    // alive when the engine goes are deleted with it. Null with `error` set on failure.
    ZObject *create(const ZUrl &url, std::string *error = nullptr, const InitialProperties &initial = {});
    // Instantiates document `typeName` of module `uri` (imported from the import path).
    ZObject *createType(const std::string &uri, const std::string &typeName, std::string *error = nullptr,
                        const InitialProperties &initial = {});
    // Instantiates a unit held in memory (copied), with an optional binding table.
    ZObject *createFromUnit(const uint8_t *data, size_t size, const std::string &url,
                            const ZDekPrivate::AOTBindingEntry *bindingTable = nullptr,
                            std::string *error = nullptr, const InitialProperties &initial = {});
    // How the unit of `url` was obtained, once it was loaded.
    std::optional<UnitOrigin> unitOrigin(const std::string &url) const;
    // Why the precompiled unit of `url` was refused, if it was.
    std::string unitRefusal(const std::string &url) const;

    // Source fallback: reads a document's source (default: the resources) and compiles it to
    // unit bytes. Without a compiler, a document without a usable unit cannot be loaded.
    using SourceReader = std::function<std::optional<std::string>(const std::string &url, std::string *error)>;
    using SourceCompiler =
        std::function<std::optional<std::vector<uint8_t>>(const std::string &source, const std::string &url,
                                                          std::string *error)>;
    void setSourceReader(SourceReader reader);
    void setSourceCompiler(SourceCompiler compiler);
    // Forgets loaded documents that no live object uses (so that a later create loads again).
    void clearDocumentCache();

    // Binding tables are used unless told otherwise (comparisons, benchmarks).
    void setUseBindingTables(bool on);
    bool useBindingTables() const;

    // An application's write: replaces any binding of the property (and of its fields), then
    // writes. `property` may name one field of a value-type property ("font.pixelSize"): the
    // value is then that field's, and the bindings of the whole value and of that field go.
    bool setPropertyValue(ZObject *object, std::string_view property, const ZVariant &value);
    ValueSource valueSource(const ZObject *object, int propertyIndex) const;
    // The id the document that declares the object gave it (the root of a type's document, made
    // as an element of another document, has that document's id); empty when it has none.
    std::string objectId(const ZObject *object) const;
    bool hasBinding(const ZObject *object, int propertyIndex) const;
    // Re-evaluates every binding of `object` now (benchmarks, tests); returns how many ran.
    int reevaluateBindings(ZObject *object);
    // Evaluates the binding of property `propertyIndex` of `object` once (natively when its
    // binding table offers the function and tables are in use, else interpreted) and hands the
    // value back without writing it or changing what the binding depends on. False when the
    // property has no binding or the evaluation failed (the error is left in jsEngine()).
    bool evaluateBinding(ZObject *object, int propertyIndex, ZVariant *result = nullptr);
    // Errors reported while evaluating bindings since the last call (also left in jsEngine()).
    std::vector<std::string> takeWarnings();
    // A warning of host code (a repeater refusing its model), kept with those errors.
    void addWarning(std::string message);

    // Lookup trace: every name a binding reads, by which kind of read, in order, with the
    // binding that read it (its target object and property, "font.pixelSize" for a field).
    struct TraceEntry {
        std::string kind; // scope, id, member, singleton, enum, attached, call, type, context
        std::string name;
        const ZObject *object = nullptr;
        std::string property;
        // enum: the class whose enumeration was asked (native code) or holds the key (the
        // interpreter); the class that declares it either way, when the owner is right.
        std::string owner;
        // Which run of a binding made the read: every evaluation has its own number, increasing,
        // so the reads of one run are those with its number.
        uint64_t evaluation = 0;
        // The name could not be read (not defined, a member of null): the read that failed.
        bool failed = false;
        // The class of `object` when the object has gone since (then `object` is null, so that a
        // later object at the same address is not taken for it).
        std::string destroyedClass;
        // What was read, by whom: the same reads compare equal whichever engine or run made them.
        friend bool operator==(const TraceEntry &a, const TraceEntry &b) {
            return a.kind == b.kind && a.name == b.name && a.object == b.object && a.property == b.property &&
                   a.owner == b.owner && a.failed == b.failed && a.destroyedClass == b.destroyedClass;
        }
    };
    void setLookupTrace(bool on);
    std::vector<TraceEntry> takeLookupTrace();

    ZDekPrivate::EngineData *engineData() const noexcept { return d_.get(); }

private:
    // create() for a URL already spelled as the document cache keys it.
    ZObject *createAt(const std::string &url, std::string *error, const InitialProperties &initial);
    ZJSEngine js_;
    std::map<std::string, ZObject *> singletons_;
    std::unique_ptr<ZDekPrivate::EngineData> d_;
};
