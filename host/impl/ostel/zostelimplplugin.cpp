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
    // Reads the stored value and not the property, whose getter is this very function and would
    // call it again. The index is looked up by name because the progress bar and the dial share
    // this code.
    int self = o->metaObject()->indexOfProperty("progress");
    double p = o->storedValue(self).value<double>();
    // NaN is tested first, since the clamp would return it unchanged.
    return std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
}
// Shared by the progress bar and the dial. Only a getter is supplied, so the limit applies on
// reading: a stored 1.7 reads as 1.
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

// The class table is expanded here for the definitions, in the header for the declarations and
// below for the registration rows. One entry feeds all three, and each use must undefine the macro
// before the next gives it a new meaning.
#define ZE_CLASS(Class, Base, declare, element) ZE_DEFINE_PLAIN_HOST_CLASS(Class, Base, declare)
#include "ze/impl/zostelimplclasses.def"
#undef ZE_CLASS

// --- Registration ----------------------------------------------------------------------------------
namespace {
const ZHostClass implClasses[] = {
#define ZE_CLASS(Class, Base, declare, element) ZE_HOST_CLASS_ROW(Class, element),
#include "ze/impl/zostelimplclasses.def"
#undef ZE_CLASS
};
} // namespace

// Exported under its unmangled name. The module is announced for major versions 2 and 6 before the
// classes are added under its URI.
extern "C" __attribute__((visibility("default"))) void dek_register_types_ZeTavo_Controls_Ostel_impl() {
    dekRegisterModule(ZeOstelImplUri, 2, 0);
    dekRegisterModule(ZeOstelImplUri, 6, 0);
    dekRegisterHostClasses(ZeOstelImplUri, implClasses);
}

namespace {
// Being at namespace scope, it is constructed as the library loads, which makes the function above
// known for this URI.
const ZDekModuleRegistration moduleRegistration(ZeOstelImplUri, &dek_register_types_ZeTavo_Controls_Ostel_impl);
} // namespace

// --- Plugin ----------------------------------------------------------------------------------------
ZE_DEK_MODULE_PLUGIN(ZeTavoControlsOstelImplPlugin, ZeOstelImplUri)
