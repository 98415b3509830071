// The indicator, scrolling and container documents through the module: their implicit sizes,
// the states and inputs their bindings read against what the bindings give, with the binding
// tables and without them (the same values either way).
#include "documentfixture.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/tavo/ztavovalues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

using namespace docs;

namespace {
// Expected values that may be not-a-number go through expectSameNumberAndSign or std::isnan, since
// EXPECT_EQ uses == and not-a-number is unequal even to itself.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The tests loop over this pair and make a new Doc inside the loop, so no property set in the
// native pass carries over into the interpreted one. The expected rows are shared, which is how
// the two ways are held to the same values.
const bool modes[] = {true, false};

// The leading space lets the result be appended straight to a trace or failure message, which then
// says which of the two passes failed.
std::string mode(bool native) { return native ? " native" : " interpreted"; }

// Equal as numbers, not-a-number equal to itself, and the sign of a zero counts.

int orientation(const char *key) { return enumValue("Ze", "Orientation", key); }

// A `var` property holds its value inside a variant of its own.
ZVariant held(const ZVariant &v) {
    // get gives a null pointer when the variant does not hold another variant, and then v itself
    // is returned. Callers can therefore pass a value without knowing whether it is wrapped. Only
    // one layer is taken off.
    const ZVariant *inner = v.get<ZVariant>();
    return inner ? *inner : v;
}

// What one object's bindings read while they run once more.
std::vector<ZDekEngine::TraceEntry> traceOf(Doc &d, ZObject *o) {
    // The result is dropped on purpose: it clears entries left from earlier, so that what is
    // returned at the end belongs to this one run of the bindings.
    d.engine.takeLookupTrace();
    d.engine.setLookupTrace(true);
    d.engine.reevaluateBindings(o);
    // Tracing goes off before the entries are taken, so property changes a test makes afterwards
    // are not recorded.
    d.engine.setLookupTrace(false);
    return d.engine.takeLookupTrace();
}

// The enumeration keys one object's bindings read, each with the class asked for it, sorted (the
// bindings run in no particular order).
using EnumReads = std::vector<std::pair<std::string, std::string>>;
// Repeats are kept, so comparing the result with an expected list also checks how often a key was
// read. Pairs sort by key first and by class second, and expected lists must be written in that
// order, as in {"ApplyRange", ...} before {"AutoFlickIfNeeded", ...}.
EnumReads enumReads(Doc &d, ZObject *o) {
    EnumReads reads;
    for (const ZDekEngine::TraceEntry &e : traceOf(d, o))
        if (e.kind == "enum") reads.push_back({e.name, e.owner});
    std::sort(reads.begin(), reads.end());
    return reads;
}

// Names read by one object's bindings, of one kind of read.
std::vector<std::string> readsOf(Doc &d, ZObject *o, const char *kind) {
    // Order and repeats stay as traced, so a caller can count a name to tell one read from two.
    // Calling this runs the object's bindings again.
    std::vector<std::string> names;
    for (const ZDekEngine::TraceEntry &e : traceOf(d, o))
        if (e.kind == kind) names.push_back(e.name);
    return names;
}
} // namespace

TEST(ActivityIndicators, BusyIndicatorFollowsRunning) {
    for (bool native : modes) {
        Doc d("BusyIndicator", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        EXPECT_EQ(d.num("", "implicitWidth"), 60);
        EXPECT_EQ(d.num("", "implicitHeight"), 60);
        // Going back to true after false shows that the bindings still follow once the indicator
        // has been stopped, not just that they were right at the start.
        for (bool running : {true, false, true}) {
            SCOPED_TRACE(std::string("running ") + std::to_string(running) + mode(native));
            d.set("running", v(running));
            EXPECT_EQ(d.flag("contentItem", "running"), running);
            // A stopped indicator is made transparent; the two colour roles below are the same
            // whether it runs or not.
            EXPECT_EQ(d.num("contentItem", "opacity"), running ? 1 : 0);
            EXPECT_EQ(d.role("contentItem", "pen"), "dark");
            EXPECT_EQ(d.role("contentItem", "fill"), "dark");
        }
        // Checked after the whole loop, so a warning from any of the three changes fails the pass.
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

TEST(ActivityIndicators, ProgressBarStates) {
    // The scale depends on mirrored alone, -1 or 1, and the content is indeterminate when the bar
    // is both visible and indeterminate. The third and fourth rows differ in visible alone, and
    // that turns the expected state from true to false.
    struct Row {
        bool mirrored, visible, indeterminate;
        double value;
        double scale;
        bool implIndeterminate;
    } rows[] = {
        {false, true, false, 0.25, 1, false}, {true, true, false, 0.5, -1, false},
        {false, true, true, 0.0, 1, true},    {false, false, true, 0.0, 1, false}, // hidden: never indeterminate
        {true, false, false, 1.0, -1, false},
    };
    for (bool native : modes) {
        Doc d("ProgressBar", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        EXPECT_EQ(d.num("", "implicitWidth"), 200);
        EXPECT_EQ(d.num("", "implicitHeight"), 6);
        for (const Row &r : rows) {
            SCOPED_TRACE("mirrored " + std::to_string(r.mirrored) + " visible " + std::to_string(r.visible) +
                         " indeterminate " + std::to_string(r.indeterminate) + mode(native));
            // The document is kept from row to row, so every input has to be set again here; one
            // left out would keep the previous row's value. The checks start once all four are in
            // place.
            d.set("mirrored", v(r.mirrored));
            d.set("visible", v(r.visible));
            d.set("indeterminate", v(r.indeterminate));
            d.set("value", v(r.value));
            EXPECT_EQ(d.num("contentItem", "scale"), r.scale);
            EXPECT_EQ(d.flag("contentItem", "indeterminate"), r.implIndeterminate);
            // The progress is the plain value even when mirrored: with value 0.5 the content gets
            // progress 0.5 and scale -1, so the direction comes from the scale alone.
            EXPECT_EQ(d.num("contentItem", "progress"), r.value);
            EXPECT_EQ(d.role("contentItem", "color"), "dark");
            EXPECT_EQ(d.role("background", "color"), "midlight");
        }
        // Only what is needed is read: a hidden bar's indeterminate state is not.
        d.set("visible", v(false));
        // membersRead lists what the content's bindings read. With visible false the condition is
        // settled at its first operand, so the name must be absent in both modes. A version
        // reading both operands would give the same result but fail here.
        std::vector<std::string> read = d.membersRead("contentItem");
        EXPECT_EQ(std::count(read.begin(), read.end(), "indeterminate"), 0);
    }
}

TEST(ActivityIndicators, ProgressBarGrooveCentred) {
    // The groove is 6 high and its y is (height - 6) / 2: height 20 gives 7, and height 4 gives
    // -1, so a bar lower than the groove lets it stick out evenly rather than being clamped to 0.
    // Not-a-number passes through.
    struct Row {
        double height, y;
    } rows[] = {{20, 7}, {4, -1}, {6, 0}, {kNan, kNan}};
    for (bool native : modes) {
        Doc d("ProgressBar", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            d.set("height", v(r.height));
            expectSameNumberAndSign(d.num("background", "y"), r.y, "groove y for height " + std::to_string(r.height) + mode(native));
            // The groove keeps its own height whatever the bar's height is, not-a-number included;
            // only its position moves.
            EXPECT_EQ(d.num("background", "height"), 6);
        }
    }
}

TEST(PageIndicator, ContentFollowsTheControl) {
    for (bool native : modes) {
        Doc d("PageIndicator", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // The repeater sits among the content item's objects and is found by class. It is asserted
        // because the lines below dereference it.
        ZObject *repeater = findByClass(d.at("contentItem"), "Repeater");
        ASSERT_NE(repeater, nullptr);
        // The step down to 0 and up again checks that an empty model is passed on as the integer 0
        // and that the binding still works after it.
        for (int count : {3, 0, 7}) {
            d.set("count", v(count));
            // The model is a var property, so the number is one variant deeper than the property's
            // value and has to be unwrapped before its type can be asked for.
            ZVariant model = held(repeater->property("model"));
            // The pointer is checked before it is read, and it also pins the type: a model holding
            // the same number as another type would not count as an integer here.
            ASSERT_NE(model.get<int>(), nullptr) << "the model holds an integer" << mode(native);
            EXPECT_EQ(*model.get<int>(), count);
        }
        EXPECT_EQ(d.num("contentItem", "spacing"), 6);
        d.set("spacing", v(9.0));
        EXPECT_EQ(d.num("contentItem", "spacing"), 9);
        // The control's delegate is handed on as it is, a null one as null.
        ZObject *dot = objectOf(d.get("", "delegate"));
        ASSERT_NE(dot, nullptr);
        EXPECT_NE(dynamic_cast<ZDekComponent *>(dot), nullptr);
        EXPECT_EQ(objectOf(repeater->property("delegate")), dot);
        // The variant carries the component pointer type with a null inside, built from the
        // address of a null pointer. That differs from an empty variant, which would have no type,
        // and it is this typed null that must reach the repeater.
        ZDekComponent *none = nullptr;
        d.set("delegate", ZVariant(ZMetaType(&ZDekComponent::pointerMetaType), &none));
        EXPECT_EQ(objectOf(repeater->property("delegate")), nullptr) << mode(native);
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

TEST(ScrollBar, VisibilityActiveStateAndReads) {
    // The policy values are looked up by name on the class, so the rows do not depend on the
    // numbers behind them.
    const int asNeeded = enumValue("ZTavoScrollBar*", "Policy", "AsNeeded");
    const int alwaysOff = enumValue("ZTavoScrollBar*", "Policy", "AlwaysOff");
    const int alwaysOn = enumValue("ZTavoScrollBar*", "Policy", "AlwaysOn");
    // The bar is visible unless the policy is AlwaysOff. The state holds when the policy is
    // AlwaysOn, or when the bar is active and size is below 1. Size 1.0 fails that test, and so
    // does not-a-number, since any comparison with it is false. The two results are independent:
    // the first row is hidden and yet in its active state.
    struct Row {
        int policy;
        bool active;
        double size;
        bool visible, when;
        std::vector<std::string> reads; // members the state's condition reads
    } rows[] = {
        {alwaysOff, true, 0.5, false, true, {"policy", "active", "size"}},
        {alwaysOn, false, 2.0, true, true, {"policy"}},
        {alwaysOn, true, 1.0, true, true, {"policy"}},
        {asNeeded, false, 0.5, true, false, {"policy", "active"}},
        {asNeeded, true, 0.5, true, true, {"policy", "active", "size"}},
        {asNeeded, true, 1.0, true, false, {"policy", "active", "size"}},
        {asNeeded, true, kNan, true, false, {"policy", "active", "size"}},
    };
    for (bool native : modes) {
        Doc d("ScrollBar", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // The condition is a property of the State object under the handle, not of the handle
        // itself, so that object is fetched once and read in every row.
        ZObject *state = findByClass(d.at("contentItem"), "State");
        ASSERT_NE(state, nullptr);
        for (const Row &r : rows) {
            SCOPED_TRACE("policy " + std::to_string(r.policy) + " active " + std::to_string(r.active) + " size " +
                         std::to_string(r.size) + mode(native));
            d.set("policy", v(r.policy));
            d.set("active", v(r.active));
            d.set("size", v(r.size));
            EXPECT_EQ(d.flag("", "visible"), r.visible);
            EXPECT_EQ(state->property("when").value<bool>(), r.when);
            // "active" shows the handle at once; leaving it fades the handle out to nothing.
            EXPECT_DOUBLE_EQ(d.num("contentItem", "opacity"), r.when ? 0.75 : 0.0);
            // The whole list is compared, so names, order and number of reads all count. For
            // AlwaysOn the first operand decides and just policy is read; for an inactive AsNeeded
            // bar the reading stops at active, before size.
            std::vector<std::string> read = d.membersRead(state);
            EXPECT_EQ(read, r.reads);
        }
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

TEST(ScrollBar, MinimumSizeAndHandle) {
    // The minimum size is the bar's thickness over its length: 6 / 100 = 0.06 when horizontal, 6 /
    // 200 = 0.03 when vertical. A length of 0 is divided by as it is, so 6 / 0 gives infinity and
    // 0 / 0 gives not-a-number.
    struct Row {
        const char *orientation;
        double width, height, minimumSize;
    } rows[] = {
        {"Horizontal", 100, 6, 0.06}, {"Vertical", 6, 200, 0.03}, {"Horizontal", 0, 6, kInf},
        {"Vertical", 6, 0, kInf},     {"Vertical", 0, 0, kNan},   {"Horizontal", 0, 0, kNan},
    };
    for (bool native : modes) {
        Doc d("ScrollBar", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            std::string what = std::string(r.orientation) + " " + std::to_string(r.width) + "x" +
                               std::to_string(r.height) + mode(native);
            // Orientation, width and height change one after the other, so the binding passes
            // through mixed states, such as a vertical bar with the last row's width. The result
            // is read after the third change.
            d.set("orientation", v(orientation(r.orientation)));
            d.set("width", v(r.width));
            d.set("height", v(r.height));
            expectSameNumberAndSign(d.num("", "minimumSize"), r.minimumSize, what);
            // The template takes any minimum without harm: the drawn size stays within the bar.
            double visual = d.num("", "visualSize");
            EXPECT_TRUE(std::isnan(visual) || (visual >= 0 && visual <= 1)) << what << ": " << visual;
        }
        // The handle's implicit size is the same in both directions, 6 when the bar can be dragged
        // and 2 when it cannot, so one check serves both orientations.
        for (bool interactive : {true, false}) {
            d.set("interactive", v(interactive));
            EXPECT_EQ(d.num("contentItem", "implicitWidth"), interactive ? 6 : 2);
            EXPECT_EQ(d.num("contentItem", "implicitHeight"), interactive ? 6 : 2);
        }
        // The radius is half the handle's own width, whatever its implicit size.
        d.set("contentItem", "width", v(6.0));
        EXPECT_EQ(d.num("contentItem", "radius"), 3);
        d.set("contentItem", "width", v(50.0));
        EXPECT_EQ(d.num("contentItem", "radius"), 25);
        // The release comes second, so the handle must also return to its resting role after
        // having been pressed.
        for (bool pressed : {true, false}) {
            d.set("pressed", v(pressed));
            EXPECT_EQ(d.role("contentItem", "color"), pressed ? "dark" : "mid");
        }
        // The fading animation has to act on the handle itself; with another target the opacity
        // would not be brought down.
        EXPECT_EQ(objectOf(findByClass(d.at("contentItem"), "NumberAnimation")->property("target")),
                  d.at("contentItem"));
    }
}

TEST(ScrollIndicator, HandleVisibilityAndState) {
    // Here the size decides visibility and active alone decides the state. With active true and
    // size 1.0 the handle is hidden while its state still holds, so its opacity stays at 0.75.
    // Not-a-number is not below 1, so it hides the handle as a full size does.
    struct Row {
        bool active;
        double size;
        bool visible, when;
    } rows[] = {
        {true, 0.5, true, true}, {true, 1.0, false, true}, {false, 0.5, true, false},
        {true, 2.0, false, true}, {false, kNan, false, false},
    };
    for (bool native : modes) {
        Doc d("ScrollIndicator", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        ZObject *state = findByClass(d.at("contentItem"), "State");
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(d.num("", "implicitWidth"), 6);
        for (const Row &r : rows) {
            SCOPED_TRACE("active " + std::to_string(r.active) + " size " + std::to_string(r.size) + mode(native));
            d.set("active", v(r.active));
            d.set("size", v(r.size));
            EXPECT_EQ(d.flag("contentItem", "visible"), r.visible);
            EXPECT_EQ(state->property("when").value<bool>(), r.when);
            // Opacity is compared even for the rows where the handle is not visible, because it
            // follows the state and not the visibility.
            EXPECT_DOUBLE_EQ(d.num("contentItem", "opacity"), r.when ? 0.75 : 0.0);
            EXPECT_EQ(d.role("contentItem", "color"), "mid");
        }
    }
}

TEST(ScrollView, BarsAlongTheEdgesAndCoupled) {
    for (bool native : modes) {
        Doc d("ScrollView", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // The active bindings of the two bars read each other. The warnings are looked at right
        // after loading, before a property is set, so a loop reported while the document settles
        // is not mixed up with later steps.
        EXPECT_TRUE(d.engine.takeWarnings().empty()) << "the coupled bars settle without an error";
        // The bars are not reached through a path from the root; they are properties of the
        // attached object, which is found by its class.
        ZObject *bars = findByClass(d.root, "ScrollBarAttached");
        ASSERT_NE(bars, nullptr);
        ZObject *vertical = objectOf(bars->property("vertical"));
        ZObject *horizontal = objectOf(bars->property("horizontal"));
        ASSERT_NE(vertical, nullptr);
        ASSERT_NE(horizontal, nullptr);
        EXPECT_EQ(vertical->property("orientation").value<int>(), orientation("Vertical"));
        EXPECT_EQ(horizontal->property("orientation").value<int>(), orientation("Horizontal"));
        EXPECT_EQ(objectOf(vertical->property("parent")), d.root);
        d.set("width", v(300.0));
        d.set("height", v(200.0));
        // The four paddings are all different, so a binding that takes the wrong side gives a
        // wrong number: the vertical bar's height is 200 - 5 - 4 = 191 and the horizontal bar's
        // width is 300 - 7 - 3 = 290.
        d.set("topPadding", v(5.0));
        d.set("leftPadding", v(7.0));
        d.set("rightPadding", v(3.0));
        d.set("bottomPadding", v(4.0));
        double thickness = vertical->property("width").value<double>();
        EXPECT_EQ(thickness, 10) << "the bar's own implicit size" << mode(native);
        for (bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string("mirrored ") + std::to_string(mirrored) + mode(native));
            d.set("mirrored", v(mirrored));
            // The vertical bar touches the edge and ignores the side paddings: x is 300 - 10 =
            // 290, or 0 when mirrored. It is the one value in this loop that mirroring changes.
            EXPECT_EQ(vertical->property("x").value<double>(), mirrored ? 0 : 300 - thickness);
            EXPECT_EQ(vertical->property("y").value<double>(), 5);
            EXPECT_EQ(vertical->property("height").value<double>(), 200 - 5 - 4);
            // The horizontal bar starts at the left padding in both directions: 7 stays 7 when
            // mirrored, and is not exchanged for the right padding of 3.
            EXPECT_EQ(horizontal->property("x").value<double>(), 7);
            EXPECT_EQ(horizontal->property("y").value<double>(), 200 - horizontal->property("height").value<double>());
            EXPECT_EQ(horizontal->property("width").value<double>(), 300 - 7 - 3);
        }
        // Each bar's activity follows the other's.
        EXPECT_TRUE(d.engine.setPropertyValue(horizontal, "active", v(true)));
        EXPECT_TRUE(vertical->property("active").value<bool>());
        EXPECT_TRUE(d.engine.setPropertyValue(horizontal, "active", v(false)));
        EXPECT_FALSE(vertical->property("active").value<bool>());
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

TEST(ScrollView, WithoutTheOtherBarActiveIsFalse) {
    for (bool native : modes) {
        Doc d("ScrollView", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        ZObject *bars = findByClass(d.root, "ScrollBarAttached");
        ASSERT_NE(bars, nullptr);
        ZObject *vertical = objectOf(bars->property("vertical"));
        ZObject *horizontal = objectOf(bars->property("horizontal"));
        ASSERT_NE(horizontal, nullptr);
        // The horizontal bar's binding reads the vertical bar's activity; the vertical bar's own
        // binding is replaced by an application's value.
        EXPECT_TRUE(d.engine.setPropertyValue(vertical, "active", v(true)));
        EXPECT_TRUE(horizontal->property("active").value<bool>());
        ZObject *none = nullptr;
        // The attached object gets a null pointer of the bar's type in place of the vertical bar.
        // The horizontal bar's binding then has no object to read active from.
        EXPECT_TRUE(d.engine.setPropertyValue(bars, "vertical", ZVariant(ZMetaType::fromName("ZTavoScrollBar*"), &none)));
        EXPECT_FALSE(horizontal->property("active").value<bool>()) << mode(native);
        // The value falls to false and the failed read is reported as well. Both are expected in
        // both modes, so a quiet false would fail here.
        EXPECT_FALSE(d.engine.takeWarnings().empty()) << "the engine's error" << mode(native);
    }
}

TEST(ScrollView, ImplicitSizeFromTheContent) {
    // Each side is the larger of the background's size and the content's: content 300 by 200 with
    // a background of 400 gives 400 by 400. Width and height are separate, so a not-a-number
    // content width leaves the height at 10.
    struct Row {
        double contentWidth, contentHeight, background, width, height;
    } rows[] = {{300, 200, 0, 300, 200}, {300, 200, 400, 400, 400}, {kNan, 10, 0, kNan, 10}};
    for (bool native : modes) {
        for (const Row &r : rows) {
            // A new document is made for every row, since a background set for one row would stay
            // and enter the maximum of the next.
            Doc d("ScrollView", native);
            ASSERT_NE(d.root, nullptr) << d.error;
            d.set("contentWidth", v(r.contentWidth));
            d.set("contentHeight", v(r.contentHeight));
            // A background of 0 in the table means that none is set and the document keeps its
            // own; it does not mean an item of size 0.
            if (r.background > 0) d.set("background", itemValue(sizedItem(d.root, r.background, r.background)));
            expectSameNumberAndSign(d.num("", "implicitWidth"), r.width, "width" + mode(native));
            expectSameNumberAndSign(d.num("", "implicitHeight"), r.height, "height" + mode(native));
        }
    }
}

TEST(Panes, ImplicitSizeAndBackground) {
    // Frame and Pane add a padding of 12 on both sides: content 100 by 50 gives 124 by 74. ToolBar
    // and Page add none. The tool bar is at least 40 high, so content of height 20 still gives 40,
    // while its width follows the content down to 0.
    struct Row {
        const char *type;
        double contentWidth, contentHeight;
        double width, height;
        const char *colourPath, *role;
    } rows[] = {
        {"Frame", 0, 0, 24, 24, "background/border", "mid"},
        {"Frame", 100, 50, 124, 74, "background/border", "mid"},
        {"Pane", 0, 0, 24, 24, "background", "window"},
        {"ToolBar", 0, 0, 0, 40, "background", "button"},
        {"ToolBar", 120, 20, 120, 40, "background", "button"},
        {"Page", 30, 10, 30, 10, "background", "window"},
    };
    for (bool native : modes) {
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.contentWidth) + mode(native));
            Doc d(r.type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            d.set("contentWidth", v(r.contentWidth));
            d.set("contentHeight", v(r.contentHeight));
            EXPECT_EQ(d.num("", "implicitWidth"), r.width);
            EXPECT_EQ(d.num("", "implicitHeight"), r.height);
            // The path differs by type because a frame's colour is on the border of its
            // background, while the others colour the background itself.
            EXPECT_EQ(d.role(r.colourPath, "color"), r.role);
        }
    }
    for (bool native : modes) {
        Doc d("Frame", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        EXPECT_EQ(d.color("background", "color").alpha(), 0) << "a frame is an outline only";
        // The padding counts twice in each direction: 100 + 2 * 20 = 140 and 50 + 2 * 20 = 90.
        // This shows that the 24 in the table comes from the padding and is not fixed.
        d.set("padding", v(20.0));
        d.set("contentWidth", v(100.0));
        d.set("contentHeight", v(50.0));
        EXPECT_EQ(d.num("", "implicitWidth"), 140);
        EXPECT_EQ(d.num("", "implicitHeight"), 90);
        // A background term of -0 against a content-size term of +0 gives +0.
        d.set("padding", v(0.0));
        d.set("contentWidth", v(0.0));
        // Positive and negative zero are equal under ==, so a maximum that simply kept its first
        // operand could return either. The sign is therefore compared as well.
        d.set("background", itemValue(sizedItem(d.root, -0.0, 0)));
        expectSameNumberAndSign(d.num("", "implicitWidth"), 0.0, "signed zero" + mode(native));
    }
}

TEST(Page, HeaderAndFooterTerms) {
    // The width is the largest of the parts. The height is the content's, plus height and spacing
    // for a header and for a footer whose height is above 0. With spacing -2 that is 100 + (40 -
    // 2) + (30 - 2) = 166. Heights of not-a-number and -5 both fail the test for being above 0,
    // and their spacing is left out with them.
    struct Row {
        double headerWidth, headerHeight, footerWidth, footerHeight, spacing, contentHeight;
        double width, height;
    } rows[] = {
        {0, 0, 0, 0, 6, 100, 0, 100},        // no header or footer: no spacing added
        {200, 0, 0, 0, 6, 100, 200, 100},    // a header without height widens only
        {0, 40, 0, 30, 6, 100, 0, 182},      // 100 + (40 + 6) + (30 + 6)
        {0, kNan, 0, -5, 6, 100, 0, 100},    // neither test holds
        {0, 40, 0, 30, -2, 100, 0, 166},     // a negative spacing is added as it is
        {kNan, 0, 0, 0, 6, 100, kNan, 100},  // a not-a-number width spoils the maximum
    };
    for (bool native : modes) {
        for (const Row &r : rows) {
            SCOPED_TRACE("header " + std::to_string(r.headerWidth) + "x" + std::to_string(r.headerHeight) + " footer " +
                         std::to_string(r.footerHeight) + " spacing " + std::to_string(r.spacing) + mode(native));
            Doc d("Page", native);
            ASSERT_NE(d.root, nullptr) << d.error;
            // The items are given their sizes before they are handed over, and header and footer
            // are set even when a row has zeros for them. The rows without a header thus test an
            // item of size 0, not a missing one.
            d.set("header", itemValue(sizedItem(d.root, r.headerWidth, r.headerHeight)));
            d.set("footer", itemValue(sizedItem(d.root, r.footerWidth, r.footerHeight)));
            d.set("spacing", v(r.spacing));
            d.set("contentHeight", v(r.contentHeight));
            expectSameNumberAndSign(d.num("", "implicitWidth"), r.width, "width");
            expectSameNumberAndSign(d.num("", "implicitHeight"), r.height, "height");
            // The implicit header height follows the header item.
            d.at("header")->setProperty("implicitHeight", v(10.0));
            EXPECT_EQ(d.num("", "implicitHeaderHeight"), 10);
        }
    }
}

TEST(GroupBox, PaddingsAndFrameFollowTheTitle) {
    for (bool native : modes) {
        Doc d("GroupBox", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // The frame is laid out from the control's size, so both sides are set before any position
        // is read.
        d.set("width", v(200.0));
        d.set("height", v(150.0));
        // Without a title the label has no width: the top padding is the padding, the frame fills.
        EXPECT_EQ(d.num("", "topPadding"), 12);
        EXPECT_EQ(d.num("background", "y"), 0);
        EXPECT_EQ(d.num("background", "height"), 150);
        EXPECT_EQ(d.num("background", "width"), 200);
        // The label's height is needed only when the label has a width. Without a title it must
        // not be read at all, which the value 12 alone would not show.
        std::vector<std::string> read = d.membersRead("");
        EXPECT_EQ(std::count(read.begin(), read.end(), "implicitLabelHeight"), 0) << mode(native);
        // A title gives the label a size from the text: the content and frame move below it.
        d.set("title", text(u"Options"));
        // The label's height depends on the font, so it is measured and the other values are
        // worked out from it. It must be above 0, or the checks below would not tell a titled box
        // from an untitled one.
        double h = d.num("label", "implicitHeight");
        ASSERT_GT(h, 0);
        EXPECT_EQ(d.num("", "implicitLabelHeight"), h);
        // The padding of 12, the label's height and a spacing of 6 add up; with a label 20 high
        // the content would start at 38.
        EXPECT_EQ(d.num("", "topPadding"), 12 + h + 6);
        // The frame's y is the top padding less the bottom padding: (12 + h + 6) - 12 = h + 6.
        // Since h can be a fraction, the two ways of adding may round differently, so the
        // comparison allows for that.
        EXPECT_DOUBLE_EQ(d.num("background", "y"), h + 6);
        EXPECT_DOUBLE_EQ(d.num("background", "height"), 150 - (h + 6));
        EXPECT_EQ(d.get("label", "text").value<ZString>(), ZString(std::u16string_view(u"Options")));
        // The label keeps to the side paddings of the box: it starts at 12 and is 200 - 12 - 12 =
        // 176 wide, whatever the length of its text.
        EXPECT_EQ(d.num("label", "x"), 12);
        EXPECT_EQ(d.num("label", "width"), 176);
        EXPECT_EQ(d.num("label", "elide"), enumValue("ZTavoText*", "TextElideMode", "ElideRight"));
        EXPECT_EQ(d.num("label", "verticalAlignment"), enumValue("ZTavoText*", "VAlignment", "AlignVCenter"));
        EXPECT_EQ(d.role("label", "color"), "windowText");
        EXPECT_EQ(d.role("background/border", "color"), "mid");
        // An explicit bottom padding of 0 puts the frame's top at the content's top.
        d.set("bottomPadding", v(0.0));
        EXPECT_DOUBLE_EQ(d.num("background", "y"), 12 + h + 6);
        EXPECT_DOUBLE_EQ(d.num("background", "height"), 150 - (12 + h + 6));
        // A wide label widens a group box with little content.
        EXPECT_GE(d.num("", "implicitWidth"), d.num("", "implicitLabelWidth") + 24);
        // A label width of not-a-number counts as no label but spoils the implicit width.
        d.at("label")->setProperty("implicitWidth", v(kNan));
        EXPECT_EQ(d.num("", "topPadding"), 12);
        EXPECT_TRUE(std::isnan(d.num("", "implicitWidth")));
    }
}

TEST(ToolSeparator, OrientationSwapsSizesAndPaddings) {
    // The line is 1 by 30, with 12 of padding in all across it and 4 along it: 1 + 12 = 13 and 30
    // + 4 = 34. Turning the separator swaps the paddings with the sizes. The third row repeats the
    // first, to show that turning it back restores both.
    struct Row {
        const char *orientation;
        double width, height, lineWidth, lineHeight;
    } rows[] = {{"Vertical", 13, 34, 1, 30}, {"Horizontal", 34, 13, 30, 1}, {"Vertical", 13, 34, 1, 30}};
    for (bool native : modes) {
        Doc d("ToolSeparator", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.orientation) + mode(native));
            d.set("orientation", v(orientation(r.orientation)));
            EXPECT_EQ(d.num("", "implicitWidth"), r.width);
            EXPECT_EQ(d.num("", "implicitHeight"), r.height);
            EXPECT_EQ(d.num("contentItem", "implicitWidth"), r.lineWidth);
            EXPECT_EQ(d.num("contentItem", "implicitHeight"), r.lineHeight);
            EXPECT_EQ(d.role("contentItem", "color"), "mid");
        }
    }
}

TEST(TabBar, ListConfigurationAndHighlightRange) {
    for (bool native : modes) {
        Doc d("TabBar", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // Each enumeration comes from the class that declares it.
        EXPECT_EQ(d.num("contentItem", "orientation"), enumValue("ZTavoListView*", "Orientation", "Horizontal"));
        EXPECT_EQ(d.num("contentItem", "boundsBehavior"),
                  enumValue("ZTavoFlickable*", "BoundsBehaviorFlag", "StopAtBounds"));
        EXPECT_EQ(d.num("contentItem", "flickableDirection"),
                  enumValue("ZTavoFlickable*", "FlickableDirection", "AutoFlickIfNeeded"));
        EXPECT_EQ(d.num("contentItem", "snapMode"), enumValue("ZTavoListView*", "SnapMode", "SnapToItem"));
        EXPECT_EQ(d.num("contentItem", "highlightRangeMode"),
                  enumValue("ZTavoItemView*", "HighlightRangeMode", "ApplyRange"));
        // The owner asked is the class that declares the enumeration, not the one written.
        EXPECT_EQ(enumReads(d, d.at("contentItem")),
                  (EnumReads{{"ApplyRange", "ZTavoItemView"},
                             {"AutoFlickIfNeeded", "ZTavoFlickable"},
                             {"Horizontal", "ZTavoListView"},
                             {"SnapToItem", "ZTavoListView"},
                             {"StopAtBounds", "ZTavoFlickable"}}))
            << mode(native);
        EXPECT_EQ(d.num("contentItem", "highlightMoveDuration"), 0);
        EXPECT_EQ(d.num("contentItem", "preferredHighlightBegin"), 40);
        // The model is a var property and is unwrapped before the object in it is compared with
        // the root.
        EXPECT_EQ(objectOf(held(d.get("contentItem", "model"))), d.root)
            << "the container's own items: " << d.get("contentItem", "model").toDebugString() << mode(native);
        // The end of the range is the width less 40, with no lower limit: 200 gives 160, 60 gives
        // 20, which is already before the begin at 40, and 0 gives -40.
        for (double width : {200.0, 60.0, 0.0}) {
            d.set("contentItem", "width", v(width));
            EXPECT_EQ(d.num("contentItem", "preferredHighlightEnd"), width - 40) << width << mode(native);
        }
        EXPECT_EQ(d.num("contentItem", "spacing"), 1);
        d.set("spacing", v(4.0));
        EXPECT_EQ(d.num("contentItem", "spacing"), 4);
        d.set("currentIndex", v(2));
        EXPECT_EQ(d.num("contentItem", "currentIndex"), 2);
        EXPECT_EQ(d.role("background", "color"), "window");
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

TEST(SwipeView, FlickVelocityFollowsTheExtentOfItsOrientation) {
    // The velocity is four times the extent along the orientation: 300 * 4 = 1200 when horizontal
    // and 500 * 4 = 2000 when vertical. Width and height differ, so taking the wrong one shows,
    // and an extent of 0 gives 0.
    struct Row {
        const char *orientation;
        double width, height, velocity;
        const char *extent; // the one of the list's sizes that is read
    } rows[] = {
        {"Horizontal", 300, 500, 1200, "width"},
        {"Vertical", 300, 500, 2000, "height"},
        {"Horizontal", 0, 500, 0, "width"},
    };
    for (bool native : modes) {
        Doc d("SwipeView", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        EXPECT_EQ(d.num("contentItem", "snapMode"), enumValue("ZTavoListView*", "SnapMode", "SnapOneItem"));
        EXPECT_EQ(d.num("contentItem", "highlightRangeMode"),
                  enumValue("ZTavoItemView*", "HighlightRangeMode", "StrictlyEnforceRange"));
        EXPECT_EQ(d.num("contentItem", "boundsBehavior"),
                  enumValue("ZTavoFlickable*", "BoundsBehaviorFlag", "StopAtBounds"));
        EXPECT_EQ(d.num("contentItem", "highlightMoveDuration"), 250);
        // The orientation is set first so that the reads below come from a known branch. The
        // bindings compare it with the key Horizontal of Ze, whereas the tab bar's list takes a
        // key of the same name from ZTavoListView.
        d.set("orientation", v(orientation("Horizontal")));
        EXPECT_EQ(enumReads(d, d.at("contentItem")),
                  (EnumReads{{"Horizontal", "Ze"},
                             {"SnapOneItem", "ZTavoListView"},
                             {"StopAtBounds", "ZTavoFlickable"},
                             {"StrictlyEnforceRange", "ZTavoItemView"}}))
            << mode(native);
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.orientation) + mode(native));
            d.set("orientation", v(orientation(r.orientation)));
            d.set("contentItem", "width", v(r.width));
            d.set("contentItem", "height", v(r.height));
            EXPECT_EQ(d.num("contentItem", "orientation"), orientation(r.orientation));
            EXPECT_EQ(d.num("contentItem", "maximumFlickVelocity"), r.velocity);
            ZObject *list = d.at("contentItem");
            // The list's own sizes are read as plain names, which the trace records as scope
            // reads. The extent in use must occur once and the other not at all, so the binding
            // evaluates just the branch it takes.
            std::vector<std::string> scope = readsOf(d, list, "scope");
            EXPECT_EQ(std::count(scope.begin(), scope.end(), r.extent), 1);
            EXPECT_EQ(std::count(scope.begin(), scope.end(), std::string(r.extent) == "width" ? "height" : "width"), 0);
        }
        // Both flags are changed together and checked separately.
        for (bool on : {false, true}) {
            d.set("interactive", v(on));
            d.set("focus", v(on));
            EXPECT_EQ(d.flag("contentItem", "interactive"), on);
            EXPECT_EQ(d.flag("contentItem", "focus"), on);
        }
    }
}

TEST(StackView, SixSlideOffsets) {
    // from of the entering transitions, to of the exiting ones
    struct Row {
        bool mirrored;
        double width;
        double popEnter, popExit, pushEnter, pushExit, replaceEnter, replaceExit;
    } rows[] = {
        {false, 400, -400, 400, 400, -400, 400, -400},
        {true, 400, 400, -400, -400, 400, -400, 400},
        {false, 0, -0.0, 0.0, 0.0, -0.0, 0.0, -0.0},
        {true, 0, 0.0, -0.0, -0.0, 0.0, -0.0, 0.0},
        {false, kNan, kNan, kNan, kNan, kNan, kNan, kNan},
    };
    for (bool native : modes) {
        Doc d("StackView", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // The animator is looked up again at each call, by the path of its transition and then by
        // class. The lambda refers to d, so it is used within this pass only.
        auto animator = [&](const char *transition) { return findByClass(d.at(transition), "XAnimator"); };
        EXPECT_EQ(enumReads(d, animator("pushEnter")),
                  (EnumReads{{"OutCubic", "ZDekEasingEnums"}}))
            << mode(native);
        for (const Row &r : rows) {
            std::string what = "mirrored " + std::to_string(r.mirrored) + " width " + std::to_string(r.width) + mode(native);
            d.set("mirrored", v(r.mirrored));
            d.set("width", v(r.width));
            struct Offset {
                const char *transition, *property;
                double want;
            } offsets[] = {{"popEnter", "from", r.popEnter},       {"popExit", "to", r.popExit},
                           {"pushEnter", "from", r.pushEnter},     {"pushExit", "to", r.pushExit},
                           {"replaceEnter", "from", r.replaceEnter}, {"replaceExit", "to", r.replaceExit}};
            for (const Offset &o : offsets) {
                ZObject *a = animator(o.transition);
                ASSERT_NE(a, nullptr) << o.transition;
                expectSameNumberAndSign(a->property(o.property).value<double>(), o.want, std::string(o.transition) + " " + what);
                // The end that is not in the table is the resting place: entering items stop at 0
                // and leaving ones start there. It must stay positive zero whatever the width and
                // the mirroring.
                const char *other = std::string(o.property) == "from" ? "to" : "from";
                expectSameNumberAndSign(a->property(other).value<double>(), 0.0, std::string(o.transition) + " fixed end");
                EXPECT_EQ(a->property("duration").value<int>(), 400);
                EXPECT_EQ(a->property("easing").value<ZEasingCurve>().type, enumValue("ZDekEasingEnums", "Type", "OutCubic"));
            }
        }
    }
}

TEST(SplitView, HandleSizesFromTheView) {
    // The handle is 6 thick and takes its other side from the view: 6 by 300 in a horizontal view
    // of 400 by 300, and 400 by 6 in a vertical one.
    struct Row {
        const char *orientation;
        double width, height, handleWidth, handleHeight;
    } rows[] = {{"Horizontal", 400, 300, 6, 300}, {"Vertical", 400, 300, 400, 6}};
    for (bool native : modes) {
        Doc d("SplitView", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // The view holds a component and not an item, so there is no handle to measure until the
        // test creates one from it.
        auto *handle = dynamic_cast<ZDekComponent *>(objectOf(d.get("", "handle")));
        ASSERT_NE(handle, nullptr) << "the handle is a component";
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.orientation) + mode(native));
            d.set("orientation", v(orientation(r.orientation)));
            d.set("width", v(r.width));
            d.set("height", v(r.height));
            // The handle is made after orientation and size are set, so its first values come from
            // this row. The test deletes it at the end of the row, before the document goes.
            ZObject *h = handle->create(d.root);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->property("implicitWidth").value<double>(), r.handleWidth);
            EXPECT_EQ(h->property("implicitHeight").value<double>(), r.handleHeight);
            EXPECT_EQ(roleOf(h->property("color")), "button");
            // The handle's colour follows the pointer state attached to it.
            ZObject *pointer = findByClass(h, "SplitHandleAttached");
            ASSERT_NE(pointer, nullptr);
            // Pressed comes before hovered: with both set the role is mid, and midlight needs
            // hovered alone. The last state sets both to false, which must bring back the role the
            // handle had when it was created.
            struct State {
                bool pressed, hovered;
                const char *role;
            } states[] = {{true, true, "mid"}, {true, false, "mid"}, {false, true, "midlight"}, {false, false, "button"}};
            for (const State &st : states) {
                EXPECT_TRUE(d.engine.setPropertyValue(pointer, "pressed", v(st.pressed)));
                EXPECT_TRUE(d.engine.setPropertyValue(pointer, "hovered", v(st.hovered)));
                EXPECT_EQ(roleOf(h->property("color")), st.role) << st.pressed << st.hovered;
            }
            // The handle follows the view it belongs to.
            d.set("height", v(r.height + 10));
            d.set("width", v(r.width + 10));
            bool horizontal = std::string(r.orientation) == "Horizontal";
            EXPECT_EQ(h->property("implicitHeight").value<double>(), horizontal ? r.height + 10 : 6);
            EXPECT_EQ(h->property("implicitWidth").value<double>(), horizontal ? 6 : r.width + 10);
            delete h;
        }
    }
}

TEST(PageIndicator, DotsFromTheRepeater) {
    // The current dot has opacity 0.95, pressed or not; the others have 0.7 when pressed and 0.45
    // otherwise. An index of -1 matches no dot, so all of them are dim. A count of 0 or below
    // gives no dots.
    struct Row {
        int count, currentIndex;
        bool pressed;
        std::vector<double> opacities;
    } rows[] = {
        {3, 1, false, {0.45, 0.95, 0.45}}, {3, 1, true, {0.7, 0.95, 0.7}}, {3, -1, false, {0.45, 0.45, 0.45}},
        {2, 0, true, {0.95, 0.7}},         {0, 0, false, {}}, {-2, 0, false, {}},
    };
    for (bool native : modes) {
        Doc d("PageIndicator", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        auto *row = dynamic_cast<ZTavoItem *>(d.at("contentItem"));
        ASSERT_NE(row, nullptr);
        // The repeater is a child of the row as well, so the children are filtered by class name.
        // The list is built anew at each call, because dots come and go with the count and old
        // pointers must not be kept.
        auto dots = [&] {
            std::vector<ZTavoItem *> out;
            for (ZTavoItem *child : row->childItems())
                if (std::strstr(child->metaObject()->className(), "Rectangle")) out.push_back(child);
            return out;
        };
        for (const Row &r : rows) {
            SCOPED_TRACE("count " + std::to_string(r.count) + " current " + std::to_string(r.currentIndex) +
                         " pressed " + std::to_string(r.pressed) + mode(native));
            d.set("count", v(r.count));
            d.set("currentIndex", v(r.currentIndex));
            d.set("pressed", v(r.pressed));
            std::vector<ZTavoItem *> made = dots();
            // This stops the test on a wrong number of dots, as the loop below uses the same index
            // for the dots and for the expected opacities.
            ASSERT_EQ(made.size(), r.opacities.size());
            // For a count of -2 the repeater reports 0, so a negative count is not handed back as
            // it was given.
            EXPECT_EQ(findByClass(row, "Repeater")->property("count").value<int>(), int(r.opacities.size()));
            for (size_t i = 0; i < made.size(); ++i) {
                EXPECT_EQ(made[i]->property("index").value<int>(), int(i));
                EXPECT_DOUBLE_EQ(made[i]->property("opacity").value<double>(), r.opacities[i]) << "dot " << i;
                EXPECT_EQ(roleOf(made[i]->property("color")), "dark") << "dot " << i;
                EXPECT_EQ(made[i]->property("radius").value<double>(), 4);
            }
        }
        // The row holds the dots: three 8 by 8 dots 6 apart, with the paddings, size the control.
        d.set("count", v(3));
        EXPECT_EQ(d.num("", "implicitWidth"), 6 + 8 + 6 + 8 + 6 + 8 + 6) << mode(native);
        EXPECT_EQ(d.num("", "implicitHeight"), 6 + 8 + 6);
        // Without dots no spacing is left over: the width is the two paddings, 6 + 6 = 12.
        d.set("count", v(0));
        EXPECT_EQ(d.num("", "implicitWidth"), 12);
        // A dot's radius is half its own width.
        d.set("count", v(1));
        ZTavoItem *dot = dots().at(0);
        EXPECT_TRUE(d.engine.setPropertyValue(dot, "width", v(10.0)));
        EXPECT_EQ(dot->property("radius").value<double>(), 5);
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

// Announcements of one property of one object (made after it, gone before it).
struct Announcements : ZPropertyObserver {
    ZObject *object;
    int index, count = 0;
    // The object is not owned and must outlive the observer, because the destructor calls it to
    // unregister.
    Announcements(ZObject *o, int i) : object(o), index(i) { o->addPropertyObserver(this, i); }
    ~Announcements() override { object->removePropertyObserver(this); }
    // The comparison adds 1 for the watched property and 0 for another one.
    void propertyChanged(ZObject *, int changed) override { count += changed == index; }
};

TEST(PageIndicator, TenThousandDotsAreLaidOutOnce) {
    for (bool native : modes) {
        Doc d("PageIndicator", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        auto *row = dynamic_cast<ZTavoItem *>(d.at("contentItem"));
        ASSERT_NE(row, nullptr);
        // Made once the document has loaded, so the first layout is not counted. It is declared
        // after d and therefore destroyed before it, while the row still exists. The row's
        // implicit width serves as the sign of a layout, since adding dots changes it.
        Announcements layouts(row, ZTavoItemProperty::indexes().implicitWidth);
        d.set("count", v(10000));
        // A row laid out again for every dot added would announce a new width each time, up to ten
        // thousand times here.
        EXPECT_EQ(layouts.count, 1) << "the row lays out its dots once" << mode(native);
        ASSERT_EQ(row->childItems().size(), 10001u) << "the repeater and its dots";
        // 8 by 8 dots 6 apart in the row, the row inside the control's paddings of 6.
        ZTavoItem *first = row->childItems()[1], *last = row->childItems().back();
        EXPECT_EQ(first->property("index").value<int>(), 0);
        EXPECT_EQ(last->property("index").value<int>(), 9999);
        EXPECT_EQ(first->property("x").value<double>(), 0);
        // A dot and the gap after it take 8 + 6 = 14, so the last one is at 9999 * 14 = 139986.
        // There is one gap fewer than there are dots, which makes the control 6 + 80000 + 59994 +
        // 6 = 140006 wide.
        EXPECT_EQ(last->property("x").value<double>(), 9999 * 14);
        EXPECT_EQ(last->property("y").value<double>(), 0);
        EXPECT_EQ(d.num("contentItem", "x"), 6);
        EXPECT_EQ(d.num("", "implicitWidth"), 6 + 10000 * 8 + 9999 * 6 + 6) << mode(native);
        // What the dots read of the control still reaches each of them.
        d.set("currentIndex", v(9999));
        EXPECT_DOUBLE_EQ(last->property("opacity").value<double>(), 0.95);
        EXPECT_DOUBLE_EQ(first->property("opacity").value<double>(), 0.45);
        EXPECT_TRUE(d.engine.takeWarnings().empty());

        // A count beyond the repeater's limit is refused with a warning, not tried.
        d.set("count", v(2147483647));
        // The warnings were taken just before this count was set, so the single one expected here
        // belongs to the refusal.
        std::vector<std::string> warnings = d.engine.takeWarnings();
        ASSERT_EQ(warnings.size(), 1u) << mode(native);
        EXPECT_NE(warnings[0].find("2147483647"), std::string::npos) << warnings[0];
        // The refusal does not keep the ten thousand dots from before: the repeater is the one
        // child left, and the control shrinks to its paddings.
        EXPECT_EQ(row->childItems().size(), 1u);
        EXPECT_EQ(d.num("", "implicitWidth"), 12);
    }
}
