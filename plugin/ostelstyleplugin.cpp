#include "ostelstyleplugin.h"

#include "ostelpalette.h"
#include "registration.h"

#include "ze/zconfig.h"
#include "ze/zpluginloader.h"

#include <array>
#include <cstring>
#include <string_view>

// --- Plugin metadata -------------------------------------------------------------------------
// The block the host's loader reads without running any code: magic, four header bytes, and an
// indefinite-length CBOR map {2: interface id, 3: class name, "uri": [module uri]}.
namespace {
constexpr std::string_view pluginClassName = "ZeTavoControls2OstelStylePlugin";
constexpr std::string_view interfaceId = ZeDekExtensionInterfaceId;

constexpr size_t cborTextSize(size_t n) { return (n < 24 ? 1 : n < 256 ? 2 : 3) + n; }
constexpr size_t cborMapSize = 1 + (1 + cborTextSize(interfaceId.size())) + (1 + cborTextSize(pluginClassName.size())) +
                               (cborTextSize(3) + 1 + cborTextSize(std::string_view(OstelModuleUri).size())) + 1;
constexpr size_t metaDataSize = 12 + 4 + cborMapSize;

template <size_t N> struct Writer {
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

constexpr std::array<unsigned char, metaDataSize> buildMetaData() {
    Writer<metaDataSize> w;
    for (char c : std::string_view(ZePluginMetaDataMagic, 12)) w.byte(static_cast<unsigned char>(c));
    w.byte(ZePluginMetaDataFormatVersion);
    w.byte(ZE_VERSION_MAJOR);
    w.byte(ZE_VERSION_MINOR);
    w.byte(ZePluginArchRequirement);
    w.byte(0xBF); // map of indefinite length
    w.byte(0x02);
    w.text(interfaceId);
    w.byte(0x03);
    w.text(pluginClassName);
    w.text("uri");
    w.byte(0x81); // array of one
    w.text(OstelModuleUri);
    w.byte(0xFF); // break
    if (w.at != metaDataSize) throw "metadata size mismatch";
    return w.bytes;
}
} // namespace

__attribute__((section(".zemetadata"), used, aligned(1)))
static const std::array<unsigned char, metaDataSize> ostelPluginMetaData = buildMetaData();

extern "C" __attribute__((visibility("default"))) ZPluginMetaDataV2 ze_plugin_query_metadata_v2() {
    return {ostelPluginMetaData.data() + 12, metaDataSize - 12};
}

// --- Plugin instance -------------------------------------------------------------------------
namespace {
// Two words: the object's shared count block and the object. Empty when the block is missing,
// the object is gone (strong count 0) or the pointer is null.
struct WeakObjectReference {
    ZeSharedPointer::ExternalRefCountData *d = nullptr;
    ZObject *value = nullptr;
    constexpr WeakObjectReference() = default;
    ~WeakObjectReference() { ZeSharedPointer::ExternalRefCountData::release(d); }
    bool isEmpty() const { return !d || d->strongref.load() == 0 || !value; }
};
} // namespace

extern "C" __attribute__((visibility("default"))) ZObject *ze_plugin_instance() {
    static WeakObjectReference instance; // its exit-time release is registered on first use
    if (instance.isEmpty()) {
        ZObject *object = new ZeTavoControls2OstelStylePlugin(nullptr);
        ZeSharedPointer::ExternalRefCountData *block = ZeSharedPointer::ExternalRefCountData::getAndRef(object);
        ZeSharedPointer::ExternalRefCountData *previous = instance.d;
        instance.d = block;
        instance.value = object;
        ZeSharedPointer::ExternalRefCountData::release(previous);
    }
    return instance.d && instance.d->strongref.load() != 0 ? instance.value : nullptr;
}

// --- Plugin class ----------------------------------------------------------------------------
namespace {
void pluginStaticMetacall(ZObject *, ZMetaObject::Call, int, void **) {}
} // namespace

const ZMetaObject ZeTavoControls2OstelStylePlugin::staticMetaObject({
    .className = "ZeTavoControls2OstelStylePlugin",
    .superClass = &ZTavoStylePlugin::staticMetaObject,
    .revision = 12,
    .staticMetacall = &pluginStaticMetacall,
});

ZeTavoControls2OstelStylePlugin::ZeTavoControls2OstelStylePlugin(ZObject *parent) : ZTavoStylePlugin(parent) {
    // Keeps the registration function referenced from the plugin class, without calling it.
    void (*volatile registration)() = &dek_register_types_ZeTavo_Controls_Ostel;
    (void)registration;
}

const ZMetaObject *ZeTavoControls2OstelStylePlugin::metaObject() const {
    const ZMetaObject *dyn = objectData()->dynamicMetaObject;
    return dyn ? dyn : &staticMetaObject;
}

void *ZeTavoControls2OstelStylePlugin::ze_metacast(const char *className) {
    if (!className) return nullptr;
    if (std::strcmp(className, "ZeTavoControls2OstelStylePlugin") == 0) return static_cast<void *>(this);
    return ZTavoStylePlugin::ze_metacast(className);
}

int ZeTavoControls2OstelStylePlugin::ze_metacall(ZMetaObject::Call call, int index, void **argv) {
    return ZTavoStylePlugin::ze_metacall(call, index, argv);
}

ZString ZeTavoControls2OstelStylePlugin::styleName() const { return ZStringLiteral("Ostel"); }

void ZeTavoControls2OstelStylePlugin::setUpTheme(ZTavoTheme *theme) { initializeOstelPalette(theme); }

void ZeTavoControls2OstelStylePlugin::refreshTheme() {}
