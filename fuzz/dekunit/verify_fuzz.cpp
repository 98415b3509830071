// Arbitrary bytes as a unit: the verifier answers with a message or accepts, never faults; an
// accepted unit is read back completely through the view and the dumper.
#include "fuzzsupport.h"

#include "ze/dek/unit/unitdump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<DekFuzzChunk> buf = dekFuzzAligned(data, size);
    const uint8_t *unit = buf.front().b;
    if (auto view = ZDekUnitView::open(unit, size)) {
        std::string dump = dekDumpUnit(*view);
        if (dump.empty()) __builtin_trap();
    }
    return 0;
}
