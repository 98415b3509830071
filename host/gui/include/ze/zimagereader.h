// What an image file says of itself, read without decoding its pixels: the pixel size in a PNG
// file's header, and the density its file name asks for ("check@2x.png" holds the picture drawn at
// twice the density of "check.png").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct ZImageHeader {
    int width = 0, height = 0; // in pixels
};

// The pixel size of PNG data; nullopt unless it begins with a well-formed PNG signature and header
// (damaged or truncated data included). Nothing outside [data, data + size) is read.
std::optional<ZImageHeader> zReadPngHeader(const uint8_t *data, size_t size);

// The density that a file name asks for with "@<n>x" right before its extension ("@2x", "@3x"):
// n for a whole number n from 1 to 16, else 1.
int zImageFileDensity(std::string_view fileName);
