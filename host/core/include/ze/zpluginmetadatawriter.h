// Builds a plugin's metadata block at compile time: magic, four header bytes and the CBOR map
// {2: extension-interface id, 3: class name, "uri": [module uri]} of indefinite length.
//   ZE_PLUGIN_METADATA_SECTION static const auto metaData = ZE_PLUGIN_METADATA("MyPlugin", "My.Module");
#pragma once

#include "ze/zconfig.h"
#include "ze/zpluginloader.h"

#include <array>
#include <string_view>

namespace ZePrivate {
constexpr size_t cborTextSize(size_t n) { return (n < 24 ? 1 : n < 256 ? 2 : 3) + n; }

constexpr size_t pluginMetaDataSize(std::string_view className, std::string_view uri) {
    return 12 + 4 + 1 + (1 + cborTextSize(std::string_view(ZeDekExtensionInterfaceId).size())) +
           (1 + cborTextSize(className.size())) + (cborTextSize(3) + 1 + cborTextSize(uri.size())) + 1;
}

template <size_t N> struct MetaDataWriter {
    std::array<unsigned char, N> bytes{};
    size_t at = 0;
    constexpr void byte(unsigned v) { bytes[at++] = static_cast<unsigned char>(v); }
    constexpr void text(std::string_view s) {
        if (s.size() < 24) {
            byte(0x60 + unsigned(s.size()));
        } else if (s.size() < 256) {
            byte(0x78);
            byte(unsigned(s.size()));
        } else {
            byte(0x79);
            byte(unsigned(s.size() >> 8));
            byte(unsigned(s.size() & 0xFF));
        }
        for (char c : s) byte(static_cast<unsigned char>(c));
    }
};

template <size_t N> constexpr std::array<unsigned char, N> buildPluginMetaData(std::string_view className, std::string_view uri) {
    MetaDataWriter<N> w;
    for (char c : std::string_view(ZePluginMetaDataMagic, 12)) w.byte(static_cast<unsigned char>(c));
    w.byte(ZePluginMetaDataFormatVersion);
    w.byte(ZE_VERSION_MAJOR);
    w.byte(ZE_VERSION_MINOR);
    w.byte(ZePluginArchRequirement);
    w.byte(0xBF); // map of indefinite length
    w.byte(0x02);
    w.text(ZeDekExtensionInterfaceId);
    w.byte(0x03);
    w.text(className);
    w.text("uri");
    w.byte(0x81); // array of one text
    w.text(uri);
    w.byte(0xFF); // break
    if (w.at != N) throw "metadata size mismatch";
    return w.bytes;
}
} // namespace ZePrivate

#define ZE_PLUGIN_METADATA(className, uri)                                                             \
    ZePrivate::buildPluginMetaData<ZePrivate::pluginMetaDataSize(className, uri)>(className, uri)

// Places the block in its section exactly as written: AddressSanitizer under clang would otherwise
// pad the array with a red zone, and the loader refuses bytes after the map.
#if defined(__clang__)
#define ZE_PLUGIN_METADATA_SECTION                                                                     \
    __attribute__((section(".zemetadata"), used, aligned(1), no_sanitize("address")))
#else
#define ZE_PLUGIN_METADATA_SECTION __attribute__((section(".zemetadata"), used, aligned(1)))
#endif
