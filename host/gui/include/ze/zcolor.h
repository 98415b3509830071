// ZColor: an RGBA colour with 16-bit channels; a default-constructed colour is invalid.
#pragma once

#include "ze/zmetatype.h"
#include "ze/zstring.h"

#include <cstdint>

// An invalid colour still holds channel values, so callers check isValid() before using the
// channel getters; rgba() does that check itself.
class ZColor {
public:
    enum Spec : int32_t { Invalid = 0, Rgb = 1 };

    constexpr ZColor() = default;
    // Multiplying by 0x101 repeats the byte, so 0x80 becomes 0x8080 and 255 becomes 65535.
    // Arguments must be 0 to 255, as nothing is clamped: 256 would wrap to 0x0100 and read back as
    // 1.
    constexpr ZColor(int r, int g, int b, int a = 255)
        : spec_(Rgb), alpha_(uint16_t(a * 0x101)), red_(uint16_t(r * 0x101)), green_(uint16_t(g * 0x101)),
          blue_(uint16_t(b * 0x101)) {}
    // A colour from #AARRGGBB (alpha in the top byte).
    static constexpr ZColor fromRgba(uint32_t argb) {
        return ZColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24));
    }
    // "#RGB", "#RRGGBB", "#AARRGGBB" and the name "transparent"; invalid for anything else.
    static ZColor fromString(std::u16string_view text);
    // Channels as floats in 0..1 (inexact values are clamped).
    static ZColor fromRgbF(double r, double g, double b, double a = 1.0);

    constexpr bool isValid() const noexcept { return spec_ != Invalid; }
    // Takes the high byte, which undoes the widening exactly and drops any finer part.
    constexpr int red() const noexcept { return red_ >> 8; }
    constexpr int green() const noexcept { return green_ >> 8; }
    constexpr int blue() const noexcept { return blue_ >> 8; }
    constexpr int alpha() const noexcept { return alpha_ >> 8; }
    double redF() const noexcept { return red_ / 65535.0; }
    double greenF() const noexcept { return green_ / 65535.0; }
    double blueF() const noexcept { return blue_ / 65535.0; }
    double alphaF() const noexcept { return alpha_ / 65535.0; }
    // #AARRGGBB; 0 for an invalid colour.
    constexpr uint32_t rgba() const noexcept {
        return isValid() ? (uint32_t(alpha()) << 24) | (uint32_t(red()) << 16) | (uint32_t(green()) << 8) | uint32_t(blue())
                         : 0;
    }
    // "#aarrggbb", or "invalid".
    std::string name() const;

    // Invalid colours are equal whatever their channels hold. Valid ones compare all 16 bits, so
    // 0x8080 and 0x80FF differ although both read as 0x80.
    friend constexpr bool operator==(const ZColor &a, const ZColor &b) noexcept {
        return a.spec_ == b.spec_ && (a.spec_ == Invalid || (a.alpha_ == b.alpha_ && a.red_ == b.red_ &&
                                                             a.green_ == b.green_ && a.blue_ == b.blue_));
    }

private:
    int32_t spec_ = Invalid;
    // pad_ takes the members from 12 to 14 bytes, which 4-byte alignment rounds up to the 16
    // asserted below.
    uint16_t alpha_ = 0xFFFF, red_ = 0, green_ = 0, blue_ = 0, pad_ = 0;
};
static_assert(sizeof(ZColor) == 16 && alignof(ZColor) == 4, "ZColor has the layout of the host's colour type");

namespace ZePrivate {
ZE_DECLARE_BUILTIN_METATYPE(ZColor)
}

// A default brush has no style and an invalid colour, while one made from a colour is solid unless
// told otherwise.
class ZBrush {
public:
    enum Style { NoBrush = 0, SolidPattern = 1 };
    ZBrush() = default;
    ZBrush(const ZColor &color, Style style = SolidPattern) : color_(color), style_(style) {}
    const ZColor &color() const noexcept { return color_; }
    Style style() const noexcept { return style_; }
    friend bool operator==(const ZBrush &, const ZBrush &) = default;

private:
    ZColor color_;
    Style style_ = NoBrush;
};
