// dekscene: loads the module ZeTavo.Controls.Ostel from the import path (plugin loader, metadata,
// plugin instance, type registration), applies the style to the theme, instantiates one of its
// documents and prints the object tree with every property's value and how it was computed.
// `dekscene --style` prints what the style provides (name, versions, palette, colours).
#include "ze/controls/ztavostyleplugin.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/tavo/ztavotheme.h"
#include "ze/zcolor.h"
#include "ze/zconfig.h"
#include "ze/zresource.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/zurl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr char moduleUri[] = "ZeTavo.Controls.Ostel";

void usage() {
    std::fprintf(stderr,
                 "usage: dekscene NAME [--import-path DIR]... [--set prop=value]... [--json] [--trace] [--interpret]\n"
                 "       dekscene --style [--import-path DIR]...\n"
                 "       dekscene --resources [--import-path DIR]...\n"
                 "       dekscene --cat zrc:/PATH [--import-path DIR]...\n"
                 "  Loads %s, applies the style to the theme and instantiates document NAME;\n"
                 "  prints its object tree with every property's value and how it was computed\n"
                 "  (constant, interpreted, native, assigned, derived, default). --interpret ignores the\n"
                 "  binding tables. --style prints the style name, versions, palette and colours.\n"
                 "  --resources lists what the module serves under its resource directory\n"
                 "  (name, size, compressed or not); --cat prints one served file.\n",
                 moduleUri);
}

const char *groupName(int group) {
    static const char *names[] = {"active", "disabled", "inactive"};
    return names[group];
}

void printPalette(const ZPalette &palette) {
    std::printf("palette:\n");
    for (int g = 0; g < ZPalette::NColorGroups; ++g) {
        std::printf("  %s:\n", groupName(g));
        for (const ZPalette::RoleInfo &role : ZPalette::roles()) {
            if (role.role == ZPalette::NoRole) continue;
            std::printf("    %-16s %s%s\n", role.scriptName,
                        palette.color(ZPalette::ColorGroup(g), role.role).name().c_str(),
                        palette.isBrushSet(ZPalette::ColorGroup(g), role.role) ? "" : "  (default)");
        }
    }
}

void printSingletonColors(ZObject *style) {
    const ZMetaObject *meta = style->metaObject();
    std::printf("Ostel (%s):\n", meta->className());
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        ZVariant value = style->readProperty(i);
        const ZColor *color = value.get<ZColor>();
        std::printf("  %-30s %s\n", meta->property(i)->name, color ? color->name().c_str() : "undefined");
    }
}
// Imports the style module from the import path (the build's when none is given); null after
// printing why when it cannot be loaded.
const ZDekModule *importStyleModule(std::vector<std::string> importPaths) {
    if (importPaths.empty()) importPaths.push_back(ZE_DEFAULT_IMPORT_DIR);
    for (const std::string &p : importPaths) zAddImportPath(p);
    std::string error;
    const ZDekModule *module = zImportModule(moduleUri, &error);
    if (!module) std::fprintf(stderr, "dekscene: %s\n", error.c_str());
    return module;
}
} // namespace

int runStyle(const std::vector<std::string> &importPaths) {
    const ZDekModule *module = importStyleModule(importPaths);
    if (!module) return 1;
    auto *style = ze_objectcast<ZTavoStylePlugin>(module->plugin);
    if (!style) {
        std::fprintf(stderr, "dekscene: the plugin of %s is not a style plugin\n", moduleUri);
        return 1;
    }
    ZTavoTheme *theme = ZTavoTheme::instance();
    style->setUpTheme(theme);

    std::printf("style: %s\n", style->styleName().toUtf8().c_str());
    std::printf("module %s from %s\n", moduleUri, module->directory.c_str());
    std::printf("versions:");
    for (ZTypeRevision v : ZDekPrivate::registeredModuleVersions(moduleUri))
        std::printf(" %d.%d", v.majorVersion(), v.minorVersion());
    std::printf("\n");
    printPalette(theme->palette(ZTavoTheme::System));

    ZDekEngine engine;
    if (ZObject *ostel = engine.singletonInstance(moduleUri, "Ostel", 6, 6)) printSingletonColors(ostel);
    else std::printf("Ostel: not available\n");
    return 0;
}

namespace {
std::string jsonEscape(const std::string &s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else out += c;
    }
    return out;
}

std::string valueText(const ZVariant &v) {
    if (!v.isValid()) return "undefined";
    if (const double *d = v.get<double>()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    if (const int *i = v.get<int>()) return std::to_string(*i);
    if (const bool *b = v.get<bool>()) return *b ? "true" : "false";
    if (const ZString *s = v.get<ZString>()) return "\"" + s->toUtf8() + "\"";
    if (const ZUrl *u = v.get<ZUrl>()) return u->toString().toUtf8();
    if (const ZColor *c = v.get<ZColor>()) return c->name();
    if (const ZVariant *inner = v.get<ZVariant>()) return valueText(*inner);
    if (v.metaType().flags() & ZMetaType::PointerToZObject) {
        ZObject *o = *static_cast<ZObject *const *>(v.constData());
        return o ? std::string(o->metaObject()->className()) : "null";
    }
    return v.toDebugString();
}

struct Printer {
    ZDekEngine &engine;
    bool json;
    void print(const ZObject *o, int depth) {
        const ZMetaObject *m = o->metaObject();
        std::string pad(size_t(depth) * 2, ' ');
        if (json) std::printf("%s{\"type\": \"%s\", \"properties\": [", depth ? "" : "", jsonEscape(m->className()).c_str());
        else std::printf("%s%s\n", pad.c_str(), m->className());
        bool first = true;
        for (int i = 0; i < m->propertyCount(); ++i) {
            const ZMetaPropertyDecl *p = m->property(i);
            std::string value = valueText(o->readProperty(i));
            ZDekEngine::ValueSource how = engine.valueSource(o, i);
            // A host property computed from others (leftPadding from padding, ...) is derived, not a default.
            const char *source = how == ZDekEngine::Default && p->getter && !o->isPropertyWritten(i)
                                     ? "derived"
                                     : ZDekEngine::valueSourceName(how);
            if (json)
                std::printf("%s{\"name\": \"%s\", \"value\": \"%s\", \"source\": \"%s\"}", first ? "" : ", ",
                            jsonEscape(p->name).c_str(), jsonEscape(value).c_str(), source);
            else std::printf("%s  %-28s %-30s %s\n", pad.c_str(), p->name, value.c_str(), source);
            first = false;
        }
        if (json) std::printf("], \"children\": [");
        first = true;
        for (const ZObject *child : o->children()) {
            if (json && !first) std::printf(", ");
            print(child, depth + 1);
            first = false;
        }
        if (json) std::printf("]}");
        if (json && depth == 0) std::printf("\n");
    }
};

// A value for `--set` parsed by the property's type.
bool parseValue(ZMetaType type, const std::string &text, ZVariant *out) {
    if (type == ZMetaType::fromType<double>()) {
        char *end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        if (text.empty() || *end) return false;
        *out = ZVariant::fromValue(d);
    } else if (type == ZMetaType::fromType<int>()) {
        char *end = nullptr;
        long v = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end || v < INT32_MIN || v > INT32_MAX) return false;
        *out = ZVariant::fromValue(int(v));
    } else if (type == ZMetaType::fromType<bool>()) {
        if (text != "true" && text != "false") return false;
        *out = ZVariant::fromValue(text == "true");
    } else if (type == ZMetaType::fromType<ZString>()) {
        *out = ZVariant::fromValue(ZString::fromUtf8(text));
    } else if (type == ZMetaType::fromType<ZUrl>()) {
        *out = ZVariant::fromValue(ZUrl::fromUtf8(text));
    } else if (type.id() == ZMetaType::ZColorId) {
        ZColor c = ZColor::fromString(ZString::fromUtf8(text).view());
        if (!c.isValid()) return false;
        *out = ZVariant(type, &c);
    } else {
        return false;
    }
    return true;
}
} // namespace

namespace {
// Lists a resource directory and everything below it.
void listResources(const std::string &path, int depth) {
    std::string error;
    auto entries = zResourceList(path, &error);
    if (!entries) {
        std::fprintf(stderr, "dekscene: %s\n", error.c_str());
        return;
    }
    for (const ZResourceInfo &e : *entries) {
        if (e.isDirectory) {
            std::printf("%*s%s/\n", depth * 2, "", e.name.c_str());
            listResources(path + "/" + e.name, depth + 1);
        } else {
            std::printf("%*s%-28s %8llu bytes%s\n", depth * 2, "", e.name.c_str(), static_cast<unsigned long long>(e.size),
                        e.compressed ? "  compressed" : "");
        }
    }
}

// --resources and --cat: what the loaded module serves.
int runResources(const std::vector<std::string> &importPaths, const std::string &catLocator) {
    if (!importStyleModule(importPaths)) return 1;
    std::string error;
    if (catLocator.empty()) {
        std::printf("%s/\n", ZE_OSTEL_RESOURCE_DIR);
        listResources(ZE_OSTEL_RESOURCE_DIR, 1);
        return 0;
    }
    auto path = zResourcePathFromLocator(catLocator);
    if (!path) {
        std::fprintf(stderr, "dekscene: '%s' is not a resource path or zrc: URL\n", catLocator.c_str());
        return 1;
    }
    auto bytes = zResourceRead(*path, &error);
    if (!bytes) {
        std::fprintf(stderr, "dekscene: %s\n", error.c_str());
        return 1;
    }
    std::fwrite(bytes->data(), 1, bytes->size(), stdout);
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    std::string name, catLocator;
    bool resources = false, styleOnly = false;
    std::vector<std::string> importPaths, sets;
    bool json = false, trace = false, interpret = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--style") styleOnly = true;
        else if (a == "--import-path" && i + 1 < argc) importPaths.push_back(argv[++i]);
        else if (a == "--set" && i + 1 < argc) sets.push_back(argv[++i]);
        else if (a == "--json") json = true;
        else if (a == "--trace") trace = true;
        else if (a == "--interpret") interpret = true;
        else if (a == "--resources") resources = true;
        else if (a == "--cat" && i + 1 < argc) catLocator = argv[++i];
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else if (!a.empty() && a[0] != '-' && name.empty()) name = a;
        else {
            std::fprintf(stderr, "dekscene: unknown argument '%s'\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (styleOnly) return runStyle(importPaths);
    if (resources || !catLocator.empty()) return runResources(importPaths, catLocator);
    if (name.empty()) {
        usage();
        return 2;
    }
    const ZDekModule *module = importStyleModule(importPaths);
    if (!module) return 1;
    std::string error;
    if (auto *style = ze_objectcast<ZTavoStylePlugin>(module->plugin)) style->setUpTheme(ZTavoTheme::instance());

    ZDekEngine engine;
    engine.setUseBindingTables(!interpret);
    engine.setLookupTrace(trace);
    ZObject *root = engine.createType(moduleUri, name, &error);
    if (!root) {
        std::fprintf(stderr, "dekscene: %s\n", error.c_str());
        return 1;
    }
    for (const std::string &s : sets) {
        size_t eq = s.find('=');
        int index = eq == std::string::npos ? -1 : root->metaObject()->indexOfProperty(s.substr(0, eq));
        ZVariant value;
        if (index < 0 || !parseValue(root->metaObject()->property(index)->type, s.substr(eq + 1), &value) ||
            !engine.setPropertyValue(root, s.substr(0, eq), value)) {
            std::fprintf(stderr, "dekscene: cannot set '%s'\n", s.c_str());
            return 1;
        }
    }
    for (const std::string &w : engine.takeWarnings()) std::fprintf(stderr, "warning: %s\n", w.c_str());
    if (trace)
        for (const auto &t : engine.takeLookupTrace()) std::fprintf(json ? stderr : stdout, "read %-9s %s\n", t.kind.c_str(), t.name.c_str());
    Printer{engine, json}.print(root, 0);
    return 0;
}
