#include "ze/zimagereader.h"

#include <png.h>

#include <charconv>

std::optional<ZImageHeader> zReadPngHeader(const uint8_t *data, size_t size) {
    if (!data || size == 0) return std::nullopt;
    // libpng's memory reader stays inside the given bytes and checks the signature, the header's
    // fields and its checksum; failures come back as a false result, never as a long jump.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const bool ok = png_image_begin_read_from_memory(&image, data, size) != 0;
    ZImageHeader header{int(image.width), int(image.height)};
    png_image_free(&image);
    if (!ok || header.width <= 0 || header.height <= 0) return std::nullopt;
    return header;
}

int zImageFileDensity(std::string_view fileName) {
    const size_t slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    const size_t dot = fileName.find_last_of('.');
    const std::string_view stem = fileName.substr(0, dot);
    const size_t at = stem.find_last_of('@');
    if (at == std::string_view::npos || stem.size() < at + 3 || stem.back() != 'x') return 1;
    const std::string_view digits = stem.substr(at + 1, stem.size() - at - 2);
    int density = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), density);
    if (error != std::errc() || end != digits.data() + digits.size() || density < 1 || density > 16) return 1;
    return density;
}
