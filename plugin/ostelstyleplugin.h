// ZeTavoControls2OstelStylePlugin: the plugin object the host obtains through ze_plugin_instance.
#pragma once

#include "ze/controls/ztavostyleplugin.h"

class ZeTavoControls2OstelStylePlugin : public ZTavoStylePlugin {
    ZE_OBJECT
public:
    explicit ZeTavoControls2OstelStylePlugin(ZObject *parent = nullptr);

    int ze_metacall(ZMetaObject::Call call, int index, void **argv) override;

    ZString styleName() const override;
    // The theme is dereferenced without a check, so it must not be null.
    void setUpTheme(ZTavoTheme *theme) override;
    // The body is empty, so a refresh leaves the palette from setUpTheme in place.
    void refreshTheme() override;
};
