// Value types of the scene: fonts, icons, 3D vectors (transform origins and axes) and easing
// curves. They are held in variants; each type record answers a meta-object whose properties read
// and write one field (valueGetter/valueSetter), which is how a group binding such as
// `font.bold: true` or `icon.width: 24` changes a single field of the value.
#pragma once

#include "ze/zcolor.h"
#include "ze/zmetaobject.h"
#include "ze/zstring.h"
#include "ze/zurl.h"

struct ZFont {
    ZString family;
    int pixelSize = -1;      // -1: not set; the text metrics then use the point size or the default
    double pointSize = -1.0; // -1: not set
    bool bold = false;
    bool italic = false;
    int weight = 400;        // CSS-like weight; 700 while bold
    bool underline = false;
    bool strikeout = false;
    double letterSpacing = 0.0;
    friend bool operator==(const ZFont &, const ZFont &) = default;
};

struct ZTavoIcon {
    ZString name;
    ZUrl source;
    int width = 0;
    int height = 0;
    ZColor color; // invalid: the image's own colours
    bool cache = true;
    friend bool operator==(const ZTavoIcon &, const ZTavoIcon &) = default;
};

struct ZVector3D {
    double x = 0.0, y = 0.0, z = 0.0;
    friend bool operator==(const ZVector3D &, const ZVector3D &) = default;
};

// A locale by its name ("C", "en_US", ...): what validators and number texts follow.
struct ZLocale {
    ZString name = ZString::fromUtf8("C");
    friend bool operator==(const ZLocale &, const ZLocale &) = default;
};

// The value of key `key` of the easing enumeration "Type" (ZDekEasingEnums); 0 when unknown.
int zEasingTypeValue(const char *key);

struct ZEasingCurve {
    int type = zEasingTypeValue("Linear");
    double amplitude = 1.0;
    double period = 0.3;
    double overshoot = 1.70158;
    friend bool operator==(const ZEasingCurve &, const ZEasingCurve &) = default;
};

namespace ZePrivate {
ZE_DECLARE_BUILTIN_METATYPE(ZFont)
ZE_DECLARE_BUILTIN_METATYPE(ZTavoIcon)
ZE_DECLARE_BUILTIN_METATYPE(ZVector3D)
ZE_DECLARE_BUILTIN_METATYPE(ZEasingCurve)
ZE_DECLARE_BUILTIN_METATYPE(ZLocale)
} // namespace ZePrivate

// The field meta-objects (the meta-object functions of the type records answer these).
const ZMetaObject *zFontMetaObject();
const ZMetaObject *zTavoIconMetaObject();
const ZMetaObject *zLocaleMetaObject();
const ZMetaObject *zVector3DMetaObject();
const ZMetaObject *zEasingCurveMetaObject();

// Reads or writes field `name` of a value held in `value` (a variant of a value type); false when
// the type has no such field or the field's type does not match.
ZVariant zValueTypeField(const ZVariant &value, std::string_view name);
bool zSetValueTypeField(ZVariant &value, std::string_view name, const ZVariant &field);
