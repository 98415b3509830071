// ZDekExtensionPlugin: the base of plugins that add modules to the engine. The extension interface
// is a second base, so that the plugin loader can reach it from the plugin object.
#pragma once

#include "ze/zobject.h"

class ZDekEngine;

class ZDekEngineExtensionInterface {
public:
    virtual ~ZDekEngineExtensionInterface();
    virtual void registerTypes(const char *uri) = 0;
    virtual void initializeEngine(ZDekEngine *engine, const char *uri);
};

class ZDekExtensionPlugin : public ZObject, public ZDekEngineExtensionInterface {
    ZE_OBJECT
public:
    explicit ZDekExtensionPlugin(ZObject *parent = nullptr);
    ~ZDekExtensionPlugin() override;
    int ze_metacall(ZMetaObject::Call call, int index, void **argv) override;

    // Registration happens through the module's registration object; nothing to do here.
    void registerTypes(const char *uri) override;
    virtual void unregisterTypes();
    void initializeEngine(ZDekEngine *engine, const char *uri) override;
};
