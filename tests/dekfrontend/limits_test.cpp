// Hostile sizes and depths: a clear refusal, never a stack overflow, and linear time.
#include <gtest/gtest.h>


#include "support.h"

namespace ze::dek::compiler::test {
namespace {

// Builds parser inputs by repeating short fragments, then checks which ones the parser accepts and
// which it refuses. A table of generators, each taking a repeat count, drives two parameterised
// tests: one count must parse, two larger ones must fail with the exact depth message. The
// remaining tests call the parser directly on input that is oversized, large, or long but flat,
// where success shows that length alone is not counted as nesting.
std::string repeat(const std::string &s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

const std::string kTooDeep = "nesting too deep (more than 256 levels)";

struct DepthCase {
    const char *name;
    // A repeat count, not an exact level count: one repeat may open two constructs, as `g.h { `
    // does. A plain function pointer is enough because the lambdas in the table capture nothing.
    std::string (*make)(size_t depth);
};

// Several entries nest without any closing token. With n = 2, the conditionals case gives `Item {
// x: a ? b : a ? b : c }`, where the second conditional is the last operand of the first.
const DepthCase kDepthCases[] = {
    {"objects", [](size_t n) { return repeat("Item { ", n) + repeat("} ", n); }},
    {"group blocks", [](size_t n) { return "Item { " + repeat("g { ", n) + repeat("} ", n) + "}"; }},
    {"parentheses", [](size_t n) { return "Item { x: " + repeat("(", n) + "1" + repeat(")", n) + " }"; }},
    {"unary operators", [](size_t n) { return "Item { x: " + repeat("!", n) + "a }"; }},
    {"member chain", [](size_t n) { return "Item { x: a" + repeat(".b", n) + " }"; }},
    {"right-nested sums", [](size_t n) { return "Item { x: " + repeat("a + (", n) + "a" + repeat(")", n) + " }"; }},
    {"group paths", [](size_t n) { return "Item { " + repeat("a.", n) + "b: 1 }"; }},
    {"attached paths", [](size_t n) { return "Item { " + repeat("A.", n) + "b: 1 }"; }},
    {"on-assignment paths", [](size_t n) { return "Item { Behavior on " + repeat("a.", n) + "b {} }"; }},
    {"paths in group blocks", [](size_t n) { return "Item { " + repeat("g.h { ", n) + repeat("} ", n) + "}"; }},
    {"conditionals", [](size_t n) { return "Item { x: " + repeat("a ? b : ", n) + "c }"; }},
    {"calls", [](size_t n) { return "Item { x: " + repeat("f(", n) + repeat(")", n) + " }"; }},
    {"statement blocks", [](size_t n) { return "Item { x: " + repeat("{ ", n) + repeat("} ", n) + " }"; }},
    {"else-if chains", [](size_t n) { return "Item { x: { " + repeat("if (a) b; else ", n) + "c } }"; }},
    {"lists of values", [](size_t n) { return "Item { x: " + repeat("[1, ", n) + repeat("]", n) + " }"; }},
    {"lists of objects", [](size_t n) { return repeat("Item { x: [ ", n) + "Item {}" + repeat(" ] }", n); }},
};

class Depth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(Depth, ModerateDepthParses) {
    // Units that open two constructs, such as `Item { x: [ `, reach 200 here, still under 256. A
    // much larger count could push those cases over the limit.
    const ParseResult r = parseDocument(GetParam().make(100));
    EXPECT_TRUE(r.ok()) << r.diagnostics.front().format();
}

TEST_P(Depth, ExcessiveDepthIsRefused) {
    for (size_t depth : {300u, 20000u}) {
        const ParseResult r = parseDocument(GetParam().make(depth));
        // Must stay fatal: the next line reads the first diagnostic, which a successful parse need
        // not have.
        ASSERT_FALSE(r.ok()) << depth;
        EXPECT_EQ(r.diagnostics.front().message, kTooDeep) << depth;
    }
}

INSTANTIATE_TEST_SUITE_P(DekFrontend, Depth, ::testing::ValuesIn(kDepthCases), zetest::byName);

TEST(DekFrontendLimits, OversizedSourceIsRefusedUpFront) {
    const std::string big(kMaxSourceSize + 1, ' ');
    const ParseResult r = parseDocument(big);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.diagnostics.front().message.find("too large"), std::string::npos);
}

// Parse time must grow linearly: doubling a multi-megabyte document may not quadruple it.
// Documents of a megabyte and two parse whole (how their time grows is measured by the
// BM_ParseLargeDocument benchmark, not here).
TEST(DekFrontendLimits, LargeDocumentsParse) {
    // Each copy is 96 bytes, so the two sizes are about 0.96 and 1.92 MB. It adds two members to
    // the root, and the repeated names must stay separate for the count below to hold.
    const std::string member = "    r: Rectangle { width: a.b + Math.max(1, 2) * 3; color: \"#fff\" }\n"
                               "    border.width: c ? d : e\n";
    for (size_t copies : {10000u, 20000u}) {
        const ParseResult r = parseDocument("Item {\n" + repeat(member, copies) + "}\n");
        ASSERT_TRUE(r.ok()) << copies;
        EXPECT_EQ(r.document->root->members.size(), 2 * copies);
    }
}

// A flat chain of left-associative operators is not nesting, however long: it parses, prints
// and frees without recursing along it.
TEST(DekFrontendLimits, FlatOperatorChainsAreNotDepth) {
    for (size_t terms : {257u, 10000u}) {
        for (const char *op : {" + ", " * ", " || ", " < "}) {
            const ParseResult r = parseDocument("Item { x: 1" + repeat(op + std::string("1"), terms - 1) + " }");
            ASSERT_TRUE(r.ok()) << terms << op << r.diagnostics.front().format();
        }
    }
    const ExpressionResult chain = parseExpression("a" + repeat(" + a", 100000));
    ASSERT_TRUE(chain.ok());
    const std::string printed = printExpression(*chain.expr);
    // Each operator adds `(+ ` and ` a)` around one innermost `a`: `a + a + a` prints as `(+ (+ a
    // a) a)`, 2 * 3 + 1 + 2 * 3 = 13 characters.
    EXPECT_EQ(printed.size(), 100000 * std::string("(+ ").size() + 1 + 100000 * std::string(" a)").size());
    // The size cannot show associativity, since right-nested output is equally long but would
    // start `(+ a (+ `.
    EXPECT_EQ(printed.substr(0, 9), "(+ (+ (+ ");
    EXPECT_EQ(printed.substr(printed.size() - 6), " a) a)");
}

// Long flat inputs are iterated, not recursed: a long list and a long statement list.
TEST(DekFrontendLimits, WideInputsAreNotDepth) {
    EXPECT_TRUE(parseDocument("Item { x: [" + repeat("Item {}, ", 50000) + "Item {}] }").ok());
    EXPECT_TRUE(parseDocument("Item { x: {" + repeat("a; ", 50000) + "} }").ok());
    EXPECT_TRUE(parseDocument("Item { x: f(" + repeat("a, ", 50000) + "a) }").ok());
}

} // namespace
} // namespace ze::dek::compiler::test
