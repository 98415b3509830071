// Decoding of plugin metadata blocks (header bytes plus CBOR map), good and damaged.
#include "ze/zpluginloader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::literals;
using Error = ZPluginMetaDataError;

namespace {

ZPluginMetaDataResult decode(const std::string &block) {
    return zDecodePluginMetaData(reinterpret_cast<const unsigned char *>(block.data()), block.size());
}

const std::string Header = "\x01\x06\x06\x02"s;
const std::string Iid = "\x02" "\x78\x2C" "org.zeframework.Ze.DekExtensionInterface/1.0"s;
const std::string ClassName = "\x03" "\x78\x1F" "ZeTavoControls2OstelStylePlugin"s;
const std::string Uris = "\x63" "uri" "\x81" "\x75" "ZeTavo.Controls.Ostel"s;
const std::string GoodMap = "\xBF"s + Iid + ClassName + Uris + "\xFF"s;
const std::string GoodBlock = Header + GoodMap;

// The style plugin's block exactly as it is laid out in its section (after the magic).
const unsigned char KnownGoodBlock[] = {
    0x01, 0x06, 0x06, 0x02, 0xBF,
    0x02, 0x78, 0x2C,
    'o', 'r', 'g', '.', 'z', 'e', 'f', 'r', 'a', 'm', 'e', 'w', 'o', 'r', 'k', '.', 'Z', 'e', '.',
    'D', 'e', 'k', 'E', 'x', 't', 'e', 'n', 's', 'i', 'o', 'n', 'I', 'n', 't', 'e', 'r', 'f', 'a', 'c', 'e',
    '/', '1', '.', '0',
    0x03, 0x78, 0x1F,
    'Z', 'e', 'T', 'a', 'v', 'o', 'C', 'o', 'n', 't', 'r', 'o', 'l', 's', '2',
    'O', 's', 't', 'e', 'l', 'S', 't', 'y', 'l', 'e', 'P', 'l', 'u', 'g', 'i', 'n',
    0x63, 'u', 'r', 'i', 0x81, 0x75,
    'Z', 'e', 'T', 'a', 'v', 'o', '.', 'C', 'o', 'n', 't', 'r', 'o', 'l', 's', '.', 'O', 's', 't', 'e', 'l',
    0xFF,
};

TEST(ZPluginMetaData, KnownGoodBlockMatchesAHandDecode) {
    const unsigned char *b = KnownGoodBlock;
    const std::size_t size = sizeof KnownGoodBlock;
    // Walk the bytes by their fixed positions, independent of any CBOR decoder.
    ASSERT_EQ(size, 4u + 1 + (1 + 2 + 44) + (1 + 2 + 31) + (1 + 3) + 1 + (1 + 21) + 1);
    EXPECT_EQ(b[4], 0xBF);
    ASSERT_EQ(b[5], 0x02);
    ASSERT_EQ(b[6], 0x78);
    const std::size_t iidLength = b[7];
    const std::string iid(reinterpret_cast<const char *>(b + 8), iidLength);
    std::size_t pos = 8 + iidLength;
    ASSERT_EQ(b[pos], 0x03);
    ASSERT_EQ(b[pos + 1], 0x78);
    const std::size_t classLength = b[pos + 2];
    const std::string className(reinterpret_cast<const char *>(b + pos + 3), classLength);
    pos += 3 + classLength;
    ASSERT_EQ(std::string(reinterpret_cast<const char *>(b + pos), 4), "\x63uri");
    ASSERT_EQ(b[pos + 4], 0x81);
    const std::size_t uriLength = b[pos + 5] - 0x60u;
    const std::string uri(reinterpret_cast<const char *>(b + pos + 6), uriLength);
    pos += 6 + uriLength;
    EXPECT_EQ(b[pos], 0xFF);
    EXPECT_EQ(pos + 1, size);

    const ZPluginMetaDataResult result = zDecodePluginMetaData(b, size);
    ASSERT_TRUE(result.ok()) << result.errorString;
    EXPECT_EQ(result.metaData.formatVersion, b[0]);
    EXPECT_EQ(result.metaData.hostMajor, b[1]);
    EXPECT_EQ(result.metaData.hostMinor, b[2]);
    EXPECT_EQ(result.metaData.archRequirement, b[3]);
    EXPECT_EQ(result.metaData.iid, iid);
    EXPECT_EQ(result.metaData.iid, ZeDekExtensionInterfaceId);
    EXPECT_EQ(result.metaData.className, className);
    EXPECT_EQ(result.metaData.uris, std::vector<std::string>{uri});
    EXPECT_EQ(result.bytes, std::vector<unsigned char>(b, b + size));
    EXPECT_TRUE(result.errorString.empty());
    // The block the test builders make is the same one.
    EXPECT_EQ(GoodBlock, std::string(reinterpret_cast<const char *>(b), size));
}

struct GoodCase {
    const char *name;
    std::string block;
    std::string className;
    std::vector<std::string> uris;
};

TEST(ZPluginMetaData, AcceptsEveryValidEncoding) {
    const std::string iidInChunks = "\x02" "\x7F" "\x78\x14" "org.zeframework.Ze.D" "\x78\x18"
                                    "ekExtensionInterface/1.0" "\xFF"s;
    const GoodCase cases[] = {
        {"indefinite map", GoodBlock, "ZeTavoControls2OstelStylePlugin", {"ZeTavo.Controls.Ostel"}},
        {"definite map", Header + "\xA3"s + Iid + ClassName + Uris, "ZeTavoControls2OstelStylePlugin",
         {"ZeTavo.Controls.Ostel"}},
        {"keys in another order", Header + "\xBF"s + Uris + ClassName + Iid + "\xFF"s,
         "ZeTavoControls2OstelStylePlugin", {"ZeTavo.Controls.Ostel"}},
        {"text in chunks", Header + "\xBF"s + iidInChunks + ClassName + Uris + "\xFF"s,
         "ZeTavoControls2OstelStylePlugin", {"ZeTavo.Controls.Ostel"}},
        {"unknown keys are skipped",
         Header + "\xBF"s + Iid + "\x04\xA1\x01\x02" "\x61x" "\x9F\x01\xFF"s + ClassName + Uris + "\xFF"s,
         "ZeTavoControls2OstelStylePlugin", {"ZeTavo.Controls.Ostel"}},
        {"key in a longer integer form", Header + "\xBF"s + Iid + "\x18\x03" "\x61" "C" "\xFF"s, "C", {}},
        {"no uri list", Header + "\xBF"s + Iid + "\x03\x61" "C" "\xFF"s, "C", {}},
        {"two uris", Header + "\xBF"s + Iid + ClassName + "\x63" "uri" "\x82\x61" "a" "\x63" "b\xC3\xA9" "\xFF"s,
         "ZeTavoControls2OstelStylePlugin", {"a", "b\xC3\xA9"}},
        {"older minor version", "\x01\x06\x00\x02"s + GoodMap, "ZeTavoControls2OstelStylePlugin",
         {"ZeTavo.Controls.Ostel"}},
    };
    for (const GoodCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ZPluginMetaDataResult result = decode(c.block);
        ASSERT_TRUE(result.ok()) << result.errorString;
        EXPECT_EQ(result.metaData.iid, ZeDekExtensionInterfaceId);
        EXPECT_EQ(result.metaData.className, c.className);
        EXPECT_EQ(result.metaData.uris, c.uris);
        EXPECT_EQ(result.bytes.size(), c.block.size());
    }
}

struct BadCase {
    const char *name;
    std::string block;
    Error error;
};

TEST(ZPluginMetaData, RefusesDamagedBlocks) {
    const std::string deep = std::string(100, '\x81') + "\x01"s;
    const BadCase cases[] = {
        {"empty", "", Error::Truncated},
        {"short header", "\x01\x06\x06"s, Error::Truncated},
        {"header without map", Header, Error::Truncated},
        {"format version 0", "\x00\x06\x06\x02"s + GoodMap, Error::UnsupportedFormatVersion},
        {"format version 2", "\x02\x06\x06\x02"s + GoodMap, Error::UnsupportedFormatVersion},
        {"newer minor", "\x01\x06\x07\x02"s + GoodMap, Error::IncompatibleHostVersion},
        {"newer major", "\x01\x07\x00\x02"s + GoodMap, Error::IncompatibleHostVersion},
        {"older major", "\x01\x05\x0F\x02"s + GoodMap, Error::IncompatibleHostVersion},
        {"other architecture", "\x01\x06\x06\x01"s + GoodMap, Error::UnsupportedArchitecture},
        {"architecture 3", "\x01\x06\x06\x03"s + GoodMap, Error::UnsupportedArchitecture},
        {"map without break", Header + GoodMap.substr(0, GoodMap.size() - 1), Error::Truncated},
        {"cut inside a text", Header + GoodMap.substr(0, 30), Error::Truncated},
        {"cut inside a length", Header + "\xBF\x02\x78"s, Error::Truncated},
        {"definite map one pair short", Header + "\xA4"s + Iid + ClassName + Uris, Error::Truncated},
        {"array instead of map", Header + "\x82\x02\x03"s, Error::NotAMap},
        {"text instead of map", Header + "\x61" "a"s, Error::NotAMap},
        {"no interface id", Header + "\xBF"s + ClassName + Uris + "\xFF"s, Error::BadInterfaceId},
        {"interface id as bytes", Header + "\xBF\x02\x41" "a"s + ClassName + "\xFF"s, Error::BadInterfaceId},
        {"interface id as integer", Header + "\xBF\x02\x05"s + ClassName + "\xFF"s, Error::BadInterfaceId},
        {"interface id empty", Header + "\xBF\x02\x60"s + ClassName + "\xFF"s, Error::BadInterfaceId},
        {"text not UTF-8", Header + "\xBF\x02\x62\xC3\x28"s + ClassName + "\xFF"s, Error::MalformedCbor},
        {"text in overlong UTF-8", Header + "\xBF\x02\x62\xC0\xAF"s + ClassName + "\xFF"s, Error::MalformedCbor},
        {"text with a surrogate", Header + "\xBF\x02\x63\xED\xA0\x80"s + ClassName + "\xFF"s, Error::MalformedCbor},
        {"text with a cut sequence", Header + "\xBF\x02\x62" "a\xE2"s + ClassName + "\xFF"s, Error::MalformedCbor},
        {"text chunk not UTF-8", Header + "\xBF\x02\x7F\x61" "a" "\x61\xFF\xFF"s + ClassName + "\xFF"s,
         Error::MalformedCbor},
        {"interface id tagged", Header + "\xBF\x02\xC0\x61" "a"s + ClassName + "\xFF"s, Error::BadInterfaceId},
        {"no class name", Header + "\xBF"s + Iid + Uris + "\xFF"s, Error::BadClassName},
        {"class name as array", Header + "\xBF"s + Iid + "\x03\x81\x61" "a" "\xFF"s, Error::BadClassName},
        {"uri not an array", Header + "\xBF"s + Iid + ClassName + "\x63" "uri" "\x61" "a" "\xFF"s,
         Error::BadUriList},
        {"uri holds an integer", Header + "\xBF"s + Iid + ClassName + "\x63" "uri" "\x82\x61" "a" "\x01\xFF"s,
         Error::BadUriList},
        {"uri holds an empty text", Header + "\xBF"s + Iid + ClassName + "\x63" "uri" "\x81\x60\xFF"s,
         Error::BadUriList},
        {"interface id twice", Header + "\xBF"s + Iid + ClassName + Iid + "\xFF"s, Error::DuplicateKey},
        {"class name twice", Header + "\xBF"s + Iid + ClassName + ClassName + "\xFF"s, Error::DuplicateKey},
        {"trailing byte", GoodBlock + "\x00"s, Error::TrailingData},
        {"second map", GoodBlock + GoodMap, Error::TrailingData},
        {"reserved head", Header + "\xBF\x02\x1C\xFF"s, Error::MalformedCbor},
        {"break as a value", Header + "\xBF\x02\xFF"s, Error::MalformedCbor},
        {"lone break", Header + "\xFF"s, Error::MalformedCbor},
        {"text chunk of bytes", Header + "\xBF\x02\x7F\x41" "a" "\xFF\xFF"s, Error::MalformedCbor},
        {"indefinite integer", Header + "\x1F"s, Error::MalformedCbor},
        {"nested too deeply", Header + deep, Error::MalformedCbor},
        // Counts larger than the input: refused before anything is allocated for them.
        {"array of 2^32 items", Header + "\xBF\x02\x9A\xFF\xFF\xFF\xFF\xFF"s, Error::Truncated},
        {"map of 2^63 pairs", Header + "\xBB\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, Error::Truncated},
        {"text of 2^64-1 bytes", Header + "\x7B\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "a"s, Error::Truncated},
        {"far too large", Header + "\xBF"s + std::string(70000, '\x00'), Error::TooLarge},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ZPluginMetaDataResult result = decode(c.block);
        EXPECT_EQ(result.error, c.error) << result.errorString;
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.errorString.empty());
        EXPECT_TRUE(result.bytes.empty());
        EXPECT_EQ(result.metaData, ZPluginMetaData{});
    }
}

TEST(ZPluginMetaData, NullDataIsTruncated) {
    EXPECT_EQ(zDecodePluginMetaData(nullptr, 0).error, Error::Truncated);
    EXPECT_EQ(zDecodePluginMetaData(nullptr, 100).error, Error::Truncated);
}

TEST(ZPluginMetaData, VersionErrorNamesBothVersions) {
    const ZPluginMetaDataResult result = decode("\x01\x06\x09\x02"s + GoodMap);
    EXPECT_NE(result.errorString.find("6.9"), std::string::npos) << result.errorString;
    EXPECT_NE(result.errorString.find("6.6"), std::string::npos) << result.errorString;
}

} // namespace
