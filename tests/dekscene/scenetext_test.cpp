// The spellings of the scene tool: numbers that read back to the same double, one spelling of
// the non-finite values and of -0, strict number input, escaped strings, suggestions.
#include "scenetext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace dekscene;

namespace {
// Compares the bit patterns, since == calls 0.0 and -0.0 equal and would let a lost sign pass. Two
// NaNs may differ in their bits, so callers handle NaN before coming here.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

// Each row is checked both ways: the value must print as the text, and the text must parse back to
// the value. The literal 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is
// already 9007199254740992 before formatNumber sees it. 1e20 is still written out in digits, while
// 1e21 switches to an exponent.
TEST(SceneText, NumbersInTheirShortestFormReadBackExactly) {
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {100.0, "100"},
        {16.8, "16.8"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.3, "0.3"},
        {100000.0, "100000"},
        {-100000.0, "-100000"},
        {1e9, "1000000000"},
        {2147483647.0, "2147483647"},
        {-2147483648.0, "-2147483648"},
        {9007199254740993.0, "9007199254740992"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1e-7, "1e-07"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {NAN, "NaN"},
        {-NAN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(formatNumber(c.value), c.text);
        double back = 0;
        ASSERT_TRUE(parseNumber(c.text, &back)) << c.text;
        // Both NAN and -NAN print as "NaN", so the sign cannot come back and only being
        // not-a-number is checked.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(back)) << c.text;
        } else {
            EXPECT_TRUE(sameBits(back, c.value)) << c.text;
        }
    }
}

// The whole text has to be one number: a unit, a hex prefix or a blank on either side makes
// parseNumber refuse it.
TEST(SceneText, NumberInputIsStrict) {
    struct Case {
        const char *text;
        bool ok;
        double value;
        // Tells a well-formed number too large for a double from malformed text: "1e400" sets it,
        // "5px" does not. An infinity spelled out as "inf" is accepted input and leaves it false.
        bool outOfRange;
    } cases[] = {
        {"6", true, 6, false},
        {"-2.5", true, -2.5, false},
        {"+3", true, 3, false},
        {".5", true, 0.5, false},
        {"1e3", true, 1000, false},
        {"inf", true, INFINITY, false},
        {"-Infinity", true, -INFINITY, false},
        {"NaN", true, NAN, false},
        {"", false, 0, false},
        {"-", false, 0, false},
        {"5px", false, 0, false},
        {"0x10", false, 0, false},
        {"1e400", false, 0, true},
        {"nan(1)", false, 0, false},
        {" 1", false, 0, false},
        {"1 ", false, 0, false},
        {"--1", false, 0, false},
        {"infinite", false, 0, false},
    };
    for (const Case &c : cases) {
        double v = 0;
        bool outOfRange = false;
        EXPECT_EQ(parseNumber(c.text, &v, &outOfRange), c.ok) << c.text;
        EXPECT_EQ(outOfRange, c.outOfRange) << c.text;
        // For refused text only the result and the flag are checked, not what is left in v.
        if (!c.ok) continue;
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(v)) << c.text;
        } else {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SceneText, StringsAreQuotedWithJsonEscapes) {
    struct Case {
        // The input is a std::string so that a row can hold a zero byte: the "nul" row passes its
        // length of 5, where a plain C string would end after three characters.
        std::string text, quoted;
    } cases[] = {
        {"", "\"\""},
        {"Hello", "\"Hello\""},
        {"\"quoted\"", "\"\\\"quoted\\\"\""},
        {"a\nb", "\"a\\nb\""},
        {"tab\there", "\"tab\\there\""},
        {"back\\slash", "\"back\\\\slash\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1b", "\"\\u001b\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        // Bytes that start no valid UTF-8 sequence (a lone continuation, a truncated sequence, an
        // overlong form, a surrogate) become U+FFFD each: the result stays valid JSON.
        {"a\x80z", "\"a\xef\xbf\xbdz\""},
        {"caf\xc3", "\"caf\xef\xbf\xbd\""},
        {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xed\xa0\x80!", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd!\""},
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
    };
    for (const Case &c : cases) EXPECT_EQ(zJsonQuoted(c.text), c.quoted);
}

TEST(SceneText, SuggestsTheClosestNames) {
    std::vector<std::string> names = {"padding", "leftPadding", "font", "flat", "focus", "button", "down"};
    // One missing letter still finds the name, and nothing else in the list comes along.
    EXPECT_EQ(closestNames("buton", names), std::vector<std::string>{"button"});
    // Only the first suggestion is fixed here, so others such as leftPadding may follow it.
    EXPECT_EQ(closestNames("Padding", names).front(), "padding");
    // "foo" is two edits from "font" but three from "focus", which must not be suggested although
    // it shares the first two letters.
    EXPECT_EQ(closestNames("foo", names), std::vector<std::string>{"font"});
    EXPECT_TRUE(closestNames("zzzzzzzz", names).empty());
    EXPECT_EQ(listOr({"a", "b", "c"}), "a, b or c");
    EXPECT_EQ(listAnd({"a", "b"}), "a and b");
}
