// Locations: lines and columns from 1, columns in UTF-16 units, one per tab.
#include <gtest/gtest.h>

#include "support.h"

namespace ze::dek::compiler::test {
namespace {

// Compares the positions the parser records with positions counted by hand in short sources. Two
// tests share this document: one checks the printer's output, the other reads the tree's fields
// directly. The numbers on the right are source lines, so inserting or moving a line here shifts
// the expected locations, and possibly the member indexes, in both. The remaining tests use
// sources of their own for call chains, line breaks, wide characters and one fixed position.
const char *kButton =
    "import ZeTavo\n"                                     // 1
    "import ZeTavo.Templates as T\n"                      // 2
    "/* a comment\n   over two lines */\n"                // 3, 4
    "T.Button {\n"                                        // 5
    "    id: control\n"                                   // 6
    "    padding: 6\n"                                    // 7
    "    icon.width: 24\n"                                // 8
    "    contentItem: IconLabel {\n"                      // 9
    "    }\n"                                             // 10
    "    transform: [ Translate { }, Rotation { } ]\n"    // 11
    "\tproperty real d: a + b\n"                          // 12
    "    Behavior on x { }\n"                             // 13
    "    ScrollBar.vertical: ScrollBar { }\n"             // 14
    "    onClicked: { let v = 1; f(v) }\n"                // 15
    "    component Handle: Rectangle { }\n"               // 16
    "}\n";

TEST(DekFrontendLocations, PrintedWithLocations) {
    const ParseResult r = parseDocument(kButton);
    ASSERT_TRUE(r.ok()) << r.diagnostics.front().format();
    EXPECT_EQ(printDocument(*r.document),
              "document\n"
              "  import ZeTavo @1:1\n"
              "  import ZeTavo.Templates as T @2:1\n"
              "  T.Button @5:1 id control @6:5\n"
              "    padding @7:5: number 6 @7:14\n"
              "    icon.width [group] @8:5: number 24 @8:17\n"
              "    contentItem @9:5: object IconLabel @9:18\n"
              "    transform @11:5: list @11:16\n"
              "      item Translate @11:18\n"
              "      item Rotation @11:33\n"
              "    property real d @12:2: script (+ a b) @12:19\n"
              "    x [on] @13:17: object Behavior @13:5\n"
              "    ScrollBar.vertical [attached ScrollBar] @14:5: object ScrollBar @14:25\n"
              "    onClicked [handler] @15:5: block { let v = 1; (call f v) } @15:16\n"
              "    component Handle @16:5: Rectangle @16:23\n");
}

TEST(DekFrontendLocations, NamesAndExpressionNodes) {
    const ParseResult r = parseDocument(kButton);
    ASSERT_TRUE(r.ok());
    const Object &root = *r.document->root;
    // Indexes follow source order, and `id` is not among the members: padding is 0, icon.width 1,
    // the property 4, onClicked 7 and the component 8. A wrong index that lands on another kind of
    // member makes std::get throw.
    const auto &icon = std::get<Binding>(root.members[1]);
    // Each path segment has its own location: `icon` starts at column 5, the dot is at 9 and
    // `width` starts at 10.
    EXPECT_EQ(icon.path[1].loc, (Location{8, 10}));
    const auto &decl = std::get<PropertyDecl>(root.members[4]);
    EXPECT_EQ(decl.typeLoc, (Location{12, 11}));
    EXPECT_EQ(decl.name.loc, (Location{12, 16}));
    const Expr &sum = *decl.initializer->expr;
    // `loc` is where the whole expression starts, here its left operand `a`; `opLoc` is the
    // operator itself.
    EXPECT_EQ(sum.loc, (Location{12, 19}));
    EXPECT_EQ(sum.opLoc, (Location{12, 21}));
    EXPECT_EQ(sum.operands[1]->loc, (Location{12, 23}));
    const auto &handler = std::get<Binding>(root.members[7]);
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(handler.value.statements.size(), 2u);
    EXPECT_EQ(handler.value.statements[0]->loc, (Location{15, 18}));
    EXPECT_EQ(handler.value.statements[0]->name.loc, (Location{15, 22}));
    EXPECT_EQ(handler.value.statements[1]->loc, (Location{15, 29}));
    const auto &component = std::get<InlineComponent>(root.members[8]);
    EXPECT_EQ(component.name.loc, (Location{16, 15}));
}

TEST(DekFrontendLocations, MemberCallAndSubscriptPositions) {
    const ExpressionResult r = parseExpression("a.b(c)[d]");
    ASSERT_TRUE(r.ok());
    const Expr &sub = *r.expr;
    // Postfix operators nest from the left, so the last one written, `[d]`, is the root and the
    // walk down goes subscript, call, member.
    ASSERT_EQ(sub.kind, ExprKind::Subscript);
    EXPECT_EQ(sub.opLoc, (Location{1, 7}));
    const Expr &call = *sub.operands[0];
    EXPECT_EQ(call.opLoc, (Location{1, 4}));
    const Expr &member = *call.operands[0];
    EXPECT_EQ(member.loc, (Location{1, 1}));
    // For a member access `opLoc` is the name after the dot, column 3, not the dot at column 2.
    // For the call and the subscript it is the opening bracket.
    EXPECT_EQ(member.opLoc, (Location{1, 3}));
}

// Line breaks of every style count once; columns after non-ASCII text count UTF-16 units.
TEST(DekFrontendLocations, LineBreaksAndWideCharacters) {
    struct Row {
        const char *source;
        Location expected; // of the binding `y`
    };
    // The three quoted characters take 2, 3 and 4 bytes in UTF-8 but 1, 1 and 2 UTF-16 units, so
    // `y` is at column 16, 16 and 17; counting bytes would give 17, 18 and 19. The last two rows
    // check that breaks inside a comment and after a backslash in a string also advance the line.
    const Row rows[] = {
        {"Item {\n x: 1\n y: 2 }", {3, 2}},
        {"Item {\r\n x: 1\r\n y: 2 }", {3, 2}},
        {"Item {\r x: 1\r y: 2 }", {3, 2}},
        {"Item { x: '\xC3\xA9'; y: 2 }", {1, 16}},
        {"Item { x: '\xE2\x82\xAC'; y: 2 }", {1, 16}},
        {"Item { x: '\xF0\x9F\x98\x80'; y: 2 }", {1, 17}},
        {"Item { x: 1 /* \xC3\xA9\n\n */ y: 2 }", {3, 5}},
        {"Item { x: 'a\\\nb'\n\ty: 2 }", {3, 2}},
    };
    for (const Row &row : rows) {
        const ParseResult r = parseDocument(row.source);
        ASSERT_TRUE(r.ok()) << row.source << ": " << r.diagnostics.front().format();
        // Two members show that the string or comment before `y` ended where it should, and make
        // members[1] valid.
        ASSERT_EQ(r.document->root->members.size(), 2u) << row.source;
        const auto &y = std::get<Binding>(r.document->root->members[1]);
        EXPECT_EQ(y.loc(), row.expected) << row.source;
    }
}

// The unit stores the location of line 10, column 5 as one word; make sure the front end
// really hands over that position for a binding written there.
TEST(DekFrontendLocations, TenthLineFifthColumn) {
    std::string source = "Item {\n";
    for (int i = 2; i < 10; ++i) source += "\n";
    source += "    width: 5\n}\n";
    const ParseResult r = parseDocument(source);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(std::get<Binding>(r.document->root->members[0]).loc(), (Location{10, 5}));
}

} // namespace
} // namespace ze::dek::compiler::test
