// URLs put to the style's unit-cache hook, and whether each finds the record of Control: the table
// of the hook's tests and the seeds of its fuzz target.
#pragma once

#include "ze/zconfig.h"

#include <string>
#include <vector>

struct UnitCacheHookUrl {
    std::string url;
    bool findsControl;
};

inline std::vector<UnitCacheHookUrl> unitCacheHookUrls() {
    const std::string dir = ZE_OSTEL_RESOURCE_DIR; // "/<root>/imports/ZeTavo/Controls/Ostel"
    const std::string root = ZE_RESOURCE_ROOT;
    return {
        {"zrc:" + dir + "/Control.dek", true},
        {"zrc:" + root + "/imports/ZeTavo/Controls/Ostel/Control.dek", true}, // no leading slash
        {"zrc:/" + root + "//imports/ZeTavo/Controls//Ostel/Control.dek", true}, // doubled slashes
        {"zrc:" + dir + "/./images/../Control.dek", true},
        {"zrc:" + dir + "/C%6Fntrol.dek", true}, // percent-encoded letter
        {"zrc://" + dir + "/Control.dek", true},
        {"file:" + dir + "/Control.dek", false},
        {"ZRC:" + dir + "/Control.dek", false}, // the scheme is compared exactly
        {"zrcx:" + dir + "/Control.dek", false},
        {"zr:" + dir + "/Control.dek", false},
        {"zrc:" + dir + "/control.dek", false}, // case-sensitive keys
        {"zrc:" + dir + "/Control.dek.bak", false},
        {"zrc:" + dir + "/Control", false},
        {"zrc:/" + root + "/imports/ZeTavo/Controls/impl/Control.dek", false}, // another module
        {"zrc:/", false},
        {"zrc:", false},
        {"", false},
        {"zrc:" + dir + "/Nonexistent.dek", false},
        {"zrc:" + dir + "/%", false},
        {"zrc:" + dir + "/%C0%AF.dek", false},
    };
}
