/*
 * Keeps one process-wide record of module versions, singletons, unit-cache hooks and module
 * registration functions. All of it sits in a single Registry behind one mutex, and the query
 * functions hand back copies, so callers work on their results without the lock. Hooks and module
 * registrations can be taken out again, while module versions and singletons are only ever added.
 * Looking up a cached unit asks the hooks in the order they were registered.
 */
#include "ze/dek/zdekregistration.h"

#include "ze/ztrace.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::vector<ZTypeRevision>> moduleVersions;
    std::vector<ZDekPrivate::RegisteredSingleton> singletons;
    std::vector<ZDekPrivate::UnitCacheLookupFunction> hooks;
    std::map<std::string, void (*)()> moduleRegistrations;
};
// Never destroyed: plugins unregister from their exit-time destructors, which may run after ours.
Registry &registry() {
    static Registry *r = new Registry;
    return *r;
}
} // namespace

void dekRegisterModule(const char *uri, int versionMajor, int versionMinor) {
    if (!uri) return;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    // The first version of a uri creates its list. Registering the same version twice keeps both
    // entries.
    r.moduleVersions[uri].push_back(ZTypeRevision::fromVersion(versionMajor, versionMinor));
}

namespace ZDekPrivate {
// Returns -1 for anything refused, 0 for a hook, and for a singleton its position in the list.
int dekregister(RegistrationType type, void *data) {
    if (!data) return -1;
    Registry &r = registry();
    switch (type) {
    case CompilationUnitCacheHookRegistration: {
        auto *record = static_cast<RegisterUnitCacheHook *>(data);
        // The struct version is tested first: a record of another version is refused before its
        // other fields are read.
        if (record->structVersion != 0 || !record->lookupCachedUnit) return -1;
        {
            // The inner block ends the lock before tracing, so the registry is not held during the
            // trace call.
            std::lock_guard lock(r.mutex);
            r.hooks.push_back(record->lookupCachedUnit);
        }
        zTrace("dek", "register", "unit-cache hook");
        return 0;
    }
    case SingletonAndRevisionsRegistration: {
        auto *record = static_cast<RegisterSingletonTypeAndRevisions *>(data);
        if (record->structVersion != 0 || !record->uri || !record->instanceCreator || !record->classInfoMetaObject)
            return -1;
        const ZMetaObject *info = record->classInfoMetaObject;
        // Without this class info the singleton goes by its C++ class name.
        const char *element = info->classInfoValue("DEK.Element");
        const char *added = info->classInfoValue("DEK.AddedInVersion");
        RegisteredSingleton s{record->uri, element ? element : info->className(), record->version,
                              added ? std::atoi(added) : 0, record->instanceCreator, record->instanceMetaObject,
                              record->typeId};
        std::lock_guard lock(r.mutex);
        r.singletons.push_back(std::move(s));
        // Taken while the lock is still held, so it is this entry's own index: the third singleton
        // gets 2. Entries are never removed, so the index stays right.
        return int(r.singletons.size()) - 1;
    }
    default:
        return -1;
    }
}

// Only hooks can be withdrawn. Here `data` is the hook function itself, not the record that
// dekregister takes.
void dekunregister(RegistrationType type, void *data) {
    if (type != CompilationUnitCacheHookRegistration) return;
    Registry &r = registry();
    {
        std::lock_guard lock(r.mutex);
        auto fn = reinterpret_cast<UnitCacheLookupFunction>(data);
        // Drops every entry equal to the function, so a hook registered twice goes in one call.
        r.hooks.erase(std::remove(r.hooks.begin(), r.hooks.end(), fn), r.hooks.end());
    }
    zTrace("dek", "unregister", "unit-cache hook");
}

std::vector<ZTypeRevision> registeredModuleVersions(const std::string &uri) {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.moduleVersions.find(uri);
    return it == r.moduleVersions.end() ? std::vector<ZTypeRevision>{} : it->second;
}

std::vector<RegisteredSingleton> registeredSingletons(const std::string &uri) {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<RegisteredSingleton> out;
    for (auto &s : r.singletons)
        if (s.uri == uri) out.push_back(s);
    return out;
}

std::vector<UnitCacheLookupFunction> unitCacheHooks() {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return r.hooks;
}

const PrecompiledUnit *lookupCachedUnit(const ZUrl &url) {
    // Walks a copy with the lock already released, so a hook may itself register or unregister
    // without blocking on the mutex. The first unit found wins.
    for (UnitCacheLookupFunction hook : unitCacheHooks())
        if (const PrecompiledUnit *unit = hook(url)) return unit;
    return nullptr;
}

} // namespace ZDekPrivate

ZDekModuleRegistration::ZDekModuleRegistration(const char *uri, void (*registerFunction)()) : uri_(uri) {
    Registry &r = registry();
    {
        std::lock_guard lock(r.mutex);
        // A later registration of the same uri replaces the function.
        r.moduleRegistrations[uri] = registerFunction;
    }
    zTrace("dek", "register", "module registration");
}

ZDekModuleRegistration::~ZDekModuleRegistration() {
    Registry &r = registry();
    {
        std::lock_guard lock(r.mutex);
        r.moduleRegistrations.erase(uri_);
    }
    zTrace("dek", "unregister", "module registration");
}

// Returns a plain function pointer, null when the uri has no registration.
void (*ZDekModuleRegistration::registrationFunction(const std::string &uri))() {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.moduleRegistrations.find(uri);
    return it == r.moduleRegistrations.end() ? nullptr : it->second;
}
