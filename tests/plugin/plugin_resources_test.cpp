// The plugin's three resource bundles, served through the host's resource system once loaded.
#include "plugintestsupport.h"

#include "ze/zconfig.h"
#include "ze/zfile.h"
#include "ze/zresource.h"


namespace {
const std::string dir = ZE_OSTEL_RESOURCE_DIR;

// A missing file comes back as an empty string, the same as an empty one; callers test for that to
// skip documents whose source is not there.
std::string sourceFile(const std::string &name) {
    return zReadFile(std::string(ZE_TEST_SOURCE_DIR) + "/imports/ZeTavo/Controls/Ostel/" + name).value_or("");
}

// What follows the last newline is kept even when empty, so text ending in a newline gives one
// more, empty, line and empty text gives a single empty one.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    out.push_back(text.substr(start));
    return out;
}

TEST(PluginResources, DekdirReadsBackCompressedAndEveryListedSourceThatExistsResolves) {
    importOstel();
    auto info = zResourceStat(dir + "/dekdir");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->compressed);
    auto bytes = zResourceRead(dir + "/dekdir");
    ASSERT_TRUE(bytes);
    std::string text(bytes->begin(), bytes->end());
    EXPECT_EQ(text, sourceFile("dekdir"));
    // Every document named by a type line whose source is in the tree is served.
    int served = 0;
    for (const std::string &line : lines(text)) {
        size_t dek = line.rfind(".dek");
        if (dek == std::string::npos) continue;
        // The file name is whatever follows the last space. With no space, rfind gives npos, and
        // adding 1 wraps to 0, which takes the whole line.
        std::string file = line.substr(line.rfind(' ') + 1);
        if (sourceFile(file).empty()) continue;
        EXPECT_TRUE(zResourceExists(dir + "/" + file)) << file;
        ++served;
    }
    // Lower bound against an empty pass: if the loop skipped every line, no check inside it would
    // fail.
    EXPECT_GE(served, 7);
}

TEST(PluginResources, SourcesReadBackExactlyCompressedOrPlain) {
    importOstel();
    struct Row {
        const char *file;
        bool compressed;
    } rows[] = {{"Control.dek", false}, {"Button.dek", false}, {"DelayButton.dek", true}, {"Switch.dek", false}};
    for (const Row &row : rows) {
        std::string expected = sourceFile(row.file);
        if (expected.empty()) continue; // not written yet
        auto info = zResourceStat(dir + "/" + row.file);
        ASSERT_TRUE(info) << row.file;
        EXPECT_EQ(info->compressed, row.compressed) << row.file;
        // Reading gives the original bytes whichever way they are stored, so both kinds are held
        // against the same source text.
        auto bytes = zResourceRead(dir + "/" + row.file);
        ASSERT_TRUE(bytes) << row.file;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected) << row.file;
    }
}

TEST(PluginResources, TwentyImagesWithTheirSizes) {
    importOstel();
    // Width and height for each of the four densities, in the order of suffixes. They are listed
    // rather than computed, as not all scale evenly: arrow-indicator is 11 by 18, but 20 by 34 at
    // @2x.
    struct Row {
        const char *name;
        int sizes[4][2];
    } rows[] = {
        {"check", {{28, 28}, {56, 56}, {84, 84}, {112, 112}}},
        {"arrow-indicator", {{11, 18}, {20, 34}, {29, 50}, {38, 66}}},
        {"double-arrow", {{40, 28}, {80, 56}, {120, 84}, {160, 112}}},
        {"dial-indicator", {{12, 8}, {24, 16}, {36, 24}, {48, 32}}},
        {"drop-indicator", {{18, 11}, {34, 20}, {50, 29}, {66, 38}}},
    };
    const char *suffixes[] = {"", "@2x", "@3x", "@4x"};
    auto list = zResourceList(dir + "/images");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 20u);
    for (const Row &row : rows)
        for (int d = 0; d < 4; ++d) {
            std::string file = std::string(row.name) + suffixes[d] + ".png";
            auto bytes = zResourceRead(dir + "/images/" + file);
            ASSERT_TRUE(bytes) << file;
            auto info = zResourceStat(dir + "/images/" + file);
            EXPECT_FALSE(info->compressed) << file;
            // A PNG has 8 signature bytes, then length and type of the header chunk, 4 bytes each;
            // width starts at byte 16 and height at 20, so reading both takes 24 bytes.
            ASSERT_GE(bytes->size(), 24u);
            EXPECT_EQ(std::string(bytes->begin() + 1, bytes->begin() + 4), "PNG");
            auto be32 = [&](size_t at) {
                return int((*bytes)[at]) << 24 | int((*bytes)[at + 1]) << 16 | int((*bytes)[at + 2]) << 8 | int((*bytes)[at + 3]);
            };
            EXPECT_EQ(be32(16), row.sizes[d][0]) << file;
            EXPECT_EQ(be32(20), row.sizes[d][1]) << file;
        }
}
} // namespace
