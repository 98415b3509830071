// Script-language arithmetic for the generated native binding code.
//
// A binding compiled to C++ must produce bit for bit the value the engine's interpreter produces
// for the same formula, so these helpers follow the script language's rules rather than the C++
// ones wherever the two differ: the signed zeros in Math.max / Math.min, NaN propagation,
// truthiness, the number-to-integer conversion and the remainder operator.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Fast-math lets the compiler drop NaN checks and treat -0 as +0, which silently breaks every
// rule below. Refuse to build rather than disagree with the interpreter.
#if defined(__FAST_MATH__)
#error "scriptmath.h must not be compiled with -ffast-math"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "scriptmath.h must not be compiled with -ffinite-math-only"
#endif

namespace ZeOstel::Script {

// Constexpr classification: std::isnan / std::signbit are not constexpr before C++23, and
// comparisons with NaN are well defined in constant evaluation.
constexpr bool isNaN(double x) { return x != x; }
constexpr bool isNegative(double x) { return (std::bit_cast<std::uint64_t>(x) >> 63) != 0; }
constexpr bool isPositiveZero(double x) { return x == 0.0 && !isNegative(x); }
constexpr bool isNegativeZero(double x) { return x == 0.0 && isNegative(x); }

// Math.max(a, b). The first step is what makes +0 beat -0 in either order; the last two keep a
// NaN on either side.
constexpr double mathMax(double a, double b) {
    if (isPositiveZero(b) && a == 0.0)
        return b;
    if (b > a)
        return b;
    if (isNaN(b))
        return b;
    return a;
}

// Longer argument lists fold from the left, the running maximum taking the place of a.
constexpr double mathMax(double a, double b, double c) { return mathMax(mathMax(a, b), c); }
constexpr double mathMax(double a, double b, double c, double d) {
    return mathMax(mathMax(mathMax(a, b), c), d);
}

// Math.min(a, b): -0 is smaller than +0.
constexpr double mathMin(double a, double b) {
    if (isNegativeZero(b) && a == 0.0)
        return b;
    if (a > b)
        return b;
    if (isNaN(b))
        return b;
    return a;
}

// A division by two in a formula; x * 0.5 is the same value for every double, and cheaper.
constexpr double half(double x) { return x * 0.5; }

// Truthiness as ||, &&, ! and ?: see it.
constexpr bool numberTruthy(double x) { return !(x == 0.0 || isNaN(x)); }
constexpr bool integerTruthy(std::int32_t x) { return x != 0; }
// Only the length decides: the empty and the null string are false, a single blank is true.
constexpr bool stringTruthy(std::int64_t length) { return length != 0; }
constexpr bool objectTruthy(const void *object) { return object != nullptr; }

// a || b and a && b between numbers give one of the numbers, not a boolean. The right operand is
// a callable so that its reads happen only when the left operand does not decide the result.
template <typename Rhs>
constexpr double numberOr(double a, Rhs &&rhs) {
    return numberTruthy(a) ? a : static_cast<double>(rhs());
}
template <typename Rhs>
constexpr double numberAnd(double a, Rhs &&rhs) {
    return numberTruthy(a) ? static_cast<double>(rhs()) : a;
}

// ToInt32: truncate toward zero, then reduce modulo 2^32 into the signed range; NaN, the zeros
// and the infinities give 0. Worked on the bits so that it is exact for every magnitude (a cast
// of an out-of-range double to an integer is undefined) and usable in constant expressions.
constexpr std::int32_t toInt32(double x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const int biasedExponent = int((bits >> 52) & 0x7ff);
    if (biasedExponent == 0x7ff) // NaN or an infinity
        return 0;
    if (biasedExponent < 1023) // |x| < 1, including both zeros and the subnormals
        return 0;
    const std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    // |x| is mantissa * 2^shift; only the low 32 bits of the integer part matter.
    const int shift = biasedExponent - 1075;
    std::uint32_t low = 0;
    if (shift >= 32)
        low = 0;
    else if (shift >= 0)
        low = std::uint32_t(mantissa << shift);
    else
        low = std::uint32_t(mantissa >> -shift); // shift >= -52 here
    if (isNegative(x))
        low = 0u - low;
    return std::int32_t(low); // modular since C++20
}

// The remainder operator: the maths library's fmod, with the sign of the dividend and NaN for a
// zero divisor or an infinite dividend.
inline double mod(double a, double b) { return std::fmod(a, b); }

constexpr double notANumber() { return __builtin_nan(""); }

// A number as the script prints it: the shortest text that reads back as the same number.
inline std::string numberText(double d) {
    if (isNaN(d)) return "NaN";
    if (d == 0) return "0";
    if (d == 1.0 / 0.0) return "Infinity";
    if (d == -1.0 / 0.0) return "-Infinity";
    char buf[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

// A string as a number: the empty string is 0; otherwise the whole text must be a number
// ("Infinity", "-Infinity" and "NaN" included), else the result is not a number.
inline double stringToNumber(const std::string &text) {
    if (text.empty()) return 0.0;
    char *end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    return end && *end == '\0' ? v : notANumber();
}

} // namespace ZeOstel::Script
