// ZTavoStylePlugin: the base of style plugins. A style names itself, fills a theme when it is
// applied, and refreshes it when the system's look changes.
#pragma once

#include "ze/dek/zdekextensionplugin.h"
#include "ze/tavo/ztavotheme.h"

class ZTavoStylePlugin : public ZDekExtensionPlugin {
    ZE_OBJECT
public:
    explicit ZTavoStylePlugin(ZObject *parent = nullptr);
    ~ZTavoStylePlugin() override;
    int ze_metacall(ZMetaObject::Call call, int index, void **argv) override;

    void registerTypes(const char *uri) override;
    void unregisterTypes() override;

    virtual ZString styleName() const = 0;
    virtual void setUpTheme(ZTavoTheme *theme) = 0;
    virtual void refreshTheme() = 0;
};
