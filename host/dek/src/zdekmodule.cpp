/*
 * Finds a module by name on the import path, parses its dekdir description, brings in its plugin
 * if it names one, and keeps the result for later calls. zImportModule drives this: it looks in
 * the table of imported modules, then walks the directories from zImportPaths and hands the first
 * dekdir it can read to zParseModuleDefinition. Paths, modules and plugin loaders live in one
 * process-wide state behind a mutex, which is held for short table accesses and not during parsing
 * or plugin work.
 */
#include "ze/dek/zdekmodule.h"

#include "ze/dek/zdekengine.h"
#include "ze/zpluginloader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace {
// The returned views point into the line, so its text must outlive them. Runs of spaces and tabs
// count as one separator, and there is no quoting.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Both numbers must use up their whole part: "2.15" gives 2 and 15, while "2", "2." and "1.2.3"
// are refused. Major may be 0 to 255 and minor 0 to 254. The outputs may already be written when
// this returns false.
bool parseVersion(std::string_view text, int *major, int *minor) {
    size_t dot = text.find('.');
    if (dot == std::string_view::npos) return false;
    auto a = std::from_chars(text.data(), text.data() + dot, *major);
    auto b = std::from_chars(text.data() + dot + 1, text.data() + text.size(), *minor);
    return a.ec == std::errc() && a.ptr == text.data() + dot && b.ec == std::errc() &&
           b.ptr == text.data() + text.size() && *major >= 0 && *major < 256 && *minor >= 0 && *minor < 255;
}
} // namespace

// A negative major or minor means no restriction. The minor is a ceiling, not an exact match: with
// 2.0, 2.3 and 2.7 listed, asking for 2.5 gives 2.3. The pointer leads into types and is
// invalidated when that vector changes.
const ZDekModuleDefinition::TypeLine *ZDekModuleDefinition::findType(std::string_view name, int major, int minor) const {
    const TypeLine *best = nullptr;
    for (const TypeLine &t : types) {
        if (t.name != name) continue;
        if (major >= 0 && t.major != major) continue;
        if (minor >= 0 && t.minor > minor) continue;
        // The strict comparison lets the earlier line win when two have the same version.
        if (!best || std::pair(t.major, t.minor) > std::pair(best->major, best->minor)) best = &t;
    }
    return best;
}

std::optional<ZDekModuleDefinition> zParseModuleDefinition(std::string_view text, std::string *error) {
    ZDekModuleDefinition def;
    int lineNumber = 0;
    auto fail = [&](const std::string &message) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + message;
        return std::nullopt;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Steps over the newline. For a last line without one, this goes past the end of the text
        // and stops the loop.
        pos = end + 1;
        ++lineNumber;
        // Has to come before the control character check, which would otherwise refuse every line
        // of a file with CRLF endings.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Names are printed and compared as text: a control character (a NUL) in one is damage.
        if (auto bad = std::find_if(line.begin(), line.end(), [](char c) { return uint8_t(c) < 0x20 && c != '\t'; });
            bad != line.end()) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", unsigned(uint8_t(*bad)));
            return fail(std::string("control character ") + hex + " in the line");
        }
        auto w = words(line);
        // A comment needs a line of its own. After other words the '#' counts as a word, so
        // "module A # x" is refused for having four.
        if (w.empty() || w[0].front() == '#') continue;
        std::string_view key = w[0];
        // Fills the field when exactly one word follows the keyword. Apart from 'module', a
        // repeated line simply overwrites the earlier value.
        auto single = [&](std::string &field) -> bool {
            if (w.size() != 2) return false;
            field = std::string(w[1]);
            return true;
        };
        if (key == "module") {
            // One file, one module: a second line would silently decide which.
            if (!def.module.empty()) return fail("a second 'module' line (the module is " + def.module + ")");
            if (!single(def.module)) return fail("'module' takes one name");
        } else if (key == "linktarget") {
            if (!single(def.linkTarget)) return fail("'linktarget' takes one name");
        } else if (key == "plugin") {
            if (w.size() < 2 || w.size() > 3) return fail("'plugin' takes a name and an optional path");
            def.plugin = std::string(w[1]);
        } else if (key == "classname") {
            if (!single(def.className)) return fail("'classname' takes one name");
        } else if (key == "typeinfo") {
            if (!single(def.typeInfo)) return fail("'typeinfo' takes one file name");
        } else if (key == "prefer") {
            if (!single(def.prefer)) return fail("'prefer' takes one path");
        } else if (key == "import" || key == "depends") {
            if (w.size() < 2 || w.size() > 3) return fail("'" + std::string(key) + "' takes a module and a version");
            // A dependency without a version is recorded as "auto", so the version text is not
            // left empty.
            ZDekModuleDefinition::Dependency d{std::string(w[1]), w.size() == 3 ? std::string(w[2]) : "auto"};
            (key == "import" ? def.imports : def.depends).push_back(std::move(d));
        } else {
            // Any other first word is taken as a type name, so a misspelt keyword is reported as a
            // malformed type line. "Button 2.1 Button.dek" needs three words; a leading
            // 'singleton' shifts the fields by one and makes it four.
            ZDekModuleDefinition::TypeLine t;
            size_t k = 0;
            if (w[0] == "singleton") {
                t.singleton = true;
                k = 1;
            }
            if (w.size() != k + 3) return fail("a type line is: [singleton] Name major.minor File.dek");
            t.name = std::string(w[k]);
            if (!parseVersion(w[k + 1], &t.major, &t.minor)) return fail("bad version '" + std::string(w[k + 1]) + "'");
            t.file = std::string(w[k + 2]);
            // Refuses "sub/A.dek" and "../A.dek", and also a name that merely contains two dots in
            // a row, such as "A..dek".
            if (t.file.find('/') != std::string::npos || t.file.find("..") != std::string::npos)
                return fail("a type's file must be a plain file name");
            def.types.push_back(std::move(t));
        }
    }
    if (def.module.empty()) return fail("no 'module' line");
    return def;
}

namespace {
// The mutex guards all three containers. The objects in the maps are held by pointer, so their
// addresses stay the same while entries are added.
struct ImportState {
    std::mutex mutex;
    std::vector<std::string> paths;
    std::map<std::string, std::unique_ptr<ZDekModule>> modules;
    std::map<std::string, std::unique_ptr<ZPluginLoader>> loaders; // by plugin file
};
ImportState &state() {
    static ImportState *s = new ImportState; // plugins stay loaded for the process
    return *s;
}

// A file that can't be opened gives nullopt, whereas an empty one gives an empty string, which the
// parser then rejects for lack of a module line.
std::optional<std::string> readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

void zAddImportPath(const std::string &path) {
    std::lock_guard lock(state().mutex);
    auto &paths = state().paths;
    // The order of adding is the order of searching; adding a path again doesn't move it.
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

std::vector<std::string> zImportPaths() {
    std::vector<std::string> out;
    {
        std::lock_guard lock(state().mutex);
        out = state().paths;
    }
    // Read afresh on each call and placed after the added paths, so those are searched first.
    // Empty entries and duplicates are dropped: "a::b:a" adds a and b.
    if (const char *env = std::getenv("ZE_IMPORT_PATH")) {
        std::string_view v(env);
        while (!v.empty()) {
            size_t colon = v.find(':');
            std::string entry(v.substr(0, colon));
            if (!entry.empty() && std::find(out.begin(), out.end(), entry) == out.end()) out.push_back(entry);
            if (colon == std::string_view::npos) break;
            v.remove_prefix(colon + 1);
        }
    }
    return out;
}

// The modules remain owned by the shared state, and the map's ordering makes the list sorted by
// uri.
std::vector<const ZDekModule *> zImportedModules() {
    std::lock_guard lock(state().mutex);
    std::vector<const ZDekModule *> out;
    for (const auto &[uri, module] : state().modules)
        if (module) out.push_back(module.get());
    return out;
}

// The returned module belongs to the shared state, so callers must not delete it. Failures are not
// remembered: a later call with the same uri searches again.
const ZDekModule *zImportModule(const std::string &uri, std::string *error) {
    auto fail = [&](const std::string &message) -> const ZDekModule * {
        if (error) *error = "module \"" + uri + "\": " + message;
        return nullptr;
    };
    {
        // The lock ends with this block because zImportPaths and the steps below take the same
        // mutex, and std::mutex can't be locked twice by one thread.
        std::lock_guard lock(state().mutex);
        auto it = state().modules.find(uri);
        if (it != state().modules.end()) return it->second.get();
    }
    if (uri.empty() || uri.find('/') != std::string::npos || uri.find("..") != std::string::npos)
        return fail("not a module name");
    std::string relative = uri;
    std::replace(relative.begin(), relative.end(), '.', '/');
    // The first directory with a readable dekdir decides. If that module turns out to be unusable
    // the import fails, without trying later paths.
    for (const std::string &base : zImportPaths()) {
        std::filesystem::path dir = std::filesystem::path(base) / relative;
        auto text = readFile(dir / "dekdir");
        if (!text) continue;
        std::string parseError;
        auto def = zParseModuleDefinition(*text, &parseError);
        if (!def) return fail((dir / "dekdir").string() + ": " + parseError);
        if (def->module != uri) return fail("its dekdir names the module \"" + def->module + "\"");
        auto module = std::make_unique<ZDekModule>();
        module->uri = uri;
        module->directory = dir.string();
        if (!def->plugin.empty()) {
            if (def->plugin.find('/') != std::string::npos) return fail("plugin name must be a plain name");
            std::string file = (dir / ("lib" + def->plugin + ".so")).string();
            ZPluginLoader *loader;
            {
                std::lock_guard lock(state().mutex);
                // One loader per library file, kept even if a later check fails, so another
                // attempt reuses it. The raw pointer stays usable after unlocking because the map
                // holds the loader by unique_ptr.
                auto &slot = state().loaders[file];
                if (!slot) slot = std::make_unique<ZPluginLoader>(file);
                loader = slot.get();
            }
            // The class name and the served uris are compared before instance() is called, so a
            // mismatched plugin is turned down without asking for its instance.
            const ZPluginMetaData *meta = loader->metaData();
            if (!meta) return fail(loader->errorString());
            if (!def->className.empty() && meta->className != def->className)
                return fail("plugin class \"" + meta->className + "\" is not the dekdir's \"" + def->className + "\"");
            if (std::find(meta->uris.begin(), meta->uris.end(), uri) == meta->uris.end())
                return fail("the plugin does not serve this module");
            module->plugin = loader->instance();
            if (!module->plugin) return fail(loader->errorString());
        }
        // Moved out last, since the checks above still read def.
        module->definition = std::move(*def);
        // Called before the module enters the table and without holding the mutex, so code it runs
        // may call the locking functions here.
        ZDekEngine::ensureModuleRegistered(uri);
        std::lock_guard lock(state().mutex);
        auto &slot = state().modules[uri];
        // Another thread may have imported the same uri in the meantime. Its module then stays,
        // this one is discarded, and both callers get the same pointer.
        if (!slot) slot = std::move(module);
        return slot.get();
    }
    return fail("not found on the import path");
}
