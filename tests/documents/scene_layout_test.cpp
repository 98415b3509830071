// A control lays out its content item in the padded area and its background in the inset area,
// follows every change of what decides them, and leaves alone what the item's own bindings or an
// assignment decide.
#include "documentfixture.h"

#include "ze/tavo/ztavotextmetrics.h"

#include <gtest/gtest.h>

using namespace docs;

namespace {

struct Rect {
    double x, y, width, height;
};
Rect rectOf(const Doc &d, const char *path) {
    return {d.num(path, "x"), d.num(path, "y"), d.num(path, "width"), d.num(path, "height")};
}
void expectRect(const Doc &d, const char *path, Rect r) {
    SCOPED_TRACE(path);
    Rect got = rectOf(d, path);
    EXPECT_DOUBLE_EQ(got.x, r.x);
    EXPECT_DOUBLE_EQ(got.y, r.y);
    EXPECT_DOUBLE_EQ(got.width, r.width);
    EXPECT_DOUBLE_EQ(got.height, r.height);
}
} // namespace

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(SceneLayout);

TEST_P(SceneLayout, ContentItemAndBackgroundFollowPaddingsInsetsAndSize) {
    struct Row {
        const char *what;
        double width, height, leftInset, topInset, rightInset, bottomInset, padding;
        Rect background, content;
    } rows[] = {
        // Button: horizontal padding is padding + 2.
        {"implicit size", -1, -1, 0, 0, 0, 0, 6, {0, 0, 100, 40}, {8, 6, 84, 28}},
        {"resized with insets", 200, 60, 5, 3, 0, 0, 6, {5, 3, 195, 57}, {8, 6, 184, 48}},
        {"all insets", 200, 60, 5, 3, 7, 2, 6, {5, 3, 188, 55}, {8, 6, 184, 48}},
        {"zero paddings", 200, 60, 0, 0, 0, 0, 0, {0, 0, 200, 60}, {2, 0, 196, 60}},
        {"larger than the control", 10, 10, 8, 8, 8, 8, 20, {8, 8, 0, 0}, {22, 20, 0, 0}},
    };
    Doc d("Button", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("text", text(u"Hi"));
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.what));
        // Each row starts from the document as created, then changes what it names.
        if (r.width >= 0) d.set("width", v(r.width));
        if (r.height >= 0) d.set("height", v(r.height));
        d.set("leftInset", v(r.leftInset));
        d.set("topInset", v(r.topInset));
        d.set("rightInset", v(r.rightInset));
        d.set("bottomInset", v(r.bottomInset));
        d.set("padding", v(r.padding));
        expectRect(d, "background", r.background);
        expectRect(d, "contentItem", r.content);
    }
}

// The engine lays a control's items out once its tree stands: what it reads then is the final
// paddings and size, with no write by the application needed.
TEST_P(SceneLayout, ItemsAreLaidOutAsTheDocumentIsCreated) {
    Doc d("Button", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    expectRect(d, "background", {0, 0, 100, 40});
    expectRect(d, "contentItem", {8, 6, 84, 28});
    Doc box("CheckBox", native);
    ASSERT_NE(box.root, nullptr) << box.error;
    const double left = box.num("", "leftPadding"), top = box.num("", "topPadding");
    expectRect(box, "contentItem",
               {left, top, box.num("", "availableWidth"), box.num("", "availableHeight")});
}

// What the item's own binding or an assignment decides wins over the layout, one property at a
// time; the rest keeps following the control.
TEST_P(SceneLayout, TheItemsOwnGeometryWins) {
    Doc d("Button", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("contentItem", "x", v(1.0));
    d.set("background", "height", v(7.0));
    d.set("width", v(300.0));
    d.set("padding", v(10.0));
    expectRect(d, "contentItem", {1, 10, 276, 20});
    expectRect(d, "background", {0, 0, 300, 7});
}

// Switch binds its indicator's position; CheckBox lays its label out beside its indicator.
TEST_P(SceneLayout, IndicatorBindingsAndLabelsTogether) {
    Doc d("CheckBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("text", text(u"Hello"));
    d.set("width", v(200.0));
    const double labelWidth = 200 - 12;
    expectRect(d, "contentItem", {6, 6, labelWidth, 28});
    EXPECT_DOUBLE_EQ(d.num("indicator", "x"), 6) << "the indicator's own binding places it";
    d.set("mirrored", v(true));
    EXPECT_DOUBLE_EQ(d.num("indicator", "x"), 200 - 28 - 6);
    EXPECT_DOUBLE_EQ(d.num("contentItem", "x"), 6) << "the label keeps the padded area";
    EXPECT_DOUBLE_EQ(d.num("contentItem", "rightPadding"), 34) << "and keeps the indicator's room on its side";
}

// A new content item is laid out at once; the one it replaced no longer follows the control.
TEST_P(SceneLayout, AReplacedItemIsLaidOutAndTheOldOneLetGo) {
    Doc d("Button", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    ZObject *old = d.at("contentItem");
    ASSERT_NE(old, nullptr);
    ZTavoItem *fresh = sizedItem(d.root, 30, 10);
    d.set("contentItem", itemValue(fresh));
    d.set("width", v(120.0));
    expectRect(d, "contentItem", {8, 6, 104, 28});
    d.set("padding", v(0.0));
    EXPECT_DOUBLE_EQ(old->property("x").value<double>(), 0);
    EXPECT_DOUBLE_EQ(old->property("width").value<double>(), old->property("implicitWidth").value<double>());
}
