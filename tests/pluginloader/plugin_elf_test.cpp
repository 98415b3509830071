// Reading the metadata section from ELF64 images (built here, byte by byte) and from the
// test plugin libraries, without loading them.
#include "ze/zpluginloader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::literals;
using Error = ZPluginMetaDataError;

namespace {

const std::string GoodBlock = "ZEMETADATA !" "\x01\x06\x06\x02" "\xBF"
                              "\x02" "\x78\x2C" "org.zeframework.Ze.DekExtensionInterface/1.0"
                              "\x03" "\x61" "K" "\xFF"s;

// Offsets in the ELF64 file header and in a section header.
constexpr std::size_t EhShoff = 40, EhShentsize = 58, EhShnum = 60, EhShstrndx = 62;
constexpr std::size_t ShName = 0, ShType = 4, ShOffset = 24, ShSize = 32, ShLink = 40;
constexpr std::uint32_t StrTab = 3, ProgBits = 1, NoBits = 8;

struct Section {
    std::string name;
    std::uint32_t type;
    std::string contents;
};

// A minimal relocatable-style image: header, section contents, name table, section table.
struct Image {
    std::string bytes;
    std::uint64_t shoff = 0;
    std::size_t namesIndex = 0;

    std::size_t section(std::size_t index, std::size_t field) const { return std::size_t(shoff) + index * 64 + field; }
    template <typename T> void put(std::size_t offset, T value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
    template <typename T> T get(std::size_t offset) const {
        T value;
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }
};

Image buildElf(const std::vector<Section> &sections) {
    Image image;
    std::string &b = image.bytes;
    b.assign(64, '\0');
    const unsigned char ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::memcpy(b.data(), ident, sizeof ident);
    std::string names(1, '\0');
    std::vector<std::pair<std::uint64_t, std::uint32_t>> placed; // offset, name offset
    for (const Section &s : sections) {
        placed.emplace_back(b.size(), std::uint32_t(names.size()));
        b += s.contents;
        names += s.name + '\0';
    }
    const std::uint32_t namesName = std::uint32_t(names.size());
    names += ".shstrtab"s + '\0';
    const std::uint64_t namesOffset = b.size();
    b += names;
    b.resize((b.size() + 7) & ~std::size_t(7));
    image.shoff = b.size();
    const std::size_t count = sections.size() + 2;
    image.namesIndex = count - 1;
    b.resize(b.size() + count * 64);
    image.put<std::uint16_t>(16, 3);  // shared object
    image.put<std::uint16_t>(18, 62); // x86-64
    image.put<std::uint32_t>(20, 1);
    image.put<std::uint64_t>(EhShoff, image.shoff);
    image.put<std::uint16_t>(52, 64);
    image.put<std::uint16_t>(EhShentsize, 64);
    image.put<std::uint16_t>(EhShnum, std::uint16_t(count));
    image.put<std::uint16_t>(EhShstrndx, std::uint16_t(image.namesIndex));
    for (std::size_t i = 0; i < sections.size(); ++i) {
        image.put<std::uint32_t>(image.section(i + 1, ShName), placed[i].second);
        image.put<std::uint32_t>(image.section(i + 1, ShType), sections[i].type);
        image.put<std::uint64_t>(image.section(i + 1, ShOffset), placed[i].first);
        image.put<std::uint64_t>(image.section(i + 1, ShSize), sections[i].contents.size());
    }
    image.put<std::uint32_t>(image.section(image.namesIndex, ShName), namesName);
    image.put<std::uint32_t>(image.section(image.namesIndex, ShType), StrTab);
    image.put<std::uint64_t>(image.section(image.namesIndex, ShOffset), namesOffset);
    image.put<std::uint64_t>(image.section(image.namesIndex, ShSize), names.size());
    return image;
}

// Metadata is section 2, after an unrelated one.
Image goodImage() {
    return buildElf({{".text", ProgBits, "\xC3"s}, {".zemetadata", ProgBits, GoodBlock}});
}
constexpr std::size_t Meta = 2;

ZPluginMetaDataResult read(const std::string &bytes) {
    return zReadPluginMetaDataFromElf(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

TEST(ZPluginElf, ReadsTheMetaDataSection) {
    const ZPluginMetaDataResult result = read(goodImage().bytes);
    ASSERT_TRUE(result.ok()) << result.errorString;
    EXPECT_EQ(result.metaData.iid, ZeDekExtensionInterfaceId);
    EXPECT_EQ(result.metaData.className, "K");
    EXPECT_EQ(std::string(result.bytes.begin(), result.bytes.end()), GoodBlock.substr(12));
}

TEST(ZPluginElf, ReadsExtendedSectionNumbering) {
    Image image = goodImage();
    const auto count = image.get<std::uint16_t>(EhShnum);
    image.put<std::uint16_t>(EhShnum, 0);
    image.put<std::uint64_t>(image.section(0, ShSize), count);
    image.put<std::uint16_t>(EhShstrndx, 0xFFFF);
    image.put<std::uint32_t>(image.section(0, ShLink), std::uint32_t(image.namesIndex));
    const ZPluginMetaDataResult result = read(image.bytes);
    ASSERT_TRUE(result.ok()) << result.errorString;
    EXPECT_EQ(result.metaData.className, "K");
}

struct Damage {
    const char *name;
    std::function<void(Image &)> apply;
    Error error;
};

TEST(ZPluginElf, RefusesDamagedImages) {
    const Damage cases[] = {
        {"empty", [](Image &i) { i.bytes.clear(); }, Error::NotElf},
        {"three bytes", [](Image &i) { i.bytes.resize(3); }, Error::NotElf},
        {"not ELF", [](Image &i) { i.bytes[1] = 'X'; }, Error::NotElf},
        {"identification cut", [](Image &i) { i.bytes.resize(10); }, Error::DamagedElf},
        {"header cut", [](Image &i) { i.bytes.resize(40); }, Error::DamagedElf},
        {"32-bit", [](Image &i) { i.bytes[4] = 1; }, Error::UnsupportedElf},
        {"big-endian", [](Image &i) { i.bytes[5] = 2; }, Error::UnsupportedElf},
        {"unknown version", [](Image &i) { i.bytes[6] = 0; }, Error::DamagedElf},
        {"no section table", [](Image &i) { i.put<std::uint64_t>(EhShoff, 0); }, Error::NoMetaDataSection},
        {"section table past the end", [](Image &i) { i.put<std::uint64_t>(EhShoff, i.bytes.size()); },
         Error::DamagedElf},
        {"section table offset wraps", [](Image &i) { i.put<std::uint64_t>(EhShoff, ~std::uint64_t(0) - 63); },
         Error::DamagedElf},
        {"section table cut", [](Image &i) { i.bytes.resize(i.bytes.size() - 1); }, Error::DamagedElf},
        {"wrong entry size", [](Image &i) { i.put<std::uint16_t>(EhShentsize, 40); }, Error::DamagedElf},
        {"too many sections", [](Image &i) { i.put<std::uint16_t>(EhShnum, 200); }, Error::DamagedElf},
        {"extended count too large",
         [](Image &i) {
             i.put<std::uint16_t>(EhShnum, 0);
             i.put<std::uint64_t>(i.section(0, ShSize), ~std::uint64_t(0));
         },
         Error::DamagedElf},
        {"zero sections",
         [](Image &i) {
             i.put<std::uint16_t>(EhShnum, 0);
             i.put<std::uint64_t>(i.section(0, ShSize), 0);
         },
         Error::NoMetaDataSection},
        {"name table index past the table", [](Image &i) { i.put<std::uint16_t>(EhShstrndx, 4); }, Error::DamagedElf},
        {"no name table", [](Image &i) { i.put<std::uint16_t>(EhShstrndx, 0); }, Error::DamagedElf},
        {"reserved name table index", [](Image &i) { i.put<std::uint16_t>(EhShstrndx, 0xFF00); }, Error::DamagedElf},
        {"extended name table index past the table",
         [](Image &i) {
             i.put<std::uint16_t>(EhShstrndx, 0xFFFF);
             i.put<std::uint32_t>(i.section(0, ShLink), 1000);
         },
         Error::DamagedElf},
        {"name table not a string table",
         [](Image &i) { i.put<std::uint32_t>(i.section(i.namesIndex, ShType), ProgBits); }, Error::DamagedElf},
        {"name table past the end",
         [](Image &i) { i.put<std::uint64_t>(i.section(i.namesIndex, ShOffset), i.bytes.size()); },
         Error::DamagedElf},
        {"name table size wraps",
         [](Image &i) { i.put<std::uint64_t>(i.section(i.namesIndex, ShSize), ~std::uint64_t(0)); },
         Error::DamagedElf},
        {"name outside the name table",
         [](Image &i) { i.put<std::uint32_t>(i.section(1, ShName), 0x7FFFFFFF); }, Error::DamagedElf},
        {"unterminated name",
         [](Image &i) {
             const auto size = i.get<std::uint64_t>(i.section(i.namesIndex, ShSize));
             const auto offset = i.get<std::uint64_t>(i.section(i.namesIndex, ShOffset));
             i.bytes[std::size_t(offset + size - 1)] = 'x';
             i.put<std::uint32_t>(i.section(i.namesIndex, ShName), std::uint32_t(size - 1));
         },
         Error::DamagedElf},
        {"no metadata section", [](Image &i) { i.put<std::uint32_t>(i.section(Meta, ShName), 1); },
         Error::NoMetaDataSection},
        {"two metadata sections",
         [](Image &i) {
             i.put<std::uint32_t>(i.section(1, ShName), i.get<std::uint32_t>(i.section(Meta, ShName)));
         },
         Error::DamagedElf},
        {"metadata without file contents", [](Image &i) { i.put<std::uint32_t>(i.section(Meta, ShType), NoBits); },
         Error::DamagedElf},
        {"metadata past the end",
         [](Image &i) { i.put<std::uint64_t>(i.section(Meta, ShOffset), i.bytes.size() - 4); }, Error::DamagedElf},
        {"metadata size wraps",
         [](Image &i) { i.put<std::uint64_t>(i.section(Meta, ShSize), ~std::uint64_t(0) - 8); },
         Error::DamagedElf},
        {"metadata far too large",
         [](Image &i) {
             i.put<std::uint64_t>(i.section(Meta, ShOffset), 0);
             i.bytes.resize(200000);
             i.put<std::uint64_t>(i.section(Meta, ShSize), 150000);
         },
         Error::TooLarge},
        {"bad magic", [](Image &i) { i.bytes[std::size_t(i.get<std::uint64_t>(i.section(Meta, ShOffset)))] = 'z'; },
         Error::BadMagic},
        {"shorter than the magic", [](Image &i) { i.put<std::uint64_t>(i.section(Meta, ShSize), 11); },
         Error::BadMagic},
        {"map cut", [](Image &i) { i.put<std::uint64_t>(i.section(Meta, ShSize), GoodBlock.size() - 1); },
         Error::Truncated},
        {"bad CBOR",
         [](Image &i) { i.bytes[std::size_t(i.get<std::uint64_t>(i.section(Meta, ShOffset))) + 16] = '\x1C'; },
         Error::MalformedCbor},
    };
    for (const Damage &c : cases) {
        SCOPED_TRACE(c.name);
        Image image = goodImage();
        c.apply(image);
        const ZPluginMetaDataResult result = read(image.bytes);
        EXPECT_EQ(result.error, c.error) << result.errorString;
        EXPECT_FALSE(result.errorString.empty());
        EXPECT_TRUE(result.bytes.empty());
    }
}

TEST(ZPluginElf, NullImageIsNotElf) {
    EXPECT_EQ(zReadPluginMetaDataFromElf(nullptr, 64).error, Error::NotElf);
}

std::string slurp(const char *path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ZPluginElf, ReadsBuiltPluginFiles) {
    const ZPluginMetaDataResult good = zReadPluginMetaDataFromFile(ZE_TEST_PLUGIN_GOOD);
    ASSERT_TRUE(good.ok()) << good.errorString;
    EXPECT_EQ(good.metaData.iid, ZeDekExtensionInterfaceId);
    EXPECT_EQ(good.metaData.className, "ZeTestPlugin");
    EXPECT_EQ(good.metaData.uris, std::vector<std::string>{"Ze.Test.Plugin"});

    // The same answer from the bytes in memory.
    const std::string bytes = slurp(ZE_TEST_PLUGIN_GOOD);
    const ZPluginMetaDataResult fromMemory = read(bytes);
    ASSERT_TRUE(fromMemory.ok()) << fromMemory.errorString;
    EXPECT_EQ(fromMemory.metaData, good.metaData);
    EXPECT_EQ(fromMemory.bytes, good.bytes);

    const struct {
        const char *path;
        Error error;
    } broken[] = {
        {ZE_TEST_PLUGIN_BAD_MAGIC, Error::BadMagic},
        {ZE_TEST_PLUGIN_BAD_CBOR, Error::MalformedCbor},
        {ZE_TEST_PLUGIN_NO_SECTION, Error::NoMetaDataSection},
    };
    for (const auto &c : broken) {
        SCOPED_TRACE(c.path);
        const ZPluginMetaDataResult result = zReadPluginMetaDataFromFile(c.path);
        EXPECT_EQ(result.error, c.error) << result.errorString;
        EXPECT_NE(result.errorString.find(c.path), std::string::npos) << result.errorString;
    }
}

class ZPluginElfFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("zpluginelf-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const char *name, const std::string &contents) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }
    std::filesystem::path dir;
};

TEST_F(ZPluginElfFiles, RefusesFilesThatAreNotLibraries) {
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        Error error;
    } cases[] = {
        {"", Error::FileError},
        {(dir / "missing.so").string(), Error::FileError},
        {dir.string(), Error::FileError},
        {fifo, Error::FileError}, // must neither block nor read
        {write("empty.so", ""), Error::NotElf},
        {write("text.so", "just some text, no library\n"), Error::NotElf},
        {write("cut.so", goodImage().bytes.substr(0, 100)), Error::DamagedElf},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const ZPluginMetaDataResult result = zReadPluginMetaDataFromFile(c.path);
        EXPECT_EQ(result.error, c.error) << result.errorString;
        EXPECT_FALSE(result.errorString.empty());
    }
}

TEST_F(ZPluginElfFiles, ReadsAGoodImageFromAFile) {
    const ZPluginMetaDataResult result = zReadPluginMetaDataFromFile(write("good.so", goodImage().bytes));
    ASSERT_TRUE(result.ok()) << result.errorString;
    EXPECT_EQ(result.metaData.className, "K");
}

} // namespace
