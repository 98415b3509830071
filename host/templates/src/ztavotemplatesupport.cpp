/*
 * Builds property declarations that several template classes share, and looks up enumeration
 * values by name. The builders return plain declarations whose getters and hooks work on whatever
 * object they are called with.
 */
#include "ztavotemplatesupport.h"

namespace ZTavoTemplates {

ZMetaPropertyDecl valueTypeProperty(const char *name, const char *typeName) {
    ZMetaType type = ZMetaType::fromName(typeName);
    // A type name that is not registered yet gives a variant property instead, so the order of
    // registration decides which one a class gets.
    if (!type.isValid()) return variantProperty(name);
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = type;
    p.flags = ZMetaPropertyDecl::Default;
    p.defaultValue = ZVariant(type);
    return p;
}

ZMetaPropertyDecl mirroredPosition() {
    auto visual = [](const ZObject *o) {
        double p = num(o, "position");
        // A position of 0.25 reads as 0.75 when mirrored.
        return flag(o, "mirrored") ? 1.0 - p : p;
    };
    ZMetaPropertyDecl p;
    p.name = "visualPosition";
    p.type = ZMetaType::fromType<double>();
    p.flags = ZMetaPropertyDecl::ReadOnly;
    p.getter = [visual](const ZObject *o) { return ZVariant::fromValue(visual(o)); };
    // Writes the double straight into the caller's memory, without a variant in between; `out`
    // must point to a double.
    p.readInto = [visual](const ZObject *o, void *out) {
        *static_cast<double *>(out) = visual(o);
        return true;
    };
    p.dependsOn = {"position", "mirrored"};
    return p;
}

ZMetaPropertyDecl linkedItemProperty(const char *name, ItemWrittenHook written) {
    ZMetaType type(&ZTavoItem::pointerMetaType);
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = type;
    p.flags = ZMetaPropertyDecl::Default;
    p.defaultValue = ZVariant(type);
    // The hook gets the name and not the value, so it has to read the property itself.
    p.setter = [name, written](ZObject *o, const ZVariant &) { written(o, name); };
    return p;
}

bool enumValue(const ZMetaObject *meta, const char *enumName, const char *key, int *value) {
    const ZMetaEnum *e = meta ? meta->findEnum(enumName) : nullptr;
    return e && e->keyToValue(key, value);
}

bool enumValue(std::string_view ownerType, const char *enumName, const char *key, int *value) {
    return enumValue(ZMetaType::fromName(ownerType).metaObject(), enumName, key, value);
}

} // namespace ZTavoTemplates
