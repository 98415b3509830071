#pragma once

class ZObject;
class ZDekEngine;
class ZJSEngine;

// Registers the module's versions and the `Ostel` singleton with the engine.
extern "C" __attribute__((visibility("default"))) void dek_register_types_ZeTavo_Controls_Ostel();

// Factory of the `Ostel` singleton: a new style object without parent for each engine.
ZObject *createOstelStyle(ZDekEngine *engine, ZJSEngine *scriptEngine);

inline constexpr char OstelModuleUri[] = "ZeTavo.Controls.Ostel";
