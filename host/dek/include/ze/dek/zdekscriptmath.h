// The engine's script arithmetic: the rules of the script language where they differ from C++
// (signed zeros and NaN in Math.max / Math.min, truthiness, ToInt32, the remainder operator).
// The interpreter and the binding context compute with these, so that a binding gives the same
// value however it is evaluated. The plugin's native code has its own copy (ze/ostel/scriptmath.h)
// under the same names, which the operator table (operators.def) and the agreement test rely on.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "the script arithmetic needs NaN and signed zeros: do not build with fast-math"
#endif

namespace ZDekScript {

constexpr bool isNaN(double x) { return x != x; }
constexpr bool isNegative(double x) { return (std::bit_cast<uint64_t>(x) >> 63) != 0; }
constexpr bool isPositiveZero(double x) { return x == 0.0 && !isNegative(x); }
constexpr bool isNegativeZero(double x) { return x == 0.0 && isNegative(x); }

// +0 beats -0 in either order; a NaN on either side wins.
constexpr double mathMax(double a, double b) {
    if (isPositiveZero(b) && a == 0.0) return b;
    if (b > a) return b;
    if (isNaN(b)) return b;
    return a;
}
// -0 is smaller than +0; a NaN on either side wins.
constexpr double mathMin(double a, double b) {
    if (isNegativeZero(b) && a == 0.0) return b;
    if (a > b) return b;
    if (isNaN(b)) return b;
    return a;
}

constexpr bool numberTruthy(double x) { return !(x == 0.0 || isNaN(x)); }

// Truncate toward zero, reduce modulo 2^32 into the signed range; NaN, zeros, infinities give 0.
// Done on the bits: a cast of an out-of-range double to an integer is undefined behaviour.
constexpr int32_t toInt32(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const int exponent = int((bits >> 52) & 0x7ff);
    if (exponent == 0x7ff || exponent < 1023) return 0;
    const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int shift = exponent - 1075;
    uint32_t low = 0;
    if (shift >= 32) low = 0;
    else if (shift >= 0) low = uint32_t(mantissa << shift);
    else low = uint32_t(mantissa >> -shift);
    if (isNegative(x)) low = 0u - low;
    return int32_t(low);
}

// The maths library's remainder: sign of the dividend, NaN for a zero divisor or infinite dividend.
inline double mod(double a, double b) { return std::fmod(a, b); }

} // namespace ZDekScript
