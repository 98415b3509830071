#include "ze/dek/zdekengine.h"

#include <mutex>
#include <set>

void ZJSEngine::throwError(ErrorType type, const ZString &message) {
    // The first error wins: later failures in the same evaluation are consequences of it.
    if (hasError_) return;
    hasError_ = true;
    errorType_ = type;
    errorMessage_ = message;
}

ZString ZJSEngine::catchError() {
    ZString message = errorMessage_;
    hasError_ = false;
    errorMessage_ = ZString();
    return message;
}

const ZMetaObject ZDekEngine::staticMetaObject({.className = "ZDekEngine", .superClass = &ZObject::staticMetaObject});
ZE_OBJECT_IMPL(ZDekEngine, ZObject)

ZDekEngine::ZDekEngine(ZObject *parent) : ZObject(parent) {}

ZDekEngine::~ZDekEngine() {
    for (auto &[key, object] : singletons_) delete object;
}

bool ZDekEngine::ensureModuleRegistered(const std::string &uri) {
    static std::mutex mutex;
    static std::set<std::string> done;
    std::lock_guard lock(mutex);
    if (done.count(uri)) return true;
    auto fn = ZDekModuleRegistration::registrationFunction(uri);
    if (!fn) return false;
    fn();
    done.insert(uri);
    return true;
}

bool ZDekEngine::isModuleVersionAvailable(const std::string &uri, int major, int minor) const {
    for (ZTypeRevision v : ZDekPrivate::registeredModuleVersions(uri))
        if (v.majorVersion() == major && (minor < 0 || v.minorVersion() >= minor)) return true;
    return false;
}

ZObject *ZDekEngine::singletonInstance(const std::string &uri, const std::string &name, int major, int minor) {
    for (const auto &s : ZDekPrivate::registeredSingletons(uri)) {
        if (s.name != name) continue;
        // A singleton added in a later version of the module is not offered to older imports.
        int requested = major * 256 + (minor < 0 ? 0xFF : minor);
        if (s.addedInVersion > requested && s.addedInVersion / 256 == major) return nullptr;
        if (s.addedInVersion / 256 > major) return nullptr;
        std::string key = uri + "/" + name;
        auto it = singletons_.find(key);
        if (it != singletons_.end()) return it->second;
        ZObject *object = s.factory(this, &js_);
        singletons_[key] = object;
        return object;
    }
    return nullptr;
}
