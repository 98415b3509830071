// Arbitrary bytes as a resource bundle: 32-bit BE tree size, 32-bit BE names size, then the
// tree, the names and the payload (the rest). Each array gets its own exact-size allocation so an
// out-of-bounds read of any of them is caught. A bundle that registers is walked completely:
// every directory listed, every file stat'ed and read.
#include <ze/zresource.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void walk(const std::string &dir, int depth) {
    if (depth > 64) return;
    auto entries = zResourceList(dir.empty() ? "/" : dir);
    if (!entries) return;
    for (const auto &e : *entries) {
        std::string path = dir + "/" + e.name;
        auto info = zResourceStat(path);
        if (!info) __builtin_trap(); // a listed entry must resolve
        if (e.isDirectory) {
            walk(path, depth + 1);
        } else {
            auto bytes = zResourceRead(path);
            if (bytes && bytes->size() != e.size) __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
    if (size < 8) return 0;
    size_t rest = size - 8;
    size_t treeSize = std::min<size_t>(be32(input), rest);
    size_t namesSize = std::min<size_t>(be32(input + 4), rest - treeSize);
    size_t dataSize = rest - treeSize - namesSize;
    const uint8_t *p = input + 8;
    std::vector<uint8_t> tree(p, p + treeSize), names(p + treeSize, p + treeSize + namesSize),
        data(p + treeSize + namesSize, p + size - 8);
    (void)dataSize;
    std::string error;
    if (!zRegisterResourceDataChecked(3, tree.data(), tree.size(), names.data(), names.size(), data.data(),
                                      data.size(), &error))
        return 0;
    walk("", 0);
    zUnregisterResourceData(3, tree.data(), names.data(), data.data());
    return 0;
}
