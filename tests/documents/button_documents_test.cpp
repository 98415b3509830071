// The push buttons: their states against what their bindings give (label role, background
// visibility, blend operands and factor, border), their implicit sizes, and DelayButton's
// transition and text layers. Every test runs with the binding tables and without them.
#include "documentfixture.h"

#include "ze/tavo/ztavopalette.h"
#include "ze/tavo/ztavovalues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace docs;

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();

struct PushState {
    bool checked, highlighted, flat, down, visualFocus;
    const char *label;    // role of the label and of the icon
    // False just where the button is flat and neither checked, highlighted nor down; a flat button
    // that is checked, as in the fifth row, still shows its background.
    bool visible;         // background shown
    const char *base;     // first blend operand (the second is always `mid`)
    // 0.5 in the rows that are down and 0.0 in the rest: a press moves the background halfway from
    // its base towards `mid`, whatever the other states are.
    double factor;
    double border;
};

// Button and RoundButton share these rows: RoundButton repeats Button's colours binding for
// binding.
const PushState pushStates[] = {
    {false, false, false, false, false, "buttonText", true, "button", 0.0, 0},
    {false, false, false, true, false, "buttonText", true, "button", 0.5, 0},
    {true, false, false, false, false, "brightText", true, "dark", 0.0, 0},
    {false, true, false, true, false, "brightText", true, "dark", 0.5, 0},
    {true, false, true, false, false, "brightText", true, "dark", 0.0, 0},
    {false, false, true, false, false, "windowText", false, "button", 0.0, 0},
    {false, false, true, false, true, "highlight", false, "button", 0.0, 2},
    {false, false, true, true, true, "buttonText", true, "button", 0.5, 2},
    {false, false, false, false, true, "buttonText", true, "button", 0.0, 2},
};

// Writes all five states, the false ones too, because one document serves a whole run of rows and
// a state left out would carry over from the row before.
void applyPushState(Doc &d, const PushState &s) {
    d.set("checked", v(s.checked));
    d.set("highlighted", v(s.highlighted));
    d.set("flat", v(s.flat));
    d.set("down", v(s.down));
    d.set("visualFocus", v(s.visualFocus));
}

std::string iconRole(const Doc &d) {
    return roleOf(v(d.get("", "icon").value<ZTavoIcon>().color));
}
} // namespace

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(PushButtons);
ZE_DOCUMENT_SUITE(RoundButton);
ZE_DOCUMENT_SUITE(ToolButton);
ZE_DOCUMENT_SUITE(TabButton);
ZE_DOCUMENT_SUITE(DelayButton);

// One document per type goes through all the rows, so a row passes only if the bindings run again
// after the former row's values. From the first row to the second just `down` changes, and the
// background has to go from plain `button` to the blend.
TEST_P(PushButtons, StatesGiveLabelBackgroundAndBorder) {
    for (const char *type : {"Button", "RoundButton"}) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const PushState &s : pushStates) {
            SCOPED_TRACE(std::string(type) + " checked " +
                         std::to_string(s.checked) + " highlighted " + std::to_string(s.highlighted) + " flat " +
                         std::to_string(s.flat) + " down " + std::to_string(s.down) + " focus " +
                         std::to_string(s.visualFocus));
            applyPushState(d, s);
            EXPECT_EQ(d.role("contentItem", "color"), s.label);
            EXPECT_EQ(iconRole(d), s.label);
            EXPECT_EQ(d.flag("background", "visible"), s.visible);
            // Compared as a colour and not as a role name: at a factor of 0.5 the result lies
            // between two roles and has none of its own to be named by.
            EXPECT_EQ(d.color("background", "color"), blendOf(d.engine, s.base, "mid", s.factor));
            EXPECT_EQ(d.num("background/border", "width"), s.border);
            EXPECT_EQ(d.role("background/border", "color"), "highlight");
        }
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

// Pins how far each condition is evaluated, which the values alone can't show: a binding that read
// too much would still give the right colour, but would run again on changes that don't concern
// it.
TEST_P(PushButtons, ShortCircuitSkipsReads) {
    // How often each state is read while one object's bindings run again.
    struct Row {
        const char *path;
        // The two states a row sets. The other three keep their values from loading, and the
        // counts lean on these being false: with highlighted true, the flat contentItem row would
        // not get as far as down.
        bool checked, flat;
        // The counts cover all bindings of the object together. For the flat background
        // highlighted is 2, once for the visibility and once for the blend's base; down is 2 for
        // the visibility and the factor.
        int highlighted, down, visualFocus; // -1: not counted (the border group reads it)
    } rows[] = {
        // checked decides the label and icon colour: nothing after it is read.
        {"contentItem", true, false, 0, 0, 0},
        // not checked and not flat: highlighted and flat are read, down and visualFocus are not.
        {"contentItem", false, true, 1, 1, 1},
        {"contentItem", false, false, 1, 0, 0},
        // not flat shows the background at once; the blend reads down for its factor only.
        {"background", false, false, 1, 1, -1},
        {"background", true, false, 0, 1, -1},
        {"background", false, true, 2, 2, -1},
    };
    Doc d("Button", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.path) + " checked " + std::to_string(r.checked) + " flat " +
                     std::to_string(r.flat));
        d.set("checked", v(r.checked));
        d.set("flat", v(r.flat));
        std::vector<std::string> read = d.membersRead(r.path);
        EXPECT_EQ(std::count(read.begin(), read.end(), "highlighted"), r.highlighted);
        EXPECT_EQ(std::count(read.begin(), read.end(), "down"), r.down);
        if (r.visualFocus >= 0) {
            EXPECT_EQ(std::count(read.begin(), read.end(), "visualFocus"), r.visualFocus);
        }
    }
}

// The expected width is the larger of a minimum and the content with its padding. A Button with
// content 120 wide gives 120 + 2 * 8 = 136, while 50 gives 66 and falls back to 100; a RoundButton
// with 50 gives 50 + 2 * 6 = 62, above its 40.
TEST_P(PushButtons, ImplicitSizeAndPaddings) {
    struct Row {
        const char *type;
        double contentWidth, contentHeight;
        double width, height, horizontalPadding;
    } rows[] = {
        {"Button", 50, 17, 100, 40, 8},   {"Button", 120, 17, 136, 40, 8},   {"RoundButton", 24, 24, 40, 40, 6},
        {"RoundButton", 50, 24, 62, 40, 6}, {"ToolButton", 24, 24, 40, 40, 6}, {"ToolButton", 50, 24, 62, 40, 6},
        {"TabButton", 50, 17, 62, 40, 6}, {"DelayButton", 50, 17, 100, 40, 8},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.contentWidth));
        Doc d(r.type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // An item of fixed size takes the place of the stock label, so the sums don't depend on
        // how wide a font draws its text.
        d.set("contentItem", itemValue(sizedItem(d.root, r.contentWidth, r.contentHeight)));
        EXPECT_EQ(d.num("", "horizontalPadding"), r.horizontalPadding);
        EXPECT_EQ(d.num("", "implicitWidth"), r.width);
        EXPECT_EQ(d.num("", "implicitHeight"), r.height);
    }
}

TEST_P(PushButtons, HorizontalPaddingFollowsPadding) {
    struct Row {
        double padding, expected;
    } rows[] = {{6, 8}, {10, 12}, {-2, 0}, {kNan, kNan}};
    for (const char *type : {"Button", "DelayButton"}) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + " padding " + std::to_string(r.padding));
            d.set("padding", v(r.padding));
            double got = d.num("", "horizontalPadding");
            if (std::isnan(r.expected)) EXPECT_TRUE(std::isnan(got)) << got;
            else EXPECT_EQ(got, r.expected);
        }
        d.set("horizontalPadding", v(3.0)); // an application's own value wins
        // Were the binding still in force, a padding of 20 would give 22. leftPadding takes its
        // value from horizontalPadding, so reading 3 there shows that the written value stayed and
        // was passed on.
        d.set("padding", v(20.0));
        EXPECT_EQ(d.num("", "leftPadding"), 3);
    }
}

// Buttons in a window, as an application has them: a change of the window palette's `button`
// role reaches the background of a button that inherits the role, and leaves the one whose own
// palette sets it as it was.
TEST_P(PushButtons, BackgroundsFollowTheWindowPaletteUnlessTheirOwnSetsTheRole) {
    // The buttons below are made by this document's engine; being declared later, they are
    // destroyed before it.
    Doc window("ApplicationWindow", native);
    ASSERT_NE(window.root, nullptr) << window.error;
    auto *windowPalette = dynamic_cast<ZTavoPalette *>(objectOf(window.root->property("palette")));
    ASSERT_NE(windowPalette, nullptr);
    // Makes one button and hangs it under the window's root, from where it inherits the palette.
    // On failure it returns null and the reason is in window.error; the caller owns the button.
    auto make = [&] {
        std::unique_ptr<ZObject> button(window.engine.createType(kModule, "Button", &window.error));
        if (button) static_cast<ZTavoItem *>(button.get())->setParentItem(static_cast<ZTavoItem *>(window.root));
        return button;
    };
    std::unique_ptr<ZObject> follower = make(), own = make();
    ASSERT_TRUE(follower && own) << window.error;
    const ZColor ownColor(1, 2, 3);
    ASSERT_TRUE(objectOf(own->property("palette"))->setProperty("button", v(ownColor)));
    // An idle button blends with a factor of 0, so its background reads back as the plain role
    // colour and roleOf can name it.
    auto background = [](ZObject *button) {
        return objectOf(button->property("background"))->property("color").value<ZColor>();
    };
    EXPECT_EQ(roleOf(ZVariant::fromValue(background(follower.get()))), "button");
    EXPECT_EQ(background(own.get()), ownColor);

    // Two changes in a row: the second shows that the binding is still attached after it has
    // followed the first.
    for (const char *role : {"light", "dark"}) {
        SCOPED_TRACE(role);
        // All colour groups are written, so the outcome doesn't hang on which group the button
        // takes its colours from.
        windowPalette->setColor(ZPalette::All, ZPalette::Button, roleColor(role));
        EXPECT_EQ(roleOf(ZVariant::fromValue(background(follower.get()))), role);
        EXPECT_EQ(background(own.get()), ownColor);
    }
}

TEST_P(RoundButton, RadiusAndDisabledOpacity) {
    Doc d("RoundButton", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("radius", v(7.0));
    EXPECT_EQ(d.num("background", "radius"), 7);
    d.set("radius", v(kNan));
    EXPECT_TRUE(std::isnan(d.num("background", "radius")));
    EXPECT_EQ(d.num("background", "opacity"), 1);
    d.set("enabled", v(false)); // the background follows its control's enabled state
    EXPECT_DOUBLE_EQ(d.num("background", "opacity"), 0.3);
    EXPECT_EQ(d.role("contentItem", "color"), "buttonText");
}

// The outputs hang on different inputs: the label on visualFocus, the background role on down,
// checked or highlighted, and the opacity on down. A focused and highlighted button therefore has
// a `highlight` label on `mid` at 0.5.
TEST_P(ToolButton, StatesGiveColoursAndOpacity) {
    struct Row {
        // The order differs from PushState, where checked comes first, so rows can't be copied
        // between the two tables.
        bool down, checked, highlighted, flat, visualFocus;
        const char *label, *background;
        double opacity;
    } rows[] = {
        {false, false, false, false, false, "buttonText", "button", 0.5},
        {true, false, false, false, false, "buttonText", "mid", 1.0},
        {false, true, false, false, false, "buttonText", "mid", 0.5},
        {false, false, true, false, true, "highlight", "mid", 0.5},
        {false, false, false, true, false, "buttonText", "button", 0.5}, // flat changes nothing
        {false, false, false, false, true, "highlight", "button", 0.5},
    };
    Doc d("ToolButton", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("down ") + std::to_string(r.down) +
                     " checked " + std::to_string(r.checked) + " focus " + std::to_string(r.visualFocus));
        d.set("down", v(r.down));
        d.set("checked", v(r.checked));
        d.set("highlighted", v(r.highlighted));
        d.set("flat", v(r.flat));
        d.set("visualFocus", v(r.visualFocus));
        EXPECT_EQ(d.role("contentItem", "color"), r.label);
        EXPECT_EQ(iconRole(d), r.label);
        EXPECT_EQ(d.role("background", "color"), r.background);
        EXPECT_EQ(d.num("background", "opacity"), r.opacity);
        EXPECT_TRUE(d.flag("background", "visible"));
    }
}

TEST_P(TabButton, CheckedAndDownGiveColours) {
    struct Row {
        // Stands for the states that have no effect; of these the loop writes just visualFocus.
        bool checked, down, others;
        const char *label, *base;
        double factor;
    } rows[] = {
        {false, false, false, "brightText", "dark", 0.0},  {false, true, false, "brightText", "dark", 0.5},
        {true, false, false, "windowText", "window", 0.0}, {true, true, false, "windowText", "window", 0.5},
        {false, false, true, "brightText", "dark", 0.0}, // highlighted, flat and focus play no part
    };
    Doc d("TabButton", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("checked ") + std::to_string(r.checked) +
                     " down " + std::to_string(r.down) + " others " + std::to_string(r.others));
        d.set("checked", v(r.checked));
        d.set("down", v(r.down));
        d.set("visualFocus", v(r.others)); // a tab has no flat or highlighted state
        EXPECT_EQ(d.role("contentItem", "color"), r.label);
        EXPECT_EQ(iconRole(d), r.label);
        EXPECT_EQ(d.color("background", "color"), blendOf(d.engine, r.base, "mid", r.factor));
    }
}

// While pressed the duration is delay * (1 - progress), the time left; released, it is delay *
// progress * 0.3, so 300 * 0.25 * 0.3 = 22.5 gives 22. Fractions are cut towards zero: 300 * (1 -
// 0.9) is a hair under 30 in binary and gives 29, and a progress of 1.2 gives -59.
TEST_P(DelayButton, TransitionDuration) {
    struct Row {
        int delay;
        bool pressed;
        double progress;
        // The conversion to a 32-bit integer turns NaN into 0 and keeps negative results: a delay
        // of -300 halfway through gives -150.
        int duration;
    } rows[] = {
        {300, false, 0, 0},    {300, false, 0.25, 22}, {300, false, 1, 90},  {300, true, 0, 300},
        {300, true, 0.9, 29},  {300, true, 1, 0},      {300, true, 1.5, -150}, {300, true, 1.2, -59},
        {300, true, kNan, 0},   {300, false, kNan, 0},   {0, true, 0.5, 0},    {-300, true, 0.5, -150},
        {2147483647, true, -1, -2}, // 2^32 - 2 wraps to -2
    };
    Doc d("DelayButton", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    ZObject *animation = findByClass(d.at("transition"), "NumberAnimation");
    ASSERT_NE(animation, nullptr);
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("delay ") + std::to_string(r.delay) +
                     " pressed " + std::to_string(r.pressed) + " progress " + std::to_string(r.progress));
        d.set("delay", v(r.delay));
        d.set("pressed", v(r.pressed));
        d.set("progress", v(r.progress));
        // The argument is a value no row expects, so a read that falls back to it can't pass by
        // accident.
        EXPECT_EQ(animation->property("duration").value<int>(-12345), r.duration);
    }
}

// With a width of 100 and a left padding of 8, the layers meet at progress * 100. At 0.5 the first
// is clipped from 50 - 8 = 42 for the remaining 50 and the second from -8 for 50, so each part of
// the text is drawn by one layer.
TEST_P(DelayButton, TextLayersAndFill) {
    struct Row {
        double progress;
        // Both clip flags and the second layer's visibility turn on once progress is above 0; the
        // first layer goes away at 1, where no width is left for it.
        bool firstClip, firstVisible, secondClip, secondVisible;
        double firstClipX, firstClipWidth, secondClipWidth, fillWidth;
    } rows[] = {
        {0, false, true, false, false, 0 - 8, 100, 0, 0},
        {0.5, true, true, true, true, 42, 50, 50, 50},
        {1, true, false, true, true, 92, 0, 100, 100},
    };
    Doc d("DelayButton", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("width", v(100.0));
    d.set("height", v(40.0));
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("progress ") + std::to_string(r.progress));
        d.set("progress", v(r.progress));
        EXPECT_EQ(d.flag("contentItem/0", "clip"), r.firstClip);
        EXPECT_EQ(d.flag("contentItem/0", "visible"), r.firstVisible);
        EXPECT_EQ(d.flag("contentItem/1", "clip"), r.secondClip);
        EXPECT_EQ(d.flag("contentItem/1", "visible"), r.secondVisible);
        EXPECT_EQ(d.num("contentItem/0", "clipX"), r.firstClipX);
        EXPECT_EQ(d.num("contentItem/0", "clipWidth"), r.firstClipWidth);
        // Minus the left padding: the layer begins after the padding, and its clip has to reach
        // back to the control's edge, where the fill starts.
        EXPECT_EQ(d.num("contentItem/1", "clipX"), -8);
        EXPECT_EQ(d.num("contentItem/1", "clipWidth"), r.secondClipWidth);
        EXPECT_EQ(d.num("background/0", "width"), r.fillWidth);
        EXPECT_EQ(d.num("background/0", "height"), 40);
    }
    // A leftPadding of 0 gives the second layer a clipX of -0.
    d.set("leftPadding", v(0.0));
    // -0 equals 0 in a plain comparison, so the sign bit is tested instead.
    EXPECT_TRUE(std::signbit(d.num("contentItem/1", "clipX")));
    // Not-a-number progress: every comparison is false.
    d.set("progress", v(kNan));
    for (const char *layer : {"contentItem/0", "contentItem/1"}) {
        EXPECT_FALSE(d.flag(layer, "clip")) << layer;
        EXPECT_FALSE(d.flag(layer, "visible")) << layer;
    }
}

TEST_P(DelayButton, ColoursFocusAndAlignment) {
    Doc d("DelayButton", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (bool down : {false, true}) {
        double f = down ? 0.5 : 0.0;
        d.set("down", v(down));
        // checked runs opposite to down, so a colour that followed it would miss the expected
        // blend in one of the two passes.
        d.set("checked", v(!down)); // checked changes no colour
        EXPECT_EQ(d.color("background", "color"), blendOf(d.engine, "button", "mid", f)) << down;
        EXPECT_EQ(d.color("background/0", "color"), blendOf(d.engine, "dark", "mid", f)) << down;
    }
    for (bool focus : {false, true}) {
        d.set("visualFocus", v(focus));
        EXPECT_EQ(d.num("background/border", "width"), focus ? 2 : 0);
        // The fill is inset by as much as the focus border is wide, which keeps it clear of the
        // border.
        EXPECT_EQ(d.num("background/0", "padding"), focus ? 2 : 0);
    }
    EXPECT_EQ(d.role("background/border", "color"), "highlight");
    EXPECT_EQ(d.role("contentItem/0", "color"), "buttonText");
    EXPECT_EQ(d.role("contentItem/1", "color"), "brightText");
    for (const char *layer : {"contentItem/0", "contentItem/1"}) {
        SCOPED_TRACE(layer);
        EXPECT_EQ(d.num(layer, "horizontalAlignment"), enumValue("ZTavoText*", "HAlignment", "AlignHCenter"));
        EXPECT_EQ(d.num(layer, "verticalAlignment"), enumValue("ZTavoText*", "VAlignment", "AlignVCenter"));
        EXPECT_EQ(d.num(layer, "elide"), enumValue("ZTavoText*", "TextElideMode", "ElideRight"));
        EXPECT_EQ(d.num(layer, "opacity"), 1);
    }
    d.set("text", text(u"Hold"));
    EXPECT_EQ(d.get("contentItem/1", "text").value<ZString>(), ZString(std::u16string_view(u"Hold")));
    d.set("enabled", v(false));
    EXPECT_DOUBLE_EQ(d.num("contentItem/0", "opacity"), 0.3);
    EXPECT_DOUBLE_EQ(d.num("contentItem/1", "opacity"), 0.3);
    // The duration reads delay and pressed, then only one of the two progress terms.
    for (bool pressed : {false, true}) {
        d.set("pressed", v(pressed));
        // The list keeps order and repeats, so a second progress in it would mean that both terms
        // had been worked out.
        std::vector<std::string> read = d.membersRead(findByClass(d.at("transition"), "NumberAnimation"));
        EXPECT_EQ(read, (std::vector<std::string>{"delay", "pressed", "progress"})) << pressed;
    }
}
