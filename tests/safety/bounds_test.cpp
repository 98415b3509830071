// Index arithmetic at the bounds of the integers: computed wide, never overflowing (the
// sanitizer build reports a signed overflow as a failure).
#include "safetyfixture.h"

#include "ze/dek/zdekmodels.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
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

// Where a value stands in its range with the range or the value at the bounds of the doubles: a
// range wider than the largest double is no infinite one, and the handle stays in the control.
TEST(DoubleBounds, PositionOfAValueAtTheBoundsOfTheDoubles) {
    const double nan = std::nan(""), inf = INFINITY, max = DBL_MAX;
    struct Case {
        double from, to, value;
        double position; // NaN: a value that is not a number is placed nowhere
    } cases[] = {
        {0, 1, 0.25, 0.25},
        {-1e308, 1e308, 0, 0.5},
        {-1e308, 1e308, 1e308, 1},
        {-1e308, 1e308, -1e308, 0},
        {-max, max, max / 2, 0.75},
        {1e308, -1e308, 5e307, 0.25}, // a range from high to low
        {-1e308, 1e308, inf, 1},
        {-1e308, 1e308, -inf, 0},
        {0, 1, 1e308, 1},
        {0, 1, nan, nan},
        {5, 5, 1e308, 0}, // an empty range
    };
    for (bool native : kModes) {
        App app(safety::fixture("values-at-double-bounds"), native);
        ASSERT_NE(app.root, nullptr) << app.error;
        for (const char *id : {"slider", "dial"}) {
            ZObject *control = app.id(id);
            ZObject *handle = objectOf(control->property("handle"));
            ASSERT_NE(handle, nullptr);
            for (const Case &c : cases) {
                SCOPED_TRACE(modeName(native) + " " + id + ": " + std::to_string(c.from) + " to " + std::to_string(c.to) +
                             ", value " + std::to_string(c.value));
                app.set(control, "from", v(c.from));
                app.set(control, "to", v(c.to));
                app.set(control, "value", v(c.value));
                if (std::isnan(c.position)) {
                    EXPECT_TRUE(std::isnan(num(control, "position")));
                    continue;
                }
                EXPECT_DOUBLE_EQ(num(control, "position"), c.position);
                EXPECT_TRUE(std::isfinite(num(handle, "x")));
                EXPECT_TRUE(std::isfinite(num(handle, "y")));
            }
        }
        EXPECT_EQ(app.warnings(), "");
    }
}

namespace {
// The elements a list value holds in all, those of the lists it holds included, and how deep its
// lists nest (0 for a value that is no list).
struct ListShape {
    size_t elements = 0;
    int depth = 0;
};
ListShape shapeOf(const ZVariant &value) {
    const ZVariant *inner = value.get<ZVariant>();
    const ZDekList *list = (inner ? *inner : value).get<ZDekList>();
    ListShape shape;
    if (!list) return shape;
    shape.elements = list->size();
    for (const ZVariant &element : *list) {
        const ListShape in = shapeOf(element);
        shape.elements += in.elements;
        shape.depth = std::max(shape.depth, in.depth);
    }
    ++shape.depth;
    return shape;
}
bool holdsList(const ZVariant &value) { return shapeOf(value).depth > 0; }
} // namespace

// A list value is bounded as it is built, in its elements in all and in how deep its lists nest:
// the binding that would pass a bound fails with a warning that names it, its property keeps no
// value, and the lists built on it start again from there.
TEST(ListBounds, DoublingAndChainedListsAreRefusedAtTheBound) {
    struct Case {
        const char *fixture;
        std::string lastBuilt;          // the last property whose list is within the bounds
        ListShape shape;                // its shape
        std::vector<std::string> refused; // the bindings refused, as the warnings name them
        std::string message;
    } cases[] = {
        // p_i holds 3 * 2^i - 2 elements: p15 98302, p16 would hold 196606.
        {"doubling-lists", "p15", {98302, 16}, {"p16", "p32"}, "a list value holds more than 100000 elements in all"},
        {"chained-lists", "p63", {64, 64}, {"p64", "p129", "p194"}, "list values nest more than 64 deep"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        App app(safety::fixture(c.fixture), false);
        ASSERT_NE(app.root, nullptr) << app.error;
        const ListShape built = shapeOf(app.root->property(c.lastBuilt));
        EXPECT_EQ(built.elements, c.shape.elements);
        EXPECT_EQ(built.depth, c.shape.depth);
        const std::string warnings = app.warnings();
        for (const std::string &name : c.refused) {
            SCOPED_TRACE(name);
            EXPECT_NE(warnings.find(": " + name + ": " + c.message + "\n"), std::string::npos) << warnings;
            EXPECT_FALSE(app.root->property(name).get<ZVariant>()->isValid()) << "a refused binding leaves no value";
            const std::string next = "p" + std::to_string(std::stoi(name.substr(1)) + 1);
            EXPECT_TRUE(holdsList(app.root->property(next))) << "the next list starts again from there";
        }
    }
}
