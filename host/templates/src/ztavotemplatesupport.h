// Shared building blocks of the template classes' declarations: properties that yield their own
// value once written and a fallback before, typed reads of an object's own properties, and the
// lookup of enumeration values by name.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/zmetaobject.h"
#include "ze/zobject.h"

#include <functional>
#include <string_view>

namespace ZTavoTemplates {

inline double num(const ZObject *o, const char *name) { return o->property(name).value<double>(); }
inline bool flag(const ZObject *o, const char *name) { return o->property(name).value<bool>(); }
inline int integer(const ZObject *o, const char *name) { return o->property(name).value<int>(); }
inline ZTavoItem *itemProperty(const ZObject *o, const char *name) {
    ZVariant v = o->property(name);
    if (!v.isValid() || v.metaType() != ZMetaType(&ZTavoItem::pointerMetaType)) return nullptr;
    return *static_cast<ZTavoItem *const *>(v.constData());
}

// A writable property of type T: its own value once written, `fallback(o)` until then.
template <typename T>
ZMetaPropertyDecl fallbackProperty(const char *name, std::function<T(const ZObject *)> fallback,
                                   std::vector<const char *> dependsOn) {
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = ZMetaType::fromType<T>();
    p.flags = ZMetaPropertyDecl::Default | ZMetaPropertyDecl::Resettable;
    p.defaultValue = ZVariant::fromValue(T());
    p.getter = [name, fallback](const ZObject *o) {
        int self = o->metaObject()->indexOfProperty(name);
        if (o->isPropertyWritten(self)) return o->storedValue(self);
        return ZVariant::fromValue<T>(fallback(o));
    };
    p.dependsOn = std::move(dependsOn);
    return p;
}

// A writable double that falls back to another property of the same object (leftPadding to
// horizontalPadding, horizontalPadding to padding, ...).
inline ZMetaPropertyDecl resolvedNumber(const char *name, const char *fallbackName) {
    return fallbackProperty<double>(name, [fallbackName](const ZObject *o) { return num(o, fallbackName); },
                                    {fallbackName});
}

// A property holding any value (`var`, or a value type whose record is not known yet): invalid
// until written.
inline ZMetaPropertyDecl variantProperty(const char *name) {
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = ZMetaType::fromType<ZVariant>();
    p.flags = ZMetaPropertyDecl::Default;
    p.getter = [name](const ZObject *o) { return o->storedValue(o->metaObject()->indexOfProperty(name)); };
    return p;
}

// A stored property of the value type registered under `typeName` (fonts, icons), or a variant
// property while no such type is registered.
ZMetaPropertyDecl valueTypeProperty(const char *name, const char *typeName);

// An item-pointer property (contentItem, background, indicator) whose writes are handed to
// `written` so that the object's item link takes the new item up.
using ItemWrittenHook = void (*)(ZObject *object, const char *property);
ZMetaPropertyDecl linkedItemProperty(const char *name, ItemWrittenHook written);

// The value of `key` in the enumeration `enumName` of the type registered as `ownerType`
// ("Ze", "ZTavoAbstractButton*", ...); false when any of them is missing.
bool enumValue(std::string_view ownerType, const char *enumName, const char *key, int *value);
// The same on a meta-object (the object's own class and its bases).
bool enumValue(const ZMetaObject *meta, const char *enumName, const char *key, int *value);

} // namespace ZTavoTemplates
