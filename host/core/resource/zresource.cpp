// Registry of compiled-in resource bundles and the reader that serves their files.
#include <ze/zresource.h>

#include "zresourceformat.h"
#include "ze/ztrace.h"
#include "ze/zutf.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

using namespace ZResourceFormat;

// extern gives this const external linkage, and the attribute keeps it exported in a build with
// hidden visibility. versionKnown accepts this bit next to the format number.
extern "C" __attribute__((visibility("default"))) const unsigned char ze_resourceFeatureZlib = 0x10;

namespace {

// Refused beyond this many nodes: a tree derived from a damaged root must not send the walk
// across the whole address space.
constexpr size_t kMaxNodes = size_t(1) << 22;

// A view of three arrays that the registering library owns; nothing is copied, so they must stay
// in place until the bundle is unregistered. The accessors check no bounds themselves; the lookups
// rely on validate having passed.
struct Bundle {
    const uint8_t *tree = nullptr;
    const uint8_t *names = nullptr;
    const uint8_t *data = nullptr;
    size_t treeSize = 0, namesSize = 0, dataSize = 0;
    size_t nodeCount = 0;

    // Copies the bytes because records may start at any offset, where a direct cast could be
    // misaligned.
    template <class T> T at(const uint8_t *base, size_t offset) const {
        T value;
        std::memcpy(&value, base + offset, sizeof value);
        return value;
    }
    NodeHead head(size_t i) const { return at<NodeHead>(tree, i * kNodeSize); }
    DirectoryNode dir(size_t i) const { return at<DirectoryNode>(tree, i * kNodeSize); }
    FileNode file(size_t i) const { return at<FileNode>(tree, i * kNodeSize); }
    bool isDir(size_t i) const { return head(i).flags.get() & kFlagDirectory; }
    uint32_t hash(size_t i) const { return at<NameHeader>(names, head(i).nameOffset.get()).hash.get(); }
    // The length counts UTF-16 units, stored high byte first: 00 64 becomes 'd'.
    std::u16string name(size_t i) const {
        size_t offset = head(i).nameOffset.get();
        size_t length = at<NameHeader>(names, offset).length.get();
        std::u16string out(length, u'\0');
        const uint8_t *p = names + offset + sizeof(NameHeader);
        for (size_t k = 0; k < length; ++k) out[k] = char16_t(p[2 * k] << 8 | p[2 * k + 1]);
        return out;
    }
    PayloadHeader payloadHeader(size_t i) const { return at<PayloadHeader>(data, file(i).payloadOffset.get()); }
    // For a compressed file these bytes begin with a CompressedHeader, and the zlib stream follows
    // it.
    const uint8_t *payload(size_t i) const { return data + file(i).payloadOffset.get() + sizeof(PayloadHeader); }
};

// Bundles are registered and released by static objects of other libraries, possibly after this
// library's own statics are destroyed at exit, so the registry is created on first use and never
// destroyed.
struct Registry {
    // Guards bundles and also the pointers into it: a push_back may move the elements.
    std::mutex mutex;
    std::vector<Bundle> bundles; // registration order; later entries win
};
Registry &registry() {
    static Registry *r = new Registry;
    return *r;
}

// Always returns false so that a check can report and leave in one statement; error may be null
// when the caller wants no text.
bool fail(std::string *error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// The masked bits must equal the format number, and of the others only the zlib bit may be set, so
// a bundle that needs an unknown feature is refused instead of misread.
bool versionKnown(int version) {
    if (version < 0) return false;
    unsigned v = unsigned(version);
    return (v & kVersionFormatMask) == unsigned(kFormatVersion) && (v & ~kVersionFormatMask & ~unsigned(ze_resourceFeatureZlib)) == 0;
}

// Walks the tree from the root in index order, reading only nodes that an earlier directory
// declared, and checks that every child range lies above its parent, inside maxNodes and claims
// nodes no other directory holds. Children above their parent rule out cycles; single claims rule
// out shared subtrees. Returns the node count (one past the highest declared node).
std::optional<size_t> walkTree(const uint8_t *tree, size_t maxNodes, std::string *error) {
    Bundle b;
    b.tree = tree;
    if (maxNodes == 0) return fail(error, "tree holds no root node"), std::nullopt;
    std::vector<char> claimed(1, 1);
    size_t end = 1;
    // end grows while the loop runs, as directories declare children further on. The loop stops
    // when every declared node has been visited.
    for (size_t i = 0; i < end; ++i) {
        // A holder has a lower index than its children, so all possible holders of node i have
        // been seen by now. If the root declares two children from node 2, end becomes 4 and node
        // 1 fails here.
        if (!claimed[i]) return fail(error, "node " + std::to_string(i) + " belongs to no directory"), std::nullopt;
        uint16_t flags = b.head(i).flags.get();
        if (flags & ~kKnownFlags) return fail(error, "node " + std::to_string(i) + " has unknown flags"), std::nullopt;
        if (i == 0 && !(flags & kFlagDirectory)) return fail(error, "root node is not a directory"), std::nullopt;
        if (!(flags & kFlagDirectory)) continue;
        if (flags & kFlagCompressed) return fail(error, "directory node " + std::to_string(i) + " is marked compressed"), std::nullopt;
        DirectoryNode d = b.dir(i);
        for (uint8_t z : d.reserved)
            if (z) return fail(error, "directory node " + std::to_string(i) + " has non-zero reserved bytes"), std::nullopt;
        uint64_t count = d.childCount.get(), first = d.firstChild.get();
        if (count == 0) continue;
        if (first <= i || first + count > maxNodes)
            return fail(error, "directory node " + std::to_string(i) + " has a child range out of bounds"), std::nullopt;
        if (first + count > end) {
            end = size_t(first + count);
            claimed.resize(end, 0);
        }
        for (uint64_t c = first; c < first + count; ++c) {
            if (claimed[c]) return fail(error, "node " + std::to_string(c) + " is held by two directories"), std::nullopt;
            claimed[c] = 1;
        }
    }
    return end;
}

// Refuses names that a lookup could not reach: splitPath cuts at slashes and resolves "." and
// "..". A high surrogate must be followed by a low one, and the pair is skipped together.
bool validUtf16Name(const std::u16string &name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (size_t k = 0; k < name.size(); ++k) {
        char16_t c = name[k];
        if (c == u'/' || c == 0) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (k + 1 >= name.size() || name[k + 1] < 0xDC00 || name[k + 1] > 0xDFFF) return false;
            ++k;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// Compares without adding, so a huge length cannot wrap past the limit: offset 10 and length 5 in
// 12 bytes fail because 5 exceeds 2.
bool fits(uint64_t offset, uint64_t length, size_t size) { return offset <= size && length <= size - offset; }

// Full validation of a bundle whose three sizes are known. After it passes, every read the
// lookups make stays inside the arrays.
bool validate(Bundle &b, std::string *error) {
    if (!b.tree || (!b.names && b.namesSize) || (!b.data && b.dataSize)) return fail(error, "null array");
    if (b.treeSize % kNodeSize) return fail(error, "tree size is not a whole number of nodes");
    auto count = walkTree(b.tree, b.treeSize / kNodeSize, error);
    if (!count) return false;
    if (*count * kNodeSize != b.treeSize) return fail(error, "tree holds nodes that no directory declares");
    b.nodeCount = *count;

    // Filled for all nodes first, because the order check at the end compares siblings. Slot 0
    // stays empty: the root's name is not used.
    std::vector<std::pair<uint32_t, std::u16string>> keys(b.nodeCount);
    for (size_t i = 1; i < b.nodeCount; ++i) {
        std::string where = "node " + std::to_string(i);
        uint32_t nameOffset = b.head(i).nameOffset.get();
        if (!fits(nameOffset, sizeof(NameHeader), b.namesSize)) return fail(error, where + ": name offset out of range");
        NameHeader nh = b.at<NameHeader>(b.names, nameOffset);
        if (!fits(nameOffset + sizeof(NameHeader), 2 * uint64_t(nh.length.get()), b.namesSize))
            return fail(error, where + ": name runs past the names array");
        // b.name reads without checks and is allowed only now that the extent is known.
        keys[i] = {nh.hash.get(), b.name(i)};
        if (!validUtf16Name(keys[i].second)) return fail(error, where + ": invalid name");
        // findChild hashes the name it looks for and searches the stored hashes, so a wrong stored
        // hash could make the entry impossible to find.
        if (zResourceNameHash(keys[i].second) != keys[i].first) return fail(error, where + ": name hash mismatch");
        if (b.isDir(i)) continue;
        FileNode f = b.file(i);
        uint64_t offset = f.payloadOffset.get();
        if (!fits(offset, sizeof(PayloadHeader), b.dataSize)) return fail(error, where + ": payload offset out of range");
        uint64_t length = b.at<PayloadHeader>(b.data, size_t(offset)).length.get();
        if (!fits(offset + sizeof(PayloadHeader), length, b.dataSize)) return fail(error, where + ": payload runs past the data array");
        if (f.flags.get() & kFlagCompressed) {
            if (length < sizeof(CompressedHeader)) return fail(error, where + ": compressed payload lacks its length");
            // inflatePayload allocates its buffer from this number, so it is bounded here, both
            // outright and against the size of the stream.
            uint64_t stated = b.at<CompressedHeader>(b.data, size_t(offset + sizeof(PayloadHeader))).uncompressedLength.get();
            uint64_t streamBytes = length - sizeof(CompressedHeader);
            if (stated > kMaxUncompressedLength || stated > streamBytes * kMaxInflateRatio)
                return fail(error, where + ": stated uncompressed length is impossible");
        }
    }
    for (size_t i = 0; i < b.nodeCount; ++i) {
        if (!b.isDir(i)) continue;
        DirectoryNode d = b.dir(i);
        size_t first = d.firstChild.get(), n = d.childCount.get();
        // Pairs compare by hash, then by name. The strict comparison refuses a repeated name, and
        // the order is what the binary search in findChild depends on.
        for (size_t c = first + 1; c < first + n; ++c)
            if (!(keys[c - 1] < keys[c])) return fail(error, "directory node " + std::to_string(i) + ": children not ordered by name hash, or a name repeats");
    }
    return true;
}

std::string utf16ToUtf8(const std::u16string &s);

// Names a bundle in traces by its first file (e.g. "dekdir"): enough to tell a library's bundles apart.
std::string bundleLabel(const Bundle &b) {
    for (size_t i = 1; i < b.nodeCount; ++i)
        if (!b.isDir(i)) return "bundle " + utf16ToUtf8(b.name(i));
    return "bundle (no files)";
}

// Validates before taking the lock, so a large bundle does not hold up lookups. Registering the
// same bundle again adds another entry, and each entry needs its own release.
bool registerBundle(int version, Bundle b, std::string *error) {
    if (!versionKnown(version)) return fail(error, "unknown resource format version " + std::to_string(version));
    if (!validate(b, error)) return false;
    {
        std::lock_guard lock(registry().mutex);
        registry().bundles.push_back(b);
    }
    zTrace("resource", "register", bundleLabel(b).c_str());
    return true;
}

std::optional<std::u16string> utf8ToUtf16(std::string_view s) { return zUtf8ToUtf16Strict(s); }

// Names were validated as well-formed UTF-16 at registration.
std::string utf16ToUtf8(const std::u16string &s) { return zUtf16ToUtf8(s); }

// Returns the normalised segments: "/a//b/./../c" gives a and c, and "/" gives an empty list,
// which stands for the root.
std::optional<std::vector<std::u16string>> splitPath(std::string_view path, std::string *error) {
    if (path.empty() || path[0] != '/') return fail(error, "resource path must be absolute"), std::nullopt;
    auto wide = utf8ToUtf16(path);
    if (!wide) return fail(error, "resource path is not valid UTF-8"), std::nullopt;
    std::vector<std::u16string> segments;
    size_t start = 0;
    // Stepping past the last segment puts start at the size plus one, which ends the loop; a
    // trailing slash gives one more empty segment, dropped below.
    while (start <= wide->size()) {
        size_t slash = wide->find(u'/', start);
        if (slash == std::u16string::npos) slash = wide->size();
        std::u16string segment = wide->substr(start, slash - start);
        if (segment == u"..") {
            if (segments.empty()) return fail(error, "resource path leaves the root"), std::nullopt;
            segments.pop_back();
        } else if (!segment.empty() && segment != u".") {
            segments.push_back(std::move(segment));
        }
        start = slash + 1;
    }
    return segments;
}

// dirNode must be a directory. Children are sorted by hash, so a binary search finds the start of
// the run with equal hashes: for 10, 20, 20, 30 and a wanted 20 it stops at index 1.
std::optional<size_t> findChild(const Bundle &b, size_t dirNode, const std::u16string &name) {
    DirectoryNode d = b.dir(dirNode);
    size_t lo = d.firstChild.get(), hi = lo + d.childCount.get();
    uint32_t h = zResourceNameHash(name);
    size_t begin = lo, end = hi;
    while (begin < end) { // first child whose hash is not below h
        size_t mid = begin + (end - begin) / 2;
        if (b.hash(mid) < h) begin = mid + 1;
        else end = mid;
    }
    // Different names can share a hash, so the whole run is compared by name.
    for (size_t c = begin; c < hi && b.hash(c) == h; ++c)
        if (b.name(c) == name) return c;
    return std::nullopt;
}

// An empty list yields node 0, the root. A file in the middle of the path ends the search in this
// bundle.
std::optional<size_t> findNode(const Bundle &b, const std::vector<std::u16string> &segments) {
    size_t node = 0;
    for (const auto &segment : segments) {
        if (!b.isDir(node)) return std::nullopt;
        auto child = findChild(b, node, segment);
        if (!child) return std::nullopt;
        node = *child;
    }
    return node;
}

// Points into the registry's vector, so a Hit must not outlive the lock under which it was made.
struct Hit {
    const Bundle *bundle;
    size_t node;
};

// Caller holds the registry mutex.
std::optional<Hit> resolve(const std::vector<std::u16string> &segments) {
    // The newest bundle holding the path answers alone, whether it has a file or a directory
    // there; merging of directories is done by mergedEntries.
    for (auto it = registry().bundles.rbegin(); it != registry().bundles.rend(); ++it)
        if (auto node = findNode(*it, segments)) return Hit{&*it, *node};
    return std::nullopt;
}

// The caller passes the name, since the root has none. mergedEntries is used only for directories,
// where size counts entries rather than bytes.
ZResourceInfo infoOf(const Bundle &b, size_t node, std::string name, size_t mergedEntries) {
    ZResourceInfo info;
    info.name = std::move(name);
    if (b.isDir(node)) {
        info.isDirectory = true;
        info.size = mergedEntries;
        return info;
    }
    FileNode f = b.file(node);
    info.compressed = f.flags.get() & kFlagCompressed;
    // For a compressed file this includes the CompressedHeader; the full size comes from that
    // header without inflating.
    info.storedSize = b.payloadHeader(node).length.get();
    info.size = info.compressed ? b.at<CompressedHeader>(b.data, f.payloadOffset.get() + sizeof(PayloadHeader)).uncompressedLength.get()
                                : info.storedSize;
    info.lastModified = int64_t(f.modifiedMs.get());
    return info;
}

// Entries of a directory over every bundle holding it as a directory, newest bundle first wins.
// Caller holds the registry mutex.
std::vector<std::pair<std::u16string, Hit>> mergedEntries(const std::vector<std::u16string> &segments) {
    std::vector<std::pair<std::u16string, Hit>> entries;
    for (auto it = registry().bundles.rbegin(); it != registry().bundles.rend(); ++it) {
        auto node = findNode(*it, segments);
        if (!node || !it->isDir(*node)) continue;
        DirectoryNode d = it->dir(*node);
        for (size_t c = d.firstChild.get(), e = c + d.childCount.get(); c < e; ++c) {
            std::u16string name = it->name(c);
            bool seen = std::any_of(entries.begin(), entries.end(), [&](auto &p) { return p.first == name; });
            if (!seen) entries.push_back({std::move(name), Hit{&*it, c}});
        }
    }
    // Siblings are stored in hash order, so the list is sorted again by name, in UTF-16 unit
    // order.
    std::sort(entries.begin(), entries.end(), [](auto &a, auto &b) { return a.first < b.first; });
    return entries;
}

std::string lastSegment(const std::vector<std::u16string> &segments) {
    return segments.empty() ? std::string() : utf16ToUtf8(segments.back());
}

// Relies on validate: length covers the CompressedHeader and the stated size is bounded, so
// neither the subtraction nor the allocation below can run away.
std::optional<std::vector<uint8_t>> inflatePayload(const uint8_t *p, size_t length, std::string *error) {
    uint64_t stated = CompressedHeader{{p[0], p[1], p[2], p[3]}}.uncompressedLength.get();
    // One spare byte shows a stream that inflates to more than it states.
    std::vector<uint8_t> out(size_t(stated) + 1);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return fail(error, "zlib could not start"), std::nullopt;
    zs.next_in = const_cast<Bytef *>(p + sizeof(CompressedHeader));
    zs.avail_in = uInt(length - sizeof(CompressedHeader));
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    int rc = inflate(&zs, Z_FINISH);
    // Needs a finished stream, the exact length and no input left over. With 100 stated, a stream
    // of 101 bytes ends normally in the spare byte and is caught by total_out.
    bool ok = rc == Z_STREAM_END && zs.total_out == stated && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!ok) return fail(error, "compressed resource does not inflate to its stated length"), std::nullopt;
    out.resize(size_t(stated));
    return out;
}

} // namespace

// 32-bit FNV-1a over the bytes of each unit, low byte first, although names are stored high byte
// first. validate compares the result with the stored hashes, so changing a step here would make
// it refuse existing bundles.
uint32_t zResourceNameHash(std::u16string_view name) {
    uint32_t h = 2166136261u;
    for (char16_t unit : name) {
        h = (h ^ (unit & 0xFFu)) * 16777619u;
        h = (h ^ (unit >> 8)) * 16777619u;
    }
    return h;
}

bool zRegisterResourceDataChecked(int version, const unsigned char *tree, size_t treeSize,
                                  const unsigned char *names, size_t namesSize,
                                  const unsigned char *data, size_t dataSize, std::string *error) {
    Bundle b;
    b.tree = tree;
    b.names = names;
    b.data = data;
    b.treeSize = treeSize;
    b.namesSize = namesSize;
    b.dataSize = dataSize;
    return registerBundle(version, b, error);
}

bool zRegisterResourceData(int version, const unsigned char *tree, const unsigned char *names,
                           const unsigned char *data) {
    if (!versionKnown(version) || !tree) return false;
    // Derive the sizes from what the bundle declares: the nodes the root reaches, and the furthest
    // extent of any name or payload record they point at. Validation then holds every later read
    // inside those extents.
    auto count = walkTree(tree, kMaxNodes, nullptr);
    if (!count) return false;
    Bundle b;
    b.tree = tree;
    b.names = names;
    b.data = data;
    b.nodeCount = *count;
    uint64_t namesSize = 0, dataSize = 0;
    for (size_t i = 1; i < b.nodeCount; ++i) {
        // Names may be null only if the root is the sole node, data only if the tree has no files.
        if (!names) return false;
        uint64_t nameOffset = b.head(i).nameOffset.get();
        uint64_t length = b.at<NameHeader>(names, nameOffset).length.get();
        // Records can be shared or lie in any order, so the furthest end counts, not the last one
        // read.
        namesSize = std::max(namesSize, nameOffset + sizeof(NameHeader) + 2 * length);
        if (b.isDir(i)) continue;
        if (!data) return false;
        uint64_t payloadOffset = b.file(i).payloadOffset.get();
        uint64_t payloadLength = b.at<PayloadHeader>(data, payloadOffset).length.get();
        dataSize = std::max(dataSize, payloadOffset + sizeof(PayloadHeader) + payloadLength);
    }
    if (namesSize > std::numeric_limits<size_t>::max() || dataSize > std::numeric_limits<size_t>::max()) return false;
    return zRegisterResourceDataChecked(version, tree, b.nodeCount * kNodeSize, names, size_t(namesSize),
                                        data, size_t(dataSize));
}

// Matches by the three addresses, not by content; the version only has to be a known one. If the
// same arrays were registered twice, the newest entry goes. Lookups hold the mutex and return
// copies, so once this returns none of them is still using the removed entry.
bool zUnregisterResourceData(int version, const unsigned char *tree, const unsigned char *names,
                             const unsigned char *data) {
    if (!versionKnown(version)) return false;
    std::lock_guard lock(registry().mutex);
    for (auto it = registry().bundles.rbegin(); it != registry().bundles.rend(); ++it) {
        if (it->tree == tree && it->names == names && it->data == data) {
            // Taken before the erase, which removes the entry it is read from.
            std::string label = bundleLabel(*it);
            // A reverse iterator's base is one element further on: for bundles[2] base() is index
            // 3, and stepping once first gives index 2.
            registry().bundles.erase(std::next(it).base());
            zTrace("resource", "unregister", label.c_str());
            return true;
        }
    }
    return false;
}

std::optional<std::string> zResourcePathFromLocator(std::string_view locator) {
    std::string_view path;
    if (locator.starts_with(":")) path = locator.substr(1);
    else if (locator.starts_with("zrc:")) {
        path = locator.substr(4);
        if (path.starts_with("//")) { // authority: only an empty one names this host's resources
            path.remove_prefix(2);
            if (!path.starts_with("/")) return std::nullopt;
        }
    } else path = locator;
    if (!path.starts_with("/")) return std::nullopt;
    return std::string(path);
}

// Directories count as well; a malformed path is simply false.
bool zResourceExists(std::string_view path) { return zResourceStat(path).has_value(); }

std::optional<ZResourceInfo> zResourceStat(std::string_view path, std::string *error) {
    auto segments = splitPath(path, error);
    if (!segments) return std::nullopt;
    std::lock_guard lock(registry().mutex);
    auto hit = resolve(*segments);
    if (!hit) return fail(error, "no such resource"), std::nullopt;
    size_t entries = hit->bundle->isDir(hit->node) ? mergedEntries(*segments).size() : 0;
    return infoOf(*hit->bundle, hit->node, lastSegment(*segments), entries);
}

std::optional<std::vector<ZResourceInfo>> zResourceList(std::string_view path, std::string *error) {
    auto segments = splitPath(path, error);
    if (!segments) return std::nullopt;
    std::lock_guard lock(registry().mutex);
    auto hit = resolve(*segments);
    if (!hit) return fail(error, "no such resource"), std::nullopt;
    // The newest bundle decides: a file there hides an older bundle's directory of the same path.
    if (!hit->bundle->isDir(hit->node)) return fail(error, "not a directory"), std::nullopt;
    std::vector<ZResourceInfo> out;
    // Runs under the lock already held. std::mutex is not recursive, so calling zResourceStat for
    // each entry would deadlock.
    for (auto &[name, entry] : mergedEntries(*segments)) {
        size_t count = 0;
        if (entry.bundle->isDir(entry.node)) {
            // Counted by path rather than from entry.bundle, because other bundles may add to the
            // same directory.
            auto child = *segments;
            child.push_back(name);
            count = mergedEntries(child).size();
        }
        out.push_back(infoOf(*entry.bundle, entry.node, utf16ToUtf8(name), count));
    }
    return out;
}

std::optional<std::vector<uint8_t>> zResourceRead(std::string_view path, std::string *error) {
    auto segments = splitPath(path, error);
    if (!segments) return std::nullopt;
    std::lock_guard lock(registry().mutex);
    auto hit = resolve(*segments);
    if (!hit) return fail(error, "no such resource"), std::nullopt;
    const Bundle &b = *hit->bundle;
    if (b.isDir(hit->node)) return fail(error, "is a directory"), std::nullopt;
    size_t length = b.payloadHeader(hit->node).length.get();
    const uint8_t *p = b.payload(hit->node);
    // Inflates while the lock is held, because p points into the bundle's arrays, which the owner
    // may drop after unregistering.
    if (b.file(hit->node).flags.get() & kFlagCompressed) return inflatePayload(p, length, error);
    return std::vector<uint8_t>(p, p + length);
}
