// Refusal of bad documents: every row is a source and the first diagnostic it must produce.
#include <gtest/gtest.h>

#include "support.h"

namespace ze::dek::compiler::test {
namespace {

// Feeds malformed documents to the parser and checks the exact position and wording of the first
// diagnostic. The table is grouped by the stage that refuses the input, from document structure
// down to single tokens and bytes, and firstError reduces each parse to one string. Separate tests
// cover what a row cannot express: the file name in a diagnostic, the entry point for a single
// expression, and source text that contains a NUL byte.
struct ErrorCase {
    // A whole document, unlike the member rows of the constructs test, so faults inside an object
    // carry their own "Item { " in front. That prefix is seven characters long, which is why the
    // first member starts at column 8.
    const char *source;
    // Line, column and message, with line and column counted from 1. There is no file name in
    // front, since the rows do not give one.
    const char *expected;
};

// The position is normally that of the token that could not be accepted: in "Item { x 1 }" it is
// the 1 at column 10. When the source runs out it is the place just after the last character, so
// "Item { x: { a " gives 1:15. An unclosed comment, or a string cut off by a line break, is
// reported where it opens. In the last row the quote is column 11, the emoji takes 12 and 13, and
// the brace is column 18. The backslash in '?\?' keeps the characters from forming a trigraph.
const ErrorCase kErrors[] = {
    // structure
    {"", "1:1: expected a root object"},
    {"item { }", "1:1: expected a root object, found 'item'"},
    {"Item {} Item {}", "1:9: unexpected 'Item' after the root object"},
    {"Item {\n  x: 1\n", "3:1: expected '}' after object members"},
    {"Item { x: 1 ) }", "1:13: expected a line break or ';' before ')'"},
    {"Item { Rectangle { } ) }", "1:22: expected '}' after object members"},
    {"Item { x 1 }", "1:10: expected ':' or '{' after 'x'"},
    {"Item { x: 1 y: 2 }", "1:13: expected a line break or ';' before 'y'"},
    {"Item { Foo: 1 }", "1:8: property name 'Foo' must begin with a lower-case letter"},
    {"import A as T\nItem { T.modal: 1 }", "2:8: expected a type name after 'T.'"},
    {"Item { function f() {} }", "1:8: 'function' declarations are not supported"},
    // header
    {"import\nItem {}", "2:1: expected a module name after 'import'"},
    {"import ZeTavo.Templates as t\nItem {}", "1:28: import alias 't' must begin with an upper-case letter"},
    {"import ZeTavo 2.x\nItem {}", "1:17: unexpected character after number literal"},
    {"import ZeTavo 2 x\nItem {}", "1:17: expected a line break or ';' before 'x'"},
    {"import ZeTavo 300.1\nItem {}", "1:15: invalid import version '300.1'"},
    {"pragma Foo\nItem {}", "1:8: unknown pragma 'Foo'"},
    {"pragma ComponentBehavior: Loose\nItem {}", "1:27: unknown value 'Loose' for pragma ComponentBehavior"},
    {"pragma ComponentBehavior Bound\nItem {}", "1:26: expected ':' after 'ComponentBehavior'"},
    // ids
    {"Item { id: Foo }", "1:12: id 'Foo' must begin with a lower-case letter or '_'"},
    {"Item { id: a\n  Item { id: a } }", "2:14: duplicate id 'a' (first used at 1:12)"},
    {"Item { id: a; id: b }", "1:15: object already has an id"},
    {"Item { id: if }", "1:12: 'if' cannot be used as an id"},
    // declarations
    {"Item { readonly property int x }", "1:30: read-only property 'x' needs a value"},
    {"Item { property int a\n  property real a: 1 }", "2:17: duplicate property declaration 'a' (first declared at 1:21)"},
    {"Item { required model }", "1:17: expected 'property' after the property modifiers"},
    {"Item { property list<Item data }", "1:27: expected '>' after the list element type"},
    {"Item { property int Width }", "1:21: property name 'Width' must begin with a lower-case letter"},
    {"Item { component handle: Rectangle {} }", "1:18: component name 'handle' must begin with an upper-case letter"},
    {"Item { component A: Item { component B: Item {} } }", "1:28: inline components cannot be nested"},
    {"Item { component A: Item {}\n component A: Item {} }", "2:12: duplicate component 'A' (first declared at 1:18)"},
    {"Item { component A: 5 }", "1:21: expected an object after 'component A:'"},
    // groups, lists, handlers
    {"Item { border { id: b } }", "1:17: a group cannot have an id"},
    {"Item { border { Rectangle {} } }", "1:17: a group cannot hold objects"},
    {"Item { x: [A {}, 1] }", "1:18: expected an object in the list"},
    {"Item { x: [1, A {}] }", "1:15: a list cannot mix objects and expressions"},
    {"Item { x: [1 2] }", "1:14: expected ',' or ']' in the list"},
    {"Item { onClicked: Rectangle {} }", "1:19: a signal handler needs a script, not an object"},
    {"Item { x: a + [1 }", "1:18: expected ',' or ']' in the list"},
    {"Item { x: [1, 2 }", "1:17: expected ',' or ']' in the list"},
    {"Item { x: [a + 1, T.Button {}] }", "1:19: a list cannot mix objects and expressions"},
    // expressions
    {"Item { x: (1 + 2 }", "1:18: expected ')' after the expression"},
    {"Item { x: a ? b }", "1:17: expected ':' in the conditional expression"},
    {"Item { x: 1 + }", "1:15: expected an expression, found '}'"},
    {"Item { x: f(a b) }", "1:15: expected ',' or ')' after an argument"},
    {"Item { x: a[1 }", "1:15: expected ']' after the subscript"},
    {"Item { x: a. }", "1:14: expected a property name after '.'"},
    {"Item { x: a as 5 }", "1:16: expected a type name after 'as'"},
    {"Item { x: 5 = 3 }", "1:13: invalid assignment target"},
    {"Item { x: {a: 1} }", "1:13: expected a line break or ';' before ':'"},
    {"Item { x: ({}) }", "1:12: object literals are not supported"},
    // statements
    {"Item { x: { let = 1 } }", "1:13: unexpected keyword 'let' in an expression"},
    {"Item { x: { const a } }", "1:21: 'const a' needs an initial value"},
    {"Item { x: { if a) b } }", "1:16: expected '(' after 'if'"},
    {"Item { x: { if (a b } }", "1:19: expected ')' after the condition"},
    {"Item { x: { a ", "1:15: expected '}' after the statements"},
    // tokens
    {"Item { x: \"abc\n }", "1:11: unterminated string literal"},
    {"Item { x: 'abc\\", "1:15: unterminated string literal"},
    {"Item { /* never closed\n x: 1 }", "1:8: unterminated comment"},
    {"Item { x: '\\x4' }", "1:12: invalid escape sequence"},
    {"Item { x: '\\u{110000}' }", "1:12: invalid escape sequence"},
    {"Item { x: '\\1' }", "1:12: invalid escape sequence"},
    {"Item { x: a++ }", "1:12: operator '++' is not supported"},
    {"Item { x: a >> 1 }", "1:13: operator '>>' is not supported"},
    {"Item { x: a ?? b }", "1:13: operator '?\?' is not supported"},
    {"Item { x: `a` }", "1:11: template literals are not supported"},
    {"Item { x: 09 }", "1:11: number literals may not start with 0 followed by a digit"},
    {"Item { x: 3in }", "1:12: unexpected character after number literal"},
    {"Item { x: 1e+ }", "1:11: missing exponent digits in number literal"},
    {"Item { x: 0x }", "1:11: invalid number literal"},
    {"Item { x: a\x01 }", "1:12: unexpected control character 0x01"},
    {"Item { x: \xC3\xA9 }", "1:11: unexpected character U+00E9"},
    {"Item { x: # }", "1:11: unexpected character '#'"},
    // UTF-8: truncated, bad continuation, overlong, surrogate, beyond U+10FFFF, stray byte
    {"Item { x: \"\xC3\" }", "1:12: invalid UTF-8 in source"},
    {"Item { x: \"\xC3\x28\" }", "1:12: invalid UTF-8 in source"},
    {"Item { x: '\xC0\xAF' }", "1:12: invalid UTF-8 in source"},
    {"Item { x: '\xED\xA0\x80' }", "1:12: invalid UTF-8 in source"},
    {"Item { x: '\xF4\x90\x80\x80' }", "1:12: invalid UTF-8 in source"},
    {"// \xFF\nItem {}", "1:4: invalid UTF-8 in source"},
    {"/* \xE2\x82 */ Item {}", "1:4: invalid UTF-8 in source"},
    // columns count UTF-16 units: the emoji takes two
    {"Item { x: '\xF0\x9F\x98\x80' + }", "1:18: expected an expression, found '}'"},
};

// Holds no state; GetParam() gives the row under test.
class Errors : public ::testing::TestWithParam<ErrorCase> {};

// The whole string is compared, so rewording a message or moving its position by one column fails
// the row. Diagnostics after the first are not looked at here.
TEST_P(Errors, ReportsPositionAndMessage) {
    // The source is added to the failure text because several rows expect the same message and
    // could not be told apart by it.
    EXPECT_EQ(firstError(GetParam().source), GetParam().expected) << GetParam().source;
}

// Test names are taken from the expected text. That text repeats, for instance "1:12: invalid
// escape sequence" in three rows, while GoogleTest needs unique names, so the label alone could
// not serve as the name; caseNames is given the whole table along with it.
INSTANTIATE_TEST_SUITE_P(DekFrontend, Errors, ::testing::ValuesIn(kErrors),
                         zetest::caseNames(kErrors, [](const ErrorCase &c) { return c.expected; }));

TEST(DekFrontendErrors, DiagnosticCarriesFileName) {
    // The source is six characters long, so the missing brace is reported at column 7, one past
    // the end.
    const ParseResult r = parseDocument("Item {", "Button.dek");
    ASSERT_FALSE(r.ok());
    // Exactly one diagnostic: a missing brace must not cause further errors. ASSERT also guards
    // the indexing below.
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].file, "Button.dek");
    // With a file name given, format() puts it and a colon before the position.
    EXPECT_EQ(r.diagnostics[0].format(), "Button.dek:1:7: expected '}' after object members");
}

TEST(DekFrontendErrors, ExpressionEntryRefusesTrailingInput) {
    // "a" is a complete expression by itself, so the error comes from the check that nothing is
    // left over. It points at b, in column 3.
    const ExpressionResult r = parseExpression("a b");
    ASSERT_FALSE(r.ok());
    // No file name was passed, so the text starts directly with the position.
    EXPECT_EQ(r.diagnostics.front().format(), "1:3: unexpected 'b' after the expression");
}

// A NUL byte in the middle of the text is an error, not the end of the document.
TEST(DekFrontendErrors, EmbeddedNulIsRefused) {
    // The length is needed: built from the pointer alone, the string would stop at the NUL and
    // hold just "Item {". The eight bytes are the six of "Item {", the NUL and the closing brace.
    const std::string source("Item {\0}", 8);
    // Column 7 is the NUL itself. Had the parser taken it for the end of the text, the message
    // would be about a missing '}' at the same position, so it is the wording that tells the two
    // cases apart.
    EXPECT_EQ(firstError(source), "1:7: unexpected control character 0x00");
}

} // namespace
} // namespace ze::dek::compiler::test
