// The host's compiled-in resource system: bundles of files compiled into a library (by zrcc) are
// registered while the library is loaded and served below the framework's resource root, e.g.
// "/" ZE_RESOURCE_ROOT "/imports/...", reachable as ":/..." paths and "zrc:/..." URLs.
//
// Several bundles may be registered at once; their trees merge under one root. A path resolves in
// the most recently registered bundle that holds it. All functions are thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Feature bit a bundle's release adds to its format version when it holds zlib-compressed files
// (release version 3 + ze_resourceFeatureZlib). The low four bits of a version are the format.
extern "C" const unsigned char ze_resourceFeatureZlib;

// Register a bundle of format version 3. The arrays carry no sizes: the reader derives them from
// the bundle itself (node count from the root's descendants, names and payload extents from the
// offsets the nodes hold) and then validates exactly as zRegisterResourceDataChecked does.
// Returns false, registering nothing, for an unknown version or a damaged bundle.
bool zRegisterResourceData(int version, const unsigned char *tree, const unsigned char *names,
                           const unsigned char *data);

// Remove the most recent registration of the same three arrays. Returns false if none is found
// or the version names a format or feature this host does not know.
bool zUnregisterResourceData(int version, const unsigned char *tree, const unsigned char *names,
                             const unsigned char *data);

// Register a bundle whose array sizes are known: nothing outside [p, p + size) of any array is
// read, now or by later lookups. On failure, *error (if given) says why.
bool zRegisterResourceDataChecked(int version, const unsigned char *tree, size_t treeSize,
                                  const unsigned char *names, size_t namesSize,
                                  const unsigned char *data, size_t dataSize,
                                  std::string *error = nullptr);

// The resource-name hash that orders a directory's children: 32-bit FNV-1a over the UTF-16 code
// units of the name, each unit fed as its low byte then its high byte, offset basis 2166136261.
uint32_t zResourceNameHash(std::u16string_view name);

struct ZResourceInfo {
    std::string name;        // last path segment, UTF-8 (empty for the root)
    bool isDirectory = false;
    bool compressed = false;
    uint64_t size = 0;       // file: bytes when read (uncompressed); directory: number of entries
    uint64_t storedSize = 0; // file: bytes held in the bundle (zlib stream included)
    int64_t lastModified = 0; // file: ms since 1970
};

// Turn ":/a/b", "zrc:/a/b" or "zrc:///a/b" (or a plain "/a/b") into the path "/a/b".
// Returns nullopt for other schemes, a host part, or a relative path.
std::optional<std::string> zResourcePathFromLocator(std::string_view locator);

// The functions below take a UTF-8 absolute path such as "/" ZE_RESOURCE_ROOT "/imports/x".
// Empty and "." segments are ignored and ".." steps up (never above the root); invalid UTF-8 or a
// relative path is an error.
bool zResourceExists(std::string_view path);
std::optional<ZResourceInfo> zResourceStat(std::string_view path, std::string *error = nullptr);
// A directory's entries, merged over every bundle holding that directory, sorted by name.
std::optional<std::vector<ZResourceInfo>> zResourceList(std::string_view path,
                                                        std::string *error = nullptr);
// A file's bytes, inflated when the bundle stores it compressed.
std::optional<std::vector<uint8_t>> zResourceRead(std::string_view path,
                                                  std::string *error = nullptr);
