// Writes the seed corpora of the unit fuzzers: the sample unit itself for the verifier, and a
// few patch lists for the mutating fuzzer.
#include "fuzzsupport.h"
#include "sampleunit.h"
#include "seedfiles.h"

#include "ze/dek/unit/unitreader.h"

static bool write(const std::filesystem::path &p, const std::vector<uint8_t> &bytes) {
    return dekFuzzWriteSeed(p, bytes);
}

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VERIFY_CORPUS_DIR MUTATE_CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::vector<uint8_t> unit = dekFuzzSampleUnit();
    if (unit.empty()) {
        std::fprintf(stderr, "sample unit did not build\n");
        return 1;
    }
    // A seed the verifier refuses would leave the fuzzers stuck at the first check.
    std::vector<DekFuzzChunk> aligned = dekFuzzAligned(unit.data(), unit.size());
    if (auto e = dekVerifyUnit(aligned.front().b, unit.size())) {
        std::fprintf(stderr, "sample unit does not verify: %s\n", e->c_str());
        return 1;
    }
    std::filesystem::create_directories(argv[1]);
    std::filesystem::create_directories(argv[2]);
    bool ok = write(std::filesystem::path(argv[1]) / "sample.unit", unit);
    // Patches at the flags word, a table count, and inside the declarative part, each resealed.
    const uint32_t decl = uint32_t(unit[244]) | uint32_t(unit[245]) << 8;
    ok &= write(std::filesystem::path(argv[2]) / "flags", {1, 108, 0, 0x27});
    ok &= write(std::filesystem::path(argv[2]) / "table", {1, 112, 0, 3});
    ok &= write(std::filesystem::path(argv[2]) / "decl", {1, uint8_t(decl + 24), uint8_t((decl + 24) >> 8), 9});
    ok &= write(std::filesystem::path(argv[2]) / "unsealed", {0, 200, 0, 1});
    return ok ? 0 : 1;
}
