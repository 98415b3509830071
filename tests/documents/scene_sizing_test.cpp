// The documents in the scene as a whole: a control's implicit size follows its own content item
// when the application changes the text or the font after creation, as a framework's control does,
// natively and interpreted.
#include "documentfixture.h"

#include "ze/tavo/ztavotextmetrics.h"
#include "ze/tavo/ztavovalues.h"

#include <gtest/gtest.h>

using namespace docs;

namespace {

ZVariant fontOfSize(int pixelSize) {
    ZFont f;
    f.pixelSize = pixelSize;
    return v(f);
}

struct SizingRow {
    const char *type;
    // What the control adds to its label's implicit width (paddings; the indicator sits in the
    // label's own padding) while the label decides the width.
    double widthOverLabel;
};

// Every document whose content item sizes itself from the control's text and font.
const SizingRow sizingRows[] = {
    {"Button", 16},   {"RoundButton", 12}, {"ToolButton", 12}, {"TabButton", 12}, {"DelayButton", 16},
    {"CheckBox", 12}, {"RadioButton", 12}, {"Switch", 12},
    {"ItemDelegate", 24}, {"SwipeDelegate", 24}, {"CheckDelegate", 24}, {"RadioDelegate", 24}, {"SwitchDelegate", 24},
};
} // namespace

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(SceneSizing);

// A long text makes the label the widest term: the control is then exactly the label plus its
// paddings, and every later change of the text or the font moves both by the same amount.
TEST_P(SceneSizing, ControlFollowsItsLabelsTextAndFont) {
    for (const SizingRow &r : sizingRows) {
        SCOPED_TRACE(std::string(r.type));
        Doc d(r.type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        const ZString longText(u"A text wide enough to decide the width");
        d.set("text", v(longText));
        const double label = d.num("contentItem", "implicitWidth");
        EXPECT_GT(label, 100);
        EXPECT_EQ(d.num("", "implicitContentWidth"), label);
        EXPECT_DOUBLE_EQ(d.num("", "implicitWidth"), label + r.widthOverLabel);

        d.set("text", v(ZString(u"A text wide enough to decide the width, and longer")));
        const double longer = d.num("contentItem", "implicitWidth");
        EXPECT_GT(longer, label);
        EXPECT_DOUBLE_EQ(d.num("", "implicitWidth"), longer + r.widthOverLabel);

        d.set("font", fontOfSize(28));
        const double larger = d.num("contentItem", "implicitWidth");
        EXPECT_GT(larger, longer) << "the label takes the control's font";
        EXPECT_DOUBLE_EQ(d.num("", "implicitWidth"), larger + r.widthOverLabel);
        EXPECT_DOUBLE_EQ(d.num("", "implicitContentHeight"), d.num("contentItem", "implicitHeight"));
        EXPECT_GE(d.num("", "implicitHeight"), d.num("contentItem", "implicitHeight") + 12);
    }
}

// Three lines of text make the label the tallest term.
TEST_P(SceneSizing, ControlGrowsWithAMultiLineText) {
    for (const SizingRow &r : sizingRows) {
        SCOPED_TRACE(std::string(r.type));
        Doc d(r.type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("text", v(ZString(u"one\ntwo\nthree")));
        const double label = d.num("contentItem", "implicitHeight");
        EXPECT_DOUBLE_EQ(label, 3 * ZTavoTextMetrics::lineHeight(ZFont{}));
        EXPECT_DOUBLE_EQ(d.num("", "implicitHeight"), label + d.num("", "topPadding") + d.num("", "bottomPadding"));
    }
}

// The examples of the documents' own implicit-size rule, with the content item the document
// created given the stated implicit size.
TEST_P(SceneSizing, ImplicitSizeOfTheStatedContents) {
    struct Row {
        const char *type;
        double contentWidth, contentHeight;
        double width, height;
    } rows[] = {
        {"TabButton", 50, 17, 62, 40},
        {"RadioButton", 60, 17, 72, 40},
        {"Switch", 100, 17, 112, 40},
        {"CheckBox", 60, 17, 72, 40},
        {"ItemDelegate", 50, 17, 100, 41},
        {"SwipeDelegate", 50, 17, 100, 41},
        {"RadioDelegate", 50, 17, 100, 52},
        {"CheckDelegate", 50, 24, 100, 52},
        {"SwitchDelegate", 50, 24, 100, 52},
        {"ItemDelegate", 120, 30, 144, 54},
        {"SwipeDelegate", 77, 16, 101, 40},
        {"CheckDelegate", 80, 30, 104, 54},
        {"RadioDelegate", 80, 20, 104, 52},
        {"SwitchDelegate", 150, 40, 174, 64},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.type));
        Doc d(r.type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("contentItem", "implicitWidth", v(r.contentWidth));
        d.set("contentItem", "implicitHeight", v(r.contentHeight));
        EXPECT_EQ(d.num("", "implicitWidth"), r.width);
        EXPECT_EQ(d.num("", "implicitHeight"), r.height);
    }
}

// `dekscene CheckBox --set text=Hello`: the check box fits its label and its indicator.
TEST_P(SceneSizing, CheckBoxFitsItsLabelAndIndicator) {
    Doc d("CheckBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("text", v(ZString(u"Hello")));
    const double textWidth = ZTavoTextMetrics::textWidth(ZString(u"Hello"), ZFont{});
    EXPECT_DOUBLE_EQ(d.num("contentItem", "implicitWidth"), textWidth + 28 + 6);
    EXPECT_DOUBLE_EQ(d.num("", "implicitWidth"), textWidth + 28 + 6 + 12);
    d.set("mirrored", v(true));
    EXPECT_DOUBLE_EQ(d.num("", "implicitWidth"), textWidth + 28 + 6 + 12) << "mirroring moves the room";
    EXPECT_DOUBLE_EQ(d.num("contentItem", "rightPadding"), 34);
    EXPECT_DOUBLE_EQ(d.num("contentItem", "leftPadding"), 0);
}
