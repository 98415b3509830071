// Label, TextField and TextArea: their compiled units as the plugin delivers them (the table
// counts and the lookup runs), the palette colours, the placeholder's place, visibility and
// colour, the implicit sizes from background, content and placeholder, and the text field's
// focus frame. Every test of values runs with the binding tables and without them.
#include "documentfixture.h"

#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekregistration.h"
#include "ze/tavo/ztavopalette.h"
#include "ze/tavo/ztavovalues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace docs;

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();
// Tests that loop over these two state rules common to both, so a type added here needs a
// placeholder child and the same padding formulas.
const char *const editors[] = {"TextField", "TextArea"};


// The unit the plugin hands the engine for `document`, opened by the engine's reader.
std::optional<ZDekUnitView> pluginUnit(const std::string &document, const ZDekPrivate::PrecompiledUnit **record) {
    Doc loaded(document.c_str(), true); // imports the module and checks that it loads
    // The first hook that returns a record for this URL decides; a null answer passes the question
    // on to the next hook.
    for (auto hook : ZDekPrivate::unitCacheHooks()) {
        const ZDekPrivate::PrecompiledUnit *u =
            hook(ZUrl::fromUtf8("zrc:/ze/imports/ZeTavo/Controls/Ostel/" + document + ".dek"));
        if (!u) continue;
        // Filled in before the unit is opened, so a caller can hold a record although the returned
        // view is empty. When no hook answers, the caller's pointer is left as it was.
        if (record) *record = u;
        // The size has to be known before the unit can be opened, so the header is copied out
        // first. The copy asks nothing of the alignment of the unit's bytes.
        dek::unit::UnitHeader header;
        std::memcpy(&header, u->unit, sizeof header);
        return ZDekUnitView::open(static_cast<const uint8_t *>(u->unit), header.unitSize);
    }
    return std::nullopt;
}

// Names of the lookups from `from` to `to`, both included: 35 to 36 gives two names. The bound on
// lookupCount makes a table that is too short yield a shorter list, which then fails the
// comparison instead of reading past the end.
std::vector<std::string> lookupNames(const ZDekUnitView &v, uint32_t from, uint32_t to) {
    std::vector<std::string> names;
    for (uint32_t i = from; i <= to && i < v.lookupCount(); ++i)
        names.push_back(v.stringUtf8(dek::unit::lookupString(v.lookup(i))));
    return names;
}

long count(const std::vector<std::string> &names, const char *name) { return std::count(names.begin(), names.end(), name); }

// The path of the editor's placeholder item among the root's children (the background is one too).
std::string placeholderPath(const Doc &d) {
    // The child is found by its class name, and its index becomes the path, for example "1". If
    // the root is no item, the cast gives null and the loop doesn't run; the caller then gets a
    // recorded failure and "?" instead of a crash here.
    auto *root = dynamic_cast<ZTavoItem *>(d.root);
    for (size_t i = 0; root && i < root->childItems().size(); ++i)
        if (std::strcmp(root->childItems()[i]->metaObject()->className(), "ZTavoPlaceholderText") == 0)
            return std::to_string(i);
    ADD_FAILURE() << "no placeholder";
    return "?";
}

} // namespace

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(Label);
// Holds the rules that TextField and TextArea share; the two suites after it take what belongs to
// one control.
ZE_DOCUMENT_SUITE(TextEditors);
ZE_DOCUMENT_SUITE(TextField);
ZE_DOCUMENT_SUITE(TextArea);

// ---- the units --------------------------------------------------------------------------------

TEST(TextUnits, TablesHoldTheCountsTheDocumentsNeed) {
    using dek::unit::encodeDouble;
    // Counts are exact, so adding a binding or a string to a document means changing its row.
    // TextField's constants 200 and 40 are the numbers the FocusFrame test reads back as the
    // background's implicit size, and 6 is the padding in the size tests.
    struct Row {
        const char *document;
        uint32_t flags, strings, objects, functions, lookups;
        std::vector<uint64_t> constants;
    } rows[] = {
        {"Label", 0x23, 14, 1, 2, 6, {}},
        {"TextField", 0x23, 76, 4, 22, 88, {encodeDouble(6), encodeDouble(200), encodeDouble(40)}},
        {"TextArea", 0x23, 69, 2, 18, 75, {encodeDouble(6)}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.document);
        const ZDekPrivate::PrecompiledUnit *record = nullptr;
        std::optional<ZDekUnitView> v = pluginUnit(r.document, &record);
        // Stops here when there is no unit, which also keeps the loop below from following a null
        // record.
        ASSERT_TRUE(v);
        EXPECT_EQ(v->flags(), r.flags);
        EXPECT_EQ(v->stringCount(), r.strings);
        EXPECT_EQ(v->objectCount(), r.objects);
        EXPECT_EQ(v->functionCount(), r.functions);
        EXPECT_EQ(v->lookupCount(), r.lookups);
        std::vector<uint64_t> constants;
        // Constants are compared as encoded 64-bit words, so their order and their exact bits
        // count, not just their numeric value.
        for (uint32_t i = 0; i < v->constantCount(); ++i) constants.push_back(v->constant(i));
        EXPECT_EQ(constants, r.constants);
        // Every function is native: one entry each, in function order, then the terminator.
        size_t n = 0;
        // The table carries no length; a null functionPtr ends it. For Label the loop sees indexes
        // 0 and 1 and stops with n at 2, so a gap fails inside the loop and a missing tail fails
        // at the count after it.
        for (; record->aotCompiledFunctions[n].functionPtr; ++n)
            EXPECT_EQ(record->aotCompiledFunctions[n].functionIndex, intptr_t(n));
        EXPECT_EQ(n, r.functions);
        EXPECT_EQ(record->reserved, nullptr);
    }
}

TEST(TextUnits, LookupRunsAndFunctionNames) {
    // One function's lookups form an unbroken run, and each row gives its first and last index. A
    // name stands there once per read in the code, which is why "control" repeats. Both branches
    // of a conditional have entries: function 21 of TextField lists "highlight" and "mid",
    // although a single evaluation reads one of them. An added read in an early function shifts
    // the later runs.
    struct Run {
        const char *document;
        uint32_t function, from, to;
        std::vector<std::string> names;
    } runs[] = {
        {"Label", 1, 3, 5, {"control", "palette", "link"}},
        {"TextField", 0, 0, 9,
         {"implicitBackgroundWidth", "leftInset", "rightInset", "Math", "contentWidth", "placeholder", "implicitWidth",
          "max", "leftPadding", "rightPadding"}},
        {"TextField", 7, 35, 36, {"TextInput", "AlignVCenter"}},
        {"TextField", 16, 61, 70,
         {"control", "length", "control", "preeditText", "control", "activeFocus", "control", "horizontalAlignment",
          "Ze", "AlignHCenter"}},
        {"TextField", 21, 80, 87, {"control", "activeFocus", "control", "palette", "highlight", "control", "palette", "mid"}},
        {"TextArea", 4, 28, 30, {"control", "palette", "placeholderText"}},
        {"TextArea", 17, 73, 74, {"control", "renderType"}},
    };
    for (const Run &r : runs) {
        SCOPED_TRACE(std::string(r.document) + " function " + std::to_string(r.function));
        std::optional<ZDekUnitView> v = pluginUnit(r.document, nullptr);
        ASSERT_TRUE(v);
        EXPECT_EQ(lookupNames(*v, r.from, r.to), r.names);
    }
    std::optional<ZDekUnitView> field = pluginUnit("TextField", nullptr);
    ASSERT_TRUE(field);
    // Indexes 7 and 3 are the places of "max" and "Math" in the run 0 to 9 above. A called method
    // is marked as a call, while the object it is called on is an ordinary read.
    EXPECT_TRUE(dek::unit::lookupIsCall(field->lookup(7)));   // max
    EXPECT_FALSE(dek::unit::lookupIsCall(field->lookup(3)));  // Math
    // A function's name is an index into the string table. It carries the last part of the
    // property alone, so the border's width appears as "width".
    EXPECT_EQ(field->stringUtf8(field->function(19).name), "expression for color");
    EXPECT_EQ(field->stringUtf8(field->function(20).name), "expression for width"); // border.width
    EXPECT_EQ(field->stringUtf8(field->function(16).name), "expression for visible");
}

// ---- Label ------------------------------------------------------------------------------------

TEST_P(Label, ColoursFollowThePalette) {
    Doc d("Label", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    EXPECT_EQ(d.role("", "color"), "windowText");
    EXPECT_EQ(d.role("", "linkColor"), "link");
    // A new colour of one role reaches its binding and leaves the other alone.
    auto *palette = dynamic_cast<ZTavoPalette *>(objectOf(d.get("", "palette")));
    ASSERT_NE(palette, nullptr);
    palette->setColor(ZPalette::All, ZPalette::Link, ZColor(1, 2, 3));
    EXPECT_EQ(d.color("", "linkColor"), ZColor(1, 2, 3));
    EXPECT_EQ(d.role("", "color"), "windowText");
    palette->setColor(ZPalette::All, ZPalette::WindowText, ZColor(4, 5, 6));
    EXPECT_EQ(d.color("", "color"), ZColor(4, 5, 6));
    EXPECT_EQ(d.color("", "linkColor"), ZColor(1, 2, 3));
    // Confirms that the run used the kind of binding it is meant to test. Without it, a native run
    // that fell back to the interpreter would pass on the same values.
    EXPECT_EQ(d.engine.valueSource(d.root, d.root->metaObject()->indexOfProperty("color")),
              native ? ZDekEngine::Native : ZDekEngine::Interpreted);
    EXPECT_TRUE(d.engine.takeWarnings().empty());
}

// No width is set, so the item takes its implicit width. Five glyphs at 14 pixels give 5 * 0.6 *
// 14 = 42, twelve give 100.8.
TEST_P(Label, SizeFollowsItsText) {
    Doc d("Label", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("text", text(u"Hello"));
    EXPECT_DOUBLE_EQ(d.num("", "width"), 5 * 0.6 * 14);
    d.set("text", text(u"Hello, world"));
    EXPECT_DOUBLE_EQ(d.num("", "width"), 12 * 0.6 * 14);
    EXPECT_EQ(d.role("", "color"), "windowText");
}

// ---- TextField and TextArea -------------------------------------------------------------------

TEST_P(TextEditors, ColoursComeFromThePalette) {
    // "placeholder" in the path column is a marker, replaced in the loop by the real path; the
    // empty path is the control itself.
    struct Row {
        const char *path, *property, *role;
    } rows[] = {
        {"", "color", "text"},
        {"", "selectionColor", "highlight"},
        {"", "selectedTextColor", "highlightedText"},
        {"", "placeholderTextColor", "placeholderText"},
        {"placeholder", "color", "placeholderText"},
    };
    for (const char *type : editors) {
        SCOPED_TRACE(std::string(type));
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            std::string path = std::string(r.path) == "placeholder" ? placeholderPath(d) : r.path;
            EXPECT_EQ(d.role(path, r.property), r.role) << r.path << "." << r.property;
        }
        // The placeholder shows the control's own placeholder colour, whatever sets it.
        d.set("placeholderTextColor", v(ZColor(9, 9, 9)));
        // The placeholder item follows the control's placeholderTextColor rather than the palette
        // directly, so a colour that isn't in the palette arrives too.
        EXPECT_EQ(d.color(placeholderPath(d), "color"), ZColor(9, 9, 9));
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

// The placeholder shows while there is no text and no pre-edit text, unless the control is focused
// and centred. The read counts pin the order of these tests as well as the result: the first
// condition that decides stops the evaluation, so the columns fall to 0 from that point on.
TEST_P(TextEditors, PlaceholderVisibility) {
    const int centre = enumValue("Ze", "AlignmentFlag", "AlignHCenter");
    const int left = enumValue("Ze", "AlignmentFlag", "AlignLeft");
    const int right = enumValue("Ze", "AlignmentFlag", "AlignRight");
    struct Row {
        const char16_t *text, *preedit;
        bool focus;
        int alignment;
        bool visible;
        // reads of the names after `length`, by the visibility rule
        int preeditReads, focusReads, alignmentReads;
    } rows[] = {
        {u"", u"", false, left, true, 1, 1, 0},
        {u"a", u"", false, left, false, 0, 0, 0},   // a character hides it, nothing more is read
        {u"", u"k", false, left, false, 1, 0, 0},   // so does pre-edit text
        {u"", u"", true, left, true, 1, 1, 1},
        {u"", u"", true, right, true, 1, 1, 1},
        {u"", u"", true, centre, false, 1, 1, 1},   // focused and centred: hidden
        {u"", u"", false, centre, true, 1, 1, 0},
        {u" ", u"", false, left, false, 0, 0, 0},   // one blank is text
    };
    for (const char *type : editors) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // The same item serves the whole table, since the rows change properties and replace no
        // object.
        ZObject *placeholder = d.at(placeholderPath(d));
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + " focus " + std::to_string(r.focus) + " alignment " +
                         std::to_string(r.alignment) + " length " +
                         std::to_string(std::char_traits<char16_t>::length(r.text)));
            // Each row sets all four inputs, so its result doesn't depend on the row before it.
            d.set("text", text(r.text));
            d.set("preeditText", text(r.preedit));
            d.set("activeFocus", v(r.focus));
            d.set("horizontalAlignment", v(r.alignment));
            EXPECT_EQ(d.flag(placeholderPath(d), "visible"), r.visible);
            // These names are read through `control`, so they count as "member" reads. The counts
            // cover the placeholder's bindings together, so a 0 also shows that none of its other
            // bindings reads that name.
            std::vector<std::string> read = d.namesRead(placeholder, "member");
            EXPECT_EQ(count(read, "length"), 1);
            EXPECT_EQ(count(read, "preeditText"), r.preeditReads);
            EXPECT_EQ(count(read, "activeFocus"), r.focusReads);
            EXPECT_EQ(count(read, "horizontalAlignment"), r.alignmentReads);
        }
    }
}

// The left padding is the padding plus 4, the right one the plain padding. With padding 6 in 200
// by 40 the placeholder starts at 10, 6 and measures 200 - 10 - 6 = 184 by 40 - 6 - 6 = 28.
TEST_P(TextEditors, PlaceholderFillsThePaddingBox) {
    struct Row {
        double padding, width, height;
        double left, x, y, placeholderWidth, placeholderHeight;
    } rows[] = {
        {6, 200, 40, 10, 10, 6, 184, 28},
        {0, 200, 40, 4, 4, 0, 196, 40},
        {6, 10, 10, 10, 10, 6, -6, -2}, // smaller than its paddings: negative, as the formula gives
        {kNan, 100, 40, kNan, kNan, kNan, kNan, kNan},
    };
    for (const char *type : editors) {
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + " padding " + std::to_string(r.padding));
            d.set("padding", v(r.padding));
            d.set("width", v(r.width));
            d.set("height", v(r.height));
            // A plain equality check would fail on the last row, because NaN is unequal even to
            // itself.
            expectSameNumberAndSign(d.num("", "leftPadding"), r.left);
            expectSameNumberAndSign(d.num(placeholderPath(d), "x"), r.x);
            expectSameNumberAndSign(d.num(placeholderPath(d), "y"), r.y);
            expectSameNumberAndSign(d.num(placeholderPath(d), "width"), r.placeholderWidth);
            expectSameNumberAndSign(d.num(placeholderPath(d), "height"), r.placeholderHeight);
        }
        // The placeholder shows the control's string, font and render type, elided at the right.
        d.set("placeholderText", text(u"Name"));
        EXPECT_EQ(d.get(placeholderPath(d), "text").value<ZString>(), ZString(std::u16string_view(u"Name")));
        ZFont font;
        font.pixelSize = 20;
        d.set("font", v(font));
        EXPECT_EQ(d.get(placeholderPath(d), "font").value<ZFont>().pixelSize, 20);
        // The control and its placeholder are of different types with a RenderType each, so the
        // value set and the value expected are looked up separately.
        d.set("renderType", v(enumValue("ZTavoTextInput*", "RenderType", "NativeRendering")));
        EXPECT_EQ(d.num(placeholderPath(d), "renderType"), enumValue("ZTavoText*", "RenderType", "NativeRendering"));
        EXPECT_EQ(d.num(placeholderPath(d), "elide"), enumValue("ZTavoText*", "TextElideMode", "ElideRight"));
    }
}

TEST_P(TextEditors, VerticalAlignment) {
    Doc field("TextField", native), area("TextArea", native);
    ASSERT_NE(field.root, nullptr) << field.error;
    ASSERT_NE(area.root, nullptr) << area.error;
    const int vcenter = enumValue("ZTavoTextInput*", "VAlignment", "AlignVCenter");
    const int top = enumValue("ZTavoTextInput*", "VAlignment", "AlignTop");
    EXPECT_EQ(field.num("", "verticalAlignment"), vcenter);
    // The placeholder's number is compared with the input type's enumerator, so both types have to
    // number these alignments alike.
    EXPECT_EQ(field.num(placeholderPath(field), "verticalAlignment"), vcenter);
    EXPECT_EQ(area.num("", "verticalAlignment"), top);
    EXPECT_EQ(area.num(placeholderPath(area), "verticalAlignment"), top);
    area.set("verticalAlignment", v(enumValue("ZTavoTextInput*", "VAlignment", "AlignBottom")));
    EXPECT_EQ(area.num(placeholderPath(area), "verticalAlignment"), enumValue("ZTavoTextInput*", "VAlignment", "AlignBottom"));
}

// The width is background plus insets, or, when that sum counts as false, the wider of content and
// placeholder plus both paddings. Zero, negative zero and NaN count as false: 10 - 5 - 5 = 0 falls
// back to 3 * 8.4 + 16 = 41.2, while 10 - 20 = -10 is kept.
TEST_P(TextField, ImplicitWidthFromBackgroundElseContentAndPlaceholder) {
    // With padding 6: leftPadding 10, rightPadding 6. A 14-pixel glyph is 8.4 wide.
    struct Row {
        double backgroundWidth; // NaN stands for itself; -1: no background at all
        double leftInset, rightInset;
        const char16_t *text, *placeholder;
        double width;
        bool contentRead;
    } rows[] = {
        {200, 0, 0, u"a very long text that is wider than the frame", u"", 200, false},
        {-1, 0, 0, u"abcde", u"", 5 * 8.4 + 16, true},
        {-1, 0, 0, u"ab", u"abcdefghij", 10 * 8.4 + 16, true},
        {10, -5, -5, u"abc", u"", 3 * 8.4 + 16, true},   // the insets cancel the background: 0
        {0, -0.0, -0.0, u"abc", u"", 3 * 8.4 + 16, true}, // -0 counts as false too
        {kNan, 0, 0, u"abc", u"", 3 * 8.4 + 16, true},
        {10, -20, 0, u"abc", u"", -10, false},            // a negative term is true and kept
        {50, 2, 3, u"abc", u"", 55, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("background " + std::to_string(r.backgroundWidth) + " insets " +
                     std::to_string(r.leftInset) + " " + std::to_string(r.rightInset));
        // A fresh document for each row, because a row that removes the background would leave
        // nothing for the next one to size.
        Doc d("TextField", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // NaN is not less than 0, so the NaN row takes the else branch and keeps its background.
        if (r.backgroundWidth < 0) d.set("background", itemValue(nullptr));
        else d.set("background", "implicitWidth", v(r.backgroundWidth));
        d.set("leftInset", v(r.leftInset));
        d.set("rightInset", v(r.rightInset));
        d.set("text", text(r.text));
        d.set("placeholderText", text(r.placeholder));
        EXPECT_NEAR(d.num("", "implicitWidth"), r.width, 1e-9);
        // The root's binding uses contentWidth as a bare name, which counts as a "scope" read. A
        // count of 0 shows that the fallback wasn't evaluated at all.
        std::vector<std::string> read = d.namesRead(d.root, "scope");
        EXPECT_EQ(count(read, "contentWidth"), r.contentRead ? 1 : 0);
    }
}

// The height is a plain maximum, unlike the field's width: a NaN term wins instead of giving way
// to the next one. Row two is 40 + 5 = 45, row three one line of 16.8 + 12 = 28.8, row five 16.8 +
// 30 + 6 = 52.8.
TEST_P(TextEditors, ImplicitHeightIsTheLargestTerm) {
    // Content and placeholder: one 14-pixel line, 16.8, plus paddings 6 + 6.
    struct Row {
        double backgroundHeight, topInset; // backgroundHeight -1: no background
        double topPadding;
        double height;
    } rows[] = {
        {40, 0, 6, 40},
        {40, 5, 6, 45},
        {10, 0, 6, 28.8},
        {-1, 0, 6, 28.8},
        {-1, 0, 30, 52.8},
        {kNan, 0, 6, kNan},
        {40, 0, kNan, kNan},
    };
    for (const char *type : editors) {
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(type) + " background " + std::to_string(r.backgroundHeight) +
                         " top padding " + std::to_string(r.topPadding));
            Doc d(type, native);
            ASSERT_NE(d.root, nullptr) << d.error;
            if (r.backgroundHeight < 0) d.set("background", itemValue(nullptr));
            else d.set("background", itemValue(sizedItem(d.root, 0, r.backgroundHeight)));
            d.set("topInset", v(r.topInset));
            d.set("topPadding", v(r.topPadding));
            double got = d.num("", "implicitHeight");
            if (std::isnan(r.height)) EXPECT_TRUE(std::isnan(got)) << got;
            else EXPECT_NEAR(got, r.height, 1e-9);
        }
    }
}

// The steps build on each other, each making another term the largest: paddings 16, placeholder 10
// * 8.4 + 16 = 100, text 23 * 8.4 + 16 = 209.2, then a background of 500.
TEST_P(TextArea, ImplicitWidthMakesRoomForThePlaceholder) {
    Doc d("TextArea", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    EXPECT_EQ(d.num("", "implicitWidth"), 16); // empty, no background: the paddings alone
    d.set("placeholderText", text(u"Write here"));
    EXPECT_NEAR(d.num("", "implicitWidth"), 10 * 8.4 + 16, 1e-9);
    d.set("text", text(u"A longer text than that"));
    EXPECT_NEAR(d.num("", "implicitWidth"), 23 * 8.4 + 16, 1e-9);
    d.set("background", itemValue(sizedItem(d.root, 500, 10)));
    EXPECT_EQ(d.num("", "implicitWidth"), 500);
    d.set("rightPadding", v(kNan));
    EXPECT_TRUE(std::isnan(d.num("", "implicitWidth")));
    // A second line makes the area taller.
    d.set("text", text(u"one\ntwo"));
    // The right padding is still NaN here, which shows that the height doesn't take the horizontal
    // paddings: 33.6 + 12 = 45.6.
    EXPECT_NEAR(d.num("", "implicitHeight"), 2 * 16.8 + 12, 1e-9);
}

// The frame depends on focus alone; the rows with `enabled` off repeat the widths and roles of the
// first two.
TEST_P(TextField, FocusFrame) {
    struct Row {
        bool focus, enabled;
        double width;
        const char *role;
    } rows[] = {
        {false, true, 1, "mid"},
        {true, true, 2, "highlight"},
        {false, false, 1, "mid"},
        {true, false, 2, "highlight"},
    };
    Doc d("TextField", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    EXPECT_EQ(d.num("background", "implicitWidth"), 200);
    EXPECT_EQ(d.num("background", "implicitHeight"), 40);
    for (const Row &r : rows) {
        SCOPED_TRACE("focus " + std::to_string(r.focus) + " enabled " + std::to_string(r.enabled));
        d.set("activeFocus", v(r.focus));
        d.set("enabled", v(r.enabled));
        EXPECT_EQ(d.num("background/border", "width"), r.width);
        EXPECT_EQ(d.role("background/border", "color"), r.role);
        EXPECT_EQ(d.role("background", "color"), "base");
        // Only the chosen role is read.
        std::vector<std::string> read = d.namesRead(d.at("background/border"), "member");
        EXPECT_EQ(count(read, "highlight"), r.focus ? 1 : 0);
        EXPECT_EQ(count(read, "mid"), r.focus ? 0 : 1);
    }
}

TEST_P(TextField, GrowsWithItsPlaceholderWithoutABackground) {
    Doc d("TextField", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("background", itemValue(nullptr));
    EXPECT_EQ(d.num("", "width"), 16);
    d.set("placeholderText", text(u"Search"));
    EXPECT_NEAR(d.num("", "width"), 6 * 8.4 + 16, 1e-9);
    ZFont font;
    font.pixelSize = 20; // the placeholder takes the control's font, and grows with it
    d.set("font", v(font));
    EXPECT_NEAR(d.num("", "width"), 6 * 12 + 16, 1e-9);
    EXPECT_NEAR(d.num("", "height"), 24 + 12, 1e-9);
}
