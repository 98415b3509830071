// Module definition files (dekdir) and the import of modules found on the import path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZObject;

struct ZDekModuleDefinition {
    struct Dependency {
        std::string uri;
        std::string version; // "auto" or major.minor
    };
    struct TypeLine {
        bool singleton = false;
        std::string name;
        int major = 0;
        int minor = 0;
        std::string file;
    };
    std::string module;
    std::string linkTarget;
    std::string plugin;
    std::string className;
    std::string typeInfo;
    std::vector<Dependency> imports;
    std::vector<Dependency> depends;
    std::string prefer; // resource directory the documents are preferred from, e.g. ":/ze/..."
    std::vector<TypeLine> types;

    // The newest type line of `name` usable by an import of major.minor (minor < 0: any).
    const TypeLine *findType(std::string_view name, int major = -1, int minor = -1) const;
};

// Parses a module definition; on failure returns nothing and sets `error` to "line N: ...".
std::optional<ZDekModuleDefinition> zParseModuleDefinition(std::string_view text, std::string *error);

// A module loaded from the import path.
struct ZDekModule {
    std::string uri;
    std::string directory; // where its dekdir was found
    ZDekModuleDefinition definition;
    ZObject *plugin = nullptr; // the plugin object, when the module has a plugin
};

// Import paths: those added here, then the entries of ZE_IMPORT_PATH (':'-separated).
void zAddImportPath(const std::string &path);
std::vector<std::string> zImportPaths();

// Finds the module's dekdir on the import path, loads its plugin once per process (checking the
// plugin's metadata against the definition) and runs its type registration. Null with `error` set
// when anything is missing or does not match.
const ZDekModule *zImportModule(const std::string &uri, std::string *error);
// The modules imported so far.
std::vector<const ZDekModule *> zImportedModules();
