// Decoding of the plugin metadata block: four header bytes, then one CBOR map.
#include "ze/zpluginloader.h"
#include "ze/zconfig.h"

#include <cbor.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace {

using Error = ZPluginMetaDataError;

// A real block is around a hundred bytes; anything this large is not one.
constexpr std::size_t MaxCborSize = 64 * 1024;
// The map holds an array of strings: three levels. Deeper input is refused before libcbor
// builds (and later frees, recursively) a tree of it.
constexpr int MaxCborDepth = 16;

// Builds a fresh result, so a caller that gets an error sees none of the metadata decoded before
// it.
ZPluginMetaDataResult failure(Error error, std::string message) {
    ZPluginMetaDataResult result;
    result.error = error;
    result.errorString = std::move(message);
    return result;
}

// Takes the sequence length from each lead byte, gathers the code point from the continuation
// bytes and then checks its range. `minimum` is the smallest code point that needs that length: C0
// AF yields 0x2F, below 0x80, and is refused as overlong.
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // i is below the size here, so the subtraction cannot wrap, and the loop below may read
        // all the continuation bytes.
        if (length > text.size() - i)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (cont & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Well-formedness scan run before libcbor sees the bytes. libcbor allocates the element
// array of a definite-length array or map from the declared count, so a five-byte input
// could ask for gigabytes; here every declared count is checked against the bytes left.
// Text must be UTF-8 here already, so that the answer does not depend on the libcbor version.
class CborScanner {
public:
    enum Status { Ok, Truncated, Malformed };

    CborScanner(const unsigned char *data, std::size_t size) : m_data(data), m_size(size) {}

    // Consumes one item with everything nested in it and leaves m_pos just past it. The outermost
    // item has depth 0, so depth 16 is still accepted and 17 is refused; this also bounds the
    // scanner's own recursion.
    Status scanItem(int depth) {
        if (depth > MaxCborDepth)
            return Malformed;
        unsigned major = 0;
        std::uint64_t arg = 0;
        bool indefinite = false;
        if (Status s = readHead(major, arg, indefinite); s != Ok)
            return s;
        switch (major) {
        case 0: // unsigned integer
        case 1: // negative integer
            return indefinite ? Malformed : Ok;
        case 2: // byte string
        case 3: // text string
            if (!indefinite)
                return skipString(major, arg);
            // Chunks follow until a break: 7F 62 61 62 61 63 FF holds "ab" and "c". Each chunk is
            // checked for UTF-8 by itself, so a character split across two chunks is refused.
            for (;;) {
                // peekBreak reads without a bounds check, so this test has to come before it.
                if (atEnd())
                    return Truncated;
                if (peekBreak())
                    return Ok;
                unsigned chunkMajor = 0;
                bool chunkIndefinite = false;
                if (Status s = readHead(chunkMajor, arg, chunkIndefinite); s != Ok)
                    return s;
                if (chunkMajor != major || chunkIndefinite)
                    return Malformed;
                if (Status s = skipString(major, arg); s != Ok)
                    return s;
            }
        case 4: // array
        case 5: { // map
            const std::uint64_t perEntry = major == 5 ? 2 : 1;
            if (indefinite) {
                for (;;) {
                    if (atEnd())
                        return Truncated;
                    if (peekBreak())
                        return Ok;
                    // A break where a map value belongs fails as an item of its own.
                    for (std::uint64_t i = 0; i < perEntry; ++i)
                        if (Status s = scanItem(depth + 1); s != Ok)
                            return s;
                }
            }
            // Every item takes at least one byte.
            if (arg > (m_size - m_pos) / perEntry)
                return Truncated;
            // The check above keeps arg * perEntry within the bytes left, so the product cannot
            // overflow. A2 declares two entries and scans four items.
            for (std::uint64_t i = 0; i < arg * perEntry; ++i)
                if (Status s = scanItem(depth + 1); s != Ok)
                    return s;
            return Ok;
        }
        case 6: // tag: one item follows
            // A tag uses up a level of depth, so a long chain of tags cannot recurse without
            // limit.
            return indefinite ? Malformed : scanItem(depth + 1);
        default: // 7: simple values and floats; a lone break is not an item
            // readHead has already consumed the bytes of a float as its argument: F9 3C 00
            // advances the position by three.
            return indefinite ? Malformed : Ok;
        }
    }

    std::size_t position() const { return m_pos; }

private:
    bool atEnd() const { return m_pos >= m_size; }

    // Precondition: not at the end. The position moves only when the byte is a break.
    bool peekBreak() {
        if (m_data[m_pos] != 0xFF)
            return false;
        ++m_pos;
        return true;
    }

    // m_pos does not exceed m_size, so the subtraction cannot wrap, and the 64-bit count is
    // compared before it is narrowed.
    Status skip(std::uint64_t count) {
        if (count > m_size - m_pos)
            return Truncated;
        m_pos += std::size_t(count);
        return Ok;
    }

    // The start is kept because skip moves m_pos and the text check needs the range just passed.
    // Byte strings (major type 2) may hold anything.
    Status skipString(unsigned major, std::uint64_t length) {
        const std::size_t start = m_pos;
        if (Status s = skip(length); s != Ok)
            return s;
        if (major == 3 && !isValidUtf8({reinterpret_cast<const char *>(m_data + start), m_pos - start}))
            return Malformed;
        return Ok;
    }

    // Splits the initial byte into a three-bit major type and five bits of additional information,
    // then reads the argument. 19 01 F4 gives major type 0, information 25, two argument bytes and
    // the value 500.
    Status readHead(unsigned &major, std::uint64_t &arg, bool &indefinite) {
        if (atEnd())
            return Truncated;
        const unsigned char initial = m_data[m_pos++];
        major = initial >> 5;
        const unsigned info = initial & 0x1F;
        indefinite = false;
        arg = 0;
        if (info < 24) {
            arg = info;
            return Ok;
        }
        if (info == 31) {
            indefinite = true;
            return Ok;
        }
        if (info > 27)
            return Malformed; // reserved additional-information values
        // Information 24, 25, 26 and 27 mean 1, 2, 4 and 8 bytes, most significant first, so the
        // result fits the 64-bit argument.
        const std::size_t width = std::size_t(1) << (info - 24);
        if (width > m_size - m_pos)
            return Truncated;
        for (std::size_t i = 0; i < width; ++i)
            arg = (arg << 8) | m_data[m_pos++];
        return Ok;
    }

    const unsigned char *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// cbor_decref wants the address of the pointer because it nulls it when the item is freed; here
// that is the local parameter. Dropping the root also releases the keys and values it holds.
struct CborItemDeleter {
    void operator()(cbor_item_t *item) const { cbor_decref(&item); }
};
using CborItem = std::unique_ptr<cbor_item_t, CborItemDeleter>;

// A text string, definite or in chunks; false for any other item.
bool textOf(const cbor_item_t *item, std::string &out) {
    if (!cbor_isa_string(item))
        return false;
    out.clear();
    if (cbor_string_is_definite(item)) {
        out.assign(reinterpret_cast<const char *>(cbor_string_handle(item)), cbor_string_length(item));
    } else {
        cbor_item_t **chunks = cbor_string_chunks_handle(item);
        for (std::size_t i = 0; i < cbor_string_chunk_count(item); ++i)
            out.append(reinterpret_cast<const char *>(cbor_string_handle(chunks[i])), cbor_string_length(chunks[i]));
    }
    return true;
}

// The type test comes first because cbor_get_int is only meant for integer items. A negative
// integer is another type and does not match.
bool isUnsignedKey(const cbor_item_t *key, std::uint64_t value) {
    return cbor_isa_uint(key) && cbor_get_int(key) == value;
}

// Compares the joined text, so a key sent in chunks matches as well.
bool isTextKey(const cbor_item_t *key, std::string_view value) {
    std::string text;
    return cbor_isa_string(key) && textOf(key, text) && text == value;
}

} // namespace

// Goes from cheap to costly checks: size, header fields, byte scan, libcbor, then the entries.
// Later steps rely on the earlier ones, and the first failure is the one reported.
ZPluginMetaDataResult zDecodePluginMetaData(const unsigned char *data, std::size_t size) {
    // Must come first: the size subtractions below would wrap on a block shorter than the header.
    if (data == nullptr || size < sizeof(ZPluginMetaDataHeader))
        return failure(Error::Truncated, "plugin metadata is shorter than its 4-byte header");
    if (size - sizeof(ZPluginMetaDataHeader) > MaxCborSize)
        return failure(Error::TooLarge, "plugin metadata is too large (" + std::to_string(size) + " bytes)");

    // Copied out so that data needs no particular alignment.
    ZPluginMetaDataHeader header;
    std::memcpy(&header, data, sizeof header);
    if (header.formatVersion != ZePluginMetaDataFormatVersion)
        return failure(Error::UnsupportedFormatVersion,
                       "unsupported plugin metadata format version " + std::to_string(header.formatVersion));
    // A plugin built against another major version has another binary interface; one built
    // against a newer minor version may use what this host does not have yet.
    if (header.hostMajor != ZE_VERSION_MAJOR || header.hostMinor > ZE_VERSION_MINOR)
        return failure(Error::IncompatibleHostVersion,
                       "plugin was built for host version " + std::to_string(header.hostMajor) + "." +
                           std::to_string(header.hostMinor) + ", this host is " + std::to_string(ZE_VERSION_MAJOR) +
                           "." + std::to_string(ZE_VERSION_MINOR));
    if (header.archRequirement != ZePluginArchRequirement)
        return failure(Error::UnsupportedArchitecture,
                       "plugin architecture requirement " + std::to_string(header.archRequirement) +
                           " does not match this host's " + std::to_string(ZePluginArchRequirement));

    const unsigned char *cbor = data + sizeof header;
    const std::size_t cborSize = size - sizeof header;
    CborScanner scanner(cbor, cborSize);
    // An empty body after the header ends up as Truncated, since the scan finds no first byte.
    switch (scanner.scanItem(0)) {
    case CborScanner::Ok:
        break;
    case CborScanner::Truncated:
        return failure(Error::Truncated, "plugin metadata ends inside its CBOR map");
    case CborScanner::Malformed:
        return failure(Error::MalformedCbor, "plugin metadata is not well-formed CBOR");
    }
    // The scan stops after one item and does not run past cborSize, so the difference is the exact
    // number of leftover bytes.
    if (scanner.position() != cborSize)
        return failure(Error::TrailingData, std::to_string(cborSize - scanner.position()) +
                                                " unexpected bytes after the plugin metadata map");

    cbor_load_result load{};
    // libcbor can still fail on bytes that passed the scan, for instance when it cannot allocate,
    // so its own result is checked too.
    CborItem root(cbor_load(cbor, cborSize, &load));
    if (!root || load.error.code != CBOR_ERR_NONE)
        return failure(Error::MalformedCbor, "plugin metadata CBOR cannot be decoded");
    if (load.read != cborSize)
        return failure(Error::TrailingData, "unexpected bytes after the plugin metadata map");
    // The scan accepts one item of any type; a lone integer gets this far and is refused here.
    if (!cbor_isa_map(root.get()))
        return failure(Error::NotAMap, "plugin metadata is not a CBOR map");

    ZPluginMetaDataResult result;
    ZPluginMetaData &meta = result.metaData;
    meta.formatVersion = header.formatVersion;
    meta.hostMajor = header.hostMajor;
    meta.hostMinor = header.hostMinor;
    meta.archRequirement = header.archRequirement;

    // libcbor keeps repeated keys as separate pairs, so repeats are tracked here. The two names
    // are required after the loop; the uri list is optional and its flag serves only to catch a
    // repeat.
    bool haveIid = false, haveClassName = false, haveUris = false;
    // The pairs belong to root and are valid while it lives; the strings are copied out of them.
    const cbor_pair *pairs = cbor_map_handle(root.get());
    for (std::size_t i = 0; i < cbor_map_size(root.get()); ++i) {
        const cbor_item_t *key = pairs[i].key;
        const cbor_item_t *value = pairs[i].value;
        if (isUnsignedKey(key, ZePluginMetaDataKeyInterfaceId)) {
            if (haveIid)
                return failure(Error::DuplicateKey, "plugin metadata has the interface identifier twice");
            if (!textOf(value, meta.iid) || meta.iid.empty())
                return failure(Error::BadInterfaceId, "plugin interface identifier is not a non-empty text");
            haveIid = true;
        } else if (isUnsignedKey(key, ZePluginMetaDataKeyClassName)) {
            if (haveClassName)
                return failure(Error::DuplicateKey, "plugin metadata has the class name twice");
            if (!textOf(value, meta.className) || meta.className.empty())
                return failure(Error::BadClassName, "plugin class name is not a non-empty text");
            haveClassName = true;
        } else if (isTextKey(key, ZePluginMetaDataKeyUri)) {
            if (haveUris)
                return failure(Error::DuplicateKey, "plugin metadata has the \"uri\" list twice");
            if (!cbor_isa_array(value))
                return failure(Error::BadUriList, "plugin \"uri\" entry is not an array");
            cbor_item_t **items = cbor_array_handle(value);
            for (std::size_t k = 0; k < cbor_array_size(value); ++k) {
                std::string uri;
                if (!textOf(items[k], uri) || uri.empty())
                    return failure(Error::BadUriList, "plugin \"uri\" list holds an entry that is not a non-empty text");
                meta.uris.push_back(std::move(uri));
            }
            haveUris = true;
        }
        // Other keys are left for later metadata revisions.
    }
    if (!haveIid)
        return failure(Error::BadInterfaceId, "plugin metadata has no interface identifier (key 2)");
    if (!haveClassName)
        return failure(Error::BadClassName, "plugin metadata has no class name (key 3)");

    // Keeps the whole block, header included, and only for metadata that passed the checks above.
    result.bytes.assign(data, data + size);
    return result;
}
