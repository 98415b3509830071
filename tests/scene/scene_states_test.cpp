// States and animations of a document in the scene: a state chosen by `when` or by `state` applies
// its changes (constants and bindings, of a target or along a path from an id), and leaving it
// restores the values and bindings the properties had, as often as the state changes. Animations
// declared inside a Behavior or a Transition are that object's animation(s).
#include "scenefixture.h"

#include "ze/zcolor.h"
#include "ze/zobjectlist.h"
#include "ze/zstring.h"

namespace {
const char *const kStates = R"(
import ZeTavo

Item {
    id: root
    property bool on: false
    property real base: 10
    width: base * 2

    Rectangle {
        id: box
        color: "#ff0000"
        height: root.base
    }

    states: [
        State {
            name: "wide"
            when: root.on
            PropertyChanges { target: root; width: 300 }
            PropertyChanges { box.color: "#0000ff"; box.height: root.base * 3 }
        },
        State {
            name: "tall"
            PropertyChanges { target: box; height: 99 }
        },
        State {
            name: "taller"
            extend: "tall"
            PropertyChanges { target: root; width: 7 }
        }
    ]
}
)";

struct Expected {
    const char *state;
    double width, boxHeight;
    const char *color; // the box's colour by name
};

void expect(SceneDocument &d, const Expected &e) {
    ZObject *box = d.find("Rectangle");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(d.root->property("state").value<ZString>().toUtf8(), e.state);
    EXPECT_EQ(num(d.root.get(), "width"), e.width);
    EXPECT_EQ(num(box, "height"), e.boxHeight);
    EXPECT_EQ(box->property("color").value<ZColor>().name(), e.color);
}
} // namespace

TEST(SceneStates, WhenEntersAndLeavesAStateAnyNumberOfTimes) {
    SceneDocument d(kStates);
    ASSERT_TRUE(d.root) << d.error;
    expect(d, {"", 20, 10, "#ffff0000"});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const double base = 10 + round;
        d.set(d.root.get(), "base", v(base));
        d.set(d.root.get(), "on", v(true));
        expect(d, {"wide", 300, base * 3, "#ff0000ff"});
        // The state's own binding follows what it reads; the binding it replaced stays quiet.
        d.set(d.root.get(), "base", v(base + 1));
        expect(d, {"wide", 300, (base + 1) * 3, "#ff0000ff"});
        d.set(d.root.get(), "on", v(false));
        // Back to the default state: the bindings are restored and follow their reads again.
        expect(d, {"", (base + 1) * 2, base + 1, "#ffff0000"});
        d.set(d.root.get(), "base", v(base));
        expect(d, {"", base * 2, base, "#ffff0000"});
    }
    EXPECT_TRUE(d.engine.takeWarnings().empty());
}

TEST(SceneStates, StateNamedByTheItemAndTheStatesItExtends) {
    SceneDocument d(kStates);
    ASSERT_TRUE(d.root) << d.error;
    const ZString names[] = {ZStringLiteral("tall"), ZStringLiteral("taller"), ZStringLiteral("tall"), ZString()};
    const Expected expected[] = {{"tall", 20, 99, "#ffff0000"}, {"taller", 7, 99, "#ffff0000"}, {"tall", 20, 99, "#ffff0000"},
                                 {"", 20, 10, "#ffff0000"}};
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(i);
        d.set(d.root.get(), "state", v(names[i]));
        expect(d, expected[i]);
    }
    // `when` wins over the name, and its end returns to the default state.
    d.set(d.root.get(), "state", v(ZString(u"tall")));
    d.set(d.root.get(), "on", v(true));
    expect(d, {"wide", 300, 30, "#ff0000ff"});
    d.set(d.root.get(), "on", v(false));
    expect(d, {"", 20, 10, "#ffff0000"});
    EXPECT_TRUE(d.engine.takeWarnings().empty());
}

TEST(SceneStates, AnUnknownStateIsTheDefaultStateWithAWarning) {
    SceneDocument d(kStates);
    ASSERT_TRUE(d.root) << d.error;
    d.set(d.root.get(), "state", v(ZString(u"tall")));
    d.set(d.root.get(), "state", v(ZString(u"nowhere")));
    expect(d, {"nowhere", 20, 10, "#ffff0000"});
    const std::vector<std::string> warnings = d.engine.takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("nowhere"), std::string::npos) << warnings[0];
}

TEST(SceneStates, AStateChosenAtCreationAndAChangeOfAnUnboundValue) {
    // The shape of a scroll bar's handle: a path from an id, a state active from the start.
    SceneDocument d(R"(
import ZeTavo

Item {
    id: control
    property bool active: true
    property Item handle: Rectangle { opacity: 0.0 }
    states: State {
        name: "active"
        when: control.active
        PropertyChanges { control.handle.opacity: 0.75 }
    }
}
)");
    ASSERT_TRUE(d.root) << d.error;
    ZObject *handle = objectIn(d.root->property("handle"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(num(handle, "opacity"), 0.75);
    EXPECT_EQ(d.root->property("state").value<ZString>().toUtf8(), "active");
    d.set(d.root.get(), "active", v(false));
    EXPECT_EQ(num(handle, "opacity"), 0.0);
    d.set(d.root.get(), "active", v(true));
    EXPECT_EQ(num(handle, "opacity"), 0.75);
}

TEST(SceneStates, AnExplicitChangeIsEvaluatedOnce) {
    SceneDocument d(R"(
import ZeTavo

Item {
    id: root
    property real base: 4
    states: State {
        name: "fixed"
        PropertyChanges { target: root; explicit: true; width: root.base * 10 }
    }
}
)");
    ASSERT_TRUE(d.root) << d.error;
    d.set(d.root.get(), "state", v(ZString(u"fixed")));
    EXPECT_EQ(num(d.root.get(), "width"), 40);
    d.set(d.root.get(), "base", v(5.0));
    EXPECT_EQ(num(d.root.get(), "width"), 40);
    d.set(d.root.get(), "state", v(ZString()));
    EXPECT_EQ(num(d.root.get(), "width"), 0) << "the width follows the implicit width again";
}

TEST(SceneAnimations, AnimationsBelongToTheirBehaviorAndTransition) {
    SceneDocument d(R"(
import ZeTavo

Item {
    x: 5
    Behavior on x { SmoothedAnimation { velocity: 200 } }
    transitions: Transition {
        from: "active"
        SequentialAnimation {
            PauseAnimation { duration: 450 }
            NumberAnimation { property: "opacity"; to: 0.0; duration: 200 }
        }
    }
}
)");
    ASSERT_TRUE(d.root) << d.error;
    EXPECT_EQ(num(d.root.get(), "x"), 5) << "animations end at once at the value they would reach";
    ZObject *behavior = d.find("Behavior");
    ASSERT_NE(behavior, nullptr);
    ZObject *smoothed = objectIn(behavior->property("animation"));
    ASSERT_NE(smoothed, nullptr);
    EXPECT_STREQ(smoothed->metaObject()->className(), "ZTavoSmoothedAnimation");
    EXPECT_EQ(num(smoothed, "velocity"), 200);

    const std::vector<ZObject *> transitions = d.root->property("transitions").value<ZObjectList>().objects();
    ASSERT_EQ(transitions.size(), 1u);
    const std::vector<ZObject *> animations = transitions[0]->property("animations").value<ZObjectList>().objects();
    ASSERT_EQ(animations.size(), 1u);
    const std::vector<ZObject *> steps = animations[0]->property("animations").value<ZObjectList>().objects();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_STREQ(steps[0]->metaObject()->className(), "ZTavoPauseAnimation");
    EXPECT_STREQ(steps[1]->metaObject()->className(), "ZTavoNumberAnimation");
}
