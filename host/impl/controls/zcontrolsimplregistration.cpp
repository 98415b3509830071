// Registration of ZeTavo.Controls.impl: the module-registration object ties the URI to the
// registration function, which the engine runs when the module is first imported.
#include "ze/impl/zcontrolsimpltypes.h"

#include "ze/dek/zdekregistration.h"
#include "ze/dek/zdektypes.h"

namespace {
template <typename T> ZObject *make(ZObject *parent) { return new T(parent); }
ZObject *createColor(ZDekEngine *, ZJSEngine *) { return new ZTavoColor(nullptr); }

struct ImplType {
    const ZMetaTypeInterface *pointerType;
    const char *elementName;
    const ZMetaObject *metaObject;
    ZObject *(*create)(ZObject *);
};
#define ZE_IMPL_TYPE(Class, element) {&Class::pointerMetaType, element, &Class::staticMetaObject, &make<Class>}
// One row per item type of the module.
const ImplType implTypes[] = {
    ZE_IMPL_TYPE(ZTavoIconLabel, "IconLabel"),
    ZE_IMPL_TYPE(ZTavoCheckLabel, "CheckLabel"),
    ZE_IMPL_TYPE(ZTavoColorImage, "ColorImage"),
    ZE_IMPL_TYPE(ZTavoPaddedRectangle, "PaddedRectangle"),
    ZE_IMPL_TYPE(ZTavoClippedText, "ClippedText"),
    ZE_IMPL_TYPE(ZTavoItemGroup, "ItemGroup"),
    ZE_IMPL_TYPE(ZTavoPlaceholderText, "PlaceholderText"),
    ZE_IMPL_TYPE(ZTavoTumblerView, "TumblerView"),
};
} // namespace

extern "C" __attribute__((visibility("default"))) void dek_register_types_ZeTavo_Controls_impl() {
    dekRegisterModule(ZeControlsImplUri, 2, 0);
    dekRegisterModule(ZeControlsImplUri, 6, 0);
    for (const ImplType &t : implTypes) {
        ZMetaType::registerType(t.pointerType);
        dekRegisterElementType({.uri = ZeControlsImplUri, .elementName = t.elementName, .metaObject = t.metaObject,
                                .create = t.create});
    }
    ZMetaType::registerType(&ZTavoColor::pointerMetaType);
    dekRegisterElementType({.uri = ZeControlsImplUri,
                            .elementName = "Color",
                            .metaObject = &ZTavoColor::staticMetaObject,
                            .singletonFactory = &createColor});
    ZDekPrivate::RegisterSingletonTypeAndRevisions record{
        0, ZeControlsImplUri, ZTypeRevision::fromMajorVersion(6), ZDekPrivate::SingletonFactory(&createColor),
        &ZTavoColor::staticMetaObject, &ZTavoColor::staticMetaObject, ZMetaType(&ZTavoColor::pointerMetaType),
        nullptr, nullptr, nullptr};
    ZDekPrivate::dekregister(ZDekPrivate::SingletonAndRevisionsRegistration, &record);
}

namespace {
const ZDekModuleRegistration moduleRegistration(ZeControlsImplUri, &dek_register_types_ZeTavo_Controls_impl);
} // namespace
