// Test types of a module "Test" declared as data, and helpers that build units for them.
#pragma once

#include "ze/dek/unit/unitbuilder.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdektypes.h"
#include "ze/zcolor.h"
#include "ze/zurl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Properties are not C++ members here: boxData() declares them as data. The functions behind
// ZE_OBJECT are written out by hand further down.
class TBox : public ZObject {
    ZE_OBJECT
public:
    explicit TBox(ZObject *parent = nullptr) : ZObject(parent) {}
    // Metatype of TBox*, the type of "child" and "border". It is defined above staticMetaObject
    // because inline variables defined in the same order everywhere are initialised in that order,
    // and boxData() needs this address while it builds the meta-object.
    static const ZMetaTypeInterface pointerMetaType;
};

class TAttached : public ZObject {
    ZE_OBJECT
public:
    explicit TAttached(ZObject *parent = nullptr) : ZObject(parent) {}
};

inline ZMetaObject::Data boxData() {
    ZClassDecl d("TBox", &ZObject::staticMetaObject);
    d.property<double>("padding", 0.0)
        .property<double>("leftPadding", 0.0)
        .property<double>("width", 0.0)
        .property<double>("num", 0.0)
        .property<int>("count", 0)
        .property<bool>("flag", false)
        .property<ZString>("label", ZString())
        .property<ZUrl>("source", ZUrl())
        .property("color", ZMetaType::fromName("ZColor"), ZVariant(ZMetaType::fromName("ZColor")))
        .property("child", ZMetaType(&TBox::pointerMetaType))
        .property("border", ZMetaType(&TBox::pointerMetaType))
        .property("delegate", ZMetaType::fromName("ZDekComponent*"))
        .property<ZVariant>("anything", ZVariant())
        .enumeration("Mode", {{"First", 1}, {"Second", 2}})
        .classInfo("DefaultProperty", "data");
    // Arguments arrive as an array of untyped pointers: a[0] is the slot for the result and a[1]
    // the first argument, both double as declared here. twice(3) reads 3 through a[1] and writes 6
    // through a[0]. A change to the declared types needs the same change in the casts.
    d.method(ZMetaMethodDecl{"twice", ZMetaType::fromType<double>(), {ZMetaType::fromType<double>()},
                             [](ZObject *, void **a) {
                                 *static_cast<double *>(a[0]) = 2 * *static_cast<double *>(a[1]);
                                 return true;
                             }});
    return d.data();
}

inline const ZMetaTypeInterface TBox::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(TBox, "TBox*");
inline const ZMetaObject TBox::staticMetaObject(boxData());
inline const ZMetaObject TAttached::staticMetaObject(
    ZClassDecl("TAttached", &ZObject::staticMetaObject).property<double>("weight", 0.0).data());
inline const ZMetaObject *TBox::metaObject() const {
    // An object may carry its own meta-object, which then takes precedence over the class's.
    // prop() looks names up through this function, so the indices it returns belong to whichever
    // of the two is in force.
    auto *dyn = objectData()->dynamicMetaObject;
    return dyn ? dyn : &staticMetaObject;
}
inline void *TBox::ze_metacast(const char *name) {
    // A null name skips the comparison and goes on to the base class, as does a name other than
    // "TBox".
    if (name && std::string_view(name) == "TBox") return this;
    return ZObject::ze_metacast(name);
}
inline const ZMetaObject *TAttached::metaObject() const { return &staticMetaObject; }
inline void *TAttached::ze_metacast(const char *name) {
    if (name && std::string_view(name) == "TAttached") return this;
    return ZObject::ze_metacast(name);
}

inline void registerTestTypes() {
    // The lambda runs while the static is initialised, which happens once per program, so each
    // UnitFixture can call this without registering the types again.
    static bool done = [] {
        ZMetaType::registerType(&TBox::pointerMetaType);
        dekRegisterElementType({.uri = "Test", .elementName = "Box", .metaObject = &TBox::staticMetaObject,
                                .create = [](ZObject *p) -> ZObject * { return new TBox(p); }});
        // Side has no create function, only an attached one: it supplies a TAttached, with its
        // "weight", for another object and is not registered as creatable itself.
        dekRegisterElementType({.uri = "Test", .elementName = "Side",
                                .attachedMetaObject = &TAttached::staticMetaObject,
                                .attachedCreate = [](ZObject *a) -> ZObject * { return new TAttached(a); }});
        return true;
    }();
    (void)done;
}

// A unit under construction: one import of "Test", objects of type Box.
struct UnitFixture {
    ZDekUnitBuilder b;
    UnitFixture() {
        // The types are registered before a unit that imports "Test" is put together.
        registerTestTypes();
        b.addImport(b.string("Test"), 0, dek::unit::makeLocation(1, 1));
    }
    uint32_t loc(uint32_t line = 2) { return dek::unit::makeLocation(line, 5); }
    uint32_t object(const char *type = "Box") { return b.addObject(b.string(type), loc()); }
    // A script binding whose bytecode `emit` writes (without the final Return).
    uint32_t script(uint32_t object, const char *property, const std::function<void(ZDekFunctionBuilder &)> &emit) {
        // The function's index ties the parts together: the body is emitted into it, the binding
        // refers to it, and the caller gets it back. A native table names the same index to
        // replace that body.
        uint32_t f = b.addFunction(std::string("expression for ") + property, loc());
        emit(b.function(f));
        b.function(f).emitReturn();
        b.addScript(object, b.string(property), f, loc(), loc());
        return f;
    }
    std::vector<uint8_t> build() {
        ZDekBuildResult r = b.build();
        // A failed build marks the test as failed but does not stop it, so the caller still
        // receives whatever bytes there are.
        EXPECT_TRUE(r.ok()) << r.error;
        return r.bytes;
    }
};

inline int prop(const ZObject *o, const char *name) { return o->metaObject()->indexOfProperty(name); }
template <typename T> T value(const ZObject *o, const char *name) { return o->property(name).value<T>(); }
// The object a pointer-typed property holds.
inline ZObject *objectValue(const ZObject *o, const char *name) {
    ZVariant v = o->property(name);
    // The flag is checked before the cast, because the stored data may be read as a ZObject
    // pointer just when the type says so. constData() points at the stored pointer, hence the
    // extra dereference. A double property such as "width" gives nullptr.
    return v.isValid() && (v.metaType().flags() & ZMetaType::PointerToZObject) ? *static_cast<ZObject *const *>(v.constData())
                                                                              : nullptr;
}
