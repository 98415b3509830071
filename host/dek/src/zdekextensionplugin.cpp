/*
 * Gives extension plugins their base behaviour: registering types, unregistering them and
 * initializing an engine all do nothing here and ignore their arguments.
 */
#include "ze/dek/zdekextensionplugin.h"

ZDekEngineExtensionInterface::~ZDekEngineExtensionInterface() = default;
void ZDekEngineExtensionInterface::initializeEngine(ZDekEngine *, const char *) {}

const ZMetaObject ZDekExtensionPlugin::staticMetaObject(
    {.className = "ZDekExtensionPlugin", .superClass = &ZObject::staticMetaObject});
ZE_OBJECT_IMPL(ZDekExtensionPlugin, ZObject)

ZDekExtensionPlugin::ZDekExtensionPlugin(ZObject *parent) : ZObject(parent) {}
ZDekExtensionPlugin::~ZDekExtensionPlugin() = default;
// The meta-object above declares no methods or properties, so the index goes to ZObject unchanged,
// with no offset to subtract.
int ZDekExtensionPlugin::ze_metacall(ZMetaObject::Call call, int index, void **argv) {
    return ZObject::ze_metacall(call, index, argv);
}
void ZDekExtensionPlugin::registerTypes(const char *) {}
void ZDekExtensionPlugin::unregisterTypes() {}
void ZDekExtensionPlugin::initializeEngine(ZDekEngine *, const char *) {}
