// Drawing and writing of the style's images (the table is images.def).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class ZImagePicture { Check, ChevronRight, ChevronUpDown, TriangleUp, ChevronDown };

struct ZImageSize {
    int width;
    int height;
};

struct ZImageSpec {
    const char *name;      // file name without density suffix and extension
    ZImagePicture picture;
    std::uint32_t colour;  // 0xRRGGBB
    std::array<ZImageSize, 4> sizes; // per density, same order as zImageDensities()
};

struct ZImageDensity {
    int scale;
    const char *suffix; // "", "@2x", ...
};

// An 8-bit RGBA picture, rows top to bottom, not premultiplied.
struct ZImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

const std::vector<ZImageSpec> &zImageSpecs();
const std::vector<ZImageDensity> &zImageDensities();

// File name of one image at one density, e.g. "check@2x.png".
std::string zImageFileName(const ZImageSpec &spec, std::size_t density);

// Draws the picture at the size of the given density, anti-aliased on a transparent background.
ZImage zRenderImage(const ZImageSpec &spec, std::size_t density);

// Writes an RGBA PNG; false with a message in *error when it cannot.
bool zWritePng(const std::filesystem::path &path, const ZImage &image, std::string *error);

// Writes every image at every density into the directory, creating it if needed.
bool zWriteStyleImages(const std::filesystem::path &directory, std::string *error);
