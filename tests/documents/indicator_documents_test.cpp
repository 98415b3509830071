// The check, radio and switch indicators in the buttons CheckBox, RadioButton and Switch and in
// the delegates that carry the same indicators: placement (empty, null and one-blank texts,
// mirroring), the label's room, each indicator's marks and borders, the switch handle clamp.
// Every test runs with the binding tables and without them.
#include "documentfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace docs;

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();
const char *const indicatorButtons[] = {"CheckBox", "RadioButton", "Switch"};
// Every document with an indicator, by the indicator it carries.
const char *const checkIndicators[] = {"CheckBox", "CheckDelegate"};
const char *const radioIndicators[] = {"RadioButton", "RadioDelegate"};
const char *const switchIndicators[] = {"Switch", "SwitchDelegate"};
const char *const allIndicators[] = {"CheckBox", "RadioButton", "Switch", "CheckDelegate", "RadioDelegate",
                                     "SwitchDelegate"};

bool isSwitch(const char *type) { return std::string(type).starts_with("Switch"); }
bool isDelegate(const char *type) { return std::string(type).ends_with("Delegate"); }
double indicatorWidth(const char *type) { return isSwitch(type) ? 56 : 28; }
} // namespace

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(IndicatorDocuments);
ZE_DOCUMENT_SUITE(IndicatorButtons);
ZE_DOCUMENT_SUITE(CheckBox);
ZE_DOCUMENT_SUITE(RadioButton);
ZE_DOCUMENT_SUITE(Switch);

// Where the indicator stands. The buttons put it at the leading edge while they have a text
// and centre it in the padded area without one. The check and radio delegates put it at the
// trailing edge with or without a text; the switch delegate does while it has a text and centres
// it without one. One blank is a text; the null string is none.
TEST_P(IndicatorDocuments, IndicatorPlacement) {
    struct Row {
        const char16_t *text; // null: the null string
        bool mirrored;
        double width;
        // x in a button and in a delegate, for a 28-wide and for the 56-wide indicator
        double button28, button56, delegate28, delegate56;
    } rows[] = {
        {u"Label", false, 120, 6, 6, 80, 52},
        {u"Label", true, 120, 86, 58, 12, 12},
        {u"Label", true, 100, 66, 38, 12, 12},
        {u" ", true, 120, 86, 58, 12, 12},
        {u" ", false, 300, 6, 6, 260, 232},
        {u"", false, 100, 36, 22, 60, 22},
        {u"", true, 100, 36, 22, 12, 22}, // centred whatever mirrored says
        {nullptr, true, 100, 36, 22, 12, 22},
        {u"", false, 40, 6, -8, 0, -8},
        {u"", false, 60, 16, 2, 20, 2},
        {u"Label", true, 300, 266, 238, 12, 12},
        {u"", false, 300, 136, 122, 260, 122},
        {nullptr, false, 300, 136, 122, 260, 122},
        {u"Label", false, 60, 6, 6, 20, -8}, // narrower than the delegate's room
        {u"", false, 20, -4, -18, -20, -16}, // no available width in a delegate
    };
    for (const char *type : allIndicators) {
        const bool delegate = isDelegate(type), wide = indicatorWidth(type) == 56;
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + " mirrored " +
                         std::to_string(r.mirrored) + " width " + std::to_string(r.width) +
                         (r.text ? " text '" + std::string(r.text, r.text + std::char_traits<char16_t>::length(r.text)) + "'"
                                 : " null text"));
            d.set("text", r.text ? text(r.text) : v(ZString()));
            d.set("mirrored", v(r.mirrored));
            d.set("width", v(r.width));
            EXPECT_EQ(d.num("indicator", "x"),
                      delegate ? (wide ? r.delegate56 : r.delegate28) : (wide ? r.button56 : r.button28));
        }
        // At the right-hand edge the placement follows the indicator's own width.
        d.set("text", text(u"Label"));
        d.set("mirrored", v(!delegate));
        d.set("width", v(300.0));
        d.set("indicator", "width", v(40.0));
        EXPECT_EQ(d.num("indicator", "x"), delegate ? 248 : 254);
    }
}

// Padded vertical centring (paddings 6 in the buttons, 12 in the delegates): an indicator taller
// than the room sticks out above and below alike.
TEST_P(IndicatorDocuments, IndicatorCentredVertically) {
    struct Row {
        double height, button, delegate;
    } rows[] = {{40, 6, 6}, {52, 12, 12}, {32, 2, 2}, {28, 0, 0}, {20, -4, -2}};
    for (const char *type : allIndicators) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + " height " +
                         std::to_string(r.height));
            d.set("height", v(r.height));
            EXPECT_EQ(d.num("indicator", "y"), isDelegate(type) ? r.delegate : r.button);
        }
        d.set("height", v(52.0));
        d.set("indicator", "height", v(20.0)); // follows the indicator's own height
        EXPECT_EQ(d.num("indicator", "y"), 16);
        d.set("topPadding", v(kNan));
        EXPECT_TRUE(std::isnan(d.num("indicator", "y")));
    }
}

TEST_P(IndicatorButtons, ImplicitSize) {
    for (const char *type : indicatorButtons) {
        SCOPED_TRACE(std::string(type));
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // No background: the indicator term 28 + 6 + 6 beats the content's and 0.
        ZTavoItem *content = sizedItem(d.root, 60, 17);
        d.set("contentItem", itemValue(content));
        EXPECT_EQ(d.num("", "implicitWidth"), 72);
        EXPECT_EQ(d.num("", "implicitHeight"), 40);
        content->setProperty("implicitHeight", v(35.0));
        EXPECT_EQ(d.num("", "implicitHeight"), 47);
        d.set("bottomPadding", v(kNan));
        EXPECT_TRUE(std::isnan(d.num("", "implicitHeight")));
    }
}

// The label leaves the indicator's width and the spacing free on the indicator's side: the
// leading side in the buttons, the trailing side in the delegates, with or without a text.
TEST_P(IndicatorDocuments, LabelLeavesRoomForTheIndicator) {
    for (const char *type : allIndicators) {
        const bool trailing = isDelegate(type);
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        const double spacing = trailing ? 12 : 6;
        const double room = indicatorWidth(type) + spacing;
        struct Row {
            bool mirrored;
            const char16_t *text;
        } rows[] = {{false, u"Label"}, {true, u"Label"}, {false, u""}, {true, u""}};
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + " mirrored " +
                         std::to_string(r.mirrored));
            d.set("mirrored", v(r.mirrored));
            d.set("text", text(r.text));
            const bool roomOnTheLeft = trailing ? r.mirrored : !r.mirrored;
            EXPECT_EQ(d.num("contentItem", "leftPadding"), roomOnTheLeft ? room : 0);
            EXPECT_EQ(d.num("contentItem", "rightPadding"), roomOnTheLeft ? 0 : room);
        }
        EXPECT_EQ(d.role("contentItem", "color"), trailing ? "text" : "windowText");
        EXPECT_EQ(d.get("contentItem", "text").value<ZString>(), d.get("", "text").value<ZString>());
        // The room follows the indicator's width and the control's spacing.
        d.set("mirrored", v(!trailing)); // the room on the right
        d.set("indicator", "width", v(50.0));
        EXPECT_EQ(d.num("contentItem", "rightPadding"), 50 + spacing);
        d.set("spacing", v(4.0));
        EXPECT_EQ(d.num("contentItem", "rightPadding"), 54);
        EXPECT_EQ(d.num("contentItem", "leftPadding"), 0);
    }
}

// The buttons test for the indicator: without one both paddings are 0, and nothing fails (the
// delegates' own case is among the delegate tests).
TEST_P(IndicatorButtons, WithoutAnIndicatorBothPaddingsAreZero) {
    for (const char *type : indicatorButtons) {
        SCOPED_TRACE(std::string(type));
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.engine.takeWarnings();
        d.set("indicator", ZVariant(ZMetaType(&ZTavoItem::pointerMetaType)));
        EXPECT_EQ(d.num("contentItem", "leftPadding"), 0);
        EXPECT_EQ(d.num("contentItem", "rightPadding"), 0);
        EXPECT_FALSE(d.engine.jsEngine()->hasError());
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

TEST_P(IndicatorButtons, FillAndFocusBorder) {
    struct Row {
        bool down, visualFocus, enabled;
        const char *fill, *switchFill; // box or circle fill; switch handle fill
        double border;
        const char *borderRole, *switchBorderRole;
    } rows[] = {
        {false, false, true, "base", "window", 1, "mid", "mid"},
        {true, false, true, "light", "light", 1, "mid", "mid"},
        {false, true, true, "base", "window", 2, "highlight", "highlight"},
        {true, true, true, "light", "light", 2, "highlight", "highlight"},
        {false, false, false, "base", "window", 1, "mid", "midlight"},
        {false, true, false, "base", "window", 2, "highlight", "highlight"},
    };
    for (const char *type : allIndicators) {
        const bool switchHandle = isSwitch(type);
        const std::string box = switchHandle ? "indicator/0" : "indicator";
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + " down " +
                         std::to_string(r.down) + " focus " + std::to_string(r.visualFocus) + " enabled " +
                         std::to_string(r.enabled));
            d.set("down", v(r.down));
            d.set("visualFocus", v(r.visualFocus));
            d.set("enabled", v(r.enabled));
            EXPECT_EQ(d.role(box, "color"), switchHandle ? r.switchFill : r.fill);
            EXPECT_EQ(d.num(box + "/border", "width"), r.border);
            EXPECT_EQ(d.role(box + "/border", "color"), switchHandle ? r.switchBorderRole : r.borderRole);
        }
    }
}

TEST_P(CheckBox, CheckStateShowsOneMark) {
    struct Row {
        const char *state;
        bool image, bar;
    } rows[] = {{"Unchecked", false, false}, {"Checked", true, false}, {"PartiallyChecked", false, true}};
    for (const char *type : checkIndicators) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.state) + " " + type);
            d.set("checkState", v(enumValue("Ze", "CheckState", r.state)));
            EXPECT_EQ(d.flag("indicator/0", "visible"), r.image);
            EXPECT_EQ(d.flag("indicator/1", "visible"), r.bar);
            EXPECT_EQ(d.role("indicator/0", "color"), "text");
            EXPECT_EQ(d.role("indicator/1", "color"), "text");
        }
        EXPECT_EQ(d.get("indicator/0", "source").value<ZUrl>().toString(),
                  ZString(std::u16string_view(u"zrc:/ze/imports/ZeTavo/Controls/Ostel/images/check.png")));
    }
}

TEST_P(CheckBox, MarksStayCentred) {
    struct Row {
        double size, barX, barY;
    } rows[] = {{28, 6, 12.5}, {40, 12, 18.5}, {10, -3, 3.5}};
    for (const char *type : checkIndicators) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::to_string(r.size) + " " + type);
            d.set("indicator", "width", v(r.size));
            d.set("indicator", "height", v(r.size));
            EXPECT_EQ(d.num("indicator/1", "x"), r.barX);
            EXPECT_EQ(d.num("indicator/1", "y"), r.barY);
            EXPECT_EQ(d.num("indicator/1", "width"), 16);
            EXPECT_EQ(d.num("indicator/0", "x"), (r.size - d.num("indicator/0", "width")) * 0.5);
        }
    }
}

TEST_P(RadioButton, CircleAndDot) {
    struct Row {
        double size, radius, dot;
    } rows[] = {{28, 14, 4}, {40, 20, 10}, {16, 8, -2}, {-4, -2, -12}};
    for (const char *type : radioIndicators) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::to_string(r.size) + " " + type);
            d.set("indicator", "width", v(r.size));
            d.set("indicator", "height", v(r.size));
            EXPECT_EQ(d.num("indicator", "radius"), r.radius);
            EXPECT_EQ(d.num("indicator/0", "x"), r.dot);
            EXPECT_EQ(d.num("indicator/0", "y"), r.dot);
            EXPECT_EQ(d.num("indicator/0", "radius"), 10);
        }
        d.set("indicator", "width", v(kNan));
        EXPECT_TRUE(std::isnan(d.num("indicator", "radius")));
        for (bool checked : {false, true}) {
            d.set("checked", v(checked));
            EXPECT_EQ(d.flag("indicator/0", "visible"), checked);
            EXPECT_EQ(d.role("indicator/0", "color"), "text"); // bound while hidden too
        }
    }
}

TEST_P(Switch, HandleClamp) {
    struct Row {
        double trackWidth, position, x;
    } rows[] = {
        {56, 0, 0},   {56, 0.25, 0}, {56, 0.5, 14}, {56, 0.6, 0.6 * 56 - 14},
        {56, 0.75, 28}, {56, 1, 28}, {56, -1, 0},   {56, 2, 28},
        {20, 0, 0},   {20, 0.5, 0},  {20, 1, 0}, // a track narrower than the handle
        {56, kNan, kNan}, {kNan, 0.5, kNan},
    };
    for (const char *type : switchIndicators) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::to_string(r.trackWidth) + " at " + std::to_string(r.position) + " " +
                         type);
            d.set("indicator", "width", v(r.trackWidth));
            d.set("position", v(r.position));
            double x = d.num("indicator/0", "x");
            if (std::isnan(r.x)) EXPECT_TRUE(std::isnan(x)) << x;
            else {
                EXPECT_EQ(x, r.x);
                EXPECT_FALSE(std::signbit(x)) << "the clamp gives +0, never -0";
            }
        }
        d.set("indicator", "width", v(56.0));
        d.set("position", v(0.25));
        d.set("mirrored", v(true)); // visualPosition 0.75
        EXPECT_EQ(d.num("indicator/0", "x"), 28);
    }
}

TEST_P(Switch, TrackPaddingColourAndBehavior) {
    for (const char *type : switchIndicators) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        struct Row {
            double height, padding, handleY;
        } rows[] = {{28, 6, 0}, {40, 12, 6}, {16, 0, -6}, {10, -3, -9}};
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + " height " + std::to_string(r.height));
            d.set("indicator", "height", v(r.height));
            EXPECT_EQ(d.num("indicator", "padding"), r.padding);
            EXPECT_EQ(d.num("indicator/0", "y"), r.handleY);
        }
        for (bool checked : {false, true}) {
            for (bool down : {false, true}) {
                d.set("checked", v(checked));
                d.set("down", v(down));
                EXPECT_EQ(d.role("indicator", "color"), checked ? "dark" : "midlight") << checked << down;
                ZObject *behavior = findByClass(d.at("indicator/0"), "Behavior");
                ASSERT_NE(behavior, nullptr);
                EXPECT_EQ(behavior->property("enabled").value<bool>(), !down);
            }
        }
    }
}
