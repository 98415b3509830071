#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Units sit at 16-byte aligned addresses; fuzz input may not.
struct alignas(16) DekFuzzChunk {
    uint8_t b[16];
};
inline std::vector<DekFuzzChunk> dekFuzzAligned(const uint8_t *data, size_t size) {
    std::vector<DekFuzzChunk> out(size / 16 + 1);
    if (size) std::memcpy(out.data(), data, size);
    return out;
}
