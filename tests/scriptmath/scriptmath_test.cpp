/*
 * Pins the results of the native helpers that stand in for script arithmetic, truthiness, the
 * short-circuit operators and the conversions between numbers, integers and text. Most tests walk
 * a table of inputs and expected results. Where NaN or the sign of zero matters, results are
 * compared through sameNumber, and show makes the difference readable in a failure message. Some
 * cases are repeated as static_assert, so those helpers must stay usable in constant expressions.
 * The tests share only constants and do not depend on their order.
 */
#include <ze/ostel/scriptmath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {
namespace S = ZeOstel::Script;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The smallest positive double. Halving it would round to zero, which is why the exactness row in
// the Half test starts from four times this value.
constexpr double kMinSub = std::numeric_limits<double>::denorm_min();

// Prints a double with its sign, so that a -0 / +0 mismatch is visible in the failure message.
std::string show(double x) {
    if (std::isnan(x))
        return "NaN";
    if (x == 0.0)
        return std::signbit(x) ? "-0" : "+0";
    // std::to_string prints six decimals, so a tiny value such as kMinSub appears as 0.000000,
    // while a true zero is shown as +0 or -0.
    return std::to_string(x);
}

// Same value in the script's sense: NaN matches NaN, and zeros must agree in sign.
::testing::AssertionResult sameNumber(double expected, double actual) {
    // Plain == fails in both special cases: NaN is unequal even to itself, and -0.0 equals +0.0.
    // The first needs its own branch, the second the comparison of the sign bits.
    const bool same = std::isnan(expected)
        ? std::isnan(actual)
        : (actual == expected && std::signbit(actual) == std::signbit(expected));
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << show(expected) << ", got " << show(actual);
}

TEST(ScriptMath, MathMax) {
    struct Row { std::vector<double> args; double expected; };
    const Row rows[] = {
        {{-0.0, +0.0}, +0.0},
        {{+0.0, -0.0}, +0.0},
        {{-0.0, -0.0}, -0.0},
        {{+0.0, +0.0}, +0.0},
        {{1, 2}, 2},
        {{2, 1}, 2},
        {{-3, -7}, -3},
        {{1, kNaN}, kNaN},
        {{kNaN, 1}, kNaN},
        {{kNaN, kNaN}, kNaN},
        {{-kInf, kInf}, kInf},
        {{kInf, kNaN}, kNaN},
        // Folds from the left.
        {{0, -5, 0}, 0},
        {{-0.0, -0.0, +0.0}, +0.0},
        {{-0.0, +0.0, -0.0}, +0.0},
        {{1, kNaN, 5}, kNaN},
        {{kNaN, 9, 5}, kNaN},
        {{3, 9, 5}, 9},
        {{0, -5, 0, 0}, 0},
        {{-0.0, -0.0, -0.0, +0.0}, +0.0},
        {{1, 2, 3, kNaN}, kNaN},
        {{-1, -2, 7, 4}, 7},
        {{-kInf, -kInf, -kInf, -kInf}, -kInf},
    };
    for (const Row &r : rows) {
        const auto &a = r.args;
        double got = 0;
        // The helper takes separate arguments and not a list, so the call is chosen by the row's
        // length. The last branch reads a[3]: a row must have two, three or four arguments.
        if (a.size() == 2)
            got = S::mathMax(a[0], a[1]);
        else if (a.size() == 3)
            got = S::mathMax(a[0], a[1], a[2]);
        else
            got = S::mathMax(a[0], a[1], a[2], a[3]);
        EXPECT_TRUE(sameNumber(r.expected, got)) << "args " << ::testing::PrintToString(a);
    }
    // A signed zero that went through Math.min comes out as +0 from the enclosing Math.max.
    EXPECT_TRUE(sameNumber(+0.0, S::mathMax(0, S::mathMin(-0.0, 0))));
    EXPECT_FALSE(std::signbit(S::mathMax(-0.0, +0.0)));
    // == 0.0 is true for either zero, so the sign has to be tested separately.
    static_assert(S::mathMax(-0.0, 0.0) == 0.0 && !S::isNegative(S::mathMax(-0.0, 0.0)));
    static_assert(S::isNaN(S::mathMax(1.0, kNaN)));
}

TEST(ScriptMath, MathMin) {
    struct Row { double a, b, expected; };
    const Row rows[] = {
        {+0.0, -0.0, -0.0},
        {-0.0, +0.0, -0.0},
        {+0.0, +0.0, +0.0},
        {-0.0, -0.0, -0.0},
        {1, 2, 1},
        {2, 1, 1},
        {-3, -7, -7},
        {kNaN, 1, kNaN},
        {1, kNaN, kNaN},
        {kInf, -kInf, -kInf},
        {-kInf, kNaN, kNaN},
    };
    for (const Row &r : rows)
        EXPECT_TRUE(sameNumber(r.expected, S::mathMin(r.a, r.b))) << show(r.a) << ", " << show(r.b);
    // The opposite of mathMax: of two zeros with different signs the minimum is the negative one,
    // whichever side it is on.
    static_assert(S::isNegativeZero(S::mathMin(0.0, -0.0)));
}

TEST(ScriptMath, Half) {
    // Halving is a multiplication by 0.5; it must keep the sign of zero, NaN and the infinities,
    // and be exact down to the smallest subnormal.
    struct Row { double x, expected; };
    const Row rows[] = {
        {10, 5}, {-3, -1.5}, {+0.0, +0.0}, {-0.0, -0.0}, {kInf, kInf}, {-kInf, -kInf},
        {kNaN, kNaN}, {kMinSub * 4, kMinSub * 2}, {std::numeric_limits<double>::max(),
        std::numeric_limits<double>::max() / 2},
    };
    for (const Row &r : rows) {
        EXPECT_TRUE(sameNumber(r.expected, S::half(r.x))) << show(r.x);
        // Also compares against a real division, since the multiplication may replace x / 2 only
        // if both agree for each row, including zeros and infinities.
        EXPECT_TRUE(sameNumber(r.x / 2, S::half(r.x))) << show(r.x);
    }
}

TEST(ScriptMath, NumberTruthiness) {
    struct Row { double x; bool expected; };
    const Row rows[] = {
        {+0.0, false}, {-0.0, false}, {kNaN, false}, {0.0 * kInf, false},
        {1, true}, {-1, true}, {kMinSub, true}, {-kMinSub, true}, {kInf, true}, {-kInf, true},
        {0.5, true},
    };
    // Only the two zeros and NaN are false. 0.0 * kInf is a NaN that comes out of a calculation,
    // and even the smallest subnormal counts as true.
    for (const Row &r : rows)
        EXPECT_EQ(r.expected, S::numberTruthy(r.x)) << show(r.x);
    static_assert(!S::numberTruthy(-0.0) && !S::numberTruthy(kNaN) && S::numberTruthy(2.0));
}

TEST(ScriptMath, IntegerTruthiness) {
    struct Row { std::int32_t x; bool expected; };
    const Row rows[] = {{0, false}, {1, true}, {-1, true}, {INT32_MIN, true}, {INT32_MAX, true}};
    for (const Row &r : rows)
        EXPECT_EQ(r.expected, S::integerTruthy(r.x)) << r.x;
}

TEST(ScriptMath, StringTruthiness) {
    // Only the length counts: a text of one blank, or of "0", is true.
    const std::u16string texts[] = {u"", u" ", u"0", u"false", std::u16string(1, u'\0')};
    const bool expected[] = {false, true, true, true, true};
    // The helper is given the length alone, so the contents of a text cannot influence the answer.
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(expected[i], S::stringTruthy(std::int64_t(texts[i].size()))) << i;
    EXPECT_FALSE(S::stringTruthy(0)); // the null string has length 0 too
}

TEST(ScriptMath, ObjectTruthiness) {
    int object = 0;
    // The pointer decides, not what it points to: the int behind it is 0 and the result is still
    // true.
    EXPECT_TRUE(S::objectTruthy(&object));
    EXPECT_FALSE(S::objectTruthy(nullptr));
}

TEST(ScriptMath, NumberOrAnd) {
    // The right operand is evaluated only when the left one does not decide, and the result is
    // one of the operands, not a boolean.
    struct Row { double left; double expectedOr; bool orReadsRight; double expectedAnd; bool andReadsRight; };
    const double right = 42;
    const Row rows[] = {
        {kInf + -kInf, right, true, kNaN, false}, // a NaN sum
        {-0.0, right, true, -0.0, false},
        {+0.0, right, true, +0.0, false},
        {7, 7, false, right, true},
        {-0.25, -0.25, false, right, true},
    };
    for (const Row &r : rows) {
        int reads = 0;
        // The right operand is passed as a callable so that the helper can leave it alone.
        // Counting the calls proves this: with 7 on the left, || gives 7 after no read, and &&
        // gives 42 after one.
        auto rhs = [&] { ++reads; return right; };
        EXPECT_TRUE(sameNumber(r.expectedOr, S::numberOr(r.left, rhs))) << "|| " << show(r.left);
        EXPECT_EQ(r.orReadsRight ? 1 : 0, reads) << "|| " << show(r.left);
        // The counter must start again from zero, or a read made by || would be charged to &&.
        reads = 0;
        EXPECT_TRUE(sameNumber(r.expectedAnd, S::numberAnd(r.left, rhs))) << "&& " << show(r.left);
        EXPECT_EQ(r.andReadsRight ? 1 : 0, reads) << "&& " << show(r.left);
    }
}

TEST(ScriptMath, ToInt32) {
    // The fraction is cut off towards zero and the rest wraps modulo 2^32 into the signed range.
    // 4294967299.7 becomes 4294967299 and then 3; -2147483649 gains 2^32 and becomes 2147483647.
    struct Row { double x; std::int32_t expected; };
    const double two32 = 4294967296.0;
    const double two31 = 2147483648.0;
    const Row rows[] = {
        {kNaN, 0}, {kInf, 0}, {-kInf, 0}, {+0.0, 0}, {-0.0, 0},
        {kMinSub, 0}, {-kMinSub, 0}, {0.999999, 0}, {-0.999999, 0},
        {1, 1}, {-1, -1}, {2.5, 2}, {-2.5, -2}, {-1.5, -1}, {3.7, 3},
        {2147483647, 2147483647}, {-2147483648.0, INT32_MIN},
        {two31, INT32_MIN}, {two31 + 1, -2147483647}, {-two31 - 1, 2147483647},
        {two32, 0}, {two32 + 5, 5}, {two32 + 3.7, 3}, {-two32 - 5, -5}, {two32 - 1, -1},
        {9007199254740991.0, -1},                  // 2^53 - 1
        {9007199254740992.0 + 2 * 4096 + 6, 8198}, // above 2^53, low bits still present
        {std::ldexp(1.0, 62) + std::ldexp(1.0, 31), INT32_MIN},
        {std::ldexp(1.0, 63), 0},                  // beyond the int64 range
        {std::ldexp(1.0, 83) + std::ldexp(1.0, 31), INT32_MIN},
        {std::ldexp(1.0, 84), 0},
        {std::numeric_limits<double>::max(), 0},
        {-std::numeric_limits<double>::max(), 0},
    };
    // The large rows rule out a detour through int64. 2^83 + 2^31 still has bit 31 as its lowest
    // bit and gives INT32_MIN. From 2^84 on, neighbouring doubles are at least 2^32 apart, so the
    // result is 0.
    for (const Row &r : rows)
        EXPECT_EQ(r.expected, S::toInt32(r.x)) << "x = " << r.x;
    static_assert(S::toInt32(4294967296.0 + 3.7) == 3);
    static_assert(S::toInt32(2147483648.0) == INT32_MIN);
}

TEST(ScriptMath, Remainder) {
    // The quotient is cut off towards zero, so the result takes the sign of a: -5.5 / 2 is cut to
    // -2, which leaves -1.5. This holds for zero results too, -6 % 3 being -0. An infinite divisor
    // returns a finite dividend unchanged, and a zero divisor gives NaN.
    struct Row { double a, b, expected; };
    const Row rows[] = {
        {7, 3, 1}, {-7, 3, -1}, {7, -3, 1}, {-7, -3, -1}, // sign of the dividend
        {5.5, 2, 1.5}, {-5.5, 2, -1.5},
        {6, 3, +0.0}, {-6, 3, -0.0}, {-0.0, 5, -0.0}, {+0.0, -5, +0.0},
        {1, 0, kNaN}, {1, -0.0, kNaN}, {0, 0, kNaN},
        {kInf, 2, kNaN}, {-kInf, 2, kNaN},
        {3, kInf, 3}, {-3, -kInf, -3},
        {kNaN, 2, kNaN}, {2, kNaN, kNaN},
    };
    for (const Row &r : rows)
        EXPECT_TRUE(sameNumber(r.expected, S::mod(r.a, r.b))) << show(r.a) << " % " << show(r.b);
}

TEST(ScriptMath, StringsToNumbers) {
    // The whole text has to be a number: "12px" is NaN, not 12. The empty text is 0, and "-0"
    // keeps its sign.
    struct Row { const char *text; double expected; };
    const Row rows[] = {
        {"", 0},        {"12", 12},      {"-0", -0.0},    {"2.5", 2.5},   {"1e3", 1000},
        {"Infinity", kInf}, {"-Infinity", -kInf}, {"NaN", kNaN}, {"12px", kNaN}, {"abc", kNaN},
    };
    for (const Row &r : rows)
        EXPECT_TRUE(sameNumber(r.expected, S::stringToNumber(r.text))) << "'" << r.text << "'";
}

TEST(ScriptMath, NumbersAsText) {
    struct Row { double x; const char *text; };
    const Row rows[] = {
        {0, "0"}, {-0.0, "0"}, {1, "1"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"},
        {1e21, "1e+21"}, {kInf, "Infinity"}, {-kInf, "-Infinity"}, {kNaN, "NaN"},
    };
    // The digits are the fewest that read back as the same double, so 0.1 stays "0.1". The sign of
    // zero is lost: -0.0 is written as "0", and turning that text into a number again gives +0.
    for (const Row &r : rows) EXPECT_EQ(S::numberText(r.x), r.text) << show(r.x);
}

} // namespace
