// Finding the metadata section in an ELF64 library without loading it. Every offset and
// count comes from the file and is checked against the file's size before it is used.
#include "ze/zpluginloader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Error = ZPluginMetaDataError;

// Filled by copying the first 64 bytes of the source straight over it, so the order and width of
// its fields are the file's own layout and must not change.
struct ZElf64Header {
    unsigned char ident[16];
    std::uint16_t type;
    std::uint16_t machine;
    std::uint32_t version;
    std::uint64_t entry;
    std::uint64_t phoff;
    std::uint64_t shoff;
    std::uint32_t flags;
    std::uint16_t ehsize;
    std::uint16_t phentsize;
    std::uint16_t phnum;
    std::uint16_t shentsize;
    std::uint16_t shnum;
    std::uint16_t shstrndx;
};
// The reader relies on there being no padding: these asserts stop the build if a changed field
// would shift the ones that are read.
static_assert(sizeof(ZElf64Header) == 64);
static_assert(offsetof(ZElf64Header, type) == 16);
static_assert(offsetof(ZElf64Header, version) == 20);
static_assert(offsetof(ZElf64Header, shoff) == 40);
static_assert(offsetof(ZElf64Header, shentsize) == 58);
static_assert(offsetof(ZElf64Header, shnum) == 60);
static_assert(offsetof(ZElf64Header, shstrndx) == 62);

struct ZElf64SectionHeader {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t flags;
    std::uint64_t addr;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint32_t link;
    std::uint32_t info;
    std::uint64_t addralign;
    std::uint64_t entsize;
};
static_assert(sizeof(ZElf64SectionHeader) == 64);
static_assert(offsetof(ZElf64SectionHeader, type) == 4);
static_assert(offsetof(ZElf64SectionHeader, offset) == 24);
static_assert(offsetof(ZElf64SectionHeader, size) == 32);
static_assert(offsetof(ZElf64SectionHeader, link) == 40);

constexpr unsigned char ElfMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr unsigned char ElfClass64 = 2;
constexpr unsigned char ElfDataLittleEndian = 1;
constexpr unsigned char ElfCurrentVersion = 1;
constexpr std::uint32_t SectionTypeStringTable = 3;
constexpr std::uint32_t SectionTypeNoBits = 8;
constexpr std::uint16_t SectionIndexExtended = 0xFFFF; // real index in section 0's link
constexpr std::uint16_t SectionIndexReserveLow = 0xFF00;

// Limits far above any real library, so that a damaged count cannot make us read or
// allocate without end.
constexpr std::uint64_t MaxSectionCount = 1u << 20;
// The name table is loaded into memory whole, so this bounds that allocation to 16 MiB.
constexpr std::uint64_t MaxNameTableSize = 16u << 20;
constexpr std::uint64_t MaxMetaDataSectionSize = 64u * 1024 + sizeof(ZPluginMetaDataBlockPrefix);

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the ELF reader reads fields in host byte order");

// Random access to the bytes being parsed, so that readFromSource runs unchanged over a memory
// block or an open file. A failed read may leave part of the output written, so callers must not
// use it.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // False when [offset, offset + length) is not entirely inside the source.
    virtual bool read(std::uint64_t offset, void *out, std::size_t length) const = 0;
};

class MemorySource final : public ByteSource {
public:
    // A null pointer counts as zero bytes whatever size is given, so a read of one or more bytes
    // fails before the pointer is used.
    MemorySource(const unsigned char *data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}
    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, void *out, std::size_t length) const override {
        // Written as a subtraction because offset + length could wrap around. With 100 bytes,
        // offset 90 and length 20, only 10 remain, so the read is refused; the first test keeps
        // the subtraction from going below zero.
        if (offset > m_size || length > m_size - offset)
            return false;
        // An empty read at offset 0 of a null source gets this far, and memcpy must not be given a
        // null pointer even for zero bytes.
        if (length)
            std::memcpy(out, m_data + offset, length);
        return true;
    }

private:
    const unsigned char *m_data;
    std::size_t m_size;
};

// Borrows the descriptor, which the caller must keep open during use and close afterwards. The
// size is the one measured when the source was made.
class FileSource final : public ByteSource {
public:
    FileSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, void *out, std::size_t length) const override {
        if (offset > m_size || length > m_size - offset)
            return false;
        auto *dest = static_cast<unsigned char *>(out);
        while (length > 0) {
            // pread may deliver fewer bytes than asked, so the loop continues from where it
            // stopped. It takes an explicit offset, so the descriptor's own position is neither
            // used nor moved.
            const ssize_t got = ::pread(m_fd, dest, length, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false; // read error, or the file shrank under us
            dest += got;
            offset += std::uint64_t(got);
            length -= std::size_t(got);
        }
        return true;
    }

private:
    int m_fd;
    std::uint64_t m_size;
};

ZPluginMetaDataResult failure(Error error, std::string message) {
    ZPluginMetaDataResult result;
    result.error = error;
    result.errorString = std::move(message);
    return result;
}

// Same wrap-free test as in the sources' read, for checking a range before memory is allocated or
// a table is walked.
bool rangeInside(std::uint64_t offset, std::uint64_t length, std::uint64_t total) {
    return offset <= total && length <= total - offset;
}

// Goes from the ELF header to the section table, then to the section name table, then to the one
// section with the wanted name, whose bytes after the magic go to zDecodePluginMetaData. Each step
// uses offsets and counts that the step before has checked, so the order matters.
ZPluginMetaDataResult readFromSource(const ByteSource &source) {
    unsigned char ident[16] = {};
    // Only four bytes are asked for, so a short file of another kind is reported as NotElf; one
    // with the right magic but under 16 bytes is DamagedElf.
    if (!source.read(0, ident, 4) || std::memcmp(ident, ElfMagic, 4) != 0)
        return failure(Error::NotElf, "not an ELF file");
    ZElf64Header header;
    // The class and byte order decide how the rest is laid out, so they are checked before the
    // full header is read. A small 32-bit file is thus called unsupported, not truncated.
    if (!source.read(0, &header, 16))
        return failure(Error::DamagedElf, "ELF identification is truncated");
    if (header.ident[4] != ElfClass64 || header.ident[5] != ElfDataLittleEndian)
        return failure(Error::UnsupportedElf, "not a 64-bit little-endian ELF file");
    if (!source.read(0, &header, sizeof header))
        return failure(Error::DamagedElf, "ELF header is truncated");
    if (header.ident[6] != ElfCurrentVersion || header.version != ElfCurrentVersion)
        return failure(Error::DamagedElf, "unknown ELF version");

    if (header.shoff == 0)
        return failure(Error::NoMetaDataSection, "ELF file has no section table, so no metadata section");
    // sectionAt steps through the table by the size of our struct, so any other entry size would
    // make it read from the wrong places.
    if (header.shentsize != sizeof(ZElf64SectionHeader))
        return failure(Error::DamagedElf, "ELF section header size is " + std::to_string(header.shentsize));

    // Entry 3 of a table at offset 4096 is read at 4096 + 3 * 64 = 4288. The sum is not checked
    // for wrapping here, so the caller must first have shown that the entry lies inside the
    // source.
    auto sectionAt = [&](std::uint64_t index, ZElf64SectionHeader &out) {
        return source.read(header.shoff + index * sizeof out, &out, sizeof out);
    };

    // With more sections than the 16-bit fields hold, the count and the name-table index
    // live in the first section header.
    std::uint64_t count = header.shnum;
    std::uint64_t namesIndex = header.shstrndx;
    // For example, shnum 0 with a size of 70000 in section 0 means 70000 sections. Each field is
    // replaced only if it holds its own escape value.
    if (count == 0 || namesIndex == SectionIndexExtended) {
        ZElf64SectionHeader first;
        if (!rangeInside(header.shoff, sizeof first, source.size()) || !sectionAt(0, first))
            return failure(Error::DamagedElf, "ELF section table lies outside the file");
        if (count == 0)
            count = first.size;
        if (namesIndex == SectionIndexExtended)
            namesIndex = first.link;
    } else if (namesIndex >= SectionIndexReserveLow) {
        return failure(Error::DamagedElf, "ELF section name table index is reserved");
    }
    if (count == 0)
        return failure(Error::NoMetaDataSection, "ELF file has no sections, so no metadata section");
    // Must come before the multiplication below: at most 2^20 entries of 64 bytes make 64 MiB,
    // which cannot overflow.
    if (count > MaxSectionCount)
        return failure(Error::DamagedElf, "ELF file claims " + std::to_string(count) + " sections");
    if (!rangeInside(header.shoff, count * sizeof(ZElf64SectionHeader), source.size()))
        return failure(Error::DamagedElf, "ELF section table lies outside the file");
    // Index 0 is the reserved null section, so it cannot name a string table.
    if (namesIndex == 0 || namesIndex >= count)
        return failure(Error::DamagedElf, "ELF section name table index is out of range");

    ZElf64SectionHeader namesHeader;
    if (!sectionAt(namesIndex, namesHeader))
        return failure(Error::DamagedElf, "ELF section table cannot be read");
    if (namesHeader.type != SectionTypeStringTable)
        return failure(Error::DamagedElf, "ELF section name table is not a string table");
    if (namesHeader.size > MaxNameTableSize || !rangeInside(namesHeader.offset, namesHeader.size, source.size()))
        return failure(Error::DamagedElf, "ELF section name table lies outside the file");
    std::string names(std::size_t(namesHeader.size), '\0');
    if (!source.read(namesHeader.offset, names.data(), names.size()))
        return failure(Error::DamagedElf, "ELF section name table cannot be read");

    const std::string_view wanted = ZePluginMetaDataSectionName;
    bool found = false;
    ZElf64SectionHeader metaHeader{};
    // Starts after the null section and goes on after a match, so that a second metadata section
    // is noticed instead of the first silently winning.
    for (std::uint64_t i = 1; i < count; ++i) {
        ZElf64SectionHeader section;
        if (!sectionAt(i, section))
            return failure(Error::DamagedElf, "ELF section table cannot be read");
        // Also refuses every section when the name table is empty, and keeps the search below
        // starting inside the table.
        if (section.name >= names.size())
            return failure(Error::DamagedElf, "ELF section " + std::to_string(i) + " has its name outside the name table");
        const std::size_t end = names.find('\0', section.name);
        if (end == std::string::npos)
            return failure(Error::DamagedElf, "ELF section " + std::to_string(i) + " has an unterminated name");
        // Compares the whole name up to its terminator, so a section whose name merely begins with
        // the wanted one does not match.
        if (std::string_view(names).substr(section.name, end - section.name) != wanted)
            continue;
        if (found)
            return failure(Error::DamagedElf, "ELF file has more than one metadata section");
        found = true;
        metaHeader = section;
    }
    if (!found)
        return failure(Error::NoMetaDataSection, "ELF file has no " + std::string(wanted) + " section");
    // Such a section takes no room in the file, so its offset and size describe no stored bytes.
    if (metaHeader.type == SectionTypeNoBits)
        return failure(Error::DamagedElf, "metadata section has no contents in the file");
    if (!rangeInside(metaHeader.offset, metaHeader.size, source.size()))
        return failure(Error::DamagedElf, "metadata section lies outside the file");
    // Checked before the buffer below is allocated, since the size comes from the file.
    if (metaHeader.size > MaxMetaDataSectionSize)
        return failure(Error::TooLarge, "metadata section is too large (" + std::to_string(metaHeader.size) + " bytes)");

    std::vector<unsigned char> block(std::size_t(metaHeader.size));
    if (!source.read(metaHeader.offset, block.data(), block.size()))
        return failure(Error::DamagedElf, "metadata section cannot be read");
    // The length test comes first so that memcmp cannot run past a short or empty block.
    if (block.size() < sizeof ZePluginMetaDataMagic ||
        std::memcmp(block.data(), ZePluginMetaDataMagic, sizeof ZePluginMetaDataMagic) != 0)
        return failure(Error::BadMagic, "metadata section does not start with the metadata magic");
    return zDecodePluginMetaData(block.data() + sizeof ZePluginMetaDataMagic,
                                 block.size() - sizeof ZePluginMetaDataMagic);
}

} // namespace

// Reads `data` only during the call. Null data is treated as an empty file and gives NotElf.
ZPluginMetaDataResult zReadPluginMetaDataFromElf(const unsigned char *data, std::size_t size) {
    return readFromSource(MemorySource(data, size));
}

// Once the file is open, every outcome is stored in `result` instead of returned at once, so the
// single close below covers them all.
ZPluginMetaDataResult zReadPluginMetaDataFromFile(const std::string &path) {
    if (path.empty())
        return failure(Error::FileError, "no file name given");
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failure(Error::FileError, "cannot open " + path + ": " + std::strerror(errno));
    struct stat info {};
    ZPluginMetaDataResult result;
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // then read even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0)
        result = failure(Error::FileError, "cannot inspect " + path + ": " + std::strerror(errno));
    else if (!S_ISREG(info.st_mode))
        result = failure(Error::FileError, path + " is not a regular file");
    else
        result = readFromSource(FileSource(fd, std::uint64_t(info.st_size)));
    ::close(fd);
    // readFromSource knows no file name, so the path is put in front of its message here.
    if (!result.ok())
        result.errorString = path + ": " + result.errorString;
    return result;
}
