// The build hash of our host engine. A unit records the hash of the engine it was compiled for;
// the engine refuses any unit whose hash differs, so the compiler and the loader share this value.
#pragma once

#include <cstddef>

namespace dek::unit {

inline constexpr char kEngineBuildHash[] = "7c41e9a05b3d28f6e1c09a4d7b52e83f60a1d9c4";
inline constexpr size_t kEngineBuildHashLength = 40;

constexpr bool isLowerHex(const char *s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'f')))
            return false;
    return s[n] == '\0';
}
static_assert(sizeof(kEngineBuildHash) == kEngineBuildHashLength + 1);
static_assert(isLowerHex(kEngineBuildHash, kEngineBuildHashLength));

} // namespace dek::unit
