// Controls filled the common way, as an application writes them: the item written inside a pane
// or a popup is its content, which sizes it and which it places; a page and a dialog stack their
// header, content and footer; a button box puts its buttons where its alignment says; natively
// and interpreted.
#include "viewfixture.h"

#include "ze/templates/ztavocontainers.h"
#include "ze/templates/ztavopopups.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace views;

namespace {
struct Rect {
    double x, y, width, height;
};
void expectRect(const ZObject *item, Rect r, const char *what) {
    SCOPED_TRACE(what);
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(num(item, "x"), r.x);
    EXPECT_DOUBLE_EQ(num(item, "y"), r.y);
    EXPECT_DOUBLE_EQ(num(item, "width"), r.width);
    EXPECT_DOUBLE_EQ(num(item, "height"), r.height);
}
} // namespace

// Each container with one item written inside it: its content size is the item's implicit size,
// the item sits at the corner of the padded area, and both follow the item when it grows.
TEST(ContentChildren, OneItemSizesAndIsPlaced) {
    struct Row {
        const char *container;  // written around `Rectangle { id: child; ... }`
        double left, top;       // where the child goes
        double overWidth, overHeight; // what the container adds to the child's size
    } rows[] = {
        {"Frame { id: box; padding: 20", 20, 20, 40, 40},
        {"Pane { id: box", 12, 12, 24, 24},
        // The title's label (16.8 high) and the spacing of 6 above the content.
        {"GroupBox { id: box; title: \"Group\"", 12, 12 + 16.8 + 6, 24, 24 + 16.8 + 6},
        {"ToolBar { id: box", 0, 0, 0, 0},
        {"Popup { id: box", 12, 12, 24, 24},
    };
    for (bool native : kModes)
        for (const Row &r : rows) {
            SCOPED_TRACE(modeName(native) + " " + r.container);
            App app(scene(std::string(r.container) + "\n    Rectangle { id: child; implicitWidth: 100; implicitHeight: 50 }\n}\n"),
                    native);
            ASSERT_NE(app.root, nullptr) << app.error;
            ZObject *box = app.id("box"), *child = app.id("child");
            for (double w : {100.0, 160.0}) {
                app.set(child, "implicitWidth", v(w));
                EXPECT_EQ(num(box, "contentWidth"), w);
                EXPECT_EQ(num(box, "contentHeight"), 50);
                EXPECT_DOUBLE_EQ(num(box, "implicitWidth"), w + r.overWidth);
                EXPECT_DOUBLE_EQ(num(box, "implicitHeight"), 50 + r.overHeight);
                expectRect(child, {r.left, r.top, w, 50}, "the child");
            }
            // A written content size wins over the child's (a group box's title is a term of its own).
            app.set(box, "contentWidth", v(30.0));
            EXPECT_EQ(num(box, "contentWidth"), 30);
            const double label = num(box, "implicitLabelWidth") + r.overWidth;
            EXPECT_DOUBLE_EQ(num(box, "implicitWidth"), std::max({30 + r.overWidth, num(box, "implicitBackgroundWidth"), label}));
            EXPECT_EQ(app.warnings(), "");
        }
}

// The edge case of the frame's own sizing, given the common way: 20 all round and a 100 by 50 item.
TEST(ContentChildren, FrameOfAChildIsTheContentItemsSize) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(scene("Row {\n    Frame { id: child; padding: 20; Rectangle { implicitWidth: 100; implicitHeight: 50 } }\n"
                      "    Frame { id: item; padding: 20; contentItem: Rectangle { implicitWidth: 100; implicitHeight: 50 } }\n}\n"),
                native);
        ASSERT_NE(app.root, nullptr) << app.error;
        for (const char *id : {"child", "item"}) {
            EXPECT_EQ(num(app.id(id), "implicitWidth"), 140) << id;
            EXPECT_EQ(num(app.id(id), "implicitHeight"), 90) << id;
        }
    }
}

// Two items are not one content: the content size stays the content item's; what is not an item
// (a timer-like object, a repeater's delegate) is no content at all.
TEST(ContentChildren, OnlyASingleItemDecidesTheSize) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(scene("Row {\n"
                      "    Pane { id: two; Rectangle { implicitWidth: 100; implicitHeight: 50 } Rectangle { implicitWidth: 10; implicitHeight: 5 } }\n"
                      "    Pane { id: other; Action { } Rectangle { implicitWidth: 100; implicitHeight: 50 } }\n}\n"),
                native);
        ASSERT_NE(app.root, nullptr) << app.error;
        EXPECT_EQ(num(app.id("two"), "contentWidth"), 0);
        EXPECT_EQ(num(app.id("two"), "implicitWidth"), 24);
        EXPECT_EQ(num(app.id("other"), "contentWidth"), 100);
        EXPECT_EQ(num(app.id("other"), "implicitWidth"), 124);
    }
}

// A scroll view's content lies in its flickable, whose content size is the view's; the view is as
// large as its content (300 by 200, paddings and background of no size).
TEST(ContentChildren, ScrollViewContentInItsFlickable) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(scene("ScrollView {\n    id: view\n    Rectangle { id: child; implicitWidth: 300; implicitHeight: 200 }\n}\n"),
                native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *view = app.id("view");
        auto *child = ze_objectcast<ZTavoItem>(app.id("child"));
        auto *flickable = ze_objectcast<ZTavoItem>(App::at(view, "contentItem"));
        ASSERT_NE(flickable, nullptr);
        EXPECT_NE(findByClass(flickable, "Flickable"), nullptr);
        EXPECT_EQ(child->parentItem(), flickable);
        EXPECT_EQ(num(view, "implicitWidth"), 300);
        EXPECT_EQ(num(view, "implicitHeight"), 200);
        expectRect(flickable, {0, 0, 300, 200}, "the flickable");
        app.set(child, "implicitHeight", v(500.0));
        EXPECT_EQ(num(flickable, "contentHeight"), 500);
        EXPECT_EQ(num(flickable, "contentWidth"), 300);
        EXPECT_EQ(app.warnings(), "");
    }
}

// A page's content lies between its header and its footer; a dialog stacks its header, content
// and footer from top to bottom, and both follow a header that grows.
TEST(ContentChildren, PageAndDialogStackHeaderContentAndFooter) {
    struct Row {
        const char *control;
        double padding, spacing;
    } rows[] = {{"Page", 0, 0}, {"Page", 5, 6}, {"Dialog", 12, 0}};
    for (bool native : kModes)
        for (const Row &r : rows) {
            SCOPED_TRACE(modeName(native) + " " + r.control + " " + std::to_string(r.padding));
            App app(scene(std::string("ApplicationWindow {\n    width: 500; height: 500\n    ") + r.control +
                          " {\n        id: page\n        width: 300; height: 240\n        padding: " + std::to_string(r.padding) +
                          "\n        spacing: " + std::to_string(r.spacing) +
                          "\n        header: Rectangle { id: head; implicitHeight: 40 }\n"
                          "        footer: Rectangle { id: foot; implicitHeight: 30 }\n"
                          "        Rectangle { id: body; implicitWidth: 100; implicitHeight: 50 }\n    }\n}\n"),
                    native);
            ASSERT_NE(app.root, nullptr) << app.error;
            ZObject *page = app.id("page");
            expectRect(app.id("head"), {0, 0, 300, 40}, "the header");
            expectRect(app.id("foot"), {0, 240 - 30, 300, 30}, "the footer");
            expectRect(app.id("body"), {r.padding, r.padding + 40 + r.spacing, 100, 50}, "the content");
            EXPECT_DOUBLE_EQ(num(page, "implicitHeight"), 50 + 2 * r.padding + 40 + r.spacing + 30 + r.spacing);
            app.set(app.id("head"), "implicitHeight", v(60.0));
            EXPECT_DOUBLE_EQ(num(app.id("body"), "y"), r.padding + 60 + r.spacing) << "below the taller header";
            expectRect(app.id("head"), {0, 0, 300, 60}, "the taller header");
            EXPECT_EQ(app.warnings(), "");
        }
}

// A dialog's title label is its header; without a title it is hidden and the content moves up.
TEST(ContentChildren, DialogContentBelowItsTitle) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(scene("ApplicationWindow {\n    width: 500; height: 500\n"
                      "    Dialog { id: dialog; title: \"Ask\"; Rectangle { id: body; implicitWidth: 100; implicitHeight: 50 } }\n}\n"),
                native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *dialog = app.id("dialog");
        auto *header = ze_objectcast<ZTavoItem>(App::at(dialog, "header"));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(num(header, "y"), 0);
        EXPECT_EQ(num(header, "width"), num(dialog, "width"));
        EXPECT_DOUBLE_EQ(num(app.id("body"), "y"), 12 + num(header, "implicitHeight"));
        EXPECT_EQ(num(app.id("body"), "x"), 12);
        app.set(dialog, "title", v(ZString()));
        EXPECT_EQ(num(app.id("body"), "y"), 12);
        EXPECT_EQ(app.warnings(), "");
    }
}

// A button box of one button aligns it to the right, half the available width; of two it lays
// them out from the left at their own widths. At its own size one button's box counts the button
// twice (224 for a button 100 wide), and as a dialog's footer it makes the dialog as wide.
TEST(ContentChildren, DialogButtonBoxPlacesItsButtons) {
    struct Row {
        const char *box;
        int buttons;
        double boxWidth, listX, listWidth, buttonWidth;
    } rows[] = {
        {"DialogButtonBox { id: box; width: 300; standardButtons: DialogButtonBox.Ok }", 1, 300, 150, 138, 138},
        {"DialogButtonBox { id: box; width: 300; standardButtons: DialogButtonBox.Ok | DialogButtonBox.Cancel }", 2, 300,
         12, 276, 100},
        {"DialogButtonBox { id: box; standardButtons: DialogButtonBox.Ok }", 1, 224, 112, 100, 100},
        {"DialogButtonBox { id: box; standardButtons: DialogButtonBox.Ok | DialogButtonBox.Cancel }", 2, 225, 12, 201, 100},
    };
    for (bool native : kModes)
        for (const Row &r : rows) {
            SCOPED_TRACE(modeName(native) + " " + r.box);
            App app(scene(std::string("Item {\n    ") + r.box + "\n}\n"), native);
            ASSERT_NE(app.root, nullptr) << app.error;
            auto *box = ze_objectcast<ZTavoContainer>(app.id("box"));
            ASSERT_EQ(box->count(), r.buttons);
            EXPECT_EQ(num(box, "width"), r.boxWidth);
            ZObject *list = App::at(box, "contentItem");
            EXPECT_EQ(num(list, "x"), r.listX);
            EXPECT_EQ(num(list, "width"), r.listWidth);
            for (int i = 0; i < r.buttons; ++i) {
                EXPECT_EQ(num(box->itemAt(i), "implicitWidth"), 100);
                EXPECT_EQ(num(box->itemAt(i), "width"), r.buttonWidth) << i;
            }
            if (r.buttons == 1) {
                EXPECT_EQ(num(list, "x") + num(list, "width"), r.boxWidth - 12) << "flush right";
            }
            EXPECT_EQ(app.warnings(), "");
        }
}

TEST(ContentChildren, OneButtonFooterWidensTheDialog) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(scene("ApplicationWindow {\n    width: 500; height: 500\n    Dialog { id: dialog; title: \"Ask\" }\n}\n"), native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *dialog = app.id("dialog");
        auto *footer = ze_objectcast<ZTavoContainer>(App::at(dialog, "footer"));
        ASSERT_NE(footer, nullptr);
        EXPECT_FALSE(footer->property("visible").value<bool>()) << "no button yet";
        app.set(footer, "standardButtons", v(enumValue("ZTavoDialogButtonBox*", "StandardButton", "Ok")));
        ASSERT_EQ(footer->count(), 1);
        EXPECT_TRUE(footer->property("visible").value<bool>());
        EXPECT_EQ(num(footer, "implicitWidth"), 224);
        EXPECT_EQ(num(dialog, "width"), 224);
        EXPECT_EQ(num(footer, "width"), 224);
        EXPECT_EQ(num(footer->itemAt(0), "width"), 100);
        EXPECT_DOUBLE_EQ(num(footer, "y"), num(dialog, "height") - num(footer, "height"));
        EXPECT_EQ(app.warnings(), "");
    }
}
