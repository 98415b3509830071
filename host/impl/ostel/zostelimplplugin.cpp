// ZeTavo.Controls.Ostel.impl: its item types, registration function, plugin object and exports.
#include "ze/impl/zostelimpltypes.h"

#include "ze/dek/zdekmoduleplugin.h"
#include "ze/dek/zdekregistration.h"
#include "ze/dek/zdektypes.h"

#include <algorithm>
#include <cmath>

namespace {
// Progress is a fraction: values outside 0..1 are clamped, NaN reads as 0.
double clampedProgress(const ZObject *o) {
    int self = o->metaObject()->indexOfProperty("progress");
    double p = o->storedValue(self).value<double>();
    return std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
}
ZMetaPropertyDecl progressProperty() {
    ZMetaPropertyDecl p;
    p.name = "progress";
    p.type = ZMetaType::fromType<double>();
    p.defaultValue = ZVariant::fromValue(0.0);
    p.getter = [](const ZObject *o) { return ZVariant::fromValue(clampedProgress(o)); };
    return p;
}

ZMetaObject::Data busyData() {
    return ZClassDecl("ZTavoBusyIndicatorImpl", &ZTavoItem::staticMetaObject)
        .property<ZColor>("pen", ZColor())
        .property<ZColor>("fill", ZColor())
        .property<bool>("running", false)
        .data();
}
ZMetaObject::Data progressData() {
    return ZClassDecl("ZTavoProgressBarImpl", &ZTavoItem::staticMetaObject)
        .raw(progressProperty())
        .property<bool>("indeterminate", false)
        .property<ZColor>("color", ZColor())
        .data();
}
ZMetaObject::Data dialData() {
    return ZClassDecl("ZTavoDialImpl", &ZTavoItem::staticMetaObject)
        .raw(progressProperty())
        .property<ZColor>("color", ZColor())
        .property<double>("startAngle", -140.0)
        .property<double>("endAngle", 140.0)
        .data();
}
} // namespace

#define ZE_OSTEL_IMPL_DEFINE(Class, dataFn)                                                            \
    const ZMetaTypeInterface Class::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(Class, #Class "*");   \
    const ZMetaObject Class::staticMetaObject(dataFn());                                               \
    ZE_OBJECT_IMPL(Class, ZTavoItem)                                                                   \
    Class::Class(ZObject *parent) : ZTavoItem(parent) {}

ZE_OSTEL_IMPL_DEFINE(ZTavoBusyIndicatorImpl, busyData)
ZE_OSTEL_IMPL_DEFINE(ZTavoProgressBarImpl, progressData)
ZE_OSTEL_IMPL_DEFINE(ZTavoDialImpl, dialData)

// --- Registration ----------------------------------------------------------------------------------
namespace {
template <typename T> ZObject *make(ZObject *parent) { return new T(parent); }
struct ImplType {
    const ZMetaTypeInterface *pointerType;
    const char *elementName;
    const ZMetaObject *metaObject;
    ZObject *(*create)(ZObject *);
};
#define ZE_OSTEL_IMPL_TYPE(Class, element) {&Class::pointerMetaType, element, &Class::staticMetaObject, &make<Class>}
const ImplType implTypes[] = {
    ZE_OSTEL_IMPL_TYPE(ZTavoBusyIndicatorImpl, "BusyIndicatorImpl"),
    ZE_OSTEL_IMPL_TYPE(ZTavoProgressBarImpl, "ProgressBarImpl"),
    ZE_OSTEL_IMPL_TYPE(ZTavoDialImpl, "DialImpl"),
};
} // namespace

extern "C" __attribute__((visibility("default"))) void dek_register_types_ZeTavo_Controls_Ostel_impl() {
    dekRegisterModule(ZeOstelImplUri, 2, 0);
    dekRegisterModule(ZeOstelImplUri, 6, 0);
    for (const ImplType &t : implTypes) {
        ZMetaType::registerType(t.pointerType);
        dekRegisterElementType({.uri = ZeOstelImplUri, .elementName = t.elementName, .metaObject = t.metaObject,
                                .create = t.create});
    }
}

namespace {
const ZDekModuleRegistration moduleRegistration(ZeOstelImplUri, &dek_register_types_ZeTavo_Controls_Ostel_impl);
} // namespace

// --- Plugin ----------------------------------------------------------------------------------------
ZE_DEK_MODULE_PLUGIN(ZeTavoControlsOstelImplPlugin, ZeOstelImplUri)
