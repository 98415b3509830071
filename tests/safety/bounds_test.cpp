// Index arithmetic at the bounds of the integers: computed wide, never overflowing (the
// sanitizer build reports a signed overflow as a failure).
#include "safetyfixture.h"

#include <climits>
#include <cmath>
#include <vector>

using namespace views;

namespace {
ZObject *attachedTo(ZObject *row) { return findByClass(row, "TumblerAttached"); }
} // namespace

// Each row's displacement from the current one, and its opacity that follows it, with the current
// index at either bound; a tumbler that shows fewer rows than it has wraps round the short way.
TEST(IntegerBounds, TumblerDisplacementAtTheBoundsOfTheCurrentIndex) {
    struct Case {
        int currentIndex, visibleItemCount;
        std::vector<double> displacements; // of rows 0 to 4
    } cases[] = {
        {INT_MIN, 5, {2147483648.0, 2147483649.0, 2147483650.0, 2147483651.0, 2147483652.0}},
        {INT_MAX, 5, {-2147483647.0, -2147483646.0, -2147483645.0, -2147483644.0, -2147483643.0}},
        {INT_MIN, 3, {-2, -1, 0, 1, 2}}, // INT_MIN is 2 modulo 5
        {INT_MAX, 3, {-2, -1, 0, 1, 2}}, // and so is INT_MAX
        {INT_MIN + 1, 3, {2, -2, -1, 0, 1}},
    };
    for (bool native : kModes) {
        App app(safety::fixture("tumbler-at-integer-bounds"), native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *view = objectOf(app.root->property("contentItem"));
        ASSERT_NE(view, nullptr);
        for (const Case &c : cases) {
            SCOPED_TRACE(modeName(native) + ", current " + std::to_string(c.currentIndex) + ", showing " +
                         std::to_string(c.visibleItemCount));
            app.set(app.root.get(), "visibleItemCount", v(c.visibleItemCount));
            app.set(app.root.get(), "currentIndex", v(c.currentIndex));
            const auto &rows = static_cast<ZTavoItem *>(view)->childItems();
            ASSERT_EQ(rows.size(), 5u);
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(i);
                ZObject *attached = attachedTo(rows[i]);
                ASSERT_NE(attached, nullptr);
                EXPECT_EQ(num(attached, "displacement"), c.displacements[i]);
                EXPECT_DOUBLE_EQ(num(rows[i], "opacity"), 1 - std::abs(c.displacements[i]) / (c.visibleItemCount / 2.0));
            }
        }
        EXPECT_EQ(app.warnings(), "");
    }
}
