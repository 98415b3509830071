// The plugin object and exports of ZeTavo.Controls.impl.
#include "ze/impl/zcontrolsimpltypes.h"

#include "ze/dek/zdekextensionplugin.h"
#include "ze/zpluginmetadatawriter.h"

class ZeTavoControlsImplPlugin : public ZDekExtensionPlugin {
    ZE_OBJECT
public:
    explicit ZeTavoControlsImplPlugin(ZObject *parent = nullptr) : ZDekExtensionPlugin(parent) {}
};

const ZMetaObject ZeTavoControlsImplPlugin::staticMetaObject(
    ZClassDecl("ZeTavoControlsImplPlugin", &ZDekExtensionPlugin::staticMetaObject).data());
ZE_OBJECT_IMPL(ZeTavoControlsImplPlugin, ZDekExtensionPlugin)

__attribute__((section(".zemetadata"), used, aligned(1)))
static const auto controlsImplMetaData = ZE_PLUGIN_METADATA("ZeTavoControlsImplPlugin", ZeControlsImplUri);

extern "C" __attribute__((visibility("default"))) ZPluginMetaDataV2 ze_plugin_query_metadata_v2() {
    return {controlsImplMetaData.data() + sizeof(ZePluginMetaDataMagic),
            controlsImplMetaData.size() - sizeof(ZePluginMetaDataMagic)};
}

// One plugin object, made again when the host has destroyed the previous one.
extern "C" __attribute__((visibility("default"))) ZObject *ze_plugin_instance() {
    static ZPointer<ZObject> instance;
    if (instance.isNull()) instance = new ZeTavoControlsImplPlugin(nullptr);
    return instance.data();
}
