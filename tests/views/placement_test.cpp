// Containers that place what they hold, as an application writes them: a swipe view's pages, a tab
// bar's current tab, a window's bars and a menu taller than its window; natively and interpreted.
#include "viewfixture.h"

#include "ze/templates/ztavocontainers.h"

#include <gtest/gtest.h>

using namespace views;

// Three pages, each as large as the view, side by side along its orientation; they follow the
// view's size and orientation.
TEST(Placement, SwipeViewPagesFillTheViewSideBySide) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(scene("SwipeView {\n    id: view\n    width: 300; height: 200\n    Item { } Item { } Item { }\n}\n"), native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *view = ze_objectcast<ZTavoContainer>(app.id("view"));
        ASSERT_EQ(view->count(), 3);
        struct Step {
            const char *property;
            ZVariant value;
            double width, height;
            bool horizontal;
        } steps[] = {{"width", v(300.0), 300, 200, true},
                     {"width", v(240.0), 240, 200, true},
                     {"orientation", v(enumValue("Ze", "Orientation", "Vertical")), 240, 200, false}};
        for (const Step &s : steps) {
            SCOPED_TRACE(s.property);
            app.set(view, s.property, s.value);
            for (int i = 0; i < 3; ++i) {
                ZTavoItem *page = view->itemAt(i);
                EXPECT_EQ(page->width(), s.width) << i;
                EXPECT_EQ(page->height(), s.height) << i;
                EXPECT_EQ(num(page, "x"), s.horizontal ? i * s.width : 0) << i;
                EXPECT_EQ(num(page, "y"), s.horizontal ? 0 : i * s.height) << i;
            }
        }
        EXPECT_EQ(app.warnings(), "");
    }
}

// The current tab is the one checked, whichever of the two changes.
TEST(Placement, TabBarCurrentIndexAndCheckedFollowEachOther) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(scene("TabBar {\n    id: bar\n    currentIndex: 1\n    TabButton { text: \"A\" }\n    TabButton { text: \"B\" }\n"
                      "    TabButton { text: \"C\" }\n}\n"),
                native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *bar = ze_objectcast<ZTavoContainer>(app.id("bar"));
        ASSERT_EQ(bar->count(), 3);
        auto expectChecked = [&](int current) {
            EXPECT_EQ(integer(bar, "currentIndex"), current);
            EXPECT_EQ(integer(App::at(bar, "contentItem"), "currentIndex"), current);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(bar->itemAt(i)->property("checked").value<bool>(), i == current) << i;
        };
        expectChecked(1);
        app.set(bar, "currentIndex", v(2));
        expectChecked(2);
        app.set(bar->itemAt(0), "checked", v(true)); // as a press checks it
        expectChecked(0);
        app.set(bar, "currentIndex", v(-1));
        expectChecked(-1);
        EXPECT_EQ(app.warnings(), "");
    }
}

// The menu bar, the header below it and the footer span the window and follow its size.
TEST(Placement, WindowBarsSpanTheWindow) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(scene("ApplicationWindow {\n    width: 400; height: 300\n"
                      "    menuBar: MenuBar { id: menus; Menu { title: \"File\" } }\n"
                      "    header: ToolBar { id: top }\n    footer: ToolBar { id: bottom }\n}\n"),
                native);
        ASSERT_NE(app.root, nullptr) << app.error;
        for (double width : {400.0, 520.0}) {
            app.set(app.root.get(), "width", v(width));
            app.set(app.root.get(), "height", v(width - 100));
            ZObject *menus = app.id("menus"), *top = app.id("top"), *bottom = app.id("bottom");
            const double menuHeight = num(menus, "implicitHeight");
            EXPECT_GT(menuHeight, 0);
            EXPECT_GT(num(menus, "width"), num(menus, "implicitWidth"));
            for (ZObject *bar : {menus, top, bottom}) EXPECT_EQ(num(bar, "width"), width);
            EXPECT_EQ(num(menus, "y"), 0);
            EXPECT_EQ(num(top, "y"), menuHeight);
            EXPECT_EQ(num(bottom, "y"), width - 100 - num(bottom, "height"));
        }
        EXPECT_EQ(app.warnings(), "");
    }
}

// Twelve entries of 40 in a window 300 high: the menu is as high as the window and can be flicked;
// with fewer entries, or a taller window, it is as high as its entries again.
TEST(Placement, MenuNoTallerThanItsWindow) {
    struct Row {
        int entries;
        double windowHeight, height;
        bool interactive;
    } rows[] = {{12, 300, 300, true}, {6, 300, 240, false}, {12, 600, 480, false}, {12, 300, 300, true}};
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(scene("ApplicationWindow {\n    id: window\n    width: 400; height: 300\n    property int n: 12\n"
                      "    Menu {\n        id: menu\n        Repeater { model: window.n; MenuItem { text: \"Entry \" + index } }\n"
                      "    }\n}\n"),
                native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *menu = app.id("menu");
        for (const Row &r : rows) {
            SCOPED_TRACE(std::to_string(r.entries) + " in " + std::to_string(r.windowHeight));
            app.set(app.root.get(), "n", v(r.entries));
            app.set(app.root.get(), "height", v(r.windowHeight));
            EXPECT_EQ(num(menu, "implicitHeight"), 40.0 * r.entries);
            EXPECT_EQ(num(menu, "height"), r.height);
            EXPECT_EQ(App::at(menu, "contentItem")->property("interactive").value<bool>(), r.interactive);
        }
        EXPECT_EQ(app.warnings(), "");
    }
}
