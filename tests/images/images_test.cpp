/*
 * Checks the style images as files and the tool that writes them. The PNGs in ZE_IMAGES_DIR are
 * read back without conversion, then compared with kExpected for size and colour and judged by
 * where their ink lies. readPng supplies the stored pixels, and centreOf reduces a region to an
 * alpha-weighted centre that the shape rows compare. Other tests run the tool through the shell,
 * compare its output byte for byte with the built files and check its exit codes, working in
 * temporary directories that they remove at the end.
 */
#include "zimages.h"

#include "ze/zfile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Expected {
    const char *file;
    int width;
    int height;
    // Packed as 0xRRGGBB without alpha: 0x353637 stands for the stored bytes 0x35, 0x36, 0x37.
    std::uint32_t colour;
};

constexpr std::uint32_t kDark = 0x353637;
constexpr std::uint32_t kWhite = 0xffffff;

// Written out independently of the tool's table on purpose: a wrong size there must fail here.
const Expected kExpected[] = {
    {"check.png", 28, 28, kDark},           {"check@2x.png", 56, 56, kDark},
    {"check@3x.png", 84, 84, kDark},        {"check@4x.png", 112, 112, kDark},
    {"arrow-indicator.png", 11, 18, kDark}, {"arrow-indicator@2x.png", 20, 34, kDark},
    {"arrow-indicator@3x.png", 29, 50, kDark}, {"arrow-indicator@4x.png", 38, 66, kDark},
    {"double-arrow.png", 40, 28, kDark},    {"double-arrow@2x.png", 80, 56, kDark},
    {"double-arrow@3x.png", 120, 84, kDark}, {"double-arrow@4x.png", 160, 112, kDark},
    {"dial-indicator.png", 12, 8, kDark},   {"dial-indicator@2x.png", 24, 16, kDark},
    {"dial-indicator@3x.png", 36, 24, kDark}, {"dial-indicator@4x.png", 48, 32, kDark},
    {"drop-indicator.png", 18, 11, kWhite}, {"drop-indicator@2x.png", 34, 20, kWhite},
    {"drop-indicator@3x.png", 50, 29, kWhite}, {"drop-indicator@4x.png", 66, 38, kWhite},
};

struct Png {
    bool ok = false;
    std::string error;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<std::uint8_t> pixels; // as stored: 4 bytes per pixel when the file is RGBA 8-bit

    // Holds only for 4 bytes per pixel and for x and y inside the image; nothing is checked here.
    // In an image 28 wide, pixel (2, 1) starts at byte (28 + 2) * 4 = 120.
    const std::uint8_t *at(png_uint_32 x, png_uint_32 y) const { return &pixels[(y * width + x) * 4]; }
    int alpha(png_uint_32 x, png_uint_32 y) const { return at(x, y)[3]; }
};

// Reads a PNG with libpng's low-level interface, without transformations, so that the colour type
// and the bit depth seen are those in the file.
Png readPng(const fs::path &path) {
    Png png;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        png.error = "cannot open " + path.string();
        return png;
    }
    // With no handlers given, libpng reports an error by jumping back to the setjmp below.
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = read ? png_create_info_struct(read) : nullptr;
    // Declared before the setjmp, so that a jump back from libpng does not pass over the vector's
    // destructor.
    std::vector<png_bytep> rows;
    // The order matters: setjmp needs a valid read structure, so both pointers are tested first.
    // It returns 0 when called directly and non-zero when libpng jumps back, so failed allocations
    // and damaged files share one cleanup path.
    if (!read || !info || setjmp(png_jmpbuf(read))) {
        png_destroy_read_struct(&read, &info, nullptr);
        std::fclose(file);
        png.ok = false;
        png.error = "libpng cannot read " + path.string();
        return png;
    }
    png_init_io(read, file);
    png_read_info(read, info);
    png.width = png_get_image_width(read, info);
    png.height = png_get_image_height(read, info);
    png.bitDepth = png_get_bit_depth(read, info);
    png.colourType = png_get_color_type(read, info);
    const std::size_t rowBytes = png_get_rowbytes(read, info);
    // The buffer gets its final size before the row pointers are taken; resizing it later could
    // move the storage and leave them dangling. For 8-bit RGBA a row of 28 pixels takes 112 bytes.
    png.pixels.resize(rowBytes * png.height);
    rows.resize(png.height);
    for (png_uint_32 y = 0; y < png.height; ++y)
        rows[y] = png.pixels.data() + y * rowBytes;
    png_read_image(read, rows.data());
    // Reads on to the end of the file, so damage after the pixel data is also caught by the setjmp
    // branch.
    png_read_end(read, nullptr);
    png_destroy_read_struct(&read, &info, nullptr);
    std::fclose(file);
    png.ok = true;
    return png;
}

int runTool(const std::string &arguments) {
    // Only the tool's path is quoted here. The arguments reach the shell as written, so callers
    // quote paths themselves and can also pass two words or an empty argument.
    const std::string command = std::string("'") + ZE_IMAGES_TOOL + "' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // A crash cannot look like an expected result: it gives -1, or the shell's 128 plus the signal
    // number, while the tests expect 0, 1 or 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Removes what an earlier run left behind but does not create the directory; that is up to the
// caller or the tool. The process id keeps test runs at the same time apart.
fs::path freshDirectory(const std::string &name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("zeimages-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    return dir;
}

// Alpha-weighted centre of a region, in unit coordinates of the whole image.
struct Centre {
    double x, y, mass;
};
Centre centreOf(const Png &png, double x0, double x1, double y0, double y1) {
    Centre c{0, 0, 0};
    for (png_uint_32 y = 0; y < png.height; ++y)
        for (png_uint_32 x = 0; x < png.width; ++x) {
            // Positions are those of pixel centres, as fractions of the image, so one region fits
            // each density. At a width of 4 the columns lie at 0.125, 0.375, 0.625 and 0.875.
            const double ux = (x + 0.5) / png.width, uy = (y + 0.5) / png.height;
            // Lower bounds are included and upper bounds are not, so two adjoining regions never
            // count the same pixel twice.
            if (ux < x0 || ux >= x1 || uy < y0 || uy >= y1)
                continue;
            const double a = png.alpha(x, y);
            c.x += a * ux;
            c.y += a * uy;
            c.mass += a;
        }
    // A region without ink would divide by zero. It keeps the centre (0, 0) and mass 0, and the
    // rows that expect emptiness test the mass.
    if (c.mass > 0) {
        c.x /= c.mass;
        c.y /= c.mass;
    }
    return c;
}

TEST(StyleImages, ToolTableNamesEveryExpectedFile) {
    std::set<std::string> names;
    for (const ZImageSpec &spec : zImageSpecs())
        for (std::size_t d = 0; d < zImageDensities().size(); ++d)
            names.insert(zImageFileName(spec, d));
    std::set<std::string> expected;
    for (const Expected &e : kExpected)
        expected.insert(e.file);
    // Comparing sets finds files missing from the tool's table as well as extra ones.
    EXPECT_EQ(expected, names);
}

TEST(StyleImages, GeneratedFilesHaveSizeColourAndCoverage) {
    for (const Expected &e : kExpected) {
        SCOPED_TRACE(e.file);
        const Png png = readPng(fs::path(ZE_IMAGES_DIR) / e.file);
        ASSERT_TRUE(png.ok) << png.error;
        EXPECT_EQ(png_uint_32(e.width), png.width);
        EXPECT_EQ(png_uint_32(e.height), png.height);
        EXPECT_EQ(PNG_COLOR_TYPE_RGBA, png.colourType);
        ASSERT_EQ(8, png.bitDepth);
        // The bit depth and buffer size are settled before the first pixel access, because at()
        // relies on 4 bytes per pixel. A mismatch ends the test.
        ASSERT_EQ(std::size_t(png.width) * png.height * 4, png.pixels.size());

        for (auto [x, y] : {std::pair{0u, 0u}, {png.width - 1, 0u}, {0u, png.height - 1},
                            {png.width - 1, png.height - 1}})
            EXPECT_EQ(0, png.alpha(x, y)) << "corner " << x << "," << y;

        int drawn = 0, opaque = 0, partial = 0, wrongColour = 0;
        for (png_uint_32 y = 0; y < png.height; ++y)
            for (png_uint_32 x = 0; x < png.width; ++x) {
                const std::uint8_t *p = png.at(x, y);
                // The colour of a fully transparent pixel is not visible, so it is not checked.
                if (p[3] == 0)
                    continue;
                ++drawn;
                opaque += p[3] == 255;
                partial += p[3] < 255;
                const std::uint32_t rgb = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
                // Edge pixels must have the full colour too, with only alpha falling off. Colour
                // values scaled by alpha would be counted as wrong here.
                wrongColour += rgb != e.colour;
            }
        const int total = e.width * e.height;
        EXPECT_EQ(0, wrongColour);
        EXPECT_GT(opaque, 0);
        EXPECT_GT(partial, 0) << "edges are not anti-aliased";
        // A picture, not a blank or a filled rectangle.
        EXPECT_GT(drawn, total / 20);
        EXPECT_LT(drawn, total * 6 / 10);
    }
}

TEST(StyleImages, PicturesPointTheRightWayAtEveryDensity) {
    struct Row {
        const char *name;
        const char *what;
        bool (*holds)(const Png &);
    };
    // Bounds and margins are fractions of the image, and y grows downwards, so a larger y means
    // lower. The band from 0.48 to 0.52 covers rows 13 and 14 of the 28-pixel double arrow and
    // rows 54 to 57 of the 112-pixel one.
    const Row rows[] = {
        {"check", "the short left arm is lower than the long right arm's tip",
         [](const Png &p) { return centreOf(p, 0, 0.3, 0, 1).y > centreOf(p, 0.7, 1, 0, 1).y + 0.1; }},
        {"check", "the lowest ink is left of the middle",
         [](const Png &p) { return centreOf(p, 0, 1, 0.62, 1).x < 0.5; }},
        {"arrow-indicator", "apex on the right",
         [](const Png &p) { return centreOf(p, 0, 1, 0.4, 0.6).x > centreOf(p, 0, 1, 0, 0.35).x + 0.15; }},
        {"arrow-indicator", "mirror symmetric top to bottom",
         [](const Png &p) { return std::abs(centreOf(p, 0, 1, 0, 1).y - 0.5) < 0.03; }},
        {"drop-indicator", "apex at the bottom",
         [](const Png &p) { return centreOf(p, 0.4, 0.6, 0, 1).y > centreOf(p, 0, 0.35, 0, 1).y + 0.15; }},
        {"drop-indicator", "mirror symmetric left to right",
         [](const Png &p) { return std::abs(centreOf(p, 0, 1, 0, 1).x - 0.5) < 0.03; }},
        {"dial-indicator", "more ink in the lower half (apex up)",
         [](const Png &p) { return centreOf(p, 0, 1, 0.5, 1).mass > 2 * centreOf(p, 0, 1, 0, 0.5).mass; }},
        {"dial-indicator", "the top rows hold ink only near the middle",
         [](const Png &p) { return std::abs(centreOf(p, 0, 1, 0, 0.35).x - 0.5) < 0.05 &&
                                   centreOf(p, 0, 0.3, 0, 0.35).mass == 0; }},
        {"double-arrow", "two separate chevrons: the middle row is empty",
         [](const Png &p) { return centreOf(p, 0, 1, 0.48, 0.52).mass == 0; }},
        {"double-arrow", "upper chevron points up: its middle reaches higher than its sides",
         [](const Png &p) { return centreOf(p, 0.45, 0.55, 0, 0.5).y + 0.05 < centreOf(p, 0, 0.45, 0, 0.5).y; }},
        {"double-arrow", "lower chevron points down: its middle reaches lower than its sides",
         [](const Png &p) { return centreOf(p, 0.45, 0.55, 0.5, 1).y > centreOf(p, 0, 0.45, 0.5, 1).y + 0.05; }},
    };
    for (const Row &r : rows) {
        Centre first{};
        for (const ZImageDensity &d : zImageDensities()) {
            const std::string file = std::string(r.name) + d.suffix + ".png";
            SCOPED_TRACE(file);
            const Png png = readPng(fs::path(ZE_IMAGES_DIR) / file);
            ASSERT_TRUE(png.ok) << png.error;
            EXPECT_TRUE(r.holds(png)) << r.what;
            // Every density is the same picture: its centre of ink stays where the 1x one is.
            const Centre c = centreOf(png, 0, 1, 0, 1);
            // The density with scale 1 has to come first in the list: until it is seen, first is
            // (0, 0) and the comparisons below would fail.
            if (d.scale == 1)
                first = c;
            EXPECT_NEAR(first.x, c.x, 0.04);
            EXPECT_NEAR(first.y, c.y, 0.04);
        }
    }
}

TEST(StyleImages, ToolWritesTheSameFilesAsTheBuild) {
    // Neither this directory nor its parent exists yet, so the tool has to create both levels.
    const fs::path dir = freshDirectory("out") / "nested";
    ASSERT_EQ(0, runTool("'" + dir.string() + "'"));
    for (const Expected &e : kExpected) {
        const std::string written = zReadFile(dir / e.file).value_or("");
        // A file that cannot be read becomes an empty string. Without this check, a file missing
        // on both sides would pass as equal.
        EXPECT_FALSE(written.empty()) << e.file;
        EXPECT_EQ(zReadFile(fs::path(ZE_IMAGES_DIR) / e.file).value_or(""), written) << e.file;
    }
    fs::remove_all(dir.parent_path());
}

TEST(StyleImages, BadOutputIsAnErrorNotACrash) {
    // Status 2 stands for wrong arguments: none, two, or a single empty one. Status 1, below, is
    // for an output directory that cannot be used.
    EXPECT_EQ(2, runTool(""));
    EXPECT_EQ(2, runTool("a b"));
    EXPECT_EQ(2, runTool("''"));

    // An output directory that cannot exist because a regular file is in the way.
    const fs::path base = freshDirectory("blocked");
    fs::create_directories(base);
    const fs::path blocker = base / "file";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the tool runs.
    std::ofstream(blocker) << "x";
    EXPECT_EQ(1, runTool("'" + blocker.string() + "'"));
    EXPECT_EQ(1, runTool("'" + (blocker / "sub").string() + "'"));

    std::string error;
    // The same obstacle met through the function itself, where the message can be examined: it
    // must name the path that is in the way.
    EXPECT_FALSE(zWriteStyleImages(blocker / "sub", &error));
    EXPECT_NE(std::string::npos, error.find(blocker.string())) << error;

    ZImage broken;
    broken.width = 4;
    broken.height = 4;
    // 4 x 4 pixels of 4 bytes would need 64 bytes.
    broken.rgba.resize(10); // too short for 4 x 4 RGBA
    // Clears the earlier message, so that the check for a non-empty error speaks for this call
    // alone.
    error.clear();
    EXPECT_FALSE(zWritePng(base / "broken.png", broken, &error));
    EXPECT_FALSE(error.empty());
    // The refusal must not leave a file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(base / "broken.png"));
    fs::remove_all(base);
}

} // namespace
