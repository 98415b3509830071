// Arbitrary bytes as an ELF library image held in memory.
#include "ze/zpluginloader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const ZPluginMetaDataResult result = zReadPluginMetaDataFromElf(data, size);
    if (result.ok() && result.bytes.size() + sizeof ZePluginMetaDataMagic > size)
        __builtin_trap();
    return 0;
}
