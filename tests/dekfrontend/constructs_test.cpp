// One row per construct of the document language: member source -> printed tree.
#include <gtest/gtest.h>

#include <cmath>

#include "support.h"

namespace ze::dek::compiler::test {
namespace {

struct ConstructCase {
    const char *name;
    // Members only, without a root object around them. The import that gives the alias T its
    // meaning is supplied by the test body.
    const char *source;
    const char *expected;
};

// The printed form shows how a value was classified. Plain constants print as number, bool or
// string, while whatever must be evaluated prints as script or block in prefix notation: padding +
// 2 becomes (+ padding 2). Small differences in the source decide the class: 6 is a number but (6)
// is a script, [] is an object list but [a, 1 + 2] is a script, and a handler's 1 stays a script.
// An id belongs to the object and not to its members, so the row with only an id expects empty
// text.
const ConstructCase kConstructs[] = {
    {"integer constant", "padding: 6", "padding: number 6\n"},
    {"fraction keeps its text", "opacity: 0.0", "opacity: number 0.0 real\n"},
    {"exponent counts as real", "scale: 1e2", "scale: number 1e2 real\n"},
    {"hex integer", "mask: 0xFF", "mask: number 0xFF\n"},
    {"negative constant", "topInset: -1.5", "topInset: number -1.5 real\n"},
    {"boolean constant", "flat: true", "flat: bool true\n"},
    {"colour string", "color: \"#ff0000\"", "color: string \"#ff0000\"\n"},
    {"url string with escapes", "source: 'a\\tb\\u0041\\x42'", "source: string \"a\\tbAB\"\n"},
    {"script binding", "horizontalPadding: padding + 2",
     "horizontalPadding: script (+ padding 2)\n"},
    {"parenthesised number is a script", "x: (6)", "x: script (paren 6)\n"},
    {"undefined is a script", "x: undefined", "x: script undefined\n"},
    {"statement block",
     "x: { let a = y * 2; const b = a + 1\n if (b > 3) return b; else return 0 }",
     "x: block { let a = (* y 2); const b = (+ a 1); if (> b 3) then return b else return 0 }\n"},
    {"object binding", "contentItem: IconLabel { spacing: 2 }",
     "contentItem: object IconLabel\n  spacing: number 2\n"},
    {"qualified object type", "popup: T.Popup { }", "popup: object T.Popup\n"},
    {"default children keep order", "Rectangle { }\nT.Label { }",
     "child Rectangle\nchild T.Label\n"},
    {"object list", "transform: [ Translate { x: 1 }, Rotation { } ]",
     "transform: list\n  item Translate\n    x: number 1\n  item Rotation\n"},
    {"list of values is a script", "values: [a, 1 + 2]", "values: script (list a (+ 1 2))\n"},
    {"lists of values nest", "values: [[1], [], \"x\"]", "values: script (list (list 1) (list) \"x\")\n"},
    {"empty list", "data: []", "data: list\n"},
    {"dotted group", "border.color: \"red\"", "border.color [group]: string \"red\"\n"},
    {"nested group path", "control.contentItem.opacity: 0.75",
     "control.contentItem.opacity [group]: number 0.75 real\n"},
    {"group holding an object", "first.handle: Rectangle { }",
     "first.handle [group]: object Rectangle\n"},
    {"group block", "border { color: \"red\"; width: 2 }",
     "border: group\n  color: string \"red\"\n  width: number 2\n"},
    {"nested group blocks", "font { family { name: 1 } }",
     "font: group\n  family: group\n    name: number 1\n"},
    {"attached object", "ScrollBar.vertical: ScrollBar { }",
     "ScrollBar.vertical [attached ScrollBar]: object ScrollBar\n"},
    {"attached through an alias", "T.Overlay.modal: Rectangle { }",
     "T.Overlay.modal [attached T.Overlay]: object Rectangle\n"},
    {"attached handler", "Component.onCompleted: textField.selectAll()",
     "Component.onCompleted [attached Component] [handler]: script (call (. textField selectAll))\n"},
    {"handler block", "onClicked: { x = 1 }", "onClicked [handler]: block { (= x 1) }\n"},
    {"handler constant stays a script", "onPressed: 1", "onPressed [handler]: script 1\n"},
    {"on assignment", "Behavior on x { NumberAnimation { duration: 100 } }",
     "x [on]: object Behavior\n  child NumberAnimation\n    duration: number 100\n"},
    {"on assignment to a group", "ColorAnimation on border.color { }",
     "border.color [group] [on]: object ColorAnimation\n"},
    {"property with initialiser", "property real d: 2 * x", "property real d: script (* 2 x)\n"},
    {"readonly property", "readonly property bool horizontal: orientation === Ze.Horizontal",
     "readonly property bool horizontal: script (=== orientation (. Ze Horizontal))\n"},
    {"required property", "required property var model", "required property var model\n"},
    {"object-typed property", "property Item control: parent", "property Item control: script parent\n"},
    {"list property", "default property list<T.Item> content",
     "default property list<T.Item> content\n"},
    {"property with object value", "property T.Popup pop: T.Popup { }",
     "property T.Popup pop: object T.Popup\n"},
    {"inline component", "component Handle: Rectangle { id: h; width: 2 }",
     "component Handle: Rectangle id h\n  width: number 2\n"},
    {"id named like a property", "id: text", ""},
    {"semicolons separate members", "x: 1; y: 2;", "x: number 1\ny: number 2\n"},
    {"comments are skipped", "// line\nx: /* inline */ 1 /* multi\nline */\ny: 2",
     "x: number 1\ny: number 2\n"},
    {"expression continues over lines", "x: a +\n b\ny: c",
     "x: script (+ a b)\ny: script c\n"},
};

// Adds no state of its own; it only carries the row, which GetParam() returns.
class Constructs : public ::testing::TestWithParam<ConstructCase> {};

// The import is passed for every row, including those that never use T.
TEST_P(Constructs, PrintsTree) {
    EXPECT_EQ(printMembers(GetParam().source, "import ZeTavo.Templates as T\n"), GetParam().expected);
}

// Each row becomes a test of its own, so one failing row does not hide the others, and a new
// construct needs only a new row. GoogleTest requires the generated names to be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(DekFrontend, Constructs, ::testing::ValuesIn(kConstructs), zetest::byName);

TEST(DekFrontendDocument, HeaderAndRoot) {
    const char *source = "import ZeTavo\n"
                         "import ZeTavo.Controls.impl\n"
                         "import ZeTavo.Templates as T\n"
                         "import \"shared\" as S\n"
                         "import Old.Module 2.15\n"
                         "pragma Singleton\n"
                         "pragma ComponentBehavior: Bound\n"
                         "T.Button { id: control }\n";
    // ASSERT, because the checks below dereference r.document.
    const ParseResult r = parseDocument(source, "Button.dek");
    ASSERT_TRUE(r.ok()) << r.diagnostics.front().format();
    EXPECT_EQ(printDocument(*r.document, {false}),
              "document\n"
              "  import ZeTavo\n"
              "  import ZeTavo.Controls.impl\n"
              "  import ZeTavo.Templates as T\n"
              "  import \"shared\" as S\n"
              "  import Old.Module 2.15\n"
              "  pragma Singleton\n"
              "  pragma ComponentBehavior: Bound\n"
              "  T.Button id control\n");
    EXPECT_TRUE(r.document->isSingleton());
    EXPECT_TRUE(r.document->componentsBound());
    // A version left out is stored as absent and not as zero, so it can be told from a written one
    // such as 2.15 on the last import.
    EXPECT_FALSE(r.document->imports[0].version.has_value());
    // Index 3 is import "shared" as S. The quotes make it a directory import; the alias has no
    // part in that.
    EXPECT_EQ(r.document->imports[3].kind, Import::Kind::Directory);
}

TEST(DekFrontendDocument, PlainDocumentHasNoPragmaFlags) {
    const ParseResult r = parseDocument("import ZeTavo.Templates as T\nT.Action {}\n");
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.document->isSingleton());
    EXPECT_FALSE(r.document->componentsBound());
    EXPECT_TRUE(r.document->root->members.empty());
}

TEST(DekFrontendDocument, ByteOrderMarkAndCrLfAreAccepted) {
    // The first three bytes are the UTF-8 byte order mark. A C++ hex escape takes every hex digit
    // that follows, so "\xBFItem" works only because 'I' is not one; a root type beginning with A
    // to F would need a split literal.
    const ParseResult r = parseDocument("\xEF\xBB\xBFItem {\r\n  x: 1\r\n  y: 2\r\n}\r\n");
    ASSERT_TRUE(r.ok()) << r.diagnostics.front().format();
    // Two members show that CR LF ends a member just as a single line feed does.
    EXPECT_EQ(r.document->root->members.size(), 2u);
}

// Members are stored in the order written, whatever their kind: the generator derives the
// stored order of bindings and objects from it.
TEST(DekFrontendDocument, MembersKeepSourceOrder) {
    // Mixes declarations, child objects, plain bindings, attached and grouped ones. Storage that
    // collected members by kind would print both child objects together and fail here.
    EXPECT_EQ(printMembers("property int a: 1\n"
                           "Rectangle {}\n"
                           "b: 2\n"
                           "ScrollBar.vertical: ScrollBar {}\n"
                           "Item {}\n"
                           "border.width: 1\n"
                           "c: 3\n"),
              "property int a: number 1\n"
              "child Rectangle\n"
              "b: number 2\n"
              "ScrollBar.vertical [attached ScrollBar]: object ScrollBar\n"
              "child Item\n"
              "border.width [group]: number 1\n"
              "c: number 3\n");
}

TEST(DekFrontendDocument, StringValuesInBothEncodings) {
    // Three escapes: a character of one UTF-16 unit, one that needs a surrogate pair, and a high
    // surrogate with no partner.
    const ParseResult r = parseDocument("Item { text: \"\\u00e9\\u{1F600}\\uD800\" }");
    ASSERT_TRUE(r.ok());
    // std::get throws if the member is of another kind, so a wrong classification ends the test
    // here.
    const auto &b = std::get<Binding>(r.document->root->members[0]);
    ASSERT_EQ(b.value.kind, ValueKind::String);
    // U+1F600 becomes a pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give 0xD83D
    // and lower ten bits 0x200 give 0xDE00. The lone 0xD800 is kept unchanged in this encoding.
    EXPECT_EQ(b.value.string16, (std::u16string{0x00E9, 0xD83D, 0xDE00, 0xD800}));
    // The lone surrogate cannot be UTF-8; it becomes U+FFFD there.
    EXPECT_EQ(b.value.string, "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(DekFrontendDocument, NumberValues) {
    struct Row {
        const char *text;
        double value;
        // Follows the spelling and not the value: a point or an exponent makes a number real, so
        // "1." and "2e3" are real although both are whole.
        bool real;
    };
    // The last rows go beyond the range of double. Too large gives HUGE_VAL and too small gives 0,
    // and neither is an error. Some exponents have more digits than a 64-bit integer can hold, and
    // the last row reaches the underflow without an exponent, through more than three hundred
    // zeros after the point.
    const Row rows[] = {
        {"6", 6, false},       {"0.5", 0.5, true},    {".25", 0.25, true},   {"1.", 1, true},
        {"2e3", 2000, true},   {"0x10", 16, false},   {"0b101", 5, false},   {"0o17", 15, false},
        {"1e400", HUGE_VAL, true}, {"1e-400", 0, true},
        {"1e-99999999999999999999999", 0, true}, {"1e99999999999999999999999", HUGE_VAL, true},
        {"0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000001",
         0, true},
    };
    for (const Row &row : rows) {
        const ParseResult r = parseDocument(std::string("Item { v: ") + row.text + " }");
        ASSERT_TRUE(r.ok()) << row.text;
        const auto &b = std::get<Binding>(r.document->root->members[0]);
        EXPECT_EQ(b.value.kind, ValueKind::Number) << row.text;
        // Compared without a tolerance: the finite values here are exact in binary, and infinity
        // equals itself.
        EXPECT_EQ(b.value.number, row.value) << row.text;
        EXPECT_EQ(b.value.numberIsReal, row.real) << row.text;
        // The source text is kept beside the value, so 0x10 stays "0x10" although its value is 16.
        EXPECT_EQ(b.value.numberText, row.text);
    }
}

TEST(DekFrontendDocument, InlineComponentIdsHaveTheirOwnScope) {
    // The same id twice in ordinary nested objects is a duplicate and is refused. Here the second
    // one is inside an inline component, so both may stand.
    const ParseResult r = parseDocument("Item { id: handle\n component Handle: Rectangle { id: handle } }");
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.diagnostics.front().format());
}

} // namespace
} // namespace ze::dek::compiler::test
