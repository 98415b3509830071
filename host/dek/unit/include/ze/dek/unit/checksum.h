// The unit checksum: MD5 over the bytes after the checksum field, with the flags word's
// storage bits cleared whatever the unit holds there, so a unit hashes the same before and
// after it is marked as static data.
#pragma once

#include <cstddef>
#include <cstdint>

// `size` must be at least the header size. Returns false if the digest could not be computed.
bool dekUnitChecksum(const uint8_t *unit, size_t size, uint8_t digest[16]);
