/*
 * Draws small one-colour pictures from vector outlines and saves them as PNG files.
 * zWriteStyleImages drives the work: for each row of the image table and each density it has
 * zRenderImage produce a pixel buffer, then hands that to zWritePng. Rendering looks up the
 * outline by picture, maps it to the pixel size of that density and sets each pixel's alpha by
 * counting the sample points the shape contains. The tables are function-local statics, built on
 * first use and then only read, so references into them stay valid.
 */
#include "zimages.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace {

struct Point {
    double x;
    double y;
};

// Geometry of a picture in unit coordinates (0..1 across the width and the height), so that each
// density's own pixel size, which is not always an exact multiple of 1x, is filled the same way.
// Strokes have round caps and joins; their width is in 1x pixels and scales with the density.
struct PictureGeometry {
    ZImagePicture picture;
    std::vector<std::vector<Point>> strokes;
    double strokeWidth;
    std::vector<Point> fill; // a closed polygon, empty when the picture is only strokes
};

const std::vector<PictureGeometry> &geometries() {
    static const std::vector<PictureGeometry> table = {
        {ZImagePicture::Check, {{{0.21, 0.52}, {0.41, 0.72}, {0.79, 0.30}}}, 3.0, {}},
        {ZImagePicture::ChevronRight, {{{0.30, 0.22}, {0.68, 0.50}, {0.30, 0.78}}}, 2.0, {}},
        {ZImagePicture::ChevronUpDown,
         {{{0.40, 0.43}, {0.50, 0.25}, {0.60, 0.43}}, {{0.40, 0.57}, {0.50, 0.75}, {0.60, 0.57}}},
         2.0, {}},
        {ZImagePicture::TriangleUp, {}, 0.0, {{0.08, 0.90}, {0.50, 0.10}, {0.92, 0.90}}},
        {ZImagePicture::ChevronDown, {{{0.22, 0.30}, {0.50, 0.68}, {0.78, 0.30}}}, 2.0, {}},
    };
    return table;
}

const PictureGeometry &geometryOf(ZImagePicture picture) {
    for (const PictureGeometry &g : geometries())
        if (g.picture == picture)
            return g;
    return geometries().front(); // unreachable: every picture has a row
}

// Projects p onto the line through a and b, clamps the projection to the segment and measures from
// there. The clamp is what gives strokes their round caps. A zero-length segment takes t = 0,
// which avoids dividing by zero and measures to a.
double distanceSquaredToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

// Even-odd rule: counts the edges crossed by a ray going right from p. For TriangleUp in unit
// coordinates, p = (0.5, 0.5) meets edges at x = 0.29 and x = 0.71; only the second lies to the
// right, so one crossing means inside.
bool insidePolygon(Point p, const std::vector<Point> &polygon) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        // Comparing both ends with the same strict test counts a shared vertex once and skips
        // horizontal edges, so the division never sees b.y equal to a.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// The geometry mapped to pixel coordinates of one image.
struct PixelShape {
    std::vector<std::vector<Point>> strokes;
    double radiusSquared = 0;
    std::vector<Point> fill;

    // Returns at the first hit, so a sample near two segments of a join counts once and overlaps
    // do not raise the coverage.
    bool contains(Point p) const {
        for (const auto &line : strokes)
            for (std::size_t i = 0; i + 1 < line.size(); ++i)
                if (distanceSquaredToSegment(p, line[i], line[i + 1]) <= radiusSquared)
                    return true;
        return !fill.empty() && insidePolygon(p, fill);
    }
};

// 4 x 4 samples per pixel give 17 coverage levels, enough for pictures this small.
constexpr int kSamples = 4;

} // namespace

const std::vector<ZImageSpec> &zImageSpecs() {
    // images.def is expanded here for its ZE_IMAGE rows, with ZE_DENSITY defined as nothing;
    // zImageDensities does the reverse.
    static const std::vector<ZImageSpec> table = {
#define ZE_IMAGE(name, picture, colour, w1, h1, w2, h2, w3, h3, w4, h4) \
    {name, ZImagePicture::picture, colour, {{{w1, h1}, {w2, h2}, {w3, h3}, {w4, h4}}}},
#define ZE_DENSITY(scale, suffix)
#include "images.def"
#undef ZE_IMAGE
#undef ZE_DENSITY
    };
    return table;
}

const std::vector<ZImageDensity> &zImageDensities() {
    static const std::vector<ZImageDensity> table = {
#define ZE_IMAGE(...)
#define ZE_DENSITY(scale, suffix) {scale, suffix},
#include "images.def"
#undef ZE_IMAGE
#undef ZE_DENSITY
    };
    return table;
}

std::string zImageFileName(const ZImageSpec &spec, std::size_t density) {
    return std::string(spec.name) + zImageDensities().at(density).suffix + ".png";
}

// The density indexes both spec.sizes and zImageDensities(); at() throws std::out_of_range if
// either has no such entry.
ZImage zRenderImage(const ZImageSpec &spec, std::size_t density) {
    const ZImageSize size = spec.sizes.at(density);
    const double scale = zImageDensities().at(density).scale;
    const PictureGeometry &geometry = geometryOf(spec.picture);

    PixelShape shape;
    auto toPixels = [&](Point p) { return Point{p.x * size.width, p.y * size.height}; };
    for (const auto &line : geometry.strokes) {
        std::vector<Point> mapped;
        for (Point p : line)
            mapped.push_back(toPixels(p));
        shape.strokes.push_back(std::move(mapped));
    }
    // The radius follows the density scale, not the pixel size: a width of 3.0 at scale 2 gives
    // radius 3 and radiusSquared 9.
    const double radius = geometry.strokeWidth * scale * 0.5;
    shape.radiusSquared = radius * radius;
    for (Point p : geometry.fill)
        shape.fill.push_back(toPixels(p));

    ZImage image;
    image.width = size.width;
    image.height = size.height;
    image.rgba.assign(std::size_t(size.width) * std::size_t(size.height) * 4, 0);
    // The narrowing casts keep the low eight bits: 0x336699 >> 8 is 0x3366, which leaves 0x66 for
    // green.
    const std::uint8_t r = std::uint8_t(spec.colour >> 16), g = std::uint8_t(spec.colour >> 8),
                       b = std::uint8_t(spec.colour);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            int covered = 0;
            // Samples sit at the centres of a 4 x 4 grid, at offsets 0.125, 0.375, 0.625 and
            // 0.875.
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    covered += shape.contains({x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples});
            if (covered == 0)
                continue; // stays fully transparent black
            std::uint8_t *px = &image.rgba[(std::size_t(y) * std::size_t(size.width) + std::size_t(x)) * 4];
            px[0] = r;
            px[1] = g;
            px[2] = b;
            // Adding half the divisor rounds to nearest: 8 covered samples give (2040 + 8) / 16 =
            // 128, and all 16 give 255.
            px[3] = std::uint8_t((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
        }
    }
    return image;
}

// The size check keeps libpng from reading past the buffer. error must not be null, since failures
// write to it.
bool zWritePng(const std::filesystem::path &path, const ZImage &image, std::string *error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
        *error = path.string() + ": image has no pixels or a wrong buffer size";
        return false;
    }
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = png_uint_32(image.width);
    out.height = png_uint_32(image.height);
    out.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng the rows are tightly packed, as zRenderImage lays them out.
    if (!png_image_write_to_file(&out, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        *error = path.string() + ": " + out.message;
        png_image_free(&out);
        return false;
    }
    return true;
}

bool zWriteStyleImages(const std::filesystem::path &directory, std::string *error) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    // An existing directory is no error, so ec is tested rather than the return value of
    // create_directories.
    if (ec || !std::filesystem::is_directory(directory)) {
        *error = directory.string() + ": cannot create the output directory" +
                 (ec ? ": " + ec.message() : std::string());
        return false;
    }
    // Stops at the first failure with zWritePng's message in *error; files already written stay in
    // place.
    for (const ZImageSpec &spec : zImageSpecs())
        for (std::size_t d = 0; d < zImageDensities().size(); ++d)
            if (!zWritePng(directory / zImageFileName(spec, d), zRenderImage(spec, d), error))
                return false;
    return true;
}
