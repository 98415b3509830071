// Layout of a compiled resource bundle (format version 3), shared by the reader in the core
// library and by the resource compiler zrcc. Every integer is big-endian; the records are plain
// byte structs so they can be copied out of an unaligned array with memcpy.
//
// A bundle is three arrays:
//   tree    - 22-byte nodes, node 0 the unnamed root directory. A directory's children are
//             consecutive nodes ordered by zResourceNameHash of their names (ties by name).
//   names   - per name: 16-bit length in UTF-16 code units, 32-bit hash, the UTF-16BE units.
//   payload - per file: 32-bit length, then the bytes; a compressed file's bytes are a 32-bit
//             uncompressed length followed by a zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZResourceFormat {

struct Be16 {
    uint8_t b[2];
    uint16_t get() const { return uint16_t(b[0] << 8 | b[1]); }
    void set(uint16_t v) { b[0] = uint8_t(v >> 8); b[1] = uint8_t(v); }
};
struct Be32 {
    uint8_t b[4];
    uint32_t get() const { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }
    void set(uint32_t v) { for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (24 - 8 * i)); }
};
struct Be64 {
    uint8_t b[8];
    uint64_t get() const { uint64_t v = 0; for (uint8_t x : b) v = v << 8 | x; return v; }
    void set(uint64_t v) { for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (56 - 8 * i)); }
};

constexpr int kFormatVersion = 3;
constexpr uint16_t kFlagCompressed = 0x1;
constexpr uint16_t kFlagDirectory = 0x2;
constexpr uint16_t kKnownFlags = kFlagCompressed | kFlagDirectory;
constexpr uint16_t kTerritoryAny = 0;
constexpr uint16_t kLanguageNeutral = 1;

// The fields every node starts with.
struct NodeHead {
    Be32 nameOffset;
    Be16 flags;
};

struct DirectoryNode {
    Be32 nameOffset;
    Be16 flags;
    Be32 childCount;
    Be32 firstChild;
    uint8_t reserved[8]; // always zero
};

struct FileNode {
    Be32 nameOffset;
    Be16 flags;
    Be16 territory;
    Be16 language;
    Be32 payloadOffset;
    Be64 modifiedMs; // source file's modification time, ms since 1970
};

struct NameHeader {
    Be16 length; // UTF-16 code units that follow
    Be32 hash;   // zResourceNameHash of the name
};

struct PayloadHeader {
    Be32 length; // bytes that follow
};

struct CompressedHeader {
    Be32 uncompressedLength; // followed by the zlib stream
};

constexpr size_t kNodeSize = 22;

static_assert(sizeof(NodeHead) == 6);
static_assert(sizeof(DirectoryNode) == kNodeSize);
static_assert(offsetof(DirectoryNode, flags) == 4);
static_assert(offsetof(DirectoryNode, childCount) == 6);
static_assert(offsetof(DirectoryNode, firstChild) == 10);
static_assert(offsetof(DirectoryNode, reserved) == 14);
static_assert(sizeof(FileNode) == kNodeSize);
static_assert(offsetof(FileNode, flags) == 4);
static_assert(offsetof(FileNode, territory) == 6);
static_assert(offsetof(FileNode, language) == 8);
static_assert(offsetof(FileNode, payloadOffset) == 10);
static_assert(offsetof(FileNode, modifiedMs) == 14);
static_assert(sizeof(NameHeader) == 6);
static_assert(offsetof(NameHeader, hash) == 2);
static_assert(sizeof(PayloadHeader) == 4);
static_assert(sizeof(CompressedHeader) == 4);

// The version argument of the registration calls: the format version in the low four bits,
// required features (ze_resourceFeatureZlib) above them.
constexpr unsigned kVersionFormatMask = 0x0F;

// deflate never compresses better than about 1032:1, so a stated length beyond this is a lie and
// must not drive an allocation.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kMaxUncompressedLength = uint64_t(1) << 30;

} // namespace ZResourceFormat
