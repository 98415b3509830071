// ZDekEngine: the document engine. This header holds the engine's module side (imports and
// per-engine singletons) and ZJSEngine, the script engine with its error state.
#pragma once

#include "ze/dek/zdekregistration.h"

#include <map>
#include <memory>
#include <string>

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

private:
    ZJSEngine js_;
    std::map<std::string, ZObject *> singletons_;
};
