/*
 * Announces the module as versions 2.0, 2.254 and 6.0, registers the style singleton, then
 * announces 6.6. The engine receives createOstelStyle as a factory, so registering creates no
 * style object; one exists only after the factory is called.
 */
#include "registration.h"

#include "ostelstyle.h"

#include "ze/dek/zdekregistration.h"

// With no parent to delete it, the new object is the caller's to own.
ZObject *createOstelStyle(ZDekEngine *, ZJSEngine *) { return new ZTavoOstelStyle(nullptr); }

extern "C" void dek_register_types_ZeTavo_Controls_Ostel() {
    dekRegisterModule(OstelModuleUri, 2, 0);
    dekRegisterModule(OstelModuleUri, 2, 254);
    dekRegisterModule(OstelModuleUri, 6, 0);
    {
        ZDekPrivate::RegisterSingletonTypeAndRevisions record{
            0,
            OstelModuleUri,
            ZTypeRevision::fromMajorVersion(6),
            ZDekPrivate::SingletonFactory(&createOstelStyle),
            &ZTavoOstelStyle::staticMetaObject,
            &ZTavoOstelStyle::staticMetaObject,
            ZMetaType(&ZTavoOstelStyle::pointerMetaType),
            nullptr,
            nullptr,
            nullptr,
        };
        ZDekPrivate::dekregister(ZDekPrivate::SingletonAndRevisionsRegistration, &record);
    } // the record and its callable end here
    // 6.6 always comes last.
    dekRegisterModule(OstelModuleUri, 6, 6);
}
