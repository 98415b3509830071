// Loads the built style plugin through the host's loader, as an application would.
#pragma once

#include "ze/controls/ztavostyleplugin.h"
#include "ze/dek/zdekmodule.h"
#include "ze/zpluginloader.h"

#include <gtest/gtest.h>

#include <string>

inline std::string ostelPluginPath() {
    return std::string(ZE_TEST_IMPORT_DIR) + "/ZeTavo/Controls/Ostel/libzetavocontrols2ostelstyleplugin.so";
}

// The module imported from the build's import path; fails the test when it cannot be loaded.
inline const ZDekModule *importOstel() {
    zAddImportPath(ZE_TEST_IMPORT_DIR);
    std::string error;
    const ZDekModule *module = zImportModule("ZeTavo.Controls.Ostel", &error);
    EXPECT_NE(module, nullptr) << error;
    return module;
}
