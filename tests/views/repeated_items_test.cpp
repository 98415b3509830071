// Items from a Repeater, as an application writes them: the item written inside the repeater is
// what it repeats, and a repeater inside a container gives the container its items where it
// stands, in order, taking them back when its model changes; natively and interpreted.
#include "viewfixture.h"

#include "ze/templates/ztavocontainers.h"
#include "ze/templates/ztavopopups.h"

#include <gtest/gtest.h>

using namespace views;

namespace {
const char kRepeated[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
ApplicationWindow {
    width: 600
    height: 800
    property int n: 3
    Row {
        id: row
        spacing: 2
        Repeater { id: dots; model: n; Rectangle { width: 10 + index; height: 10 } }
    }
    Menu {
        id: menu
        MenuItem { text: "First" }
        Repeater { model: n; MenuItem { text: "Item " + index } }
        MenuItem { text: "Last" }
    }
    TabBar {
        id: tabs
        Repeater { model: n; TabButton { text: "Tab " + index } }
    }
    SwipeView {
        id: swipe
        Repeater { model: n; Item { } }
    }
}
)";

std::string textOf(const ZTavoItem *item) { return item ? item->property("text").value<ZString>().toUtf8() : "(none)"; }
} // namespace

// The counts, the order and the sizes follow the repeaters' model as it grows, empties and grows
// again.
TEST(RepeatedItems, ContainersFollowTheRepeatersModel) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(kRepeated, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *menu = ze_objectcast<ZTavoMenu>(app.id("menu"));
        auto *tabs = ze_objectcast<ZTavoContainer>(app.id("tabs"));
        auto *swipe = ze_objectcast<ZTavoContainer>(app.id("swipe"));
        auto *row = ze_objectcast<ZTavoItem>(app.id("row"));
        ASSERT_TRUE(menu && tabs && swipe && row);
        for (int n : {3, 5, 0, 2}) {
            SCOPED_TRACE("model " + std::to_string(n));
            app.set(app.root.get(), "n", v(n));
            // The inline delegate, repeated in the row, laid out one after another.
            EXPECT_EQ(integer(app.id("dots"), "count"), n);
            double x = 0;
            int made = 0;
            for (ZTavoItem *child : row->childItems()) {
                if (findByClass(child, "Repeater")) continue;
                EXPECT_EQ(num(child, "x"), x) << made;
                EXPECT_EQ(child->width(), 10 + made);
                x += 10 + made + 2;
                ++made;
            }
            EXPECT_EQ(made, n);
            EXPECT_EQ(num(row, "implicitWidth"), n > 0 ? x - 2 : 0);

            // The menu's own entries stay around the repeated ones.
            ASSERT_EQ(integer(menu, "count"), n + 2);
            EXPECT_EQ(textOf(menu->heldItem(0)), "First");
            for (int i = 0; i < n; ++i) EXPECT_EQ(textOf(menu->heldItem(i + 1)), "Item " + std::to_string(i));
            EXPECT_EQ(textOf(menu->heldItem(n + 1)), "Last");
            EXPECT_EQ(num(menu, "implicitHeight"), 40.0 * (n + 2)) << "one row of 40 per entry";
            EXPECT_EQ(integer(App::at(menu, "contentItem"), "count"), n + 2);

            ASSERT_EQ(integer(tabs, "count"), n);
            double widths = 0;
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(textOf(tabs->itemAt(i)), "Tab " + std::to_string(i));
                widths += num(tabs->itemAt(i), "implicitWidth") + (i > 0 ? num(tabs, "spacing") : 0);
            }
            if (n > 0) {
                EXPECT_EQ(num(tabs, "implicitWidth"), widths);
            }
            EXPECT_EQ(integer(App::at(tabs, "contentItem"), "count"), n);

            EXPECT_EQ(integer(swipe, "count"), n);
            EXPECT_EQ(integer(App::at(swipe, "contentItem"), "count"), n);
        }
        EXPECT_EQ(app.warnings(), "");
    }
}

// A repeater's item written as its child is its delegate, exactly as one given to `delegate`.
TEST(RepeatedItems, AChildIsTheDelegate) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app("import ZeTavo\nColumn {\n    Repeater { id: r; model: 4; Text { text: \"row \" + index } }\n}\n", native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *repeater = app.id("r");
        EXPECT_NE(objectOf(repeater->property("delegate")), nullptr);
        ASSERT_EQ(integer(repeater, "count"), 4);
        auto *column = ze_objectcast<ZTavoItem>(app.root.get());
        int rows = 0;
        for (ZTavoItem *child : column->childItems())
            if (!findByClass(child, "Repeater")) {
                EXPECT_EQ(child->property("text").value<ZString>().toUtf8(), "row " + std::to_string(rows));
                ++rows;
            }
        EXPECT_EQ(rows, 4);
        EXPECT_EQ(app.warnings(), "");
    }
}

// A component written out with an id is the repeater's delegate, and that id names it, wherever
// it is written: beside the repeater (given as `delegate: thatId`), as its delegate or as its
// child. The repeater makes its rows from what the component holds.
TEST(RepeatedItems, AComponentNamedByItsIdIsTheDelegate) {
    struct Case {
        const char *where;
        const char *source;
    };
    const Case cases[] = {
        {"before the repeater, in a column",
         "import ZeTavo\n"
         "Column {\n"
         "    id: column\n"
         "    Component { id: row; Text { text: \"row \" + index } }\n"
         "    Repeater { id: r; model: 3; delegate: row }\n"
         "}\n"},
        {"after the column, in a window",
         "import ZeTavo\n"
         "import ZeTavo.Controls.Ostel\n"
         "ApplicationWindow {\n"
         "    Column {\n"
         "        id: column\n"
         "        Repeater { id: r; model: 3; delegate: row }\n"
         "    }\n"
         "    Component { id: row; Text { text: \"row \" + index } }\n"
         "}\n"},
        {"as the delegate",
         "import ZeTavo\n"
         "Column {\n"
         "    id: column\n"
         "    Repeater { id: r; model: 3; delegate: Component { id: row; Text { text: \"row \" + index } } }\n"
         "}\n"},
        {"as the repeater's child",
         "import ZeTavo\n"
         "Column {\n"
         "    id: column\n"
         "    Repeater { id: r; model: 3; Component { id: row; Text { text: \"row \" + index } } }\n"
         "}\n"},
    };
    for (const Case &c : cases)
        for (bool native : kModes) {
            SCOPED_TRACE(std::string(c.where) + ", " + modeName(native));
            App app(c.source, native);
            ASSERT_NE(app.root, nullptr) << app.error;
            ZObject *component = app.id("row");
            ASSERT_NE(component, nullptr);
            EXPECT_STREQ(component->metaObject()->className(), "ZDekComponent");
            ZObject *repeater = app.id("r");
            EXPECT_EQ(objectOf(repeater->property("delegate")), component);
            EXPECT_EQ(integer(repeater, "count"), 3);
            std::vector<std::string> rows;
            for (ZTavoItem *child : ze_objectcast<ZTavoItem>(app.id("column"))->childItems())
                if (!findByClass(child, "Repeater")) rows.push_back(child->property("text").value<ZString>().toUtf8());
            EXPECT_EQ(rows, (std::vector<std::string>{"row 0", "row 1", "row 2"}));
            EXPECT_EQ(app.warnings(), "");
        }
}
