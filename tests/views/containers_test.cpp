// A split view with its handles and a page with a header and a footer, as an application
// composes them, natively and interpreted.
#include "viewfixture.h"

#include "ze/tavo/ztavopalette.h"
#include "ze/templates/ztavoindicators.h"
#include "ze/templates/ztavopopups.h"
#include "ze/zcolor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace views;

namespace {
std::string splitView(int items) {
    std::string s = "import ZeTavo\nimport ZeTavo.Controls.Ostel\nSplitView {\n    width: 400\n    height: 100\n";
    for (int i = 0; i < items; ++i) s += "    Rectangle { implicitWidth: " + std::to_string(50 + 10 * i) + " }\n";
    return s + "}\n";
}
ZTavoPalette *paletteOf(ZObject *o) { return dynamic_cast<ZTavoPalette *>(objectOf(o->property("palette"))); }
} // namespace

// One handle between each two items, across the view; items and handles one after another; the
// handle's colour follows its attached SplitHandle state.
TEST(SplitViewInUse, AHandleBetweenEachTwoItems) {
    for (bool native : kModes) {
        for (int items : {1, 2, 3}) {
            SCOPED_TRACE(modeName(native) + " " + std::to_string(items));
            App app(splitView(items), native);
            ASSERT_NE(app.root, nullptr) << app.error;
            auto *view = ze_objectcast<ZTavoSplitView>(app.root.get());
            ASSERT_NE(view, nullptr);
            ASSERT_EQ(view->count(), items);
            ASSERT_EQ(view->handleCount(), items - 1);
            double x = 0;
            for (int i = 0; i < items; ++i) {
                if (i > 0) {
                    ZTavoItem *handle = view->handleAt(i - 1);
                    EXPECT_EQ(num(handle, "x"), x);
                    EXPECT_EQ(handle->width(), 6);
                    EXPECT_EQ(handle->height(), 100) << "across the view";
                    x += 6;
                }
                EXPECT_EQ(num(view->itemAt(i), "x"), x) << "item " << i;
                x += 50 + 10 * i;
            }
            if (items < 2) continue;
            ZTavoItem *handle = view->handleAt(0);
            ZObject *state = findByClass(handle, "SplitHandleAttached");
            ASSERT_NE(state, nullptr);
            ZTavoPalette *palette = paletteOf(view);
            ASSERT_NE(palette, nullptr);
            struct Row {
                bool pressed, hovered;
                ZPalette::ColorRole role;
            } rows[] = {{false, false, ZPalette::Button}, {false, true, ZPalette::Midlight}, {true, true, ZPalette::Mid},
                        {true, false, ZPalette::Mid}};
            for (const Row &r : rows) {
                app.set(state, "pressed", v(r.pressed));
                app.set(state, "hovered", v(r.hovered));
                EXPECT_EQ(handle->property("color").value<ZColor>(), palette->color(r.role)) << r.pressed << r.hovered;
            }
            EXPECT_EQ(app.warnings(), "");
        }
    }
}

// A page with a tool bar as its header and a label as its footer: both span the page, the header
// at the top and the footer at the bottom, and the page makes room for them.
TEST(PageInUse, ToolBarHeaderAndFooter) {
    const char source[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
Page {
    width: 300
    height: 200
    header: ToolBar { id: bar }
    footer: Label { id: status; text: "Ready" }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *page = app.root.get();
        auto *bar = ze_objectcast<ZTavoItem>(app.id("bar"));
        auto *status = ze_objectcast<ZTavoItem>(app.id("status"));
        ASSERT_TRUE(bar && status);
        const double barHeight = num(bar, "implicitHeight"), statusHeight = num(status, "implicitHeight");
        EXPECT_GT(barHeight, 0);
        EXPECT_EQ(num(page, "implicitHeaderHeight"), barHeight);
        EXPECT_EQ(num(bar, "y"), 0);
        EXPECT_EQ(bar->width(), 300);
        EXPECT_EQ(bar->height(), barHeight);
        EXPECT_EQ(num(status, "y"), 200 - statusHeight);
        EXPECT_EQ(status->width(), 300);
        const double spacing = num(page, "spacing");
        EXPECT_EQ(num(page, "implicitHeight"),
                  std::max(num(page, "contentHeight") + num(page, "topPadding") + num(page, "bottomPadding") + barHeight +
                               spacing + statusHeight + spacing,
                           0.0));
        // A taller page moves the footer down.
        app.set(page, "height", v(260.0));
        EXPECT_EQ(num(status, "y"), 260 - statusHeight);
        EXPECT_EQ(app.warnings(), "");
    }
}

// A header view before its first cell: no content (0, not the plain flickable's -1), so the
// thickness is the 1 that lets the first cells come.
TEST(HeaderViewInUse, BeforeItsFirstCell) {
    struct Axis {
        const char *type, *thickness;
    } axes[] = {{"HorizontalHeaderView", "implicitHeight"}, {"VerticalHeaderView", "implicitWidth"}};
    for (bool native : kModes)
        for (const Axis &a : axes) {
            SCOPED_TRACE(modeName(native) + " " + a.type);
            App app(std::string("import ZeTavo\nimport ZeTavo.Controls.Ostel\n") + a.type + " { }\n", native);
            ASSERT_NE(app.root, nullptr) << app.error;
            EXPECT_EQ(num(app.root.get(), "contentWidth"), 0);
            EXPECT_EQ(num(app.root.get(), "contentHeight"), 0);
            EXPECT_EQ(num(app.root.get(), a.thickness), 1);
            app.set(app.root.get(), "contentHeight", v(30.0));
            app.set(app.root.get(), "contentWidth", v(30.0));
            EXPECT_EQ(num(app.root.get(), a.thickness), 30) << "a written content size stays";
            EXPECT_EQ(app.warnings(), "");
        }
}

// A grid places its children in cells: row by row in `columns` columns (column by column for the
// flow TopToBottom), each column as wide and each row as high as its largest child, spaced apart;
// its implicit size is the cells' extent and follows a child that grows.
TEST(GridInUse, ChildrenInRowsAndColumns) {
    const char source[] = R"(import ZeTavo
Grid {
    columns: 3
    rowSpacing: 2
    columnSpacing: 5
    Rectangle { id: a; width: 10; height: 10 }
    Rectangle { width: 20; height: 5 }
    Rectangle { width: 10; height: 10 }
    Rectangle { id: d; width: 30; height: 15 }
    Rectangle { id: e; width: 10; height: 10 }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *grid = ze_objectcast<ZTavoItem>(app.root.get());
        const auto &c = grid->childItems();
        ASSERT_EQ(c.size(), 5u);
        // Columns 30, 20, 10 wide; rows 10 and 15 high.
        const double x[] = {0, 35, 60, 0, 35}, y[] = {0, 0, 0, 12, 12};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(num(c[i], "x"), x[i]) << i;
            EXPECT_EQ(num(c[i], "y"), y[i]) << i;
        }
        EXPECT_EQ(num(grid, "implicitWidth"), 30 + 5 + 20 + 5 + 10);
        EXPECT_EQ(num(grid, "implicitHeight"), 10 + 2 + 15);
        app.set(app.id("e"), "height", v(40.0));
        EXPECT_EQ(num(grid, "implicitHeight"), 10 + 2 + 40);
        app.set(grid, "flow", v(enumValue("ZTavoGrid*", "Flow", "TopToBottom")));
        app.set(grid, "rows", v(2));
        // Two rows, filled column by column: a, b in the first column, and so on.
        EXPECT_EQ(num(c[1], "x"), 0);
        EXPECT_EQ(num(c[1], "y"), 42); // below the first row, as high as e (40), 2 apart
        EXPECT_EQ(num(c[2], "x"), 25); // the first column is 20 wide
        EXPECT_EQ(app.warnings(), "");
    }
}

namespace {
// How far the shown children of `content` reach, right and down.
struct Reach {
    double right = 0, bottom = 0;
};
Reach reachOfChildren(const ZObject *content) {
    Reach r;
    for (const ZTavoItem *child : ze_objectcast<ZTavoItem>(content)->childItems())
        if (child->property("visible").value<bool>() && (child->width() > 0 || child->height() > 0)) {
            r.right = std::max(r.right, num(child, "x") + child->width());
            r.bottom = std::max(r.bottom, num(child, "y") + child->height());
        }
    return r;
}
} // namespace

// What reads a positioner's implicit size (a control's own binding, natively or interpreted, and
// the application's binding that reads the control's) sees the extent of the children as they are
// placed once the control is made, and follows a child whose size changes or that hides later, and
// the positioner's own shape: the cells of a month grid's Grid and the dots of a page indicator's Row.
TEST(PositionerInUse, WhatReadsTheImplicitSizeFollowsTheChildren) {
    struct Control {
        const char *declaration;
        const char *shape; // a property of the positioner that changes its extent
        ZVariant shapeValue;
    } controls[] = {{"MonthGrid { id: view; month: 3; year: 2021 }", "columns", v(6)},
                    {"PageIndicator { id: view; count: 4 }", "spacing", v(20.0)}};
    struct Step {
        bool ofChild; // written to the third child of the positioner (the first is its repeater)
        const char *property;
        ZVariant value;
    };
    for (bool native : kModes)
        for (const Control &control : controls) {
            SCOPED_TRACE(modeName(native) + " " + control.declaration);
            App app(std::string("import ZeTavo\nimport ZeTavo.Controls.Ostel\nItem {\n    width: view.implicitWidth\n"
                                "    height: view.implicitHeight\n    ") +
                        control.declaration + "\n}\n",
                    native);
            ASSERT_NE(app.root, nullptr) << app.error;
            ZObject *view = app.id("view");
            auto *content = ze_objectcast<ZTavoItem>(App::at(view, "contentItem"));
            ASSERT_NE(content, nullptr);
            ASSERT_GT(content->childItems().size(), 3u);
            auto agrees = [&] {
                const Reach reach = reachOfChildren(content);
                EXPECT_GT(reach.right, 0);
                EXPECT_EQ(num(content, "implicitWidth"), reach.right);
                EXPECT_EQ(num(content, "implicitHeight"), reach.bottom);
                EXPECT_EQ(num(view, "implicitWidth"), reach.right + num(view, "leftPadding") + num(view, "rightPadding"));
                EXPECT_EQ(num(view, "implicitHeight"), reach.bottom + num(view, "topPadding") + num(view, "bottomPadding"));
                EXPECT_EQ(num(app.root.get(), "width"), num(view, "implicitWidth"));
                EXPECT_EQ(num(app.root.get(), "height"), num(view, "implicitHeight"));
                return Reach{num(app.root.get(), "width"), num(app.root.get(), "height")};
            };
            Reach before = agrees();
            const Step steps[] = {{true, "width", v(50.0)},
                                  {true, "height", v(30.0)},
                                  {true, "visible", v(false)},
                                  {false, control.shape, control.shapeValue}};
            for (const Step &step : steps) {
                SCOPED_TRACE(step.property);
                app.set(step.ofChild ? content->childItems()[2] : content, step.property, step.value);
                const Reach after = agrees();
                EXPECT_TRUE(after.right != before.right || after.bottom != before.bottom) << "the size follows";
                before = after;
            }
            EXPECT_EQ(app.warnings(), "");
        }
}

// A menu bar holding menus shows one entry per menu, made from its delegate, side by side in its
// row; each entry names its menu and shows the menu's title, and the bar is as wide as its entries.
TEST(MenuBarInUse, AnEntryPerMenu) {
    const char source[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
ApplicationWindow {
    width: 400
    height: 300
    MenuBar {
        id: bar
        Menu { id: file; title: "File" }
        Menu { id: edit; title: "Edit and more" }
    }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *bar = ze_objectcast<ZTavoMenuBar>(app.id("bar"));
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->menuCount(), 2);
        ASSERT_EQ(bar->count(), 2);
        EXPECT_EQ(integer(bar, "count"), 2);
        ZTavoItem *row = ze_objectcast<ZTavoItem>(App::at(bar, "contentItem"));
        ASSERT_NE(row, nullptr);
        const char *titles[] = {"File", "Edit and more"};
        const char *menus[] = {"file", "edit"};
        double widths = 0;
        for (int i = 0; i < 2; ++i) {
            ZTavoItem *entry = bar->itemAt(i);
            ASSERT_NE(entry, nullptr);
            EXPECT_NE(std::string(entry->metaObject()->className()).find("MenuBarItem"), std::string::npos);
            EXPECT_EQ(entry->parentItem(), row) << i;
            EXPECT_EQ(entry->property("text").value<ZString>().toUtf8(), titles[i]);
            EXPECT_EQ(objectOf(entry->property("menu")), app.id(menus[i]));
            EXPECT_EQ(objectOf(entry->property("menuBar")), bar);
            EXPECT_GT(num(entry, "implicitWidth"), 40) << i;
            EXPECT_EQ(num(entry, "x"), widths + i * num(bar, "spacing")) << i;
            widths += num(entry, "implicitWidth");
        }
        EXPECT_GT(num(bar->itemAt(1), "implicitWidth"), num(bar->itemAt(0), "implicitWidth"));
        EXPECT_EQ(num(bar, "implicitWidth"),
                  widths + num(bar, "spacing") + num(bar, "leftPadding") + num(bar, "rightPadding"));
        EXPECT_EQ(num(bar, "implicitHeight"), 40);
        EXPECT_EQ(app.warnings(), "");
    }
}
