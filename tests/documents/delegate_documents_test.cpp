// The item delegates: row states against background, blend operands and factor and label
// colour; the alignment rule and what it looks up; the trailing indicators and the label's room
// for them, with and without an indicator; the implicit sizes. Every test runs with the binding
// tables and without them.
#include "documentfixture.h"

#include "ze/tavo/ztavotextmetrics.h"
#include "ze/tavo/ztavovalues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace docs;

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();
const bool modes[] = {true, false};
const char *const allDelegates[] = {"ItemDelegate", "SwipeDelegate", "CheckDelegate", "RadioDelegate",
                                    "SwitchDelegate"};
const char *const indicatorDelegates[] = {"CheckDelegate", "RadioDelegate", "SwitchDelegate"};

double indicatorWidth(const std::string &type) { return type == "SwitchDelegate" ? 56 : 28; }
std::string mode(bool native) { return native ? " native" : " interpreted"; }

void applyRowState(Doc &d, bool down, bool highlighted, bool visualFocus) {
    d.set("down", v(down));
    d.set("highlighted", v(highlighted));
    d.set("visualFocus", v(visualFocus));
}

std::string iconRole(const Doc &d) { return roleOf(v(d.get("", "icon").value<ZTavoIcon>().color)); }

// One binding evaluated once: its value, whether it completed, and what it read, as "kind:name"
// (the interpreter's own reads of a type before its enumeration key left out, as the native code
// names the owner in the enum read itself).
struct Evaluation {
    bool completed = false;
    ZVariant value;
    std::vector<std::string> reads;
    bool errorPending = false;
};

Evaluation evaluate(Doc &d, const std::string &path, const char *property) {
    Evaluation e;
    ZObject *o = d.at(path);
    if (!o) return e;
    EXPECT_TRUE(d.engine.hasBinding(o, o->metaObject()->indexOfProperty(property))) << path << "." << property;
    d.engine.jsEngine()->catchError();
    d.engine.takeLookupTrace();
    d.engine.setLookupTrace(true);
    e.completed = d.engine.evaluateBinding(o, o->metaObject()->indexOfProperty(property), &e.value);
    d.engine.setLookupTrace(false);
    e.errorPending = d.engine.jsEngine()->hasError();
    d.engine.jsEngine()->catchError();
    for (const ZDekEngine::TraceEntry &t : d.engine.takeLookupTrace())
        if (t.kind != "type") e.reads.push_back(t.kind + ":" + t.name);
    return e;
}

long count(const std::vector<std::string> &reads, const std::string &read) {
    return std::count(reads.begin(), reads.end(), read);
}
} // namespace

// ItemDelegate and SwipeDelegate colour their background by the focus blend; ItemDelegate shows
// it only while pressed, highlighted or focused and draws a highlighted row's label in
// highlightedText, SwipeDelegate always shows it and keeps the label in text.
TEST(ItemDelegates, RowStatesGiveBackgroundBlendAndLabel) {
    struct Row {
        bool down, highlighted, visualFocus;
        bool itemVisible;
        const char *base; // first blend operand; the second is always `highlight`
        double factor;
        const char *itemLabel;
    } rows[] = {
        {false, false, false, false, "light", 0.0, "text"},
        {true, false, false, true, "midlight", 0.0, "text"},
        {true, false, true, true, "midlight", 0.15, "text"},
        {false, false, true, true, "light", 0.15, "text"},
        {false, true, false, true, "light", 0.0, "highlightedText"},
        {false, true, true, true, "light", 0.15, "highlightedText"},
        {true, true, true, true, "midlight", 0.15, "highlightedText"},
    };
    for (const char *type : {"ItemDelegate", "SwipeDelegate"}) {
        const bool swipe = std::string(type) == "SwipeDelegate";
        for (bool native : modes) {
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            for (const Row &r : rows) {
                SCOPED_TRACE(std::string(type) + mode(native) + " down " + std::to_string(r.down) + " highlighted " +
                             std::to_string(r.highlighted) + " focus " + std::to_string(r.visualFocus));
                applyRowState(d, r.down, r.highlighted, r.visualFocus);
                EXPECT_EQ(d.flag("background", "visible"), swipe || r.itemVisible);
                EXPECT_EQ(d.color("background", "color"), blendOf(d.engine, r.base, "highlight", r.factor));
                EXPECT_EQ(d.role("contentItem", "color"), swipe ? "text" : r.itemLabel);
                EXPECT_EQ(iconRole(d), "text");
            }
            EXPECT_TRUE(d.engine.takeWarnings().empty());
        }
    }
}

// The blend reads its operands in order, and only the branch each condition selects.
TEST(ItemDelegates, FocusBlendReadsItsOperandsInOrder) {
    for (const char *type : {"ItemDelegate", "SwipeDelegate"}) {
        for (bool native : modes) {
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            for (bool down : {false, true}) {
                SCOPED_TRACE(std::string(type) + mode(native) + " down " + std::to_string(down));
                d.set("down", v(down));
                Evaluation e = evaluate(d, "background", "color");
                EXPECT_TRUE(e.completed);
                const std::vector<std::string> expected = {
                    "singleton:Color", "id:control", "member:down",
                    "id:control",      "member:palette", down ? "member:midlight" : "member:light",
                    "id:control",      "member:palette", "member:highlight",
                    "id:control",      "member:visualFocus", "call:blend"};
                EXPECT_EQ(e.reads, expected);
            }
        }
    }
}

// ItemDelegate's visibility reads its three states only until one is true.
TEST(ItemDelegate, VisibilityStopsAtTheFirstTrueState) {
    struct Row {
        bool down, highlighted;
        long highlightedReads, focusReads;
    } rows[] = {{true, true, 0, 0}, {false, true, 1, 0}, {false, false, 1, 1}};
    for (bool native : modes) {
        Doc d("ItemDelegate", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(mode(native) + " down " + std::to_string(r.down) + " highlighted " +
                         std::to_string(r.highlighted));
            applyRowState(d, r.down, r.highlighted, false);
            Evaluation e = evaluate(d, "background", "visible");
            EXPECT_EQ(count(e.reads, "member:down"), 1);
            EXPECT_EQ(count(e.reads, "member:highlighted"), r.highlightedReads);
            EXPECT_EQ(count(e.reads, "member:visualFocus"), r.focusReads);
        }
    }
}

// The check, radio and switch rows show their background while pressed or highlighted, in
// midlight while pressed and light otherwise; visual focus alone neither shows nor tints it, and
// label and icon stay in text.
TEST(IndicatorDelegates, RowStatesGiveBackgroundAndLabel) {
    struct Row {
        bool down, highlighted, visualFocus;
        bool visible;
        const char *background;
    } rows[] = {
        {false, false, false, false, "light"},  {true, false, false, true, "midlight"},
        {false, true, false, true, "light"},    {true, true, false, true, "midlight"},
        {false, false, true, false, "light"},   {false, true, true, true, "light"},
        {true, false, true, true, "midlight"},
    };
    for (const char *type : indicatorDelegates) {
        for (bool native : modes) {
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            for (const Row &r : rows) {
                SCOPED_TRACE(std::string(type) + mode(native) + " down " + std::to_string(r.down) + " highlighted " +
                             std::to_string(r.highlighted) + " focus " + std::to_string(r.visualFocus));
                applyRowState(d, r.down, r.highlighted, r.visualFocus);
                EXPECT_EQ(d.flag("background", "visible"), r.visible);
                EXPECT_EQ(d.role("background", "color"), r.background);
                EXPECT_EQ(d.role("contentItem", "color"), "text");
                EXPECT_EQ(iconRole(d), "text");
            }
            // `highlighted` is read only when the row is not pressed.
            d.set("down", v(true));
            EXPECT_EQ(count(evaluate(d, "background", "visible").reads, "member:highlighted"), 0);
            d.set("down", v(false));
            EXPECT_EQ(count(evaluate(d, "background", "visible").reads, "member:highlighted"), 1);
        }
    }
}

// Icons alone or above their text are centred, the other modes start at the left; `display` is
// read a second time, and TextUnderIcon looked up, only when it is not IconOnly.
TEST(ItemDelegates, AlignmentFollowsTheDisplayMode) {
    struct Row {
        const char *display, *alignment;
        long displayReads;
        bool looksUpTextUnderIcon;
    } rows[] = {
        {"IconOnly", "AlignCenter", 1, false},
        {"TextUnderIcon", "AlignCenter", 2, true},
        {"TextBesideIcon", "AlignLeft", 2, true},
        {"TextOnly", "AlignLeft", 2, true},
    };
    for (const char *type : allDelegates) {
        for (bool native : modes) {
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            for (const Row &r : rows) {
                SCOPED_TRACE(std::string(type) + mode(native) + " " + r.display);
                d.set("display", v(enumValue("ZTavoAbstractButton*", "Display", r.display)));
                EXPECT_EQ(d.num("contentItem", "display"), enumValue("ZTavoIconLabel*", "Display", r.display));
                EXPECT_EQ(d.num("contentItem", "alignment"), enumValue("Ze", "AlignmentFlag", r.alignment));
                Evaluation e = evaluate(d, "contentItem", "alignment");
                EXPECT_TRUE(e.completed);
                EXPECT_EQ(count(e.reads, "member:display"), r.displayReads);
                EXPECT_EQ(count(e.reads, "enum:IconOnly"), 1);
                EXPECT_EQ(count(e.reads, "enum:TextUnderIcon"), r.looksUpTextUnderIcon ? 1 : 0);
                EXPECT_EQ(count(e.reads, "enum:" + std::string(r.alignment)), 1);
                EXPECT_EQ(e.reads.back(), "enum:" + std::string(r.alignment)) << "the result is looked up last";
            }
            // A value outside the enumeration is neither of the centred modes.
            d.set("display", v(-7));
            EXPECT_EQ(d.num("contentItem", "alignment"), enumValue("Ze", "AlignmentFlag", "AlignLeft"));
        }
    }
}

// The content item takes the row's spacing, mirroring, icon, text and font as they change.
TEST(ItemDelegates, ContentItemForwardsTheRow) {
    for (const char *type : allDelegates) {
        for (bool native : modes) {
            SCOPED_TRACE(std::string(type) + mode(native));
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            EXPECT_EQ(d.num("contentItem", "spacing"), std::string(type) == "ItemDelegate" ? 8 : 12);
            d.set("spacing", v(3.5));
            EXPECT_EQ(d.num("contentItem", "spacing"), 3.5);
            d.set("mirrored", v(true));
            EXPECT_TRUE(d.flag("contentItem", "mirrored"));
            d.set("text", text(u""));
            EXPECT_EQ(d.get("contentItem", "text").value<ZString>(), ZString());
            d.set("text", text(u"Row"));
            EXPECT_EQ(d.get("contentItem", "text").value<ZString>(), ZString(u"Row"));
            ZFont font;
            font.pixelSize = 21;
            d.set("font", v(font));
            EXPECT_EQ(d.get("contentItem", "font").value<ZFont>().pixelSize, 21);
            ZTavoIcon icon = d.get("", "icon").value<ZTavoIcon>();
            EXPECT_EQ(icon.width, 24);
            EXPECT_EQ(icon.height, 24);
            icon.name = ZString(u"edit");
            d.set("icon", v(icon));
            ZTavoIcon shown = d.get("contentItem", "icon").value<ZTavoIcon>();
            EXPECT_EQ(shown.name, ZString(u"edit"));
            EXPECT_EQ(shown.width, 24);
        }
    }
}

// Check and radio indicators stay at the trailing edge with or without a text; the switch track
// does while the row has a text (one blank counts) and is centred in the padded area without.
TEST(IndicatorDelegates, IndicatorAtTheTrailingEdge) {
    struct Row {
        const char16_t *text; // null: the null string
        bool mirrored;
        double width;
        double x28, x56; // check and radio; switch
    } rows[] = {
        {u"Row", false, 300, 260, 232},
        {u"Row", true, 300, 12, 12},
        {u" ", false, 300, 260, 232},
        {u" ", true, 300, 12, 12},
        {u"", false, 300, 260, 122},
        {u"", true, 300, 12, 122}, // centred whatever mirrored says
        {nullptr, false, 300, 260, 122},
        {u"", false, 100, 60, 22},
        {u"Row", false, 60, 20, -8}, // narrower than its indicator's room: past the leading padding
        {u"", false, 20, -20, -16},  // no available width: centred on the leading padding
    };
    for (const char *type : indicatorDelegates) {
        for (bool native : modes) {
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            for (const Row &r : rows) {
                SCOPED_TRACE(std::string(type) + mode(native) + " mirrored " + std::to_string(r.mirrored) + " width " +
                             std::to_string(r.width) +
                             (r.text ? " text '" + std::string(r.text, r.text + std::char_traits<char16_t>::length(r.text)) + "'"
                                     : " null text"));
                d.set("text", r.text ? text(r.text) : v(ZString()));
                d.set("mirrored", v(r.mirrored));
                d.set("width", v(r.width));
                EXPECT_EQ(d.num("indicator", "x"), indicatorWidth(type) == 56 ? r.x56 : r.x28);
            }
            // The placement follows the indicator's own width.
            d.set("text", text(u"Row"));
            d.set("mirrored", v(false));
            d.set("width", v(300.0));
            d.set("indicator", "width", v(40.0));
            EXPECT_EQ(d.num("indicator", "x"), 248);
        }
    }
}

TEST(IndicatorDelegates, IndicatorCentredVertically) {
    struct Row {
        double height, y;
    } rows[] = {{40, 6}, {52, 12}, {28, 0}, {20, -2}}; // 20: no available height
    for (const char *type : indicatorDelegates) {
        for (bool native : modes) {
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            for (const Row &r : rows) {
                SCOPED_TRACE(std::string(type) + mode(native) + " height " + std::to_string(r.height));
                d.set("height", v(r.height));
                EXPECT_EQ(d.num("indicator", "y"), r.y);
            }
            d.set("height", v(52.0));
            d.set("indicator", "height", v(20.0)); // follows the indicator's own height
            EXPECT_EQ(d.num("indicator", "y"), 16);
            d.set("topPadding", v(kNan));
            EXPECT_TRUE(std::isnan(d.num("indicator", "y")));
        }
    }
}

// The label leaves the indicator's width and the spacing free on the indicator's side, also
// when a switch row without text centres its track.
TEST(IndicatorDelegates, LabelLeavesRoomForTheIndicator) {
    for (const char *type : indicatorDelegates) {
        for (bool native : modes) {
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            const double room = indicatorWidth(type) + 12;
            struct Row {
                bool mirrored;
                const char16_t *text;
                double left, right;
            } rows[] = {{false, u"Row", 0, room}, {true, u"Row", room, 0}, {false, u"", 0, room}, {true, u"", room, 0}};
            for (const Row &r : rows) {
                SCOPED_TRACE(std::string(type) + mode(native) + " mirrored " + std::to_string(r.mirrored));
                d.set("mirrored", v(r.mirrored));
                d.set("text", text(r.text));
                EXPECT_EQ(d.num("contentItem", "leftPadding"), r.left);
                EXPECT_EQ(d.num("contentItem", "rightPadding"), r.right);
            }
            // The room follows the indicator's width and the row's spacing.
            d.set("mirrored", v(false));
            d.set("indicator", "width", v(50.0));
            EXPECT_EQ(d.num("contentItem", "rightPadding"), 62);
            d.set("spacing", v(4.0));
            EXPECT_EQ(d.num("contentItem", "rightPadding"), 54);
        }
    }
}

// A row whose indicator was taken away: the padding on the indicator's side reads the width of
// no item, which fails with the engine's error pending and gives 0; the other side is 0 without
// reading the indicator at all.
TEST(IndicatorDelegates, WithoutAnIndicatorTheIndicatorSidePaddingFails) {
    for (const char *type : indicatorDelegates) {
        for (bool native : modes) {
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            d.set("indicator", ZVariant(ZMetaType(&ZTavoItem::pointerMetaType)));
            EXPECT_FALSE(d.engine.takeWarnings().empty()) << "the failed read is reported";
            for (bool mirrored : {false, true}) {
                SCOPED_TRACE(std::string(type) + mode(native) + " mirrored " + std::to_string(mirrored));
                d.set("mirrored", v(mirrored));
                const char *indicatorSide = mirrored ? "leftPadding" : "rightPadding";
                const char *otherSide = mirrored ? "rightPadding" : "leftPadding";
                EXPECT_EQ(d.num("contentItem", indicatorSide), 0);
                EXPECT_EQ(d.num("contentItem", otherSide), 0);

                Evaluation failing = evaluate(d, "contentItem", indicatorSide);
                EXPECT_FALSE(failing.completed);
                EXPECT_TRUE(failing.errorPending);
                EXPECT_EQ(count(failing.reads, "member:indicator"), 1);
                EXPECT_EQ(count(failing.reads, "member:spacing"), 0) << "the formula is abandoned";

                Evaluation other = evaluate(d, "contentItem", otherSide);
                EXPECT_TRUE(other.completed);
                EXPECT_FALSE(other.errorPending);
                EXPECT_EQ(other.value.value<double>(-1), 0);
                EXPECT_EQ(other.reads, (std::vector<std::string>{"id:control", "member:mirrored"}));
            }
            // A new indicator brings the room back.
            d.set("mirrored", v(false));
            d.set("indicator", itemValue(sizedItem(d.root, 30, 30)));
            d.set("indicator", "width", v(30.0));
            EXPECT_EQ(d.num("contentItem", "rightPadding"), 42);
        }
    }
}

// The implicit-size rule once the content outgrows the background (the stated sizes of a small
// content are among the scene's sizing tests), and a not-a-number term in either direction.
TEST(ItemDelegates, ImplicitSize) {
    struct Row {
        const char *type;
        double contentWidth, contentHeight;
        double width, height;
    } rows[] = {
        {"ItemDelegate", 120, 30, 144, 54},  {"SwipeDelegate", 77, 16, 101, 40},
        {"CheckDelegate", 80, 30, 104, 54},  {"RadioDelegate", 80, 20, 104, 52},
        {"SwitchDelegate", 150, 40, 174, 64},
    };
    for (bool native : modes) {
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.type) + mode(native) + " content " + std::to_string(r.contentWidth));
            Doc d(r.type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            d.set("contentItem", "implicitWidth", v(r.contentWidth));
            d.set("contentItem", "implicitHeight", v(r.contentHeight));
            EXPECT_EQ(d.num("", "implicitWidth"), r.width);
            EXPECT_EQ(d.num("", "implicitHeight"), r.height);
            d.set("bottomInset", v(kNan));
            EXPECT_TRUE(std::isnan(d.num("", "implicitHeight")));
            EXPECT_EQ(d.num("", "implicitWidth"), r.width);
            d.set("leftPadding", v(kNan));
            EXPECT_TRUE(std::isnan(d.num("", "implicitWidth")));
        }
    }
}

// In the scene: the row's implicit size follows its label's text and its indicator's height.
TEST(IndicatorDelegates, RowFollowsItsLabelAndIndicator) {
    const ZString label(u"A row label wide enough to decide the width");
    const double textWidth = ZTavoTextMetrics::textWidth(label, ZFont{});
    for (const char *type : indicatorDelegates) {
        for (bool native : modes) {
            SCOPED_TRACE(std::string(type) + mode(native));
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            d.set("text", v(label));
            const double room = indicatorWidth(type) + 12;
            EXPECT_DOUBLE_EQ(d.num("contentItem", "implicitWidth"), textWidth + room);
            EXPECT_DOUBLE_EQ(d.num("", "implicitWidth"), textWidth + room + 24);
            d.set("mirrored", v(true));
            EXPECT_DOUBLE_EQ(d.num("", "implicitWidth"), textWidth + room + 24) << "mirroring moves the room";
            EXPECT_EQ(d.num("", "implicitHeight"), 52);
            d.set("indicator", "implicitHeight", v(40.0));
            EXPECT_EQ(d.num("", "implicitHeight"), 64);
        }
    }
}

// The swipe's transition: one Transition from anywhere to anywhere, its one animation smoothed at
// velocity 3 with the InOutCubic curve and no target of its own.
TEST(SwipeDelegate, SwipeTransition) {
    for (bool native : modes) {
        SCOPED_TRACE(mode(native));
        Doc d("SwipeDelegate", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        ZObject *transition = d.at("swipe/transition");
        ASSERT_NE(transition, nullptr);
        EXPECT_STREQ(transition->metaObject()->className(), "ZTavoTransition");
        EXPECT_EQ(transition->property("from").value<ZString>(), ZString(u"*"));
        EXPECT_EQ(transition->property("to").value<ZString>(), ZString(u"*"));
        ZObject *animation = findByClass(transition, "SmoothedAnimation");
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->property("velocity").value<double>(), 3);
        EXPECT_EQ(animation->property("easing").value<ZEasingCurve>().type,
                  enumValue("ZDekEasingEnums", "Type", "InOutCubic"));
        EXPECT_EQ(objectOf(animation->property("target")), nullptr);
        EXPECT_EQ(animation->property("property").value<ZString>(), ZString());
        const int easing = animation->metaObject()->indexOfProperty("easing");
        EXPECT_EQ(d.engine.valueSource(animation, easing), native ? ZDekEngine::Native : ZDekEngine::Interpreted);
    }
}
