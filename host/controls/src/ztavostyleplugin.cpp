/*
 * Passes meta-calls and type registration straight on to ZDekExtensionPlugin, leaving the style
 * name and theme functions to each concrete style.
 */
#include "ze/controls/ztavostyleplugin.h"

// Only the base's address is taken, so the base meta-object may be constructed after this one.
const ZMetaObject ZTavoStylePlugin::staticMetaObject(
    {.className = "ZTavoStylePlugin", .superClass = &ZDekExtensionPlugin::staticMetaObject});
ZE_OBJECT_IMPL(ZTavoStylePlugin, ZDekExtensionPlugin)

ZTavoStylePlugin::ZTavoStylePlugin(ZObject *parent) : ZDekExtensionPlugin(parent) {}
ZTavoStylePlugin::~ZTavoStylePlugin() = default;
int ZTavoStylePlugin::ze_metacall(ZMetaObject::Call call, int index, void **argv) {
    return ZDekExtensionPlugin::ze_metacall(call, index, argv);
}
void ZTavoStylePlugin::registerTypes(const char *uri) { ZDekExtensionPlugin::registerTypes(uri); }
// Unlike registerTypes, this does not call the base; a style with something to undo overrides it.
void ZTavoStylePlugin::unregisterTypes() {}
