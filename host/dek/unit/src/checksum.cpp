/*
 * Computes the MD5 digest of a unit from kChecksumStart to its end, counting the bits in
 * kChecksumMaskedFlags as zero.
 */
#include "ze/dek/unit/checksum.h"

#include "ze/dek/unit/unitformat.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

using namespace dek::unit;

bool dekUnitChecksum(const uint8_t *unit, size_t size, uint8_t digest[16]) {
    constexpr size_t flagsAt = offsetof(UnitHeader, flags);
    if (size < sizeof(UnitHeader)) return false;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return false;
    uint32_t flags;
    std::memcpy(&flags, unit + flagsAt, 4);
    // Only the copy is masked, so units differing in just these bits get equal digests.
    flags &= ~kChecksumMaskedFlags;
    unsigned int len = 0;
    // Hashes up to flags, then the masked copy, then the rest.
    return EVP_DigestUpdate(ctx.get(), unit + kChecksumStart, flagsAt - kChecksumStart) == 1 &&
           EVP_DigestUpdate(ctx.get(), &flags, 4) == 1 &&
           EVP_DigestUpdate(ctx.get(), unit + flagsAt + 4, size - flagsAt - 4) == 1 &&
           EVP_DigestFinal_ex(ctx.get(), digest, &len) == 1 && len == 16;
}
