// Module and type registration with the Dek engine: module versions, singletons, unit-cache hooks,
// and the module-registration objects that tie a module URI to its registration function.
#pragma once

#include "ze/zmetatype.h"
#include "ze/zobject.h"
#include "ze/zurl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ZDekEngine;
class ZJSEngine;

// A module or type version: major in the high byte, minor in the low byte; minor 0xFF means
// "no minor version given".
struct ZTypeRevision {
    uint16_t value = 0;
    static constexpr ZTypeRevision fromVersion(int major, int minor) {
        return ZTypeRevision{uint16_t((major & 0xFF) << 8 | (minor & 0xFF))};
    }
    static constexpr ZTypeRevision fromMajorVersion(int major) { return fromVersion(major, 0xFF); }
    constexpr int majorVersion() const { return value >> 8; }
    constexpr int minorVersion() const { return value & 0xFF; }
    constexpr bool hasMinorVersion() const { return minorVersion() != 0xFF; }
    friend constexpr bool operator==(ZTypeRevision, ZTypeRevision) = default;
};
static_assert(sizeof(ZTypeRevision) == 2);

void dekRegisterModule(const char *uri, int versionMajor, int versionMinor);

namespace ZDekPrivate {
enum RegistrationType {
    TypeRegistration = 0,
    InterfaceRegistration = 1,
    AutoParentRegistration = 2,
    SingletonRegistration = 3,
    CompositeRegistration = 4,
    CompositeSingletonRegistration = 5,
    CompilationUnitCacheHookRegistration = 6,
    TypeAndRevisionsRegistration = 7,
    SingletonAndRevisionsRegistration = 8,
};

using SingletonFactory = std::function<ZObject *(ZDekEngine *, ZJSEngine *)>;

// Record of kind 8: a singleton type with its revisions.
struct RegisterSingletonTypeAndRevisions {
    int structVersion;
    const char *uri;
    ZTypeRevision version;
    SingletonFactory instanceCreator;
    const ZMetaObject *instanceMetaObject;
    const ZMetaObject *classInfoMetaObject;
    ZMetaType typeId;
    const ZMetaObject *extensionMetaObject;
    void *extensionObjectCreate;
    const void *reserved;
};

struct PrecompiledUnit;
// Given a document URL, a hook answers the document's precompiled form, or null.
using UnitCacheLookupFunction = const PrecompiledUnit *(*)(const ZUrl &url);

// Record of kind 6: a unit-cache hook.
struct RegisterUnitCacheHook {
    int structVersion;
    UnitCacheLookupFunction lookupCachedUnit;
};

// Returns a registration id (>= 0), or -1 when the record is refused.
int dekregister(RegistrationType type, void *data);
// Kind 6: `data` is the lookup function's address.
void dekunregister(RegistrationType type, void *data);

// What the registry holds, for the engine and for tests.
struct RegisteredSingleton {
    std::string uri;
    std::string name;        // the element name from the class infos
    ZTypeRevision version;   // the registration's version
    int addedInVersion;      // encoded major * 256 + minor, from the class infos
    SingletonFactory factory;
    const ZMetaObject *metaObject;
    ZMetaType type;
};
std::vector<ZTypeRevision> registeredModuleVersions(const std::string &uri);
std::vector<RegisteredSingleton> registeredSingletons(const std::string &uri);
std::vector<UnitCacheLookupFunction> unitCacheHooks();
// Asks the hooks in registration order; the first record wins.
const PrecompiledUnit *lookupCachedUnit(const ZUrl &url);

} // namespace ZDekPrivate

// Ties a module URI to the function that registers its types; lives as long as the plugin is loaded.
class ZDekModuleRegistration {
public:
    ZDekModuleRegistration(const char *uri, void (*registerFunction)());
    ~ZDekModuleRegistration();
    ZDekModuleRegistration(const ZDekModuleRegistration &) = delete;
    ZDekModuleRegistration &operator=(const ZDekModuleRegistration &) = delete;

    // The registration function recorded for `uri`, or null.
    static void (*registrationFunction(const std::string &uri))();

private:
    const char *uri_;
};
