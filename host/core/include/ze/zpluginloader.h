// Plugin loader of libZe6Core: reads a plugin's metadata block from its shared-library file
// without running any of its code, checks it against this host, then opens the library and
// hands out its plugin object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZObject;

// Interface identifier under which the Dek engine's extension plugins announce themselves.
inline constexpr char ZeDekExtensionInterfaceId[] = "org.zeframework.Ze.DekExtensionInterface/1.0";
static_assert(sizeof(ZeDekExtensionInterfaceId) - 1 == 44);

// Name of the read-only section that carries the metadata block in a plugin library.
inline constexpr char ZePluginMetaDataSectionName[] = ".zemetadata";

// The block starts with these 12 ASCII bytes (no terminator).
inline constexpr char ZePluginMetaDataMagic[12] = {'Z', 'E', 'M', 'E', 'T', 'A', 'D', 'A', 'T', 'A', ' ', '!'};

inline constexpr std::uint8_t ZePluginMetaDataFormatVersion = 1;
// Architecture-requirement value of this build; a plugin built for another one is refused.
inline constexpr std::uint8_t ZePluginArchRequirement = 2;

// The four bytes after the magic; the CBOR map follows them directly.
struct ZPluginMetaDataHeader {
    std::uint8_t formatVersion;
    std::uint8_t hostMajor;
    std::uint8_t hostMinor;
    std::uint8_t archRequirement;
};
static_assert(sizeof(ZPluginMetaDataHeader) == 4);
static_assert(offsetof(ZPluginMetaDataHeader, formatVersion) == 0);
static_assert(offsetof(ZPluginMetaDataHeader, hostMajor) == 1);
static_assert(offsetof(ZPluginMetaDataHeader, hostMinor) == 2);
static_assert(offsetof(ZPluginMetaDataHeader, archRequirement) == 3);

// Fixed prefix of the block as it sits in the section.
struct ZPluginMetaDataBlockPrefix {
    char magic[12];
    ZPluginMetaDataHeader header;
};
static_assert(sizeof(ZPluginMetaDataBlockPrefix) == 16);
static_assert(offsetof(ZPluginMetaDataBlockPrefix, magic) == 0);
static_assert(offsetof(ZPluginMetaDataBlockPrefix, header) == 12);

// CBOR map keys of the block.
inline constexpr std::uint64_t ZePluginMetaDataKeyInterfaceId = 2;
inline constexpr std::uint64_t ZePluginMetaDataKeyClassName = 3;
inline constexpr char ZePluginMetaDataKeyUri[] = "uri";

// What `ze_plugin_query_metadata_v2` returns: the header bytes (the block after its magic) and
// the length of header plus CBOR map.
struct ZPluginMetaDataV2 {
    const unsigned char *data;
    std::size_t size;
};
static_assert(sizeof(ZPluginMetaDataV2) == 2 * sizeof(void *));
static_assert(offsetof(ZPluginMetaDataV2, size) == sizeof(void *));

using ZPluginQueryMetaDataFunction = ZPluginMetaDataV2 (*)();
using ZPluginInstanceFunction = ZObject *(*)();
inline constexpr char ZePluginQueryMetaDataSymbol[] = "ze_plugin_query_metadata_v2";
inline constexpr char ZePluginInstanceSymbol[] = "ze_plugin_instance";

struct ZPluginMetaData {
    std::uint8_t formatVersion = 0;
    std::uint8_t hostMajor = 0;
    std::uint8_t hostMinor = 0;
    std::uint8_t archRequirement = 0;
    std::string iid;
    std::string className;
    std::vector<std::string> uris;

    bool operator==(const ZPluginMetaData &) const = default;
};

enum class ZPluginMetaDataError {
    None,
    Truncated,                // input ends inside the header or inside the CBOR item
    TooLarge,                 // far larger than any metadata block; not decoded
    UnsupportedFormatVersion, // header byte 0 is not ZePluginMetaDataFormatVersion
    IncompatibleHostVersion,  // built for another major version or a newer minor one
    UnsupportedArchitecture,  // header byte 3 is not ZePluginArchRequirement
    MalformedCbor,            // not well-formed CBOR, text that is not UTF-8, or nested too deeply
    TrailingData,             // bytes after the CBOR map
    NotAMap,                  // the CBOR item is not a map
    DuplicateKey,             // a known key appears twice
    BadInterfaceId,           // key 2 missing, not a text string, or empty
    BadClassName,             // key 3 missing, not a text string, or empty
    BadUriList,               // "uri" is not an array of non-empty text strings
    FileError,                // the file cannot be opened or read, or is not a regular file
    NotElf,                   // no ELF identification
    UnsupportedElf,           // ELF, but not 64-bit in this host's byte order
    DamagedElf,               // a header, the section table or the name table is out of bounds
    NoMetaDataSection,        // no section named ZePluginMetaDataSectionName
    BadMagic,                 // the section does not start with ZePluginMetaDataMagic
};

struct ZPluginMetaDataResult {
    ZPluginMetaDataError error = ZPluginMetaDataError::None;
    std::string errorString;          // empty on success
    ZPluginMetaData metaData;         // filled only on success
    std::vector<unsigned char> bytes; // header plus CBOR map as read, filled only on success

    bool ok() const { return error == ZPluginMetaDataError::None; }
};

// Decodes a metadata block without its magic: the four header bytes, then the CBOR map.
ZPluginMetaDataResult zDecodePluginMetaData(const unsigned char *data, std::size_t size);

// Finds the metadata section in an ELF64 image held in memory and decodes it.
ZPluginMetaDataResult zReadPluginMetaDataFromElf(const unsigned char *data, std::size_t size);

// The same, reading only the needed parts of a library file; the library is not loaded.
ZPluginMetaDataResult zReadPluginMetaDataFromFile(const std::string &path);

// Opens one plugin library. Not thread-safe: one loader belongs to one thread at a time.
// Loaded libraries stay loaded for the life of the process (the destructor does not close
// them); unload() exists for tests.
class ZPluginLoader {
public:
    enum Error {
        NoError,
        FileError,        // no file name, or the file cannot be found
        MetaDataError,    // the file's metadata section is missing or invalid
        WrongInterface,   // the metadata names another interface than ZeDekExtensionInterfaceId
        LoadFailed,       // the dynamic linker refused the library
        MissingExport,    // one of the two plugin exports is absent
        MetaDataMismatch, // the exported metadata differs from the section's
        NotLoaded,        // resolve() or unload() on a loader that holds no library
        SymbolNotFound,
        NoInstance,       // the instance export returned null
    };

    explicit ZPluginLoader(std::string fileName = {});
    ~ZPluginLoader();
    ZPluginLoader(const ZPluginLoader &) = delete;
    ZPluginLoader &operator=(const ZPluginLoader &) = delete;

    const std::string &fileName() const { return m_fileName; }

    bool load();
    bool isLoaded() const { return m_handle != nullptr; }
    bool unload();

    // The metadata from the library's section, decoded; null (with errorString()) when the
    // file has none or it is invalid. Once loaded it has also been checked against the export.
    const ZPluginMetaData *metaData();

    // Loads if needed, then asks the library for its plugin object.
    ZObject *instance();

    void *resolve(const char *symbol);

    Error error() const { return m_error; }
    const std::string &errorString() const { return m_errorString; }

private:
    bool fail(Error error, std::string message);
    bool readMetaData();

    std::string m_fileName;
    std::string m_path; // canonical path: the file that was read is the file that is opened
    void *m_handle = nullptr;
    ZPluginInstanceFunction m_instanceFunction = nullptr;
    bool m_haveMetaData = false;
    ZPluginMetaData m_metaData;
    std::vector<unsigned char> m_metaDataBytes;
    Error m_error = NoError;
    std::string m_errorString;
};
