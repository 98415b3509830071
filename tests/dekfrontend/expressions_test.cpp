// Operator precedence and associativity, as the script language defines them.
#include <gtest/gtest.h>

#include "support.h"

namespace ze::dek::compiler::test {
namespace {

struct ExprCase {
    const char *source;
    const char *expected;
};

std::string print(const char *source) {
    const ExpressionResult r = parseExpression(source);
    if (!r.ok()) return "error " + r.diagnostics.front().format();
    return printExpression(*r.expr);
}

const ExprCase kExpressions[] = {
    // multiplicative over additive, both left-associative
    {"a + b * c", "(+ a (* b c))"},
    {"a * b + c", "(+ (* a b) c)"},
    {"a - b - c", "(- (- a b) c)"},
    {"a / b % c * d", "(* (% (/ a b) c) d)"},
    // additive over relational over equality
    {"a + 1 < b - 1", "(< (+ a 1) (- b 1))"},
    {"a < b === c >= d", "(=== (< a b) (>= c d))"},
    {"a == b != c", "(!= (== a b) c)"},
    {"a !== b", "(!== a b)"},
    // bitwise between equality and logical
    {"a | b === c", "(| a (=== b c))"},
    {"a | b & c ^ d", "(| a (^ (& b c) d))"},
    {"a && b | c", "(&& a (| b c))"},
    // && over ||
    {"a || b && c", "(|| a (&& b c))"},
    {"a && b || c && d", "(|| (&& a b) (&& c d))"},
    // conditional is lowest and right-associative
    {"a || b ? c : d", "(? (|| a b) c d)"},
    {"a ? b : c ? d : e", "(? a b (? c d e))"},
    {"a ? b ? c : d : e", "(? a (? b c d) e)"},
    {"c ? x = 1 : y", "(? c (= x 1) y)"},
    // assignment is right-associative
    {"a = b = c", "(= a (= b c))"},
    {"a.b = c + 1", "(= (. a b) (+ c 1))"},
    // unary binds tighter than binary, postfix tighter than unary
    {"-a * b", "(* (- a) b)"},
    {"!a.b", "(! (. a b))"},
    {"- -a", "(- (- a))"},
    {"+a - -b", "(- (+ a) (- b))"},
    {"!control.flat || control.down", "(|| (! (. control flat)) (. control down))"},
    // member, subscript and call chains are left to right
    {"a.b.c", "(. (. a b) c)"},
    {"f(a, b)(c)", "(call (call f a b) c)"},
    {"a[b].c(d)[0]", "([] (call (. ([] a b) c) d) 0)"},
    {"control.Window.height", "(. (. control Window) height)"},
    {"T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside",
     "(| (. (. T Popup) CloseOnEscape) (. (. T Popup) CloseOnPressOutside))"},
    {"Math.max(1, 2, 3, 4)", "(call (. Math max) 1 2 3 4)"},
    {"f()", "(call f)"},
    {"f(a,)", "(call f a)"},
    // `as` sits at the relational level
    {"parent as T.Control", "(as parent T.Control)"},
    {"(a as T.Foo).b", "(. (paren (as a T.Foo)) b)"},
    {"a as Item === null", "(=== (as a Item) null)"},
    {"a + b as Item", "(as (+ a b) Item)"},
    // list literals, anywhere an expression may stand
    {"[a + 1, \"x\"]", "(list (+ a 1) \"x\")"},
    {"[]", "(list)"},
    {"a + [1]", "(+ a (list 1))"},
    {"[[1, 2], [3]][0]", "([] (list (list 1 2) (list 3)) 0)"},
    // parentheses are kept
    {"(a + b) * c", "(* (paren (+ a b)) c)"},
    {"((a))", "(paren (paren a))"},
    // literals
    {"true && false", "(&& true false)"},
    {"x === undefined || x === null", "(|| (=== x undefined) (=== x null))"},
    {"'it\\'s' + \"\\\"q\\\"\"", "(+ \"it's\" \"\\\"q\\\"\")"},
    {"0.5 * 3e-1", "(* 0.5 3e-1)"},
    // keywords are fine as member names
    {"a.default.if", "(. (. a default) if)"},
};

class Expressions : public ::testing::TestWithParam<ExprCase> {};

TEST_P(Expressions, PrecedenceAndAssociativity) {
    EXPECT_EQ(print(GetParam().source), GetParam().expected) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(DekFrontend, Expressions, ::testing::ValuesIn(kExpressions),
                         zetest::caseNames(kExpressions, [](const ExprCase &c) { return c.source; }));

// The code generator reads the whole formula from the button's colour binding.
TEST(DekFrontendExpressions, ButtonColourFormula) {
    EXPECT_EQ(print("Color.blend(control.checked || control.highlighted ? control.palette.dark : "
                    "control.palette.button, control.palette.mid, control.down ? 0.5 : 0.0)"),
              "(call (. Color blend) (? (|| (. control checked) (. control highlighted)) "
              "(. (. control palette) dark) (. (. control palette) button)) "
              "(. (. control palette) mid) (? (. control down) 0.5 0.0))");
}

TEST(DekFrontendExpressions, SourceRangesCoverTheExpression) {
    const std::string src = "  a.b + f(c)";
    const ExpressionResult r = parseExpression(src);
    ASSERT_TRUE(r.ok());
    const Expr &sum = *r.expr;
    EXPECT_EQ(src.substr(sum.begin, sum.end - sum.begin), "a.b + f(c)");
    const Expr &call = *sum.operands[1];
    EXPECT_EQ(src.substr(call.begin, call.end - call.begin), "f(c)");
    const Expr &member = *sum.operands[0];
    EXPECT_EQ(src.substr(member.begin, member.end - member.begin), "a.b");
}

TEST(DekFrontendExpressions, ReturnEndsAtLineBreak) {
    // A line break after `return` ends the statement, as in the script language.
    const ParseResult r = parseDocument("Item { x: { return\n 5 } }");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(printMembers("x: { return\n 5 }"), "x: block { return; 5 }\n");
}

} // namespace
} // namespace ze::dek::compiler::test
