// Writes the compiled unit of every document the built plugin serves, as the engine receives it
// from the unit-cache hook, into one seed file each; then a few damaged copies (cut short, a byte
// changed with and without a fresh checksum) so the fuzzers also start from refusals.
#include "seedfiles.h"

#include "ze/dek/unit/checksum.h"
#include "ze/dek/unit/unitformat.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekmodule.h"
#include "ze/zconfig.h"
#include "ze/zresource.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
std::vector<uint8_t> unitBytes(const void *unit) {
    dek::unit::UnitHeader header;
    std::memcpy(&header, unit, sizeof header);
    const auto *p = static_cast<const uint8_t *>(unit);
    return std::vector<uint8_t>(p, p + header.unitSize);
}

// Writes the checksum of `unit` into its header.
void reseal(std::vector<uint8_t> &unit) {
    uint8_t digest[16];
    if (dekUnitChecksum(unit.data(), unit.size(), digest))
        std::memcpy(unit.data() + offsetof(dek::unit::UnitHeader, checksum), digest, sizeof digest);
}
} // namespace

int main(int argc, char **argv) {
    if (!dekFuzzSeedArguments(argc, argv, "IMPORT_DIR")) return 2;
    const std::filesystem::path out = argv[2];
    zAddImportPath(argv[1]);
    std::string error;
    if (!zImportModule("ZeTavo.Controls.Ostel", &error)) {
        std::fprintf(stderr, "cannot import the style module: %s\n", error.c_str());
        return 1;
    }
    auto entries = zResourceList(ZE_OSTEL_RESOURCE_DIR, &error);
    if (!entries) {
        std::fprintf(stderr, "cannot list the module's resources: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::vector<uint8_t>> units;
    bool ok = true;
    for (const ZResourceInfo &entry : *entries) {
        const std::string name = entry.name;
        if (entry.isDirectory || !name.ends_with(".dek")) continue;
        const ZUrl url = ZUrl::fromUtf8("zrc:" ZE_OSTEL_RESOURCE_DIR "/" + name);
        for (auto hook : ZDekPrivate::unitCacheHooks()) {
            if (const ZDekPrivate::PrecompiledUnit *record = hook(url)) {
                units.push_back(unitBytes(record->unit));
                ok &= dekFuzzWriteSeed(out / (name.substr(0, name.size() - 4) + ".unit"), units.back());
                break;
            }
        }
    }
    if (units.empty()) {
        std::fprintf(stderr, "the plugin served no compiled unit\n");
        return 1;
    }
    // Damage: the first unit cut in half, its declarative part changed (resealed and not), and
    // its header's unit size made larger than the bytes.
    const std::vector<uint8_t> &first = units.front();
    ok &= dekFuzzWriteSeed(out / "damaged-truncated", std::vector<uint8_t>(first.begin(), first.begin() + long(first.size() / 2)));
    std::vector<uint8_t> changed = first;
    dek::unit::UnitHeader header;
    std::memcpy(&header, first.data(), sizeof header);
    changed[(header.declarativeOffset + 20) % changed.size()] ^= 0x5A;
    ok &= dekFuzzWriteSeed(out / "damaged-unsealed", changed);
    reseal(changed);
    ok &= dekFuzzWriteSeed(out / "damaged-resealed", changed);
    std::vector<uint8_t> longer = first;
    const uint32_t size = header.unitSize + 64;
    std::memcpy(longer.data() + offsetof(dek::unit::UnitHeader, unitSize), &size, sizeof size);
    reseal(longer);
    ok &= dekFuzzWriteSeed(out / "damaged-size", longer);
    return ok ? 0 : 1;
}
