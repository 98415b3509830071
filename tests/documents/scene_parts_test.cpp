// Parts of the documents in the scene as a whole: the check mark takes the size of the style's
// image "check" and is centred by its own bindings in whatever size the indicator has; DelayButton's
// item group follows its text layers and lays them out over the content area; the switch handle's
// Behavior holds its animation.
#include "documentfixture.h"

#include <gtest/gtest.h>

using namespace docs;

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(SceneParts);

TEST_P(SceneParts, TheCheckMarkHasTheSizeOfItsImage) {
    Doc d("CheckBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("checked", v(true));
    EXPECT_TRUE(d.flag("indicator/0", "visible"));
    EXPECT_EQ(d.num("indicator/0", "implicitWidth"), 28);
    EXPECT_EQ(d.num("indicator/0", "implicitHeight"), 28);
    EXPECT_EQ(d.num("indicator/0", "width"), 28);
    EXPECT_EQ(d.num("indicator/0", "x"), 0);
    EXPECT_EQ(d.num("indicator/0", "y"), 0);
    // A larger box keeps the image at its size, centred.
    d.set("indicator", "width", v(40.0));
    d.set("indicator", "height", v(40.0));
    EXPECT_EQ(d.num("indicator/0", "width"), 28);
    EXPECT_EQ(d.num("indicator/0", "x"), 6);
    EXPECT_EQ(d.num("indicator/0", "y"), 6);
}

TEST_P(SceneParts, DelayButtonsItemGroupFollowsItsTextLayers) {
    Doc d("DelayButton", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("text", text(u"A text wide enough to decide the width"));
    const double layer = d.num("contentItem/0", "implicitWidth");
    EXPECT_GT(layer, 100);
    EXPECT_EQ(d.num("contentItem", "implicitWidth"), layer);
    EXPECT_EQ(d.num("", "implicitContentWidth"), layer);
    EXPECT_EQ(d.num("", "implicitWidth"), layer + 16) << "the label plus the horizontal paddings 8";
    d.set("text", text(u"Go"));
    EXPECT_LT(d.num("contentItem", "implicitWidth"), layer);
    EXPECT_EQ(d.num("", "implicitWidth"), 100) << "the background decides again";
    // Both layers cover the content area, where their clip rectangles are computed.
    d.set("width", v(200.0));
    for (const char *layerPath : {"contentItem/0", "contentItem/1"}) {
        SCOPED_TRACE(layerPath);
        EXPECT_EQ(d.num(layerPath, "x"), 0);
        EXPECT_EQ(d.num(layerPath, "width"), 200 - 16);
        EXPECT_EQ(d.num(layerPath, "height"), 40 - 12);
    }
}

TEST(SceneTree, TheSwitchHandlesBehaviorHasItsAnimation) {
    Doc d("Switch", true);
    ASSERT_NE(d.root, nullptr) << d.error;
    ZObject *behavior = findByClass(d.root, "Behavior");
    ASSERT_NE(behavior, nullptr);
    ZObject *animation = objectOf(behavior->property("animation"));
    ASSERT_NE(animation, nullptr);
    EXPECT_STREQ(animation->metaObject()->className(), "ZTavoSmoothedAnimation");
    EXPECT_EQ(animation->property("velocity").value<double>(), 200);
}
