// The item delegates: row states against background, blend operands and factor and label
// colour; the alignment rule and what it looks up; the label's room without an indicator; the
// implicit sizes. Where the indicators stand and what they show are among the indicator tests.
// Every test runs with the binding tables and without them.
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
const char *const allDelegates[] = {"ItemDelegate", "SwipeDelegate", "CheckDelegate", "RadioDelegate",
                                    "SwitchDelegate"};
const char *const indicatorDelegates[] = {"CheckDelegate", "RadioDelegate", "SwitchDelegate"};

double indicatorWidth(const std::string &type) { return type == "SwitchDelegate" ? 56 : 28; }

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

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(ItemDelegates);
ZE_DOCUMENT_SUITE(ItemDelegate);
ZE_DOCUMENT_SUITE(IndicatorDelegates);
ZE_DOCUMENT_SUITE(SwipeDelegate);

// One table of row states for all five rows. The background's base colour is midlight while
// pressed and light otherwise: ItemDelegate and SwipeDelegate blend it towards highlight by 0.15
// while focused, the check, radio and switch rows show it as it is. ItemDelegate shows its
// background while pressed, highlighted or focused, SwipeDelegate always, the others while
// pressed or highlighted. Only ItemDelegate draws a highlighted row's label in highlightedText;
// every icon stays in text.
TEST_P(ItemDelegates, RowStatesGiveBackgroundAndLabel) {
    struct Row {
        bool down, highlighted, visualFocus;
        const char *base;
        double factor; // of the focus blend
        bool itemVisible, indicatorRowVisible;
        const char *itemLabel;
    } rows[] = {
        {false, false, false, "light", 0.0, false, false, "text"},
        {true, false, false, "midlight", 0.0, true, true, "text"},
        {true, false, true, "midlight", 0.15, true, true, "text"},
        {false, false, true, "light", 0.15, true, false, "text"},
        {false, true, false, "light", 0.0, true, true, "highlightedText"},
        {false, true, true, "light", 0.15, true, true, "highlightedText"},
        {true, true, false, "midlight", 0.0, true, true, "highlightedText"},
        {true, true, true, "midlight", 0.15, true, true, "highlightedText"},
    };
    for (const char *type : allDelegates) {
        const std::string t = type;
        const bool blends = t == "ItemDelegate" || t == "SwipeDelegate";
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(t + " down " + std::to_string(r.down) + " highlighted " +
                         std::to_string(r.highlighted) + " focus " + std::to_string(r.visualFocus));
            applyRowState(d, r.down, r.highlighted, r.visualFocus);
            const bool visible =
                t == "ItemDelegate" ? r.itemVisible : t == "SwipeDelegate" ? true : r.indicatorRowVisible;
            EXPECT_EQ(d.flag("background", "visible"), visible);
            if (blends) EXPECT_EQ(d.color("background", "color"), blendOf(d.engine, r.base, "highlight", r.factor));
            else EXPECT_EQ(d.role("background", "color"), r.base);
            EXPECT_EQ(d.role("contentItem", "color"), t == "ItemDelegate" ? r.itemLabel : "text");
            EXPECT_EQ(iconRole(d), "text");
        }
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

// The blend reads its operands in order, and only the branch each condition selects.
TEST_P(ItemDelegates, FocusBlendReadsItsOperandsInOrder) {
    for (const char *type : {"ItemDelegate", "SwipeDelegate"}) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (bool down : {false, true}) {
            SCOPED_TRACE(std::string(type) + " down " + std::to_string(down));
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

// ItemDelegate's visibility reads its three states only until one is true.
TEST_P(ItemDelegate, VisibilityStopsAtTheFirstTrueState) {
    struct Row {
        bool down, highlighted;
        long highlightedReads, focusReads;
    } rows[] = {{true, true, 0, 0}, {false, true, 1, 0}, {false, false, 1, 1}};
    Doc d("ItemDelegate", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE("down " + std::to_string(r.down) + " highlighted " +
                     std::to_string(r.highlighted));
        applyRowState(d, r.down, r.highlighted, false);
        Evaluation e = evaluate(d, "background", "visible");
        EXPECT_EQ(count(e.reads, "member:down"), 1);
        EXPECT_EQ(count(e.reads, "member:highlighted"), r.highlightedReads);
        EXPECT_EQ(count(e.reads, "member:visualFocus"), r.focusReads);
    }
}

// The check, radio and switch rows read `highlighted` only when the row is not pressed.
TEST_P(IndicatorDelegates, VisibilityReadsHighlightedOnlyWhenNotPressed) {
    for (const char *type : indicatorDelegates) {
        SCOPED_TRACE(std::string(type));
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("down", v(true));
        EXPECT_EQ(evaluate(d, "background", "visible").reads,
                  (std::vector<std::string>{"id:control", "member:down"}));
        d.set("down", v(false));
        EXPECT_EQ(evaluate(d, "background", "visible").reads,
                  (std::vector<std::string>{"id:control", "member:down", "id:control", "member:highlighted"}));
    }
}

// Icons alone or above their text are centred, the other modes start at the left; `display` is
// read a second time, and TextUnderIcon looked up, only when it is not IconOnly.
TEST_P(ItemDelegates, AlignmentFollowsTheDisplayMode) {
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
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + " " + r.display);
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

// The content item takes the row's spacing, mirroring, icon, text and font as they change.
TEST_P(ItemDelegates, ContentItemForwardsTheRow) {
    for (const char *type : allDelegates) {
        SCOPED_TRACE(std::string(type));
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

// A row whose indicator was taken away: the padding on the indicator's side reads the width of
// no item, which fails with the engine's error pending and gives 0; the other side is 0 without
// reading the indicator at all.
TEST_P(IndicatorDelegates, WithoutAnIndicatorTheIndicatorSidePaddingFails) {
    for (const char *type : indicatorDelegates) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("indicator", ZVariant(ZMetaType(&ZTavoItem::pointerMetaType)));
        EXPECT_FALSE(d.engine.takeWarnings().empty()) << "the failed read is reported";
        for (bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string(type) + " mirrored " + std::to_string(mirrored));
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

// A not-a-number term makes the implicit size in its direction not-a-number, and only there.
TEST_P(ItemDelegates, ANotANumberTermReachesItsDirectionOnly) {
    for (const char *type : allDelegates) {
        SCOPED_TRACE(std::string(type));
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("bottomInset", v(kNan));
        EXPECT_TRUE(std::isnan(d.num("", "implicitHeight")));
        EXPECT_EQ(d.num("", "implicitWidth"), 100);
        d.set("bottomInset", v(0.0));
        d.set("leftPadding", v(kNan));
        EXPECT_TRUE(std::isnan(d.num("", "implicitWidth")));
        EXPECT_FALSE(std::isnan(d.num("", "implicitHeight")));
    }
}

// In the scene: the row's implicit size follows its label's text and its indicator's height.
TEST_P(IndicatorDelegates, RowFollowsItsLabelAndIndicator) {
    const ZString label(u"A row label wide enough to decide the width");
    const double textWidth = ZTavoTextMetrics::textWidth(label, ZFont{});
    for (const char *type : indicatorDelegates) {
        SCOPED_TRACE(std::string(type));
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

// The swipe's transition: one Transition from anywhere to anywhere, its one animation smoothed at
// velocity 3 with the InOutCubic curve and no target of its own.
TEST_P(SwipeDelegate, SwipeTransition) {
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

// In the scene: the row lays its label out over the padded area and its background over the whole
// row; the label's text area ends one spacing before the indicator (starts one spacing after it
// when mirrored), at every width.
TEST_P(IndicatorDelegates, LabelTextAreaStopsShortOfTheIndicator) {
    for (const char *type : indicatorDelegates) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("text", text(u"Row"));
        for (double width : {300.0, 180.0}) {
            for (bool mirrored : {false, true}) {
                SCOPED_TRACE(std::string(type) + " width " + std::to_string(width) + " mirrored " +
                             std::to_string(mirrored));
                d.set("width", v(width));
                d.set("mirrored", v(mirrored));
                EXPECT_EQ(d.num("contentItem", "x"), 12);
                EXPECT_EQ(d.num("contentItem", "width"), width - 24);
                EXPECT_EQ(d.num("background", "width"), width);
                EXPECT_EQ(d.num("background", "height"), d.num("", "height"));
                const double textLeft = d.num("contentItem", "x") + d.num("contentItem", "leftPadding");
                const double textRight =
                    d.num("contentItem", "x") + d.num("contentItem", "width") - d.num("contentItem", "rightPadding");
                const double indicatorLeft = d.num("indicator", "x");
                const double indicatorRight = indicatorLeft + d.num("indicator", "width");
                if (mirrored) EXPECT_EQ(textLeft, indicatorRight + 12);
                else EXPECT_EQ(textRight, indicatorLeft - 12);
            }
        }
    }
}
