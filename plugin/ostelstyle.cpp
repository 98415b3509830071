/*
 * Describes the style singleton to the meta-object system and answers property reads from a
 * compile-time colour table. ostelcolors.def is expanded twice, once for the argb values and once
 * for the property names, and its order is what ties property i to colorValues[i]. A read enters
 * at ze_metacall, which lets ZObject take its share of the index first and passes the rest to
 * staticMetacall, where the colour is constructed in the caller's storage. Instances hold no
 * colours of their own, so they all read the same values.
 */
#include "ostelstyle.h"

#include "ze/zcolor.h"

#include <array>

namespace {
constexpr std::array<uint32_t, ZTavoOstelStyle::ColorCount> colorValues = {
#define ZE_OSTEL_COLOR(name, argb) argb,
#include "ostelcolors.def"
#undef ZE_OSTEL_COLOR
};
static_assert(colorValues.size() == ZTavoOstelStyle::ColorCount);

void debugColor(const ZMetaTypeInterface *, std::string &out, const void *v) {
    out = static_cast<const ZColor *>(v)->name();
}

// The library's own record of the colour type; the built-in id makes it the host's colour type.
const ZMetaTypeInterface colorMetaType = {
    .revision = 1,
    .alignment = 4,
    .size = 16,
    .flags = 5,
    .typeId = {ZMetaType::ZColorId},
    .metaObjectFn = nullptr,
    .name = "ZColor",
    .defaultCtr = &ZePrivate::ZMetaTypeOps<ZColor>::defaultCtr,
    .copyCtr = &ZePrivate::ZMetaTypeOps<ZColor>::copyCtr,
    .moveCtr = &ZePrivate::ZMetaTypeOps<ZColor>::moveCtr,
    .dtor = &ZePrivate::ZMetaTypeOps<ZColor>::dtor,
    .equals = &ZePrivate::ZMetaTypeOps<ZColor>::equals,
    .debugStream = &debugColor,
    .legacyRegisterOp = nullptr,
};

// The style is built in storage the caller owns, so destroyStyle runs the destructor and frees no
// memory.
void constructStyle(const ZMetaTypeInterface *, void *where) { new (where) ZTavoOstelStyle(nullptr); }
void destroyStyle(const ZMetaTypeInterface *, void *where) { static_cast<ZTavoOstelStyle *>(where)->~ZTavoOstelStyle(); }
const ZMetaObject *styleMetaObject(const ZMetaTypeInterface *) { return &ZTavoOstelStyle::staticMetaObject; }

// The null copyCtr and moveCtr leave a style that can be constructed and destroyed in place but
// not duplicated.
const ZMetaTypeInterface classMetaType = {
    .revision = 1,
    .alignment = 8,
    .size = uint32_t(sizeof(ZTavoOstelStyle)),
    .flags = ZMetaType::ObjectClassFlags,
    .typeId = {0},
    .metaObjectFn = &styleMetaObject,
    .name = "ZTavoOstelStyle",
    .defaultCtr = &constructStyle,
    .copyCtr = nullptr,
    .moveCtr = nullptr,
    .dtor = &destroyStyle,
    .equals = nullptr,
    .debugStream = nullptr,
    .legacyRegisterOp = nullptr,
};

constexpr uint32_t colorPropertyFlags = ZMetaPropertyDecl::Readable | ZMetaPropertyDecl::Constant |
                                        ZMetaPropertyDecl::Final | ZMetaPropertyDecl::Designable |
                                        ZMetaPropertyDecl::Scriptable | ZMetaPropertyDecl::Stored;
static_assert(colorPropertyFlags == 0x15C01);

// Everything but the static meta-call, which is a private member and set where the meta-object is
// defined.
ZMetaObject::Data styleMetaObjectData() {
    ZMetaObject::Data d;
    d.className = "ZTavoOstelStyle";
    d.superClass = &ZObject::staticMetaObject;
    d.revision = 12;
    d.classInfos = {{"DEK.Element", "Ostel"}, {"DEK.Singleton", "true"}, {"DEK.AddedInVersion", "513"}};
    for (const char *name : {
#define ZE_OSTEL_COLOR(name, argb) #name,
#include "ostelcolors.def"
#undef ZE_OSTEL_COLOR
         }) {
        ZMetaPropertyDecl p;
        p.name = name;
        p.type = ZMetaType(&colorMetaType);
        p.flags = colorPropertyFlags;
        d.properties.push_back(std::move(p));
        d.metaTypes.push_back(&colorMetaType);
    }
    // The class's own type goes in after the property types, so metaTypes[i] stays the type of
    // property i.
    d.metaTypes.push_back(&classMetaType);
    return d;
}
} // namespace

const ZMetaTypeInterface ZTavoOstelStyle::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(ZTavoOstelStyle, "ZTavoOstelStyle*");

// The initializer of a static member is in class scope, which is why this lambda may name the
// private staticMetacall while styleMetaObjectData cannot.
const ZMetaObject ZTavoOstelStyle::staticMetaObject([] {
    ZMetaObject::Data d = styleMetaObjectData();
    d.staticMetacall = &ZTavoOstelStyle::staticMetacall;
    return d;
}());

ZTavoOstelStyle::ZTavoOstelStyle(ZObject *parent) : ZObject(parent) {}

ZE_OBJECT_IMPL(ZTavoOstelStyle, ZObject)

void ZTavoOstelStyle::staticMetacall(ZObject *, ZMetaObject::Call call, int index, void **argv) {
    if (call != ZMetaObject::ReadProperty) return;
    if (index < 0 || index >= ColorCount) return;
    new (argv[0]) ZColor(ZColor::fromRgba(colorValues[size_t(index)]));
}

// A negative index after the base call means ZObject has dealt with it. Otherwise it counts from
// this class's first colour, and property calls return it less ColorCount: 3 reads colorValues[3]
// and returns -37, while 45 reads nothing and returns 5, the index left for a derived class.
int ZTavoOstelStyle::ze_metacall(ZMetaObject::Call call, int index, void **argv) {
    index = ZObject::ze_metacall(call, index, argv);
    if (index < 0) return index;
    switch (call) {
    case ZMetaObject::ReadProperty:
        // The caller hands constructed storage; the read replaces its value.
        if (index < ColorCount) {
            // staticMetacall uses placement new on argv[0], so the colour already there must be
            // destroyed first.
            static_cast<ZColor *>(argv[0])->~ZColor();
            staticMetacall(this, call, index, argv);
        }
        [[fallthrough]];
    case ZMetaObject::WriteProperty:
    case ZMetaObject::ResetProperty:
    case ZMetaObject::BindableProperty:
    case ZMetaObject::RegisterPropertyMetaType:
        return index - ColorCount;
    default:
        return index;
    }
}
