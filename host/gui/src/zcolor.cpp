/*
 * Converts colours between text, floating-point channels and stored 16-bit channels, and publishes
 * the colour class to the meta-type system. Text that cannot be parsed gives an invalid colour,
 * not an error. The printed form also serves the type's debug hook, and the parser can read it
 * back.
 */
#include "ze/zcolor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
void debugColor(const ZMetaTypeInterface *, std::string &out, const void *v) {
    out = static_cast<const ZColor *>(v)->name();
}
} // namespace

// Digits are gathered into one number first and their count then picks the layout. "#f80" gives
// 0xf80, and each digit times 17 repeats itself: 255, 136, 0. Six digits get full alpha; eight
// carry alpha in front.
ZColor ZColor::fromString(std::u16string_view text) {
    if (text == u"transparent") return fromRgba(0x00000000);
    if (text.empty() || text[0] != u'#') return {};
    text.remove_prefix(1);
    uint32_t value = 0;
    for (char16_t c : text) {
        int d = hexDigit(c);
        if (d < 0) return {};
        value = (value << 4) | uint32_t(d);
    }
    switch (text.size()) {
    case 3:
        return ZColor(int(((value >> 8) & 0xF) * 17), int(((value >> 4) & 0xF) * 17), int((value & 0xF) * 17));
    case 6: return fromRgba(0xFF000000u | value);
    case 8: return fromRgba(value);
    default: return {};
    }
}

ZColor ZColor::fromRgbF(double r, double g, double b, double a) {
    auto channel = [](double v) {
        // NaN has to go before the clamp, which would pass it on to lround.
        if (std::isnan(v)) v = 0;
        return uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
    };
    ZColor c;
    c.spec_ = Rgb;
    c.red_ = channel(r);
    c.green_ = channel(g);
    c.blue_ = channel(b);
    c.alpha_ = channel(a);
    return c;
}

std::string ZColor::name() const {
    if (!isValid()) return "invalid";
    char buf[16];
    // Alpha is printed even when opaque, so red reads "#ffff0000".
    std::snprintf(buf, sizeof buf, "#%08x", unsigned(rgba()));
    return buf;
}

namespace ZePrivate {
const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<ZColor>::metaType = {
    1, 4, 16, ZMetaType::NeedsConstruction | ZMetaType::RelocatableType, {ZMetaType::ZColorId}, nullptr, "ZColor",
    &ZMetaTypeOps<ZColor>::defaultCtr, &ZMetaTypeOps<ZColor>::copyCtr, &ZMetaTypeOps<ZColor>::moveCtr,
    &ZMetaTypeOps<ZColor>::dtor, &ZMetaTypeOps<ZColor>::equals, &debugColor, nullptr};
}

namespace {
// The colour type is one of the host's built-in types: known by name as soon as the library loads.
const int colorTypeRegistered = ZMetaType::registerType(&ZePrivate::ZMetaTypeInterfaceWrapper<ZColor>::metaType);
}
