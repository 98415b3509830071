/*
 * Gives fonts, icons, vectors, easing curves and locales a meta-object, a debug text and a
 * registered metatype, so that code holding one in a ZVariant can read and write its fields by
 * name. Static initialisation registers the five types; a field access then goes from the
 * variant's metatype to its meta-object, to the property declaration and to the accessor that
 * field() made. Separately, the text metrics estimate sizes from character counts and the font's
 * pixel size, which the font's debug text also prints.
 */
#include "ze/tavo/ztavovalues.h"
#include "ze/tavo/ztavotextmetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// A field of a value type as a property whose valueGetter/valueSetter reach into the value.
template <typename V, typename F, F V::*Member>
ZMetaPropertyDecl field(const char *name) {
    // Member is a template argument, so the two lambdas need no captures and each instantiation
    // has accessors of its own.
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = ZMetaType::fromType<F>();
    p.flags = ZMetaPropertyDecl::Default;
    // The default is read from a value-initialised V, so it follows the member initialisers of the
    // struct.
    p.defaultValue = ZVariant::fromValue(V{}.*Member);
    p.valueGetter = [](const void *value) { return ZVariant::fromValue(static_cast<const V *>(value)->*Member); };
    p.valueSetter = [](void *value, const ZVariant &f) {
        // A variant that yields no F leaves the member as it was, without a report;
        // zSetValueTypeField checks the type beforehand for that reason.
        if (const F *v = f.get<F>()) static_cast<V *>(value)->*Member = *v;
    };
    return p;
}

template <typename V> ZMetaObject::Data valueData(const char *className, std::vector<ZMetaPropertyDecl> fields) {
    ZMetaObject::Data d;
    d.className = className;
    d.properties = std::move(fields);
    return d;
}

const ZMetaObject &fontMeta() {
    // Built on the first call and kept for the life of the program, so the pointers handed out by
    // the functions below stay valid and equal.
    static const ZMetaObject meta(valueData<ZFont>(
        "ZFont", {field<ZFont, ZString, &ZFont::family>("family"), field<ZFont, int, &ZFont::pixelSize>("pixelSize"),
                  field<ZFont, double, &ZFont::pointSize>("pointSize"), field<ZFont, bool, &ZFont::bold>("bold"),
                  field<ZFont, bool, &ZFont::italic>("italic"), field<ZFont, int, &ZFont::weight>("weight"),
                  field<ZFont, bool, &ZFont::underline>("underline"),
                  field<ZFont, bool, &ZFont::strikeout>("strikeout"),
                  field<ZFont, double, &ZFont::letterSpacing>("letterSpacing")}));
    return meta;
}
const ZMetaObject &iconMeta() {
    static const ZMetaObject meta(valueData<ZTavoIcon>(
        "ZTavoIcon",
        {field<ZTavoIcon, ZString, &ZTavoIcon::name>("name"), field<ZTavoIcon, ZUrl, &ZTavoIcon::source>("source"),
         field<ZTavoIcon, int, &ZTavoIcon::width>("width"), field<ZTavoIcon, int, &ZTavoIcon::height>("height"),
         field<ZTavoIcon, ZColor, &ZTavoIcon::color>("color"), field<ZTavoIcon, bool, &ZTavoIcon::cache>("cache")}));
    return meta;
}
const ZMetaObject &vectorMeta() {
    static const ZMetaObject meta(valueData<ZVector3D>(
        "ZVector3D", {field<ZVector3D, double, &ZVector3D::x>("x"), field<ZVector3D, double, &ZVector3D::y>("y"),
                      field<ZVector3D, double, &ZVector3D::z>("z")}));
    return meta;
}
const ZMetaObject &easingMeta() {
    static const ZMetaObject meta(valueData<ZEasingCurve>(
        "ZEasingCurve", {field<ZEasingCurve, int, &ZEasingCurve::type>("type"),
                         field<ZEasingCurve, double, &ZEasingCurve::amplitude>("amplitude"),
                         field<ZEasingCurve, double, &ZEasingCurve::period>("period"),
                         field<ZEasingCurve, double, &ZEasingCurve::overshoot>("overshoot")}));
    return meta;
}
const ZMetaObject &localeMeta() {
    static const ZMetaObject meta(valueData<ZLocale>("ZLocale", {field<ZLocale, ZString, &ZLocale::name>("name")}));
    return meta;
}

void debugFont(const ZMetaTypeInterface *, std::string &out, const void *v) {
    const auto *f = static_cast<const ZFont *>(v);
    char buf[64];
    // Only the number and the fixed words go through the buffer, where they fit; the family can
    // have any length and is joined as a std::string. A 12 point bold font without a family prints
    // as "ZFont(default, 16px bold)".
    std::snprintf(buf, sizeof buf, "%gpx%s%s", ZTavoTextMetrics::pixelSize(*f), f->bold ? " bold" : "",
                  f->italic ? " italic" : "");
    out = "ZFont(" + (f->family.isEmpty() ? std::string("default") : f->family.toUtf8()) + ", " + buf + ")";
}
void debugIcon(const ZMetaTypeInterface *, std::string &out, const void *v) {
    const auto *i = static_cast<const ZTavoIcon *>(v);
    out = "ZTavoIcon(" + i->name.toUtf8() + ", " + i->source.toString().toUtf8() + ", " + std::to_string(i->width) +
          "x" + std::to_string(i->height) + ", " + i->color.name() + ")";
}
void debugVector(const ZMetaTypeInterface *, std::string &out, const void *v) {
    const auto *p = static_cast<const ZVector3D *>(v);
    char buf[96];
    std::snprintf(buf, sizeof buf, "ZVector3D(%g, %g, %g)", p->x, p->y, p->z);
    out = buf;
}
void debugLocale(const ZMetaTypeInterface *, std::string &out, const void *v) {
    out = "ZLocale(" + static_cast<const ZLocale *>(v)->name.toUtf8() + ")";
}
void debugEasing(const ZMetaTypeInterface *, std::string &out, const void *v) {
    out = "ZEasingCurve(type " + std::to_string(static_cast<const ZEasingCurve *>(v)->type) + ")";
}
} // namespace

const ZMetaObject *zFontMetaObject() { return &fontMeta(); }
const ZMetaObject *zTavoIconMetaObject() { return &iconMeta(); }
const ZMetaObject *zVector3DMetaObject() { return &vectorMeta(); }
const ZMetaObject *zEasingCurveMetaObject() { return &easingMeta(); }
const ZMetaObject *zLocaleMetaObject() { return &localeMeta(); }

// The initialiser is positional, so its entries must keep the order of ZMetaTypeInterface's
// members. The meta-object is reached through a function, which delays building it until someone
// asks.
#define ZE_TAVO_VALUE_METATYPE(T, name, metaFn, debugFn)                                               \
    const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<T>::metaType = {                                \
        1, alignof(T), sizeof(T),                                                                      \
        ZMetaType::NeedsConstruction | ZMetaType::NeedsDestruction | ZMetaType::RelocatableType, {0},  \
        [](const ZMetaTypeInterface *) -> const ZMetaObject * { return metaFn(); }, name,              \
        &ZMetaTypeOps<T>::defaultCtr, &ZMetaTypeOps<T>::copyCtr, &ZMetaTypeOps<T>::moveCtr,             \
        &ZMetaTypeOps<T>::dtor, &ZMetaTypeOps<T>::equals, &debugFn, nullptr};

namespace ZePrivate {
ZE_TAVO_VALUE_METATYPE(ZFont, "ZFont", zFontMetaObject, debugFont)
ZE_TAVO_VALUE_METATYPE(ZTavoIcon, "ZTavoIcon", zTavoIconMetaObject, debugIcon)
ZE_TAVO_VALUE_METATYPE(ZVector3D, "ZVector3D", zVector3DMetaObject, debugVector)
ZE_TAVO_VALUE_METATYPE(ZEasingCurve, "ZEasingCurve", zEasingCurveMetaObject, debugEasing)
ZE_TAVO_VALUE_METATYPE(ZLocale, "ZLocale", zLocaleMetaObject, debugLocale)
} // namespace ZePrivate

namespace {
// The bool exists to run the lambda during static initialisation. It stands below the metaType
// definitions because objects in one translation unit are initialised in order of definition.
const bool valueTypesRegistered = [] {
    ZMetaType::registerType(&ZePrivate::ZMetaTypeInterfaceWrapper<ZFont>::metaType);
    ZMetaType::registerType(&ZePrivate::ZMetaTypeInterfaceWrapper<ZTavoIcon>::metaType);
    ZMetaType::registerType(&ZePrivate::ZMetaTypeInterfaceWrapper<ZVector3D>::metaType);
    ZMetaType::registerType(&ZePrivate::ZMetaTypeInterfaceWrapper<ZEasingCurve>::metaType);
    ZMetaType::registerType(&ZePrivate::ZMetaTypeInterfaceWrapper<ZLocale>::metaType);
    return true;
}();

// Null stands for every way a field can be out of reach: an invalid variant, a type without a
// meta-object, an unknown name, or a property lacking either accessor. Both callers rely on this
// single check.
const ZMetaPropertyDecl *fieldDecl(const ZVariant &value, std::string_view name) {
    if (!value.isValid()) return nullptr;
    const ZMetaObject *meta = value.metaType().metaObject();
    if (!meta) return nullptr;
    int index = meta->indexOfProperty(name);
    const ZMetaPropertyDecl *decl = meta->property(index);
    return decl && decl->valueGetter && decl->valueSetter ? decl : nullptr;
}
} // namespace

ZVariant zValueTypeField(const ZVariant &value, std::string_view name) {
    const ZMetaPropertyDecl *decl = fieldDecl(value, name);
    return decl ? decl->valueGetter(value.constData()) : ZVariant();
}

bool zSetValueTypeField(ZVariant &value, std::string_view name, const ZVariant &field) {
    const ZMetaPropertyDecl *decl = fieldDecl(value, name);
    // Types must match exactly, with no conversion: an int given for the double pointSize is
    // refused. All checks come before the write, so false means the value was not changed.
    if (!decl || !field.isValid() || field.metaType() != decl->type) return false;
    decl->valueSetter(value.data(), field);
    return true;
}

// --- Text metrics: the one place the scene's text rule is written --------------------------------
namespace ZTavoTextMetrics {
// A positive pixel size wins over the point size. Points convert at 96 pixels to 72 points, so 12
// becomes 16. Zero, negative, NaN and infinite point sizes end at the default.
double pixelSize(const ZFont &font) {
    if (font.pixelSize > 0) return font.pixelSize;
    if (font.pointSize > 0 && std::isfinite(font.pointSize)) return font.pointSize * 4.0 / 3.0;
    return DefaultPixelSize;
}
double lineHeight(const ZFont &font) { return LineHeightPerEm * pixelSize(font); }
// Width of the longest line, with the same advance for every glyph: "ab\nabcd" measures 4
// advances. The newline itself is not counted.
double textWidth(const ZString &text, const ZFont &font) {
    size_t longest = 0, current = 0;
    for (char16_t c : text.view()) {
        if (c == u'\n') {
            longest = std::max(longest, current);
            current = 0;
        } else if (c < 0xDC00 || c > 0xDFFF) { // a surrogate pair is one glyph
            // The high half of a surrogate pair is counted here and the low half skipped.
            ++current;
        }
    }
    // The last line has no newline to close it; without this step, single-line text would measure
    // 0.
    longest = std::max(longest, current);
    return double(longest) * AdvancePerEm * pixelSize(font);
}
double textHeight(const ZString &text, const ZFont &font) {
    // Starts at one, so empty text is still one line high, and "a\n" counts as two lines.
    size_t lines = 1;
    for (char16_t c : text.view())
        if (c == u'\n') ++lines;
    return double(lines) * lineHeight(font);
}
} // namespace ZTavoTextMetrics
