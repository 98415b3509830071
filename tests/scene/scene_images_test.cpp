// Image items in the scene: their implicit size is the served image's, at the density its name
// asks for, and follows a change of the source; what is not a served, well-formed PNG is 0 by 0.
#include "scenefixture.h"

#include "SceneImagesResources.h"

#include "ze/zconfig.h"
#include "ze/zimagereader.h"
#include "ze/zresource.h"

#include <string>

namespace {
const std::string kImages = "zrc:/" ZE_RESOURCE_ROOT "/scene/images/";

struct ImageRow {
    std::string source;
    double width, height;
};
const ImageRow imageRows[] = {
    {kImages + "arrow-indicator.png", 11, 18},
    {kImages + "arrow-indicator@2x.png", 10, 17}, // 20 by 34 pixels at twice the density
    {kImages + "check@3x.png", 28, 28},
    {kImages + "truncated.png", 0, 0},
    {kImages + "badcrc.png", 0, 0},
    {kImages + "notpng.png", 0, 0},
    {kImages + "zerowidth.png", 0, 0},
    {kImages + "missing.png", 0, 0},
    {kImages, 0, 0}, // a directory
    {"file://" ZE_TEST_SOURCE_DIR "/tests/scene/fixtures/images/truncated.png", 0, 0},
    {"", 0, 0},
};

class SceneImages : public ::testing::Test {
protected:
    void SetUp() override { ze_resource_init_SceneImages(); }
    void TearDown() override { ze_resource_release_SceneImages(); }
};
} // namespace

TEST_F(SceneImages, ImplicitSizeIsTheServedImagesAndFollowsTheSource) {
    for (const char *type : {"Image", "ColorImage"}) {
        SCOPED_TRACE(type);
        SceneDocument d(std::string("import ZeTavo\nimport ZeTavo.Controls.impl\n"
                                    "Item {\n"
                                    "    width: picture.implicitWidth + 1\n"
                                    "    height: picture.height + 1\n") +
                        "    " + type + " { id: picture; source: \"" + imageRows[0].source + "\" }\n}\n");
        ASSERT_TRUE(d.root) << d.error;
        ZObject *picture = d.find("Image");
        ASSERT_NE(picture, nullptr);
        for (const ImageRow &r : imageRows) {
            SCOPED_TRACE(r.source);
            d.set(picture, "source", v(ZUrl::fromUtf8(r.source)));
            EXPECT_EQ(num(picture, "implicitWidth"), r.width);
            EXPECT_EQ(num(picture, "implicitHeight"), r.height);
            EXPECT_EQ(num(d.root.get(), "width"), r.width + 1);
            EXPECT_EQ(num(d.root.get(), "height"), r.height + 1);
        }
        d.set(picture, "implicitWidth", v(5.0));
        EXPECT_EQ(num(d.root.get(), "width"), 6) << "a written implicit width wins over the image's";
    }
}

TEST(ImageReader, DensityFromTheFileName) {
    const std::pair<const char *, int> rows[] = {
        {"check.png", 1},      {"check@2x.png", 2},    {"/a/b/check@4x.png", 4}, {"check@16x.png", 16},
        {"check@17x.png", 1},  {"check@0x.png", 1},    {"check@x.png", 1},       {"check@2.png", 1},
        {"check@-2x.png", 1},  {"check@2x", 2},        {"a@2x/check.png", 1},    {"", 1},
        {"check@99999999999999999999x.png", 1},
    };
    for (const auto &[name, density] : rows) EXPECT_EQ(zImageFileDensity(name), density) << name;
}

TEST(ImageReader, EveryPrefixOfAHeaderShorterThanItIsRefused) {
    // The signature (8), the header's length and type (8), its 13 bytes and its checksum (4).
    const std::vector<uint8_t> png = [] {
        ze_resource_init_SceneImages();
        auto bytes = zResourceRead("/" ZE_RESOURCE_ROOT "/scene/images/check@3x.png");
        ze_resource_release_SceneImages();
        return bytes.value_or(std::vector<uint8_t>());
    }();
    ASSERT_GT(png.size(), 33u);
    const std::optional<ZImageHeader> whole = zReadPngHeader(png.data(), png.size());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 84);
    EXPECT_EQ(whole->height, 84);
    for (size_t n = 0; n < 33; ++n) {
        // A copy of exactly n bytes, so that a read past the end shows under the address sanitizer.
        std::vector<uint8_t> prefix(png.begin(), png.begin() + std::ptrdiff_t(n));
        EXPECT_FALSE(zReadPngHeader(prefix.data(), prefix.size())) << n;
    }
    EXPECT_FALSE(zReadPngHeader(nullptr, 100));
}
