// dekscene: loads the module ZeTavo.Controls.Ostel from the import path (plugin loader, metadata,
// plugin instance, type registration), applies the style to a theme and prints what it provides.
#include "ze/controls/ztavostyleplugin.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/tavo/ztavotheme.h"
#include "ze/zcolor.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr char moduleUri[] = "ZeTavo.Controls.Ostel";

void usage() {
    std::fprintf(stderr,
                 "usage: dekscene [--import-path DIR]...\n"
                 "  Loads %s and prints the style name, the module versions,\n"
                 "  the theme palette and the Ostel colours.\n",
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
} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> importPaths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--import-path") == 0 && i + 1 < argc) {
            importPaths.push_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "dekscene: unknown argument '%s'\n", argv[i]);
            usage();
            return 2;
        }
    }
    if (importPaths.empty()) importPaths.push_back(ZE_DEFAULT_IMPORT_DIR);
    for (const std::string &p : importPaths) zAddImportPath(p);

    std::string error;
    const ZDekModule *module = zImportModule(moduleUri, &error);
    if (!module) {
        std::fprintf(stderr, "dekscene: %s\n", error.c_str());
        return 1;
    }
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
