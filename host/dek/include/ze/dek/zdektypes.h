// Element types of modules: which document element name of which module maps to which class.
// Host libraries register their types when they are loaded; implementation plugins register
// theirs from their module's registration function. The compiler uses this as its type database
// and the engine to create objects.
#pragma once

#include "ze/dek/zdekregistration.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

struct ZDekElementType {
    std::string uri;                       // "ZeTavo", "ZeTavo.Templates", "ZeTavo.Controls.impl", ...
    std::string elementName;               // "Rectangle", "Button", "IconLabel", ...
    const ZMetaObject *metaObject = nullptr;
    ZTypeRevision addedIn = ZTypeRevision::fromVersion(2, 0);
    // Creates an instance with the given parent; null for types that cannot be created (attached-only,
    // enumeration holders such as `Ze`, singletons).
    std::function<ZObject *(ZObject *parent)> create;
    // Attached properties: `Name.property` on an object yields the attached object of this type,
    // created on first use and owned by the object it is attached to.
    const ZMetaObject *attachedMetaObject = nullptr;
    std::function<ZObject *(ZObject *attachee)> attachedCreate;
    // Singletons (`Color` of the implementation module): one per engine, made by this factory.
    ZDekPrivate::SingletonFactory singletonFactory;
    // Value types (fonts, icons, palettes) are read as variants; they are never instantiated.
    bool isValueType = false;
};

void dekRegisterElementType(ZDekElementType type);
// A library's class table: every row's pointer type record, and an element under `uri` for each
// row that names one.
void dekRegisterHostClasses(const char *uri, std::span<const ZHostClass> classes);
// Element `name` of `uri`, of class C, with the attached object A (replacing a registration of the
// same element without it).
template <typename C, typename A> void dekRegisterElementWithAttached(const char *uri, const char *name) {
    dekRegisterElementType({.uri = uri,
                            .elementName = name,
                            .metaObject = &C::staticMetaObject,
                            .create = &zCreateHostObject<C>,
                            .attachedMetaObject = &A::staticMetaObject,
                            .attachedCreate = &zCreateHostObject<A>});
}
// Null when `uri` has no element `name`.
const ZDekElementType *dekFindElementType(const std::string &uri, const std::string &name);
std::vector<const ZDekElementType *> dekElementTypes(const std::string &uri);
// Every registered element whose class is `meta` (or null): the way back from a class to its names.
const ZDekElementType *dekFindElementTypeByClass(const ZMetaObject *meta);
