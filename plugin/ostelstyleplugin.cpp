#include "ostelstyleplugin.h"

#include "ostelpalette.h"
#include "registration.h"

#include "ze/zpluginmetadatawriter.h"

#include <string_view>

// --- Plugin metadata -------------------------------------------------------------------------
// The block the host's loader reads without running any code.
ZE_PLUGIN_METADATA_SECTION static const auto ostelPluginMetaData = ZE_PLUGIN_METADATA("ZeTavoControls2OstelStylePlugin", OstelModuleUri);

extern "C" __attribute__((visibility("default"))) ZPluginMetaDataV2 ze_plugin_query_metadata_v2() {
    return {ostelPluginMetaData.data() + 12, ostelPluginMetaData.size() - 12};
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

ZE_OBJECT_IMPL(ZeTavoControls2OstelStylePlugin, ZTavoStylePlugin)

int ZeTavoControls2OstelStylePlugin::ze_metacall(ZMetaObject::Call call, int index, void **argv) {
    return ZTavoStylePlugin::ze_metacall(call, index, argv);
}

ZString ZeTavoControls2OstelStylePlugin::styleName() const { return ZStringLiteral("Ostel"); }

void ZeTavoControls2OstelStylePlugin::setUpTheme(ZTavoTheme *theme) { initializeOstelPalette(theme); }

void ZeTavoControls2OstelStylePlugin::refreshTheme() {}
