// List views as an application uses them: a plain list given a row count, a combo box's popup
// list in a window, a dialog button box, a tab bar and a menu, each built from a small
// application document, natively and interpreted.
#include "viewfixture.h"

#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavocontainers.h"
#include "ze/templates/ztavopopups.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace views;

namespace {
ZTavoItemView *viewOf(ZObject *o) { return ze_objectcast<ZTavoItemView>(o); }

// Each row starts where the one before ends, `spacing` on; returns the extent along the flow.
double expectRowsInFlow(ZTavoItemView *view, bool horizontal, double spacing) {
    double cursor = 0;
    for (int i = 0; i < view->rowCount(); ++i) {
        ZTavoItem *row = view->rowItem(i);
        if (i > 0) cursor += spacing;
        EXPECT_EQ(num(row, horizontal ? "x" : "y"), cursor) << "row " << i;
        EXPECT_EQ(num(row, horizontal ? "y" : "x"), 0) << "row " << i;
        EXPECT_EQ(row->parentItem(), view) << "row " << i;
        cursor += horizontal ? row->width() : row->height();
    }
    return cursor;
}

const char kPlainList[] = R"(import ZeTavo
ListView {
    id: list
    width: 100
    spacing: 2
    model: 3
    delegate: Rectangle {
        required property int index
        width: 10 + index
        height: 20
        property real seen: ListView.view.spacing
        property int data: modelData
    }
}
)";
} // namespace

// A count makes that many delegate instances, each given its index and data, one below the other.
// A new count, a new delegate and an empty model remake the rows and free the old ones.
TEST(ListView, MakesPlacesAndFreesItsRows) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(kPlainList, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZTavoItemView *list = viewOf(app.root.get());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(integer(list, "count"), 3);
        ASSERT_EQ(list->rowCount(), 3);
        for (int i = 0; i < 3; ++i) {
            ZTavoItem *row = list->rowItem(i);
            EXPECT_EQ(num(row, "width"), 10 + i);
            EXPECT_EQ(integer(row, "data"), i);
            EXPECT_EQ(num(row, "seen"), 2) << "ListView.view is the list";
        }
        EXPECT_EQ(expectRowsInFlow(list, false, 2), 64);
        EXPECT_EQ(num(list, "contentHeight"), 64);
        EXPECT_EQ(num(list, "contentWidth"), 12);

        // The current item follows the current index.
        EXPECT_EQ(objectOf(list->property("currentItem")), nullptr);
        app.set(list, "currentIndex", v(1));
        EXPECT_EQ(objectOf(list->property("currentItem")), list->rowItem(1));

        std::vector<ZPointer<ZTavoItem>> before;
        for (int i = 0; i < 3; ++i) before.emplace_back(list->rowItem(i));
        app.set(list, "model", v(5));
        EXPECT_EQ(integer(list, "count"), 5);
        EXPECT_EQ(num(list, "contentHeight"), 5 * 20 + 4 * 2);
        for (auto &old : before) EXPECT_TRUE(old.isNull()) << "the rows made before are freed";
        EXPECT_EQ(objectOf(list->property("currentItem")), list->rowItem(1));

        // Spacing and orientation place the same rows again.
        app.set(list, "spacing", v(5.0));
        EXPECT_EQ(num(list, "contentHeight"), 5 * 20 + 4 * 5);
        app.set(list, "orientation", v(enumValue("ZTavoListView*", "Orientation", "Horizontal")));
        EXPECT_EQ(expectRowsInFlow(list, true, 5), 10 + 11 + 12 + 13 + 14 + 4 * 5);
        EXPECT_EQ(num(list, "contentWidth"), 80);
        EXPECT_EQ(num(list, "contentHeight"), 20);

        // A row that grows moves the ones after it.
        app.set(list->rowItem(0), "width", v(30.0));
        EXPECT_EQ(num(list->rowItem(1), "x"), 35);
        EXPECT_EQ(num(list, "contentWidth"), 100);

        ZPointer<ZTavoItem> last(list->rowItem(4));
        app.set(list, "model", v(0));
        EXPECT_EQ(integer(list, "count"), 0);
        EXPECT_EQ(num(list, "contentWidth"), 0);
        EXPECT_EQ(num(list, "contentHeight"), 0);
        EXPECT_TRUE(last.isNull());
        EXPECT_EQ(objectOf(list->property("currentItem")), nullptr);
        EXPECT_EQ(app.warnings(), "");
    }
}

// A model that is no count, a negative or not-a-number count, or a view without a delegate make
// no rows; a written content size stays.
TEST(ListView, ModelsThatMakeNoRows) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(kPlainList, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZTavoItemView *list = viewOf(app.root.get());
        for (const ZVariant &model : {v(-4), v(std::numeric_limits<double>::quiet_NaN()), v(ZString::fromUtf8("3")),
                                      v(-std::numeric_limits<double>::infinity()), ZVariant()}) {
            app.set(list, "model", v(1));
            app.set(list, "model", model);
            EXPECT_EQ(integer(list, "count"), 0) << model.toDebugString();
        }
        app.set(list, "model", v(2));
        EXPECT_EQ(integer(list, "count"), 2);
        app.set(list, "delegate", ZVariant());
        EXPECT_EQ(integer(list, "count"), 0);
        app.set(list, "contentHeight", v(55.0));
        EXPECT_EQ(num(list, "contentHeight"), 55);
    }
}

namespace {
std::string comboInWindow(int windowHeight) {
    return "import ZeTavo\nimport ZeTavo.Controls.Ostel\n"
           "ApplicationWindow {\n    id: window\n    width: 300\n    height: " +
           std::to_string(windowHeight) +
           "\n    ComboBox {\n        id: combo\n        width: 140\n        model: 5\n        textRole: \"display\"\n    }\n}\n";
}
} // namespace

// The popup's list shows the combo box's rows one below the other, each as wide as the list; the
// popup is as tall as the list wants, but no taller than the window less the margins (12).
TEST(ComboBoxInAWindow, PopupAsTallAsItsRowsButNoTallerThanTheWindow) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(comboInWindow(400), native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *combo = app.id("combo");
        ZObject *popup = App::at(combo, "popup");
        ZTavoItemView *list = viewOf(App::at(popup, "contentItem"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(integer(list, "count"), 5);
        ASSERT_EQ(list->rowCount(), 5);
        const double rowHeight = list->rowItem(0)->height();
        EXPECT_GT(rowHeight, 0);
        EXPECT_EQ(expectRowsInFlow(list, false, 0), 5 * rowHeight);
        EXPECT_EQ(num(list, "contentHeight"), 5 * rowHeight);
        EXPECT_EQ(num(list, "implicitHeight"), 5 * rowHeight);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(list->rowItem(i)->property("text").value<ZString>().toUtf8(), std::to_string(i));
            EXPECT_EQ(num(list->rowItem(i), "width"), num(list, "width"));
        }
        // The window's height reaches the combo box's attached Window.
        ZObject *attached = findByClass(combo, "ZTavoWindowAttached");
        ASSERT_NE(attached, nullptr);
        EXPECT_EQ(integer(attached, "height"), 400);
        EXPECT_EQ(objectOf(attached->property("window")), app.root.get());
        EXPECT_EQ(num(popup, "height"), 5 * rowHeight);
        EXPECT_EQ(num(popup, "width"), 140);
        EXPECT_EQ(num(popup, "y"), num(combo, "height"));

        // A window 150 high allows 138; the popup follows the window and the rows.
        app.set(app.root.get(), "height", v(150.0));
        EXPECT_EQ(integer(attached, "height"), 150);
        EXPECT_EQ(num(popup, "height"), 138);
        app.set(combo, "model", v(3));
        EXPECT_EQ(num(popup, "height"), 3 * rowHeight);
        app.set(combo, "model", v(0));
        EXPECT_EQ(integer(list, "count"), 0);
        EXPECT_EQ(num(popup, "height"), 0);
        app.set(combo, "model", v(5));
        EXPECT_EQ(num(popup, "height"), 138);
        app.set(combo, "highlightedIndex", v(4));
        EXPECT_EQ(objectOf(list->property("currentItem")), list->rowItem(4));
        EXPECT_EQ(app.warnings(), "");
    }
}

// The same combo box in a window 150 high from the start: the popup is capped at once.
TEST(ComboBoxInAWindow, ShortWindowFromTheStart) {
    for (bool native : kModes) {
        App app(comboInWindow(150), native);
        ASSERT_NE(app.root, nullptr) << app.error;
        EXPECT_EQ(num(App::at(app.id("combo"), "popup"), "height"), 138) << modeName(native);
    }
}

// ---- Containers hand their items to their content list ---------------------------------------

namespace {
const char kButtonBox[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
DialogButtonBox {
    id: box
}
)";

int standardButtons(std::initializer_list<const char *> names) {
    int flags = 0;
    for (const char *name : names) flags |= enumValue("ZTavoDialogButtonBox*", "StandardButton", name);
    return flags;
}
} // namespace

// The buttons sit in the box's horizontal list, 1 apart; the box's implicit width follows them.
// One button is half the available width and its content counts twice, so the box is twice the
// button plus the paddings; an empty box is the paddings alone.
TEST(DialogButtonBoxInUse, ButtonsSitInTheListAndTheBoxFollowsThem) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(kButtonBox, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *box = app.root.get();
        ZTavoItemView *list = viewOf(App::at(box, "contentItem"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(num(list, "contentWidth"), 0);
        EXPECT_EQ(num(box, "implicitWidth"), 24);

        app.set(box, "standardButtons", v(standardButtons({"Ok", "Cancel"})));
        ASSERT_EQ(list->rowCount(), 2);
        const double w0 = list->rowItem(0)->width(), w1 = list->rowItem(1)->width();
        EXPECT_EQ(w0, num(list->rowItem(0), "implicitWidth"));
        EXPECT_EQ(expectRowsInFlow(list, true, 1), w0 + 1 + w1);
        EXPECT_EQ(num(box, "contentWidth"), w0 + 1 + w1);
        EXPECT_EQ(num(box, "implicitWidth"), w0 + 1 + w1 + 24);
        EXPECT_EQ(num(box, "width"), num(box, "implicitWidth"));

        EXPECT_EQ(app.warnings(), "") << "two";
        app.set(box, "standardButtons", v(standardButtons({"Ok"})));
        EXPECT_EQ(app.warnings(), "") << "one";
        ASSERT_EQ(list->rowCount(), 1);
        ZTavoItem *button = list->rowItem(0);
        EXPECT_EQ(button->parentItem(), list);
        EXPECT_EQ(integer(box, "alignment"), enumValue("Ze", "AlignmentFlag", "AlignRight"));
        EXPECT_EQ(button->width(), num(box, "availableWidth") / 2);
        EXPECT_EQ(num(box, "implicitWidth"), 2 * num(list, "contentWidth") + 24);
        EXPECT_GT(num(box, "implicitWidth"), 24) << "one button is wider than none";
        // A box given its width: the button is half of what the paddings leave.
        app.set(box, "width", v(300.0));
        EXPECT_EQ(app.warnings(), "") << "300";
        EXPECT_EQ(button->width(), 138);
        EXPECT_EQ(num(list, "contentWidth"), 138);
        EXPECT_EQ(num(box, "implicitWidth"), 300);

        app.set(box, "standardButtons", v(0));
        EXPECT_EQ(list->rowCount(), 0);
        EXPECT_EQ(num(list, "contentWidth"), 0);
        EXPECT_EQ(num(box, "implicitWidth"), 24);
        EXPECT_EQ(app.warnings(), "");
    }
}

namespace {
const char kTabBar[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
TabBar {
    id: bar
    TabButton { id: first; text: "One" }
    TabButton { text: "Two" }
    TabButton { id: last; text: "Three" }
}
)";
} // namespace

// Three tabs side by side, 1 apart: the bar is as wide as they are and as tall as the tallest, and
// grows and shrinks with them.
TEST(TabBarInUse, TabsSideBySideAndTheBarGrowsWithThem) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(kTabBar, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *bar = ze_objectcast<ZTavoContainer>(app.root.get());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->count(), 3);
        ZTavoItemView *list = viewOf(App::at(bar, "contentItem"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount(), 3);
        EXPECT_EQ(list->rowItem(0), app.id("first"));
        double row = expectRowsInFlow(list, true, 1);
        EXPECT_EQ(num(bar, "contentWidth"), row);
        EXPECT_EQ(num(bar, "implicitWidth"), row);
        EXPECT_EQ(num(bar, "implicitHeight"), num(app.id("first"), "implicitHeight"));

        // A longer text widens its tab, moves the next and widens the bar.
        const double before = num(bar, "implicitWidth");
        const double firstWidth = num(app.id("first"), "width");
        app.set(app.id("first"), "text", v(ZString::fromUtf8("One, and more")));
        const double grown = num(app.id("first"), "width") - firstWidth;
        EXPECT_GT(grown, 0);
        EXPECT_DOUBLE_EQ(num(bar, "implicitWidth"), before + grown);
        EXPECT_EQ(num(list->rowItem(1), "x"), num(app.id("first"), "width") + 1);

        // A tab removed takes its room and its spacing with it.
        const double lastWidth = num(app.id("last"), "implicitWidth");
        const double wide = num(bar, "implicitWidth");
        delete app.id("last");
        EXPECT_EQ(bar->count(), 2);
        EXPECT_EQ(list->rowCount(), 2);
        EXPECT_DOUBLE_EQ(num(bar, "implicitWidth"), wide - lastWidth - 1);
        EXPECT_EQ(app.warnings(), "");
    }
}

namespace {
const char kMenu[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
Menu {
    id: menu
    MenuItem { id: first; text: "Open" }
    MenuItem { text: "Save" }
    MenuItem { id: last; text: "Close" }
}
)";
} // namespace

// Three entries one below the other: the menu is as tall as they are with its paddings, and
// shrinks when one is removed.
TEST(MenuInUse, EntriesOneBelowTheOtherAndTheMenuFollowsThem) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(kMenu, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *menu = app.root.get();
        EXPECT_EQ(integer(menu, "count"), 3);
        ZTavoItemView *list = viewOf(App::at(menu, "contentItem"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount(), 3);
        const double column = expectRowsInFlow(list, false, 0);
        EXPECT_GT(column, 0);
        const double paddings = num(menu, "topPadding") + num(menu, "bottomPadding");
        EXPECT_EQ(num(list, "implicitHeight"), column);
        EXPECT_EQ(num(menu, "implicitHeight"), std::max(40.0, column + paddings));
        const double entry = num(app.id("last"), "height");
        delete app.id("last");
        EXPECT_EQ(integer(menu, "count"), 2);
        EXPECT_EQ(num(menu, "implicitHeight"), std::max(40.0, column - entry + paddings));
        EXPECT_EQ(app.warnings(), "");
    }
}
