// The engine's interpreter and the plugin's native bindings each carry the script arithmetic (the
// host's and the product's own); a binding must give the same bits either way.
#include "ze/dek/zdekscriptmath.h"
#include "ze/ostel/scriptmath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {
// Picked for the places where two implementations tend to part: both zeros, values just outside
// the 32-bit range, infinities, NaN and the smallest subnormal.
const std::vector<double> &inputs() {
    static const std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.5, -2.5, 1e300, -1e300,
                                               2147483648.0, -2147483649.0, 4294967296.0 + 3.7, 4294967301.0,
                                               std::numeric_limits<double>::infinity(),
                                               -std::numeric_limits<double>::infinity(),
                                               std::numeric_limits<double>::quiet_NaN(),
                                               std::numeric_limits<double>::denorm_min()};
    return values;
}
// Comparing bits tells -0.0 from +0.0, which == does not. NaN is folded into one pattern first,
// since its sign and payload may differ between two correct results.
uint64_t bits(double x) { return std::isnan(x) ? 0x7ff8000000000000ull : std::bit_cast<uint64_t>(x); }

TEST(ScriptMathAgreement, EngineAndNativeHelpersGiveTheSameBits) {
    for (double a : inputs()) {
        EXPECT_EQ(ZDekScript::toInt32(a), ZeOstel::Script::toInt32(a)) << a;
        EXPECT_EQ(ZDekScript::numberTruthy(a), ZeOstel::Script::numberTruthy(a)) << a;
        // Runs through all ordered pairs, 18 * 18 = 324, so each operand also appears on the other
        // side. Only agreement is checked here; expected values for the native helpers are in
        // scriptmath_test.cpp.
        for (double b : inputs()) {
            EXPECT_EQ(bits(ZDekScript::mathMax(a, b)), bits(ZeOstel::Script::mathMax(a, b))) << a << " " << b;
            EXPECT_EQ(bits(ZDekScript::mathMin(a, b)), bits(ZeOstel::Script::mathMin(a, b))) << a << " " << b;
            EXPECT_EQ(bits(ZDekScript::mod(a, b)), bits(ZeOstel::Script::mod(a, b))) << a << " " << b;
        }
    }
}
} // namespace
