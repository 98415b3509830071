// The plugin object and exports of a host module whose types are native (the implementation
// modules): a class derived from ZDekExtensionPlugin, its metadata section, ze_plugin_instance and
// ze_plugin_query_metadata_v2. Use once per plugin, at namespace scope:
//   ZE_DEK_MODULE_PLUGIN(ZeTavoControlsImplPlugin, "ZeTavo.Controls.impl")
#pragma once

#include "ze/dek/zdekextensionplugin.h"
#include "ze/zpluginmetadatawriter.h"

#define ZE_DEK_MODULE_PLUGIN(PluginClass, moduleUri)                                                   \
    class PluginClass : public ZDekExtensionPlugin {                                                   \
        ZE_OBJECT                                                                                      \
    public:                                                                                            \
        explicit PluginClass(ZObject *parent = nullptr) : ZDekExtensionPlugin(parent) {}               \
    };                                                                                                 \
    const ZMetaObject PluginClass::staticMetaObject(                                                   \
        ZClassDecl(#PluginClass, &ZDekExtensionPlugin::staticMetaObject).data());                      \
    ZE_OBJECT_IMPL(PluginClass, ZDekExtensionPlugin)                                                   \
    ZE_PLUGIN_METADATA_SECTION static const auto zePluginMetaData = ZE_PLUGIN_METADATA(#PluginClass, moduleUri); \
    extern "C" __attribute__((visibility("default"))) ZPluginMetaDataV2 ze_plugin_query_metadata_v2() {  \
        return {zePluginMetaData.data() + sizeof(ZePluginMetaDataMagic),                                \
                zePluginMetaData.size() - sizeof(ZePluginMetaDataMagic)};                               \
    }                                                                                                  \
    /* One plugin object, made again when the host has destroyed the previous one. */                  \
    extern "C" __attribute__((visibility("default"))) ZObject *ze_plugin_instance() {                  \
        static ZPointer<ZObject> instance;                                                             \
        if (instance.isNull()) instance = new PluginClass(nullptr);                                    \
        return instance.data();                                                                        \
    }
