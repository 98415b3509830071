// Opening a plugin library: its metadata is read from the file and checked before the
// dynamic linker runs any of its code, then compared with what the library itself exports.
#include "ze/zpluginloader.h"

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>

namespace {

// Largest header-plus-map the export may report; a real block is around a hundred bytes.
constexpr std::size_t MaxExportedMetaDataSize = 64 * 1024 + sizeof(ZPluginMetaDataHeader);

std::string lastDlError(const char *fallback) {
    const char *message = ::dlerror();
    return message ? message : fallback;
}

struct RangeQuery {
    ElfW(Addr) base;
    const char *name;
    std::uintptr_t begin;
    std::uintptr_t end;
    bool inside = false;
};

// Whether [begin, end) lies inside one readable loaded segment of the library, so that
// reading the bytes the export points at cannot fault or read another object's memory.
bool rangeInsideLibrary(void *handle, const unsigned char *data, std::size_t size) {
    link_map *map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    if (size > UINTPTR_MAX - begin)
        return false;
    RangeQuery query{map->l_addr, map->l_name, begin, begin + size};
    ::dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *opaque) -> int {
            auto *q = static_cast<RangeQuery *>(opaque);
            if (info->dlpi_addr != q->base || !info->dlpi_name || std::strcmp(info->dlpi_name, q->name) != 0)
                return 0;
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_R))
                    continue;
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (q->begin >= start && q->end <= start + segment.p_memsz)
                    q->inside = true;
            }
            return 1;
        },
        &query);
    return query.inside;
}

} // namespace

ZPluginLoader::ZPluginLoader(std::string fileName) : m_fileName(std::move(fileName)) {}

// The framework never unloads plugins: objects and types they registered may outlive the loader.
ZPluginLoader::~ZPluginLoader() = default;

bool ZPluginLoader::fail(Error error, std::string message) {
    m_error = error;
    m_errorString = std::move(message);
    return false;
}

bool ZPluginLoader::readMetaData() {
    if (m_haveMetaData)
        return true;
    if (m_fileName.empty())
        return fail(FileError, "no plugin file name given");
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(m_fileName, ec);
    if (ec)
        return fail(FileError, "cannot find plugin " + m_fileName + ": " + ec.message());
    m_path = canonical.string();

    ZPluginMetaDataResult result = zReadPluginMetaDataFromFile(m_path);
    if (!result.ok())
        return fail(result.error == ZPluginMetaDataError::FileError ? FileError : MetaDataError,
                    "plugin metadata of " + m_fileName + " is unusable: " + result.errorString);
    m_metaData = std::move(result.metaData);
    m_metaDataBytes = std::move(result.bytes);
    m_haveMetaData = true;
    return true;
}

const ZPluginMetaData *ZPluginLoader::metaData() {
    return readMetaData() ? &m_metaData : nullptr;
}

bool ZPluginLoader::load() {
    if (m_handle)
        return true;
    if (!readMetaData())
        return false;
    if (m_metaData.iid != ZeDekExtensionInterfaceId)
        return fail(WrongInterface, "plugin " + m_fileName + " implements \"" + m_metaData.iid + "\", not \"" +
                                        ZeDekExtensionInterfaceId + "\"");

    // A path with a slash, so the linker opens exactly the file whose metadata was checked
    // instead of searching its library path.
    ::dlerror();
    void *handle = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(LoadFailed, "cannot load plugin " + m_fileName + ": " + lastDlError("unknown error"));

    auto refuse = [&](Error error, std::string message) {
        ::dlclose(handle);
        return fail(error, "plugin " + m_fileName + " refused: " + message);
    };
    auto query = reinterpret_cast<ZPluginQueryMetaDataFunction>(::dlsym(handle, ZePluginQueryMetaDataSymbol));
    if (!query)
        return refuse(MissingExport, std::string("it does not export ") + ZePluginQueryMetaDataSymbol);
    auto instanceFunction = reinterpret_cast<ZPluginInstanceFunction>(::dlsym(handle, ZePluginInstanceSymbol));
    if (!instanceFunction)
        return refuse(MissingExport, std::string("it does not export ") + ZePluginInstanceSymbol);

    // The export and the section must describe the same plugin; the sizes are compared
    // first so that a wrong size never makes us read past the block.
    const ZPluginMetaDataV2 exported = query();
    if (exported.data == nullptr || exported.size != m_metaDataBytes.size() || exported.size > MaxExportedMetaDataSize)
        return refuse(MetaDataMismatch, "its exported metadata (" + std::to_string(exported.size) +
                                            " bytes) differs from its metadata section (" +
                                            std::to_string(m_metaDataBytes.size()) + " bytes)");
    if (!rangeInsideLibrary(handle, exported.data, exported.size))
        return refuse(MetaDataMismatch, "its exported metadata does not lie inside the library");
    if (std::memcmp(exported.data, m_metaDataBytes.data(), exported.size) != 0)
        return refuse(MetaDataMismatch, "its exported metadata differs from its metadata section");

    m_handle = handle;
    m_instanceFunction = instanceFunction;
    m_error = NoError;
    m_errorString.clear();
    return true;
}

bool ZPluginLoader::unload() {
    if (!m_handle)
        return fail(NotLoaded, "plugin " + m_fileName + " is not loaded");
    void *handle = m_handle;
    m_handle = nullptr;
    m_instanceFunction = nullptr;
    ::dlerror();
    if (::dlclose(handle) != 0)
        return fail(LoadFailed, "cannot unload plugin " + m_fileName + ": " + lastDlError("unknown error"));
    return true;
}

ZObject *ZPluginLoader::instance() {
    if (!load())
        return nullptr;
    // Asked each time: the plugin keeps its one object and makes a new one only after the
    // host has destroyed the old, so a cached pointer could dangle.
    ZObject *object = m_instanceFunction();
    if (!object)
        fail(NoInstance, "plugin " + m_fileName + " returned no plugin object");
    return object;
}

void *ZPluginLoader::resolve(const char *symbol) {
    if (!m_handle) {
        fail(NotLoaded, "plugin " + m_fileName + " is not loaded");
        return nullptr;
    }
    if (!symbol || !*symbol) {
        fail(SymbolNotFound, "no symbol name given");
        return nullptr;
    }
    ::dlerror();
    void *address = ::dlsym(m_handle, symbol);
    if (!address) {
        fail(SymbolNotFound, "cannot resolve " + std::string(symbol) + " in plugin " + m_fileName + ": " +
                                 lastDlError("symbol not found"));
        return nullptr;
    }
    return address;
}
