// Registration of ZeTavo.Controls.impl: the module-registration object ties the URI to the
// registration function, which the engine runs when the module is first imported.
#include "ze/impl/zcontrolsimpltypes.h"

#include "ze/dek/zdekregistration.h"
#include "ze/dek/zdektypes.h"

namespace {
// Shared by both registrations of the singleton below; the object is made without a parent.
ZObject *createColor(ZDekEngine *, ZJSEngine *) { return new ZTavoColor(nullptr); }

// Both macro names expand to the same row, so a class listed under either one is registered alike.
const ZHostClass implClasses[] = {
#define ZE_CLASS(Class, Base, declare, element) ZE_HOST_CLASS_ROW(Class, element),
#define ZE_CLASS_BY_HAND ZE_CLASS
#include "ze/impl/zcontrolsimplclasses.def"
#undef ZE_CLASS
#undef ZE_CLASS_BY_HAND
};
} // namespace

// C linkage and default visibility keep the symbol findable under its plain name. The module is
// announced for major versions 2 and 6 before its types are added.
extern "C" __attribute__((visibility("default"))) void dek_register_types_ZeTavo_Controls_impl() {
    dekRegisterModule(ZeControlsImplUri, 2, 0);
    dekRegisterModule(ZeControlsImplUri, 6, 0);
    dekRegisterHostClasses(ZeControlsImplUri, implClasses);
    dekRegisterElementType({.uri = ZeControlsImplUri,
                            .elementName = "Color",
                            .metaObject = &ZTavoColor::staticMetaObject,
                            .singletonFactory = &createColor});
    // Registers Color a second time, as a revisioned singleton for major version 6, with the same
    // factory and meta-object as above.
    ZDekPrivate::RegisterSingletonTypeAndRevisions record{
        0, ZeControlsImplUri, ZTypeRevision::fromMajorVersion(6), ZDekPrivate::SingletonFactory(&createColor),
        &ZTavoColor::staticMetaObject, &ZTavoColor::staticMetaObject, ZMetaType(&ZTavoColor::pointerMetaType),
        nullptr, nullptr, nullptr};
    ZDekPrivate::dekregister(ZDekPrivate::SingletonAndRevisionsRegistration, &record);
}

namespace {
const ZDekModuleRegistration moduleRegistration(ZeControlsImplUri, &dek_register_types_ZeTavo_Controls_impl);
} // namespace
