// The process the style's documents run in, as an application sets it up: the host libraries
// linked (their types register when they load), the build's import path, the style module
// imported and its theme applied. Done once per process.
#pragma once

#include "ze/controls/ztavostyleplugin.h"
#include "ze/dek/zdekmodule.h"
#include "ze/tavo/ztavotheme.h"

#include <cstdlib>
#include <string>

inline void dekFuzzLoadStyleModule() {
    static const bool loaded = [] {
        zAddImportPath(ZE_FUZZ_IMPORT_DIR);
        std::string error;
        const ZDekModule *module = zImportModule("ZeTavo.Controls.Ostel", &error);
        if (!module) std::abort(); // the build is broken, not the input
        if (auto *style = ze_objectcast<ZTavoStylePlugin>(module->plugin)) style->setUpTheme(ZTavoTheme::instance());
        return true;
    }();
    (void)loaded;
}
