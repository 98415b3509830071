// The resource system end to end: bundles compiled by zrcc in this build are registered, read
// back, listed, merged, unregistered, and damaged copies of them are refused.
#include <ze/zconfig.h>
#include <ze/zfile.h>
#include <ze/zresource.h>

#include "FixtureResources.h"
#include "ModuleDefinitionFixtureResources.h"
#include "OverlayResources.h"
#include "StaticFixtureResources.h"
#include "zresourceformat.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace ZResourceFormat;
using Bytes = std::vector<uint8_t>;

namespace {

const std::string kTestDir = "/" ZE_RESOURCE_ROOT "/test";
const std::string kFixtures = ZE_TEST_SOURCE_DIR "/tests/resources/fixtures";

// An unreadable file fails the test but gives empty bytes instead of stopping, so the caller goes
// on to its comparison.
Bytes fileBytes(const std::string &path) {
    const std::optional<std::string> text = zReadFile(path);
    EXPECT_TRUE(text) << path;
    return text ? Bytes(text->begin(), text->end()) : Bytes();
}

// Whole milliseconds, with the rest cut off: 5 s and 1999999 ns give 5001. The seconds are widened
// before the multiplication so that a 32-bit time_t cannot overflow. If stat fails, the zeroed
// struct makes the result 0.
int64_t fileMtimeMs(const std::string &path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// Holds the Fixture bundle registered for the length of one test. GoogleTest runs TearDown even
// after a failed ASSERT, so the bundle does not leak into the plain TESTs, some of which check
// that its files are absent.
class Registered : public ::testing::Test {
protected:
    void SetUp() override { ze_resource_init_Fixture(); }
    void TearDown() override { ze_resource_release_Fixture(); }
};

// The resource path is relative to kTestDir and the source path to kFixtures. The flag is what
// zResourceStat must report, not an instruction to the test.
struct FileCase {
    const char *resource;
    const char *source;
    bool compressed;
};
// The empty file is listed as compressed too, which the size comparison below has to allow for.
const FileCase kFiles[] = {
    {"/hello.txt", "/bundle/hello.txt", false},
    {"/docs/Story.txt", "/bundle/docs/Story.txt", true},
    {"/docs/empty.txt", "/bundle/docs/empty.txt", true},
    {"/docs/deep/blob.bin", "/bundle/docs/deep/blob.bin", false},
};

TEST_F(Registered, EveryFileReadsBackAsItsSource) {
    for (const auto &c : kFiles) {
        SCOPED_TRACE(c.resource);
        std::string path = kTestDir + c.resource;
        Bytes source = fileBytes(kFixtures + c.source);
        std::string error;
        auto bytes = zResourceRead(path, &error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(*bytes, source);
        auto info = zResourceStat(path);
        ASSERT_TRUE(info);
        EXPECT_FALSE(info->isDirectory);
        EXPECT_EQ(info->compressed, c.compressed);
        // The size is that of the contents after inflating, for compressed files as well;
        // storedSize is what the bundle holds.
        EXPECT_EQ(info->size, source.size());
        EXPECT_EQ(info->lastModified, fileMtimeMs(kFixtures + c.source));
        // An empty source is left out because no stored size can be less than zero.
        if (c.compressed && !source.empty()) {
            EXPECT_LT(info->storedSize, source.size());
        }
        if (!c.compressed) {
            EXPECT_EQ(info->storedSize, source.size());
        }
    }
}

TEST_F(Registered, CompressedModuleDefinitionReadsBackExactly) {
    ze_resource_init_ModuleDefinitionFixture();
    auto bytes = zResourceRead(ZE_OSTEL_RESOURCE_DIR "/dekdir");
    // Released before the first ASSERT, so that a failure cannot leave this bundle registered for
    // later tests. The bytes are compared after the release, so the read has to return a copy of
    // its own.
    ze_resource_release_ModuleDefinitionFixture();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, fileBytes(ZE_TEST_SOURCE_DIR "/imports/ZeTavo/Controls/Ostel/dekdir"));
    EXPECT_FALSE(zResourceExists(ZE_OSTEL_RESOURCE_DIR "/dekdir"));
}

TEST_F(Registered, ListsDirectoriesWithSizesAndFlags) {
    auto docs = zResourceList(kTestDir + "/docs");
    ASSERT_TRUE(docs);
    ASSERT_EQ(docs->size(), 3u);
    // Sorted by name: "Story.txt" < "deep" < "empty.txt" (code-unit order).
    EXPECT_EQ((*docs)[0].name, "Story.txt");
    EXPECT_TRUE((*docs)[0].compressed);
    // A listing also gives the inflated size, even for an entry flagged as compressed.
    EXPECT_EQ((*docs)[0].size, fileBytes(kFixtures + "/bundle/docs/Story.txt").size());
    EXPECT_EQ((*docs)[1].name, "deep");
    EXPECT_TRUE((*docs)[1].isDirectory);
    // For a directory, size is the number of children: deep holds just blob.bin, so 1.
    EXPECT_EQ((*docs)[1].size, 1u);
    EXPECT_EQ((*docs)[2].name, "empty.txt");
    EXPECT_EQ((*docs)[2].size, 0u);

    // Looks for one entry instead of comparing the whole list, as other registered bundles may add
    // names at the top.
    auto root = zResourceList("/");
    ASSERT_TRUE(root);
    bool hasRoot = false;
    for (auto &e : *root) hasRoot |= e.name == ZE_RESOURCE_ROOT && e.isDirectory;
    EXPECT_TRUE(hasRoot);

    // Both calls write to the same string, so the second comparison also shows that the earlier
    // message was replaced.
    std::string error;
    EXPECT_FALSE(zResourceList(kTestDir + "/hello.txt", &error));
    EXPECT_EQ(error, "not a directory");
    EXPECT_FALSE(zResourceRead(kTestDir + "/docs", &error));
    EXPECT_EQ(error, "is a directory");
}

TEST_F(Registered, PathsAndLocators) {
    struct Case {
        std::string locator;
        bool resolves;
    };
    const Case cases[] = {
        {":" + kTestDir + "/hello.txt", true},
        {"zrc:" + kTestDir + "/hello.txt", true},
        {"zrc://" + kTestDir + "/hello.txt", true},
        {kTestDir + "//docs/./deep/../deep/blob.bin", true},
        {kTestDir + "/docs/", true},
        {kTestDir + "/Hello.txt", false},          // names are case-sensitive
        {kTestDir + "/hello.txt/x", false},        // a file has no children
        {kTestDir + "/docs/missing", false},
        {"zrc://host" + kTestDir + "/hello.txt", false},
        {"file:" + kTestDir + "/hello.txt", false},
        {"hello.txt", false},
        {"/../" ZE_RESOURCE_ROOT "/test/hello.txt", false},
        {kTestDir + "/\xff\xfe", false},          // not UTF-8
        {kTestDir + "/\xc0\xaf", false},          // overlong '/'
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locator);
        auto path = zResourcePathFromLocator(c.locator);
        // A locator may fail either in the conversion or in the lookup; the case does not say
        // which, so has_value is tested before the path is used.
        EXPECT_EQ(path.has_value() && zResourceExists(*path), c.resolves);
    }
}

TEST(Resources, NothingResolvesAfterUnregister) {
    // The generated functions return 1 on success. This test does not use the fixture class,
    // because it must look at the tree after the release.
    EXPECT_EQ(ze_resource_init_Fixture(), 1);
    ASSERT_TRUE(zResourceExists(kTestDir + "/hello.txt"));
    EXPECT_EQ(ze_resource_release_Fixture(), 1);
    for (const auto &c : kFiles) EXPECT_FALSE(zResourceExists(kTestDir + c.resource)) << c.resource;
    EXPECT_FALSE(zResourceExists(kTestDir + "/docs"));
    // A second release finds nothing to remove.
    EXPECT_FALSE(zUnregisterResourceData(3 + ze_resourceFeatureZlib, ze_resource_Fixture_tree,
                                         ze_resource_Fixture_names, ze_resource_Fixture_data));
}

TEST(Resources, VersionsAndFeatures) {
    const unsigned char *t = ze_resource_Fixture_tree, *n = ze_resource_Fixture_names, *d = ze_resource_Fixture_data;
    // The format is 3, with feature bits added on top. 3 + 0x40 has a good version with an unknown
    // bit, and -1 has every bit set.
    for (int bad : {0, 1, 2, 4, 3 + 0x40, -1}) {
        EXPECT_FALSE(zRegisterResourceData(bad, t, n, d)) << bad;
        EXPECT_FALSE(zUnregisterResourceData(bad, t, n, d)) << bad;
    }
    // Registered with plain 3 although the bundle holds compressed files: the zlib feature need
    // not be named here.
    ASSERT_TRUE(zRegisterResourceData(3, t, n, d));
    // The release names the zlib feature; an unknown feature bit is refused and removes nothing.
    EXPECT_FALSE(zUnregisterResourceData(3 + 0x40, t, n, d));
    EXPECT_TRUE(zResourceExists(kTestDir + "/hello.txt"));
    // The number differs from the one used to register, yet the entry is found, so the two calls
    // need not agree on the zlib bit.
    EXPECT_TRUE(zUnregisterResourceData(3 + ze_resourceFeatureZlib, t, n, d));
    EXPECT_FALSE(zResourceExists(kTestDir + "/hello.txt"));
}

TEST(Resources, ReleaseVersionFollowsCompression) {
    // Reads the C++ source that was generated for a bundle: "Overlay" leads to
    // zrcc/Overlay/OverlayResources.cpp in the build directory.
    auto source = [](const char *bundle) {
        Bytes b = fileBytes(std::string(ZE_TEST_BUILD_DIR "/tests/resources/zrcc/") + bundle + "/" + bundle + "Resources.cpp");
        return std::string(b.begin(), b.end());
    };
    // Fixture has compressed files, so its release call names the feature; Overlay's does not. The
    // comma in "(3," is part of the search, so that "(3 + " cannot match it.
    EXPECT_NE(source("Fixture").find("zUnregisterResourceData(3 + ze_resourceFeatureZlib,"), std::string::npos);
    EXPECT_NE(source("Overlay").find("zUnregisterResourceData(3,"), std::string::npos);
    EXPECT_NE(source("Overlay").find("zRegisterResourceData(3,"), std::string::npos);
}

TEST(Resources, LaterBundleWinsAndDirectoriesMerge) {
    ze_resource_init_Fixture();
    ze_resource_init_Overlay();
    auto hello = zResourceRead(kTestDir + "/hello.txt");
    ASSERT_TRUE(hello);
    EXPECT_EQ(*hello, fileBytes(kFixtures + "/overlay/hello.txt"));
    auto list = zResourceList(kTestDir);
    ASSERT_TRUE(list);
    std::vector<std::string> names;
    for (auto &e : *list) names.push_back(e.name);
    // hello.txt is in both bundles but is listed once. docs comes from Fixture, extra.txt from
    // Overlay, and static from the bundle that registers itself at load.
    EXPECT_EQ(names, (std::vector<std::string>{"docs", "extra.txt", "hello.txt", "static"}));
    // The count is of merged names, so hello.txt is not counted twice.
    EXPECT_EQ(zResourceStat(kTestDir)->size, 4u);

    // Releasing the later bundle must bring the earlier hello.txt back into view: it was hidden,
    // not replaced.
    ze_resource_release_Overlay();
    EXPECT_EQ(*zResourceRead(kTestDir + "/hello.txt"), fileBytes(kFixtures + "/bundle/hello.txt"));
    EXPECT_FALSE(zResourceExists(kTestDir + "/extra.txt"));
    ze_resource_release_Fixture();
}

// No init call is made here; the file is there because an object registered it before the tests
// began. Tests that list kTestDir have to expect its static directory.
TEST(Resources, StaticObjectRegistersAtLoad) {
    auto bytes = zResourceRead(kTestDir + "/static/static.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, fileBytes(kFixtures + "/static.txt"));
    {
        // The class registers for its lifetime; a second registration of the same arrays is
        // removed again by its own release.
        StaticFixtureResources extra;
        EXPECT_TRUE(zResourceExists(kTestDir + "/static/static.txt"));
    }
    // The inner object's release took away one registration, and the one made at load still serves
    // the file.
    EXPECT_TRUE(zResourceExists(kTestDir + "/static/static.txt"));
}

TEST(Resources, NameHashIsFnv1aOverUtf16Units) {
    // Values fixed independently of this code; a change breaks every bundle already compiled.
    EXPECT_EQ(zResourceNameHash(u""), 0x811c9dc5u);
    // Each 16-bit unit is hashed as two bytes, low byte first. For "a", 0x811c9dc5 becomes
    // 0xe40c292c after 0x61, and the zero high byte then makes it 0x2b24d044. Hashing single bytes
    // would stop at 0xe40c292c.
    EXPECT_EQ(zResourceNameHash(u"a"), 0x2b24d044u);
    EXPECT_EQ(zResourceNameHash(u"dekdir"), 0xe531a6b8u);
    EXPECT_EQ(zResourceNameHash(u"Button.dek"), 0x9439e6b7u);
    // Three units, although the same text takes five bytes in UTF-8, so hashing the UTF-8 form
    // would give another value.
    EXPECT_EQ(zResourceNameHash(u"\u00e9t\u00e9"), 0x3a3c17b9u);
}

// Readers run against a writer that keeps adding and removing the bundles. There is no ASSERT
// between starting and joining the threads, because an early return would destroy running threads
// and end the program.
TEST(Resources, ConcurrentRegistrationAndReads) {
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    // Loaded before the threads start and not changed afterwards, so the readers can share it
    // without a lock.
    Bytes story = fileBytes(kFixtures + "/bundle/docs/Story.txt");
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!stop) {
                auto bytes = zResourceRead(kTestDir + "/docs/Story.txt");
                if (bytes && *bytes != story) ++bad; // present or absent, never torn
                // The result is dropped on purpose to the test: listing walks several bundles
                // while they change, and it has to get through that.
                zResourceList(kTestDir);
            }
        });
    // Fixture is released before Overlay, so bundles also leave in an order other than last in,
    // first out.
    for (int i = 0; i < 200; ++i) {
        ze_resource_init_Fixture();
        ze_resource_init_Overlay();
        ze_resource_release_Fixture();
        ze_resource_release_Overlay();
    }
    // The readers hold references to stop, bad and story, so they must be joined before this
    // function returns. The count is read after that, when it can no longer change.
    stop = true;
    for (auto &t : readers) t.join();
    EXPECT_EQ(bad, 0);
    EXPECT_FALSE(zResourceExists(kTestDir + "/docs/Story.txt"));
}

// ---- damaged bundles ----------------------------------------------------------------------

struct Copy {
    // The three arrays are copied so that a damage can change or resize them without touching the
    // compiled bundle that other tests use.
    Bytes tree{ze_resource_Fixture_tree, ze_resource_Fixture_tree + ze_resource_Fixture_tree_size};
    Bytes names{ze_resource_Fixture_names, ze_resource_Fixture_names + ze_resource_Fixture_names_size};
    Bytes data{ze_resource_Fixture_data, ze_resource_Fixture_data + ze_resource_Fixture_data_size};

    size_t nodes() const { return tree.size() / kNodeSize; }
    // Flags are a big-endian 16-bit value at offset 4 of a node, so the low bits are in byte 5.
    // That is why damages to the root write to tree[5].
    uint16_t flags(size_t i) const { return uint16_t(tree[i * kNodeSize + 4] << 8 | tree[i * kNodeSize + 5]); }
    // Overwrites four bytes in place, most significant first, and does not grow the array: at + 4
    // must not pass its end.
    void put32(Bytes &b, size_t at, uint32_t v) { Be32 x; x.set(v); std::memcpy(&b[at], x.b, 4); }
    uint32_t get32(const Bytes &b, size_t at) const { Be32 x; std::memcpy(x.b, &b[at], 4); return x.get(); }
    // Starts at 1 because node 0 is the root, which the damages address directly. If nothing
    // matches, the failure is recorded and 0 is returned, so the caller still has a valid index.
    size_t nodeWhere(const std::function<bool(size_t)> &pred) const {
        for (size_t i = 1; i < nodes(); ++i)
            if (pred(i)) return i;
        ADD_FAILURE() << "fixture lacks the node a damage needs";
        return 0;
    }
    // A file is a node without the directory flag; there is no flag for files.
    size_t firstFile() const { return nodeWhere([&](size_t i) { return !(flags(i) & kFlagDirectory); }); }
    size_t compressedFile() const {
        // Story.txt: compressed and not empty.
        return nodeWhere([&](size_t i) { return (flags(i) & kFlagCompressed) && get32(data, get32(tree, i * kNodeSize + 10)) > 12; });
    }
    // The value at offset 6 is the child count. Asking for two makes sure that there is a pair to
    // swap or a range to shift.
    size_t dirWithChildren(size_t minChildren) const {
        return nodeWhere([&](size_t i) { return (flags(i) & kFlagDirectory) && get32(tree, i * kNodeSize + 6) >= minChildren; });
    }
    // Call this for files: at the same offset 10 a directory keeps the index of its first child
    // instead.
    size_t payloadOf(size_t node) const { return get32(tree, node * kNodeSize + 10); }
};

// One way to break a Copy. The unchecked call is given no array sizes, so damage that shows only
// against the end of an array can be tried on the checked call alone.
struct Damage {
    const char *what;
    std::function<void(Copy &)> apply;
    const char *error;       // part of the expected message
    bool uncheckedToo;       // damage stays inside the declared extents, so the unchecked path sees it too
};

// Fixed offsets here are in the root node: 5 is the low flag byte, 6 the child count, 10 the first
// child and 14 a reserved byte. Nodes further in are looked up through Copy, so the table does not
// depend on where a file landed in the tree.
const Damage kDamages[] = {
    {"tree not whole nodes", [](Copy &c) { c.tree.pop_back(); }, "whole number of nodes", false},
    {"extra trailing node", [](Copy &c) { c.tree.insert(c.tree.end(), kNodeSize, 0); }, "no directory declares", false},
    {"root is a file", [](Copy &c) { c.tree[5] = 0; }, "root node is not a directory", true},
    {"unknown flag", [](Copy &c) { c.tree[c.firstFile() * kNodeSize + 5] |= 0x4; }, "unknown flags", true},
    {"compressed directory", [](Copy &c) { c.tree[5] |= kFlagCompressed; }, "marked compressed", true},
    {"reserved bytes", [](Copy &c) { c.tree[14] = 1; }, "reserved", true},
    {"child count past the tree", [](Copy &c) { c.put32(c.tree, 6, 1000); }, "child range out of bounds", false},
    {"child index overflows", [](Copy &c) { c.put32(c.tree, 10, 0xFFFFFFFF); }, "child range out of bounds", false},
    {"root is its own child", [](Copy &c) { c.put32(c.tree, 10, 0); }, "child range out of bounds", true},
    {"directory points back up", [](Copy &c) {
         size_t d = c.dirWithChildren(1);
         // Makes the directory its own first child. A child range has to start after the directory
         // that holds it, which rules out loops in the tree.
         c.put32(c.tree, d * kNodeSize + 10, uint32_t(d));
     }, "child range out of bounds", true},
    {"two parents", [](Copy &c) {
         // The first directory with two children also takes the first node of the next
         // directory's run, so every node still has a parent and one has two.
         size_t d = c.dirWithChildren(2);
         // With three children at 4 to 6, for example, the run would now reach 7, a node that
         // another directory already holds.
         c.put32(c.tree, d * kNodeSize + 6, c.get32(c.tree, d * kNodeSize + 6) + 1);
     }, "held by two directories", true},
    {"range starts inside its parent's run", [](Copy &c) {
         size_t d = c.dirWithChildren(2);
         size_t first = c.get32(c.tree, d * kNodeSize + 10);
         // The count stays, so the run takes in the node before it and drops its own last child,
         // which is left without a parent.
         c.put32(c.tree, d * kNodeSize + 10, uint32_t(first - 1));
     }, "", true},
    {"name offset past names", [](Copy &c) { c.put32(c.tree, c.firstFile() * kNodeSize, uint32_t(c.names.size())); }, "name offset out of range", false},
    {"name length past names", [](Copy &c) {
         size_t at = c.get32(c.tree, c.firstFile() * kNodeSize);
         // This is the high byte of the 16-bit name length, so the name now claims at least 0x7F00
         // = 32512 units.
         c.names[at] = 0x7F;
     }, "", false},
    {"truncated names", [](Copy &c) { c.names.pop_back(); }, "past the names array", false},
    {"hash mismatch", [](Copy &c) { c.names[c.get32(c.tree, c.firstFile() * kNodeSize) + 5] ^= 1; }, "hash mismatch", true},
    {"empty name", [](Copy &c) {
         size_t at = c.get32(c.tree, c.firstFile() * kNodeSize);
         // Both length bytes are cleared; the stored hash after them stays.
         c.names[at] = 0;
         c.names[at + 1] = 0;
     }, "invalid name", true},
    {"children out of order", [](Copy &c) {
         size_t d = c.dirWithChildren(2);
         size_t first = c.get32(c.tree, d * kNodeSize + 10);
         // Byte positions of two neighbouring children. Their first four bytes are the name
         // offsets, which is what the loop swaps.
         size_t a = first * kNodeSize, b = (first + 1) * kNodeSize;
         // Swap only the names: the hash order breaks, the tree shape stays.
         for (int k = 0; k < 4; ++k) std::swap(c.tree[a + k], c.tree[b + k]);
     }, "not ordered", true},
    {"payload offset past data", [](Copy &c) { c.put32(c.tree, c.firstFile() * kNodeSize + 10, uint32_t(c.data.size())); }, "payload offset out of range", false},
    {"payload length past data", [](Copy &c) { c.put32(c.data, c.payloadOf(c.firstFile()), 0x7FFFFFFF); }, "payload runs past", false},
    {"truncated data", [](Copy &c) { c.data.pop_back(); }, "", false},
    {"compressed without its length", [](Copy &c) { c.put32(c.data, c.payloadOf(c.compressedFile()), 2); }, "lacks its length", true},
    {"impossible uncompressed length", [](Copy &c) { c.put32(c.data, c.payloadOf(c.compressedFile()) + 4, 0xFFFFFFFF); }, "impossible", true},
    {"length beyond deflate's ratio", [](Copy &c) { c.put32(c.data, c.payloadOf(c.compressedFile()) + 4, 1u << 29); }, "impossible", true},
};

TEST(DamagedBundles, AreRefused) {
    for (const auto &d : kDamages) {
        SCOPED_TRACE(d.what);
        // A fresh copy for each row, so damages do not add up.
        Copy c;
        d.apply(c);
        std::string error;
        EXPECT_FALSE(zRegisterResourceDataChecked(3, c.tree.data(), c.tree.size(), c.names.data(), c.names.size(),
                                                  c.data.data(), c.data.size(), &error));
        // Matching part of the message shows that the intended check refused the bundle, not some
        // other one.
        EXPECT_NE(error.find(d.error), std::string::npos) << error;
        if (d.uncheckedToo) {
            EXPECT_FALSE(zRegisterResourceData(3, c.tree.data(), c.names.data(), c.data.data()));
        }
        // A refused bundle must leave nothing behind, not even the files that were intact.
        EXPECT_FALSE(zResourceExists(kTestDir + "/hello.txt"));
    }
    // The undamaged copy passes both ways, so the refusals above are the damage's doing.
    Copy c;
    ASSERT_TRUE(zRegisterResourceDataChecked(3, c.tree.data(), c.tree.size(), c.names.data(), c.names.size(),
                                             c.data.data(), c.data.size()));
    ASSERT_TRUE(zRegisterResourceData(3, c.tree.data(), c.names.data(), c.data.data()));
    // The same arrays were registered twice, so two releases are needed, and both must report
    // success.
    EXPECT_TRUE(zUnregisterResourceData(3, c.tree.data(), c.names.data(), c.data.data()));
    EXPECT_TRUE(zUnregisterResourceData(3, c.tree.data(), c.names.data(), c.data.data()));
}

TEST(DamagedBundles, NullArraysAreRefused) {
    Copy c;
    EXPECT_FALSE(zRegisterResourceData(3, nullptr, c.names.data(), c.data.data()));
    EXPECT_FALSE(zRegisterResourceData(3, c.tree.data(), nullptr, c.data.data()));
    EXPECT_FALSE(zRegisterResourceData(3, c.tree.data(), c.names.data(), nullptr));
    // Here the tree pointer is good but its size is 0, so there is not even a root node.
    EXPECT_FALSE(zRegisterResourceDataChecked(3, c.tree.data(), 0, c.names.data(), c.names.size(), c.data.data(), c.data.size()));
}

// A zlib stream that does not inflate to its stated length passes registration (inflating every
// file there would cost each load) and fails when read.
TEST(DamagedBundles, BadStreamFailsAtRead) {
    struct Case {
        const char *what;
        // At payload are four bytes of length, then four of inflated size, then the zlib stream.
        // The length covers the last two parts, so it is four more than the stream.
        std::function<void(Copy &, size_t payload, size_t length)> apply;
    };
    // With a length of 100, the corrupt byte is at p + 4 + 50, in the middle of the stream.
    // compressedFile asks for more than 12, so len / 2 is at least 6 and the four size bytes are
    // not hit. p + 8 is the first byte of the zlib header.
    const Case cases[] = {
        {"states one byte more", [](Copy &c, size_t p, size_t) { c.put32(c.data, p + 4, c.get32(c.data, p + 4) + 1); }},
        {"states one byte less", [](Copy &c, size_t p, size_t) { c.put32(c.data, p + 4, c.get32(c.data, p + 4) - 1); }},
        {"corrupt stream", [](Copy &c, size_t p, size_t len) { c.data[p + 4 + len / 2] ^= 0x55; }},
        {"stream cut short", [](Copy &c, size_t p, size_t len) { c.put32(c.data, p, uint32_t(len - 8)); }},
        {"bytes after the stream", [](Copy &c, size_t p, size_t len) { c.put32(c.data, p, uint32_t(len + 1)); }},
        {"bad zlib header", [](Copy &c, size_t p, size_t) { c.data[p + 8] = 0; }},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        Copy c;
        size_t node = c.compressedFile();
        size_t p = c.payloadOf(node);
        // The length is read before apply runs, since some cases overwrite it.
        k.apply(c, p, c.get32(c.data, p));
        ASSERT_TRUE(zRegisterResourceDataChecked(3, c.tree.data(), c.tree.size(), c.names.data(), c.names.size(),
                                                 c.data.data(), c.data.size()));
        std::string error;
        EXPECT_FALSE(zResourceRead(kTestDir + "/docs/Story.txt", &error));
        EXPECT_EQ(error, "compressed resource does not inflate to its stated length");
        EXPECT_TRUE(zResourceRead(kTestDir + "/hello.txt")); // the rest of the bundle still serves
        // Taken out before the copy goes away, so that the next case starts without this one's
        // files.
        EXPECT_TRUE(zUnregisterResourceData(3, c.tree.data(), c.names.data(), c.data.data()));
    }
}

} // namespace
