// Arbitrary bytes as a metadata block (after its magic).
#include "ze/zpluginloader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const ZPluginMetaDataResult result = zDecodePluginMetaData(data, size);
    // A success must describe exactly the bytes given.
    if (result.ok() && result.bytes.size() != size)
        __builtin_trap();
    return 0;
}
