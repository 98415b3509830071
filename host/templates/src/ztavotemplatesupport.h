// Shared building blocks of the template classes' declarations: properties that yield their own
// value once written and a fallback before, typed reads of an object's own properties, and the
// lookup of enumeration values by name.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/zmetaobject.h"
#include "ze/zobject.h"
#include "ze/zpropertykey.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>


namespace ZTavoTemplates {

using PropertyKey = ZPropertyKey;

// Typed reads of one property: the type's default when the object has no such property or it
// holds another type.
template <typename T> T readAs(const ZObject *o, int index) {
    T v{};
    if (index < 0 || !o->readProperty(index, &v)) return T{};
    return v;
}
inline double num(const ZObject *o, const PropertyKey &key) { return readAs<double>(o, key.index(o)); }
inline bool flag(const ZObject *o, const PropertyKey &key) { return readAs<bool>(o, key.index(o)); }
inline ZTavoItem *itemProperty(const ZObject *o, const PropertyKey &key) {
    const int index = key.index(o);
    const ZMetaPropertyDecl *decl = index >= 0 ? o->metaObject()->property(index) : nullptr;
    if (!decl || decl->type != ZMetaType(&ZTavoItem::pointerMetaType)) return nullptr;
    return readAs<ZTavoItem *>(o, index);
}

// The same by name, for reads off the hot paths.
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
    auto self = std::make_shared<const PropertyKey>(name);
    p.getter = [self, fallback](const ZObject *o) {
        const int index = self->index(o);
        if (o->isPropertyWritten(index)) return o->storedValue(index);
        return ZVariant::fromValue<T>(fallback(o));
    };
    p.readInto = [self, fallback](const ZObject *o, void *out) {
        const int index = self->index(o);
        if (!o->isPropertyWritten(index)) {
            *static_cast<T *>(out) = fallback(o);
            return true;
        }
        const T *written = o->storedValue(index).template get<T>();
        if (written) *static_cast<T *>(out) = *written;
        return written != nullptr;
    };
    p.dependsOn = std::move(dependsOn);
    return p;
}

// A writable double that falls back to another property of the same object (leftPadding to
// horizontalPadding, horizontalPadding to padding, ...).
inline ZMetaPropertyDecl resolvedNumber(const char *name, const char *fallbackName) {
    auto fallback = std::make_shared<const PropertyKey>(fallbackName);
    ZMetaPropertyDecl p =
        fallbackProperty<double>(name, [fallback](const ZObject *o) { return num(o, *fallback); }, {fallbackName});
    // The typed read hands the fallback's read straight on: these chains (leftPadding to
    // horizontalPadding to padding) sit under every layout binding, and each level saved counts.
    auto self = std::make_shared<const PropertyKey>(name);
    p.readInto = [self, fallback](const ZObject *o, void *out) {
        double *value = static_cast<double *>(out);
        const int index = self->index(o);
        if (o->isPropertyWritten(index)) {
            const double *written = o->storedValue(index).template get<double>();
            if (written) *value = *written;
            return written != nullptr;
        }
        const int from = fallback->index(o);
        if (from < 0 || !o->readProperty(from, value)) *value = 0.0;
        return true;
    };
    return p;
}

// A property holding any value (`var`, or a value type whose record is not known yet): invalid
// until written.
inline ZMetaPropertyDecl variantProperty(const char *name) {
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = ZMetaType::fromType<ZVariant>();
    p.flags = ZMetaPropertyDecl::Default;
    auto self = std::make_shared<const PropertyKey>(name);
    p.getter = [self](const ZObject *o) { return o->storedValue(self->index(o)); };
    return p;
}

// `visualPosition`: `position` as drawn, from the right while mirrored (switches, progress bars).
ZMetaPropertyDecl mirroredPosition();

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
