// Arbitrary text as a URL into the style's unit-cache hook: it answers a record of the registry or
// null, and never crashes or reads out of bounds.
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekmodule.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
ZDekPrivate::UnitCacheLookupFunction hook() {
    static ZDekPrivate::UnitCacheLookupFunction found = [] {
        zAddImportPath(ZE_FUZZ_IMPORT_DIR);
        std::string error;
        if (!zImportModule("ZeTavo.Controls.Ostel", &error)) std::abort();
        auto hooks = ZDekPrivate::unitCacheHooks();
        if (hooks.size() != 1) std::abort();
        return hooks.front();
    }();
    return found;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const ZDekPrivate::PrecompiledUnit *unit = hook()(ZUrl::fromUtf8(text));
    // A record found is a whole one: its unit starts with the magic.
    if (unit && (!unit->unit || std::string(static_cast<const char *>(unit->unit), 8) != "zr7cdata")) std::abort();
    return 0;
}
