// Items that follow their children: an ItemGroup as large as its largest child that lays its
// children out over itself, and Row and Column that place their children one after another; each
// follows a child that comes, goes, resizes or hides, and what reads their size follows them.
#include "scenefixture.h"

#include "ze/tavo/ztavoitem.h"
#include "ze/zstring.h"

#include <memory>

namespace {
ZTavoItem *child(SceneDocument &d, const char *container, size_t i) {
    auto *c = static_cast<ZTavoItem *>(d.find(container));
    return c && i < c->childItems().size() ? c->childItems()[i] : nullptr;
}
} // namespace

TEST(SceneChildren, AnItemGroupFollowsItsChildren) {
    SceneDocument d(R"(
import ZeTavo
import ZeTavo.Controls.impl

Item {
    id: root
    property string label: "Hi"
    width: group.implicitWidth + 1
    height: group.implicitHeight + 1
    ItemGroup {
        id: group
        Text { text: root.label }
        Rectangle { implicitWidth: 10; implicitHeight: 40; width: 7 }
    }
}
)");
    ASSERT_TRUE(d.root) << d.error;
    ZObject *group = d.find("ItemGroup");
    ZTavoItem *text = child(d, "ItemGroup", 0);
    ASSERT_TRUE(group && text);
    const double hi = num(text, "implicitWidth");
    ASSERT_GT(hi, 10);
    EXPECT_EQ(num(group, "implicitWidth"), hi);
    EXPECT_EQ(num(group, "implicitHeight"), 40);
    EXPECT_EQ(num(d.root.get(), "width"), hi + 1);

    // A child's implicit size changes.
    d.set(d.root.get(), "label", v(ZString(u"A longer label than before")));
    const double longer = num(text, "implicitWidth");
    EXPECT_GT(longer, hi);
    EXPECT_EQ(num(d.root.get(), "width"), longer + 1);

    // A child comes and goes.
    {
        auto wide = std::make_unique<ZTavoItem>();
        wide->setParentItem(static_cast<ZTavoItem *>(group));
        ASSERT_TRUE(wide->setProperty("implicitHeight", v(70.0)));
        EXPECT_EQ(num(d.root.get(), "height"), 71);
        ASSERT_TRUE(wide->setProperty("implicitWidth", v(500.0)));
        EXPECT_EQ(num(d.root.get(), "width"), 501);
    }
    EXPECT_EQ(num(d.root.get(), "width"), longer + 1);
    EXPECT_EQ(num(d.root.get(), "height"), 41);

    // The children cover the group, except where a child sets its own geometry.
    d.set(group, "width", v(300.0));
    d.set(group, "height", v(50.0));
    EXPECT_EQ(num(text, "width"), 300);
    EXPECT_EQ(num(text, "height"), 50);
    EXPECT_EQ(num(child(d, "ItemGroup", 1), "width"), 7);
    EXPECT_EQ(num(child(d, "ItemGroup", 1), "height"), 50);
}

namespace {
struct FlowRow {
    const char *type;
    double positions[3];   // x (Row) or y (Column) of the three placed children
    double implicitWidth, implicitHeight;
    double afterHiding[2]; // the same of the first and third child once the second is hidden
    double hiddenImplicit; // the implicit size along the flow then
};
const FlowRow flowRows[] = {
    // paddings 2 (left 3), spacing 4; children 10x5, 20x8, an item of no size, 30x3 (implicit)
    {"Row", {3, 17, 41}, 3 + 10 + 4 + 20 + 4 + 30 + 2, 2 + 8 + 2, {3, 17}, 3 + 10 + 4 + 30 + 2},
    {"Column", {2, 11, 23}, 3 + 30 + 2, 2 + 5 + 4 + 8 + 4 + 3 + 2, {2, 11}, 2 + 5 + 4 + 3 + 2},
};
} // namespace

TEST(SceneChildren, RowAndColumnPlaceTheirChildrenOneAfterAnother) {
    for (const FlowRow &r : flowRows) {
        SCOPED_TRACE(r.type);
        SceneDocument d(std::string("import ZeTavo\nItem {\n    id: root\n    property bool second: true\n") +
                        "    width: flow.implicitWidth\n    height: flow.implicitHeight\n    " + r.type + R"( {
        id: flow
        padding: 2
        leftPadding: 3
        spacing: 4
        Rectangle { width: 10; height: 5 }
        Rectangle { width: 20; height: 8; visible: root.second }
        Item {}
        Rectangle { implicitWidth: 30; implicitHeight: 3 }
    }
}
)");
        ASSERT_TRUE(d.root) << d.error;
        const bool row = std::string_view(r.type) == "Row";
        const char *along = row ? "x" : "y";
        const char *across = row ? "y" : "x";
        const size_t placed[] = {0, 1, 3};
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(num(child(d, r.type, placed[i]), along), r.positions[i]);
            EXPECT_EQ(num(child(d, r.type, placed[i]), across), row ? 2 : 3);
        }
        EXPECT_EQ(num(child(d, r.type, 3), "width"), 30) << "a child keeps its own size";
        EXPECT_EQ(num(d.root.get(), "width"), r.implicitWidth);
        EXPECT_EQ(num(d.root.get(), "height"), r.implicitHeight);

        d.set(d.root.get(), "second", v(false));
        EXPECT_EQ(num(child(d, r.type, 0), along), r.afterHiding[0]);
        EXPECT_EQ(num(child(d, r.type, 3), along), r.afterHiding[1]);
        EXPECT_EQ(num(d.root.get(), row ? "width" : "height"), r.hiddenImplicit);

        // A child that grows moves the ones after it.
        d.set(child(d, r.type, 0), row ? "width" : "height", v(50.0));
        EXPECT_EQ(num(child(d, r.type, 3), along), r.afterHiding[0] + 50 + 4);
        EXPECT_EQ(num(d.root.get(), row ? "width" : "height"), r.hiddenImplicit + (row ? 40 : 45));
    }
}

TEST(SceneChildren, ARightToLeftRowPlacesFromTheRight) {
    SceneDocument d(R"(
import ZeTavo
Row {
    width: 100
    spacing: 5
    layoutDirection: Ze.RightToLeft
    Rectangle { width: 10; height: 10 }
    Rectangle { width: 20; height: 10; x: 1 }
    Rectangle { width: 30; height: 10 }
}
)");
    ASSERT_TRUE(d.root) << d.error;
    ZTavoItem *row = static_cast<ZTavoItem *>(d.root.get());
    ASSERT_EQ(row->childItems().size(), 3u);
    EXPECT_EQ(num(row->childItems()[0], "x"), 90);
    EXPECT_EQ(num(row->childItems()[1], "x"), 1) << "the child's own x wins";
    EXPECT_EQ(num(row->childItems()[2], "x"), 100 - 10 - 5 - 20 - 5 - 30);
}

// `onNameChanged` names the change of the object's property `name` (run by the tree view's
// tests); a name that is neither a signal nor a property's change is refused, by the compiler
// where it knows the type and by the engine where it does not.
TEST(SceneChangeHandlers, OnlyAPropertysChangeOrASignalHasAHandler) {
    struct Case {
        const char *source, *error; // null: loads
    } cases[] = {
        {"import ZeTavo\nItem { property int level: 1; onLevelChanged: width.toString() }\n", nullptr},
        {"import ZeTavo\nItem { onWidthChanged: width.toString() }\n", nullptr},
        {"import ZeTavo\nItem { onNoSuchChanged: width.toString() }\n", "no signal \"noSuchChanged\" for onNoSuchChanged"},
        {"import ZeTavo\nItem { onChanged: width.toString() }\n", "no signal \"changed\" for onChanged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        SceneDocument d(c.source);
        if (!c.error) {
            EXPECT_TRUE(d.root) << d.error;
            continue;
        }
        EXPECT_FALSE(d.root);
        EXPECT_NE(d.error.find(c.error), std::string::npos) << d.error;
    }
}
