// Helpers shared by the unit tests: 16-aligned copies of unit bytes, resealing a mutated unit
// with a fresh checksum, and a small but complete sample unit.
#pragma once

#include "ze/dek/unit/unitbuilder.h"
#include "ze/dek/unit/unitreader.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

struct alignas(16) UnitChunk {
    uint8_t b[16];
};

// Unit bytes held at a 16-byte aligned address, as the engine receives them.
class AlignedUnit {
public:
    explicit AlignedUnit(const std::vector<uint8_t> &bytes) : size_(bytes.size()), chunks_((bytes.size() + 15) / 16 + 1) {
        if (!bytes.empty()) std::memcpy(data(), bytes.data(), bytes.size());
    }
    uint8_t *data() { return chunks_.front().b; }
    const uint8_t *data() const { return chunks_.front().b; }
    size_t size() const { return size_; }
    std::optional<std::string> verify() const { return dekVerifyUnit(data(), size()); }

    template <typename T> T get(size_t at) const {
        T v;
        std::memcpy(&v, data() + at, sizeof v);
        return v;
    }
    template <typename T> void set(size_t at, T v) { std::memcpy(data() + at, &v, sizeof v); }

private:
    size_t size_;
    std::vector<UnitChunk> chunks_;
};

// MD5 of `n` bytes, independent of the library's own checksum code.
inline std::vector<uint8_t> md5(const uint8_t *p, size_t n) {
    std::vector<uint8_t> out(16);
    unsigned len = 0;
    EVP_Digest(p, n, out.data(), &len, EVP_md5(), nullptr);
    return out;
}

// Recomputes the checksum by the format's rule: flags with the storage bits clear while
// hashing bytes 92 to the end, then the final flags.
inline void reseal(AlignedUnit &u) {
    const uint32_t size = u.get<uint32_t>(24);
    const uint32_t flags = u.get<uint32_t>(108);
    u.set<uint32_t>(108, flags & ~0x22u);
    std::vector<uint8_t> d = md5(u.data() + 92, size - 92);
    std::memcpy(u.data() + 76, d.data(), 16);
    u.set<uint32_t>(108, flags);
}

// A small document: Rectangle { id: box; property real d: 6; width: Math.max(d, parent.width);
// border.color: "red"; Item { } }, with one script function.
inline ZDekBuildResult buildSampleUnit() {
    using namespace dek::unit;
    ZDekUnitBuilder b;
    b.addImport(b.string("ZeTavo"), 0, makeLocation(1, 1));
    b.addImport(b.string("ZeTavo.Templates"), b.string("T"), makeLocation(2, 1));
    uint32_t root = b.addObject(b.string("Rectangle"), makeLocation(4, 1));
    b.object(root).id = b.string("box");
    b.object(root).idLocation = makeLocation(5, 9);
    uint32_t d = b.string("d");
    b.addProperty(root, d, commonTypeWord(CommonType::Real), makeLocation(6, 5));
    b.addNumber(root, d, 6.0, makeLocation(6, 5), makeLocation(6, 22));
    uint32_t fn = b.addFunction("expression for width", makeLocation(7, 5));
    ZDekFunctionBuilder &f = b.function(fn);
    f.emitLoadContext("Math");
    f.emitLoadContext("d");
    f.emitLoadContext("parent");
    f.emitGetMember("width");
    f.emitCallMember("max", 2);
    f.emitReturn();
    uint32_t group = b.addObject(0, makeLocation(8, 5));
    uint32_t child = b.addObject(b.string("Item"), makeLocation(9, 5));
    b.addString(group, b.string("color"), b.string("red"), makeLocation(8, 12), makeLocation(8, 19));
    b.addScript(root, b.string("width"), fn, makeLocation(7, 5), makeLocation(7, 12));
    b.addObjectBinding(root, 0, child, makeLocation(9, 5), makeLocation(9, 5));
    b.addGroup(root, b.string("border"), group, makeLocation(8, 5), makeLocation(8, 5));
    return b.build();
}
