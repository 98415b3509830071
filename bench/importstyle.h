// The style module imported once per benchmark program, as an application imports it (the import
// path from ZE_IMPORT_PATH, the theme set up by the style plugin).
#pragma once

#include "ze/controls/ztavostyleplugin.h"
#include "ze/dek/zdekmodule.h"
#include "ze/tavo/ztavotheme.h"

#include <cstdlib>
#include <string>

namespace ZeBench {
inline bool importStyle(std::string *error) {
    static const bool imported = [&] {
        if (const char *dir = std::getenv("ZE_IMPORT_PATH")) zAddImportPath(dir);
        const ZDekModule *module = zImportModule("ZeTavo.Controls.Ostel", error);
        if (!module) return false;
        if (auto *style = ze_objectcast<ZTavoStylePlugin>(module->plugin)) style->setUpTheme(ZTavoTheme::instance());
        return true;
    }();
    return imported;
}
} // namespace ZeBench
