// Parts of the documents in the scene as a whole: the check mark takes the size of the style's
// image "check" and is centred by its own bindings in whatever size the indicator has; DelayButton's
// item group follows its text layers and lays them out over the content area.
#include "documentfixture.h"

#include <gtest/gtest.h>

using namespace docs;

namespace {
const bool modes[] = {true, false};
} // namespace

TEST(SceneParts, TheCheckMarkHasTheSizeOfItsImage) {
    for (bool native : modes) {
        SCOPED_TRACE(native ? "native" : "interpreted");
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
}
