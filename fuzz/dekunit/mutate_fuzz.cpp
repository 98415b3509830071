// Patches into a valid unit. Input: one control byte (bit 0: recompute the checksum so the
// patch reaches the deeper checks), then 3-byte patches {16-bit offset, value}.
#include "fuzzsupport.h"
#include "sampleunit.h"

#include "ze/dek/unit/checksum.h"
#include "ze/dek/unit/unitdump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::vector<uint8_t> sample = dekFuzzSampleUnit();
    if (sample.empty() || size == 0) return 0;
    std::vector<DekFuzzChunk> buf = dekFuzzAligned(sample.data(), sample.size());
    uint8_t *unit = buf.front().b;
    for (size_t i = 1; i + 3 <= size; i += 3) {
        size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % sample.size();
        unit[at] = data[i + 2];
    }
    if (data[0] & 1) {
        uint8_t digest[16];
        if (dekUnitChecksum(unit, sample.size(), digest)) std::memcpy(unit + 76, digest, 16);
    }
    if (auto view = ZDekUnitView::open(unit, sample.size())) {
        std::string dump = dekDumpUnit(*view);
        if (dump.empty()) __builtin_trap();
    }
    return 0;
}
