// The value inputs: Slider, RangeSlider, SpinBox, Dial and Tumbler. Their compiled units as the
// plugin hands them out (counts, constants, which functions run interpreted), then each
// document's geometry, colours and states through the scene, with the binding tables and
// without them.
#include "documentfixture.h"

#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekregistration.h"
#include "ze/zfile.h"
#include "ze/tavo/ztavopalette.h"
#include "ze/tavo/ztavovalues.h"
#include "ze/zresource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

using namespace docs;

namespace {
// Checks five value controls, first as compiled units, then as live scenes. The unit tests take a
// record from unitOf and compare its counts, constants and binding table with a UnitCase. The
// scene tests create a control in a Doc, change inputs such as value, orientation or focus, and
// read positions, palette roles and the names a binding read. Tables are often run against a
// single document, so state carries over from row to row unless the row sets it again. Expected
// geometry is written as the arithmetic behind it, which makes the paddings and sizes traceable.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Returns the record itself, not an opened view, because the binding table hangs on the record.
// The caller uses it after `load` is gone, so the record must not belong to that document. Null
// means that no hook answered.
const ZDekPrivate::PrecompiledUnit *unitOf(const std::string &document) {
    Doc load(document.c_str(), true); // imports the module, so that its hook is registered
    for (auto hook : ZDekPrivate::unitCacheHooks())
        if (const auto *u = hook(ZUrl::fromUtf8("zrc:/ze/imports/ZeTavo/Controls/Ostel/" + document + ".dek")))
            return u;
    return nullptr;
}

// What one unit must contain. `functions` counts native and interpreted functions together,
// `interpreted` holds the indexes that have no entry in the binding table, and `results` has one
// letter per entry in table order, so its length is `functions` less the size of `interpreted`.
struct UnitCase {
    const char *document;
    uint32_t strings, objects, functions, lookups;
    std::vector<uint64_t> constants;
    std::set<intptr_t> interpreted;
    std::string results; // per native function: d number, i integer, b boolean, s string, v variant,
                         // o object pointer, c component pointer
};
} // namespace

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(Slider);
ZE_DOCUMENT_SUITE(RangeSlider);
ZE_DOCUMENT_SUITE(SpinBox);
ZE_DOCUMENT_SUITE(Dial);
ZE_DOCUMENT_SUITE(Tumbler);
// For tests that span several controls or state a rule which isn't tied to one of them.
ZE_DOCUMENT_SUITE(ValueDocuments);

TEST(ValueUnits, CountsConstantsAndInterpretedFunctions) {
    using dek::unit::encodeDouble;
    using dek::unit::encodeInteger;
    // Take Tumbler: 15 functions less the interpreted 3, 4, 5, 12 and 14 leave ten entries, so
    // "dds" belongs to functions 0 to 2, "iiv" to 6 to 8, "c" to 9 and "ddd" to 10, 11 and 13. The
    // grouping of the letters is for reading; the strings are joined. A function that turns native
    // must leave `interpreted` and gain a letter at its place.
    const UnitCase cases[] = {
        {"Slider", 61, 5, 20, 120, {encodeDouble(6), encodeDouble(28), encodeDouble(3)}, {},
         "ddddd" "vdv" "dddddd" "v" "dddd" "v"},
        {"RangeSlider", 63, 9, 27, 200, {encodeDouble(6), encodeDouble(28), encodeDouble(3)}, {},
         "ddddd" "vdv" "ddd" "vdv" "dddddd" "vd" "dddd" "v"},
        {"SpinBox", 98, 14, 42, 183, {encodeDouble(2), encodeDouble(6), encodeDouble(40), encodeDouble(140)}, {4},
         "dddd" "ii" "sb" "vvvv" "ii" "boi" "ddbv" "ddv" "dddv" "dddv" "ddv" "dddv" "vv"},
        {"Dial", 64, 6, 15, 81,
         {encodeDouble(184), encodeDouble(14), encodeDouble(10), encodeDouble(0.3), encodeDouble(0.4)},
         {2, 3, 4, 5, 6}, "dddd" "v" "ddddd"},
        {"Tumbler", 70, 5, 15, 62, {encodeDouble(60), encodeDouble(200), encodeInteger(1)}, {3, 4, 5, 12, 14},
         "dds" "iiv" "c" "ddd"},
    };
    for (const UnitCase &c : cases) {
        SCOPED_TRACE(c.document);
        const ZDekPrivate::PrecompiledUnit *u = unitOf(c.document);
        // The header is copied from this record next, so a missing unit has to end the test here.
        ASSERT_NE(u, nullptr);
        dek::unit::UnitHeader header;
        std::memcpy(&header, u->unit, sizeof header);
        auto view = ZDekUnitView::open(static_cast<const uint8_t *>(u->unit), header.unitSize);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->flags(), 0x23u);
        EXPECT_EQ(view->stringCount(), c.strings);
        EXPECT_EQ(view->objectCount(), c.objects);
        EXPECT_EQ(view->functionCount(), c.functions);
        EXPECT_EQ(view->lookupCount(), c.lookups);
        std::vector<uint64_t> constants;
        // Compared in encoded form, which keeps an integer constant apart from a double: Tumbler's
        // last constant must match the integer encoding.
        for (uint32_t i = 0; i < view->constantCount(); ++i) constants.push_back(view->constant(i));
        EXPECT_EQ(constants, c.constants);
        // The binding table: every other function, in ascending order, then the terminator.
        std::vector<intptr_t> expected, got;
        // Collects the indexes the table should hold, those not listed as interpreted, in
        // ascending order. Comparing whole lists catches a missing, an extra and a misplaced entry
        // alike.
        for (intptr_t f = 0; f < intptr_t(c.functions); ++f)
            if (!c.interpreted.count(f)) expected.push_back(f);
        std::string results;
        // `e` is declared outside the loop because it is needed afterwards, when it stands on the
        // terminator.
        const ZDekPrivate::AOTBindingEntry *e = u->aotCompiledFunctions;
        for (; e->functionPtr; ++e) {
            got.push_back(e->functionIndex);
            // A return type may have no name; the empty string then becomes '?', as does any type
            // not listed. No expected string contains '?', so an unforeseen type fails the
            // comparison below.
            const std::string name = e->returnType.name() ? e->returnType.name() : "";
            results += name == "double" ? 'd' : name == "int" ? 'i' : name == "bool" ? 'b' : name == "ZString" ? 's'
                     : name == "ZVariant" ? 'v' : name == "ZObject*" ? 'o' : name == "ZDekComponent*" ? 'c' : '?';
            EXPECT_EQ(e->argumentTypes.size, 0);
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(results, c.results);
        EXPECT_STREQ(e->returnType.name(), "void"); // the terminator
    }
}

// The sources the module serves: the three longest compressed, each reading back as written.
TEST(ValueUnits, SourcesServedCompressedOrPlain) {
    // Loaded for its side effect: the module's resources are looked up by path below.
    Doc load("Slider", true);
    struct Row {
        const char *document;
        bool compressed;
    } rows[] = {{"Slider", true}, {"RangeSlider", true}, {"SpinBox", true}, {"Dial", false}, {"Tumbler", false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.document);
        const std::string path = std::string("/ze/imports/ZeTavo/Controls/Ostel/") + r.document + ".dek";
        // The stat tells how the bytes are stored, while the read further down gives the plain
        // source in both cases. That is why one comparison serves compressed and plain entries.
        auto info = zResourceStat(path);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->compressed, r.compressed);
        std::optional<std::string> source =
            zReadFile(std::string(ZE_TEST_SOURCE_DIR) + "/imports/ZeTavo/Controls/Ostel/" + r.document + ".dek");
        auto bytes = zResourceRead(path);
        ASSERT_TRUE(bytes);
        // If the source file can't be read, the expected text is empty and a served document fails
        // the comparison.
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), source.value_or(""));
    }
}

namespace {
int orientation(const char *key) { return enumValue("Ze", "Orientation", key); }

// Expects `got` to be `want`, not-a-number included.
} // namespace

// Groove, fill and handle of a slider 200 by 40 (horizontal) or 40 by 200 (vertical) at a quarter
// of its range: the available length is 188, the handle 28.
TEST_P(Slider, GeometryByOrientationAndMirroring) {
    // With padding 6 the groove is 200 - 12 = 188 long and the handle travels 188 - 28 = 160, so a
    // quarter puts it at 6 + 40 = 46. Mirrored it stands at 6 + 120 = 126. A vertical slider grows
    // upwards, so its handle is at 126 as well and its fill starts at 0.75 * 188 = 141. The groove
    // lies centred across the handle: 6 + (28 - 6) / 2 = 17.
    struct Row {
        bool vertical, mirrored;
        double width, height;
        double handleX, handleY, grooveX, grooveY, grooveWidth, grooveHeight, scale;
        double fillY, fillWidth, fillHeight;
    } rows[] = {
        {false, false, 200, 40, 6 + 0.25 * 160, 6, 6, 17, 188, 6, 1, 0, 0.25 * 188, 6},
        {false, true, 200, 40, 6 + 0.75 * 160, 6, 6, 17, 188, 6, -1, 0, 0.25 * 188, 6},
        {true, false, 40, 200, 6, 6 + 0.75 * 160, 17, 6, 6, 188, 1, 0.75 * 188, 6, 0.25 * 188},
        {true, true, 40, 200, 6, 6 + 0.75 * 160, 17, 6, 6, 188, 1, 0.75 * 188, 6, 0.25 * 188},
    };
    Doc d("Slider", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    // Set once; the rows change only orientation and mirroring, and the value has to survive both.
    d.set("value", v(0.25));
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.vertical ? "vertical" : "horizontal") +
                     (r.mirrored ? " mirrored" : ""));
        d.set("orientation", v(orientation(r.vertical ? "Vertical" : "Horizontal")));
        d.set("mirrored", v(r.mirrored));
        // The implicit size follows the orientation: groove length against handle plus padding.
        EXPECT_EQ(d.num("", "implicitWidth"), r.width);
        EXPECT_EQ(d.num("", "implicitHeight"), r.height);
        EXPECT_EQ(d.num("handle", "x"), r.handleX);
        EXPECT_EQ(d.num("handle", "y"), r.handleY);
        EXPECT_EQ(d.num("handle", "radius"), 14);
        EXPECT_EQ(d.num("background", "x"), r.grooveX);
        EXPECT_EQ(d.num("background", "y"), r.grooveY);
        EXPECT_EQ(d.num("background", "width"), r.grooveWidth);
        EXPECT_EQ(d.num("background", "height"), r.grooveHeight);
        // Mirroring flips the groove by a negative scale instead of moving the fill, so the fill
        // keeps its x of 0 and its width of 47 in both horizontal rows. A vertical groove isn't
        // flipped.
        EXPECT_EQ(d.num("background", "scale"), r.scale);
        // The fill is the groove's first child, so its position is relative to the groove, not to
        // the slider.
        EXPECT_EQ(d.num("background/0", "x"), 0);
        EXPECT_EQ(d.num("background/0", "y"), r.fillY);
        EXPECT_EQ(d.num("background/0", "width"), r.fillWidth);
        EXPECT_EQ(d.num("background/0", "height"), r.fillHeight);
    }
}

// Values outside the range end at the same places as 0 and 1: the handle's x runs from 6 to 6 +
// 188 - 28 = 166, while the fill covers the full 188 at the top.
TEST_P(Slider, HandleTravelsTheWholeGroove) {
    struct Row {
        double value, x, fillWidth;
    } rows[] = {{0, 6, 0}, {1, 6 + 188 - 28, 188}, {-1, 6, 0}, {2, 166, 188}}; // the template clamps
    Doc d("Slider", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("value ") + std::to_string(r.value));
        d.set("value", v(r.value));
        EXPECT_EQ(d.num("handle", "x"), r.x);
        EXPECT_EQ(d.num("handle", "y"), 6);
        EXPECT_EQ(d.num("background/0", "width"), r.fillWidth);
    }
    // A wider slider lengthens the groove and the handle's travel.
    d.set("width", v(300.0));
    EXPECT_EQ(d.num("background", "width"), 288);
    EXPECT_EQ(d.num("handle", "x"), 6 + 288 - 28);
    // A padding that is not a number reaches the handle and the groove.
    d.set("leftPadding", v(kNan));
    EXPECT_TRUE(std::isnan(d.num("handle", "x")));
    EXPECT_TRUE(std::isnan(d.num("background", "x")));
}

// Each direction takes the larger of the handle and groove terms plus padding: 50 + 12 = 62 high,
// 220 + 12 = 232 wide. At 62 high the available height equals the handle's 50, so the handle sits
// right at the padding.
TEST_P(Slider, ImplicitSizeFollowsTheHandle) {
    Doc d("Slider", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("handle", "implicitHeight", v(50.0));
    EXPECT_EQ(d.num("", "implicitHeight"), 62); // the handle term wins over the groove's 6
    EXPECT_EQ(d.num("handle", "y"), 6 + (50 - 50) / 2.0);
    d.set("handle", "implicitWidth", v(220.0));
    EXPECT_EQ(d.num("", "implicitWidth"), 232);
    d.set("padding", v(-0.0));
    d.set("handle", "implicitWidth", v(-0.0));
    d.set("background", "implicitWidth", v(-0.0));
    // Equality can't tell -0 from +0, so the sign bit is tested. The maximum of the two has to be
    // +0, whichever order the terms come in.
    EXPECT_FALSE(std::signbit(d.num("", "implicitWidth"))); // -0 + -0 + -0 against -0 + +0 + +0
}

// Pressing decides the fill colour alone. For the border, focus comes first, then `enabled`: a
// focused, disabled handle still has "highlight" at width 2, and "midlight" shows when it is
// disabled without focus.
TEST_P(Slider, HandleColoursAndBorder) {
    struct Row {
        bool pressed, visualFocus, enabled;
        const char *color, *border;
        double borderWidth;
    } rows[] = {
        {false, false, true, "window", "mid", 1},    {true, false, true, "light", "mid", 1},
        {false, false, false, "window", "midlight", 1}, {false, true, false, "window", "highlight", 2},
        {true, true, true, "light", "highlight", 2},
    };
    Doc d("Slider", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("pressed ") + std::to_string(r.pressed) +
                     " focus " + std::to_string(r.visualFocus) + " enabled " + std::to_string(r.enabled));
        d.set("pressed", v(r.pressed));
        d.set("visualFocus", v(r.visualFocus));
        d.set("enabled", v(r.enabled));
        EXPECT_EQ(d.role("handle", "color"), r.color);
        EXPECT_EQ(d.role("handle/border", "color"), r.border);
        EXPECT_EQ(d.num("handle/border", "width"), r.borderWidth);
        // Groove and fill are checked in every row to show that neither press, focus nor `enabled`
        // touches them.
        EXPECT_EQ(d.role("background", "color"), "midlight");
        EXPECT_EQ(d.role("background/0", "color"), "dark");
    }
}

// The test for orientation comes before the read of `mirrored`, so a vertical groove doesn't
// depend on mirroring and isn't evaluated again when it changes.
TEST_P(Slider, MirroredIsReadOnlyForAHorizontalGroove) {
    Doc d("Slider", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(std::string(vertical ? "vertical" : "horizontal"));
        d.set("orientation", v(orientation(vertical ? "Vertical" : "Horizontal")));
        std::vector<std::string> read = d.membersRead("background");
        EXPECT_EQ(std::count(read.begin(), read.end(), "mirrored"), vertical ? 0 : 1);
        EXPECT_EQ(std::count(read.begin(), read.end(), "horizontal"), 7); // every groove binding but the colour
    }
}

// Two handles at their nodes' positions and the fill between them, 3 clear of each handle's
// centre, in a range slider 200 by 40 (or 40 by 200): groove 188 long.
TEST_P(RangeSlider, HandlesAndInsetFill) {
    // In the second row the fill starts at 0.25 * 188 + 3 = 50 and is 94 - 47 - 6 = 41 wide. With
    // both handles at one place the two insets remain and the width is -6. Vertically the fill
    // starts at the second handle, the upper one: 0.5 * 188 + 3 = 97 in the last row. Mirroring
    // swaps the handle positions but leaves the fill's own numbers, since the groove is flipped by
    // its scale.
    struct Row {
        bool vertical, mirrored;
        double first, second;
        double firstX, firstY, secondX, secondY, fillX, fillY, fillWidth, fillHeight, scale;
    } rows[] = {
        {false, false, 0, 1, 6, 6, 166, 6, 3, 0, 182, 6, 1},
        {false, false, 0.25, 0.5, 6 + 40, 6, 6 + 80, 6, 0.25 * 188 + 3, 0, 0.5 * 188 - 0.25 * 188 - 6, 6, 1},
        {false, false, 0.5, 0.5, 86, 6, 86, 6, 0.5 * 188 + 3, 0, -6, 6, 1}, // not raised to 0
        {false, true, 0, 1, 166, 6, 6, 6, 3, 0, 182, 6, -1},
        {true, false, 0, 1, 6, 166, 6, 6, 0, 3, 6, 182, 1},
        {true, true, 0.25, 0.5, 6, 6 + 120, 6, 6 + 80, 0, 0.5 * 188 + 3, 6, 0.5 * 188 - 0.25 * 188 - 6, 1},
    };
    Doc d("RangeSlider", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.vertical ? "vertical" : "horizontal") +
                     (r.mirrored ? " mirrored " : " ") + std::to_string(r.first) + "-" + std::to_string(r.second));
        d.set("orientation", v(orientation(r.vertical ? "Vertical" : "Horizontal")));
        d.set("mirrored", v(r.mirrored));
        // Within the table a new first value never exceeds the second value left by the row
        // before, so the pair doesn't cross between the two calls. Keep this in mind when adding
        // or reordering rows.
        d.set("first", "value", v(r.first));
        d.set("second", "value", v(r.second));
        EXPECT_EQ(d.num("", "implicitWidth"), r.vertical ? 40 : 200);
        EXPECT_EQ(d.num("", "implicitHeight"), r.vertical ? 200 : 40);
        EXPECT_EQ(d.num("first/handle", "x"), r.firstX);
        EXPECT_EQ(d.num("first/handle", "y"), r.firstY);
        EXPECT_EQ(d.num("second/handle", "x"), r.secondX);
        EXPECT_EQ(d.num("second/handle", "y"), r.secondY);
        EXPECT_EQ(d.num("background", "scale"), r.scale);
        EXPECT_EQ(d.num("background/0", "x"), r.fillX);
        EXPECT_EQ(d.num("background/0", "y"), r.fillY);
        EXPECT_EQ(d.num("background/0", "width"), r.fillWidth);
        EXPECT_EQ(d.num("background/0", "height"), r.fillHeight);
        EXPECT_EQ(d.num("background/0", "radius"), 0); // square corners
    }
    // The handles are drawn by the slider.
    EXPECT_EQ(objectOf(d.get("first/handle", "parent")), d.root);
    EXPECT_EQ(objectOf(d.get("second/handle", "parent")), d.root);
}

// The rows give the handles different states, so a binding that looked at the wrong node would
// show. Row three presses the second while the first has focus; row four focuses the second on a
// disabled slider, where the first falls to "midlight".
TEST_P(RangeSlider, EachHandleHasItsOwnPressAndFocus) {
    struct Row {
        bool firstPressed, secondPressed, firstFocus, secondFocus, enabled;
        const char *firstColor, *secondColor, *firstBorder, *secondBorder;
    } rows[] = {
        {false, false, false, false, true, "window", "window", "mid", "mid"},
        {true, false, false, false, true, "light", "window", "mid", "mid"},
        {false, true, true, false, true, "window", "light", "highlight", "mid"},
        {false, false, false, true, false, "window", "window", "midlight", "highlight"},
    };
    Doc d("RangeSlider", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("pressed ") + std::to_string(r.firstPressed) +
                     std::to_string(r.secondPressed) + " focus " + std::to_string(r.firstFocus) +
                     std::to_string(r.secondFocus) + " enabled " + std::to_string(r.enabled));
        d.set("first", "pressed", v(r.firstPressed));
        d.set("second", "pressed", v(r.secondPressed));
        d.set("first/handle", "activeFocus", v(r.firstFocus));
        d.set("second/handle", "activeFocus", v(r.secondFocus));
        d.set("enabled", v(r.enabled));
        d.set("visualFocus", v(true)); // the control's own focus plays no part
        EXPECT_EQ(d.role("first/handle", "color"), r.firstColor);
        EXPECT_EQ(d.role("second/handle", "color"), r.secondColor);
        EXPECT_EQ(d.role("first/handle/border", "color"), r.firstBorder);
        EXPECT_EQ(d.role("second/handle/border", "color"), r.secondBorder);
        EXPECT_EQ(d.num("first/handle/border", "width"), r.firstFocus ? 2 : 1);
        EXPECT_EQ(d.num("second/handle/border", "width"), r.secondFocus ? 2 : 1);
        EXPECT_EQ(d.role("background/0", "color"), "dark");
    }
    // Goes with the forced visualFocus above: the colours don't react to it, and here the handle's
    // bindings don't even read it.
    std::vector<std::string> read = d.membersRead("first/handle");
    EXPECT_EQ(std::count(read.begin(), read.end(), "visualFocus"), 0);
}

// The second handle gives 60 + 12 = 72. The first, raised to 70, then wins with 82 although the
// second still stands at 60, so both are compared, not just one.
TEST_P(RangeSlider, ImplicitSizeTakesTheLargestHandle) {
    Doc d("RangeSlider", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("second/handle", "implicitHeight", v(60.0));
    EXPECT_EQ(d.num("", "implicitHeight"), 72);
    d.set("first/handle", "implicitHeight", v(70.0));
    EXPECT_EQ(d.num("", "implicitHeight"), 82);
    d.set("first/handle", "implicitWidth", v(kNan));
    EXPECT_TRUE(std::isnan(d.num("", "implicitWidth")));
    // Put back to a number before positions are checked, so that the NaN width can't reach them.
    d.set("first/handle", "implicitWidth", v(28.0));
    // A node moved by its own value moves only its handle.
    d.set("first", "value", v(0.5));
    EXPECT_EQ(d.num("second/handle", "x"), 6 + 188 - 28);
}

// Each side's padding is the control's padding plus the width of the button on that side: 5 + 40 =
// 45 for the down button and 5 + 50 = 55 for the up button. Mirroring swaps the sides. A removed
// button adds nothing, which leaves the bare 5.
TEST_P(SpinBox, PaddingsMakeRoomForTheButtons) {
    struct Row {
        bool mirrored, upIndicator;
        double padding, upWidth, downWidth, left, right;
    } rows[] = {
        {false, true, 0, 40, 40, 40, 40},  {false, true, 5, 50, 40, 45, 55}, {true, true, 5, 50, 40, 55, 45},
        {false, false, 5, 50, 40, 45, 5},  {true, false, 5, 50, 40, 5, 45},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("mirrored ") + std::to_string(r.mirrored) +
                     " up indicator " + std::to_string(r.upIndicator) + " padding " + std::to_string(r.padding));
        // A new document per row, because a removed indicator would be missing for the rows after
        // it.
        Doc d("SpinBox", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("padding", v(r.padding));
        d.set("mirrored", v(r.mirrored));
        d.set("up/indicator", "width", v(r.upWidth));
        d.set("down/indicator", "width", v(r.downWidth));
        // Comes after the widths are set, since the path to the up indicator leads nowhere once it
        // is removed.
        if (!r.upIndicator) d.set("up", "indicator", itemValue(nullptr));
        EXPECT_EQ(d.num("", "leftPadding"), r.left);
        EXPECT_EQ(d.num("", "rightPadding"), r.right);
        // The editor's own implicit width and both paddings make the implicit width.
        double editor = d.num("contentItem", "implicitWidth");
        EXPECT_EQ(d.num("", "implicitWidth"), std::max(140.0, editor + r.left + r.right));
    }
}

TEST_P(SpinBox, ImplicitSizeFollowsTheEditorText) {
    Doc d("SpinBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    // The range is widened first, because a value above `to` would be cut back to it and the text
    // would stay short.
    d.set("to", v(2000000000));
    double shortText = d.num("contentItem", "implicitWidth");
    EXPECT_EQ(d.num("", "implicitWidth"), 140); // "0" fits the background's 140
    d.set("value", v(1234567890));
    double longText = d.num("contentItem", "implicitWidth");
    EXPECT_GT(longText, shortText);
    EXPECT_EQ(d.get("contentItem", "text").value<ZString>(), ZString::fromUtf8("1234567890"));
    EXPECT_EQ(d.num("", "implicitWidth"), std::max(140.0, longText + 80));
    // The template's implicitContentWidth plays no part.
    d.set("background", "implicitWidth", v(0.0));
    EXPECT_EQ(d.num("", "implicitWidth"), longText + 80);
    // The buttons' heights enter bare; a term that is not a number wins.
    EXPECT_EQ(d.num("", "implicitHeight"), std::max(40.0, d.num("contentItem", "implicitHeight")));
    d.set("up/indicator", "implicitHeight", v(90.0));
    EXPECT_EQ(d.num("", "implicitHeight"), 90);
    d.set("down/indicator", "implicitHeight", v(kNan));
    EXPECT_TRUE(std::isnan(d.num("", "implicitHeight")));
}

TEST_P(SpinBox, ValidatorSpansTheRange) {
    // The validator takes the smaller end as bottom and the larger as top, so a reversed range of
    // 99 to 0 still gives 0 and 99. The last row covers the whole of int; its lower end is written
    // as a subtraction because the literal 2147483648 doesn't fit an int.
    struct Row {
        int from, to, bottom, top;
    } rows[] = {{0, 99, 0, 99}, {99, 0, 0, 99}, {5, 5, 5, 5}, {-2147483647 - 1, 2147483647, -2147483647 - 1, 2147483647}};
    Doc d("SpinBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.from) + " to " +
                     std::to_string(r.to));
        d.set("from", v(r.from));
        d.set("to", v(r.to));
        EXPECT_EQ(d.num("validator", "bottom"), r.bottom);
        EXPECT_EQ(d.num("validator", "top"), r.top);
    }
    // A value is kept within the range.
    d.set("from", v(0));
    d.set("to", v(50));
    d.set("value", v(500));
    EXPECT_EQ(d.num("", "value"), 50);
    EXPECT_EQ(d.get("contentItem", "text").value<ZString>(), ZString::fromUtf8("50"));
    d.set("value", v(-3));
    EXPECT_EQ(d.num("", "value"), 0);
    // The editor uses the spin box's validator; its locale follows the control's.
    EXPECT_EQ(objectOf(d.get("contentItem", "validator")), d.at("validator"));
    EXPECT_EQ(d.get("validator", "locale").value<ZString>(), ZString::fromUtf8("C"));
    d.set("locale", v(ZLocale{ZString::fromUtf8("de_DE")}));
    EXPECT_EQ(d.get("validator", "locale").value<ZString>(), ZString::fromUtf8("de_DE"));
}

TEST_P(SpinBox, EditorStates) {
    Doc d("SpinBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    // The editor is read-only until the control is editable, so this must be read before the
    // property is set.
    EXPECT_TRUE(d.flag("contentItem", "readOnly"));
    d.set("editable", v(true));
    EXPECT_FALSE(d.flag("contentItem", "readOnly"));
    EXPECT_EQ(d.role("contentItem", "color"), "text");
    EXPECT_EQ(d.role("contentItem", "selectionColor"), "highlight");
    EXPECT_EQ(d.role("contentItem", "selectedTextColor"), "highlightedText");
    EXPECT_EQ(d.num("contentItem", "horizontalAlignment"), enumValue("Ze", "AlignmentFlag", "AlignHCenter"));
    EXPECT_EQ(d.num("contentItem", "verticalAlignment"), enumValue("Ze", "AlignmentFlag", "AlignVCenter"));
    // An arbitrary number, to show that the hints are passed through unchanged.
    d.set("inputMethodHints", v(7));
    EXPECT_EQ(d.num("contentItem", "inputMethodHints"), 7);
    // clip only while the editor is narrower than its text needs.
    double needed = d.num("contentItem", "implicitWidth");
    d.set("contentItem", "width", v(needed - 1));
    EXPECT_TRUE(d.flag("contentItem", "clip"));
    d.set("contentItem", "width", v(needed));
    EXPECT_FALSE(d.flag("contentItem", "clip"));
    d.set("contentItem", "width", v(kNan));
    EXPECT_FALSE(d.flag("contentItem", "clip"));
    // The focus frame covers the editor and shows with the control's active focus.
    d.set("contentItem", "width", v(70.0));
    d.set("contentItem", "height", v(30.0));
    EXPECT_EQ(d.num("contentItem/0", "width"), 70);
    EXPECT_EQ(d.num("contentItem/0", "height"), 30);
    EXPECT_EQ(d.num("contentItem/0/border", "width"), 2);
    EXPECT_EQ(d.role("contentItem/0/border", "color"), "highlight");
    // Checked before and after the focus is given: the frame keeps its size and colour throughout,
    // and only its visibility changes.
    EXPECT_FALSE(d.flag("contentItem/0", "visible"));
    d.set("activeFocus", v(true));
    EXPECT_TRUE(d.flag("contentItem/0", "visible"));
    // The background: base while enabled, button while not; its border button in both.
    EXPECT_EQ(d.role("background", "color"), "base");
    EXPECT_EQ(d.role("background/border", "color"), "button");
    d.set("enabled", v(false));
    EXPECT_EQ(d.role("background", "color"), "button");
    EXPECT_EQ(d.role("background/border", "color"), "button");
}

// The buttons of a spin box 200 by 40 (60 high in the last rows): the up button at the trailing
// edge, the down button at the leading one, each with bars 40 / 3 long and 2 thick.
TEST_P(SpinBox, IndicatorsAndSigns) {
    // The trailing button starts at 200 - 40 = 160. A bar is 40 / 3 long and centred: its x is (40
    // - 13.33) / 2 and its y is (40 - 2) / 2 = 19, or 29 at height 60. The long decimals are the
    // doubles this arithmetic rounds to, since the checks are exact; that is why ...332 and ...334
    // both occur.
    struct Row {
        bool mirrored;
        double height, upX, downX, barY, verticalBarY;
    } rows[] = {
        {false, 40, 160, 0, 19, 13.333333333333332},
        {true, 40, 0, 160, 19, 13.333333333333332},
        {false, 60, 160, 0, 29, 23.333333333333332},
    };
    Doc d("SpinBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("width", v(200.0));
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("mirrored ") + std::to_string(r.mirrored) +
                     " height " + std::to_string(r.height));
        d.set("mirrored", v(r.mirrored));
        d.set("height", v(r.height));
        EXPECT_EQ(d.num("up/indicator", "x"), r.upX);
        EXPECT_EQ(d.num("down/indicator", "x"), r.downX);
        for (const char *indicator : {"up/indicator", "down/indicator"}) {
            SCOPED_TRACE(indicator);
            // The buttons take the control's height but keep their width of 40, so the rows with
            // height 60 stretch them without moving them apart.
            EXPECT_EQ(d.num(indicator, "height"), r.height);
            EXPECT_EQ(d.num(indicator, "width"), 40);
            EXPECT_EQ(objectOf(d.get(indicator, "parent")), d.root);
            EXPECT_EQ(d.num(std::string(indicator) + "/0", "width"), 13.333333333333334);
            EXPECT_EQ(d.num(std::string(indicator) + "/0", "height"), 2);
            EXPECT_EQ(d.num(std::string(indicator) + "/0", "x"), 13.333333333333332);
            EXPECT_EQ(d.num(std::string(indicator) + "/0", "y"), r.barY);
        }
        // The plus's second bar: a third of the indicator's width, not of its height.
        EXPECT_EQ(d.num("up/indicator/1", "width"), 2);
        EXPECT_EQ(d.num("up/indicator/1", "height"), 13.333333333333334);
        EXPECT_EQ(d.num("up/indicator/1", "x"), 19);
        EXPECT_EQ(d.num("up/indicator/1", "y"), r.verticalBarY);
    }
    // The path helper reaches one child at a time, so the item itself is needed to count its
    // children.
    auto *down = dynamic_cast<ZTavoItem *>(d.at("down/indicator"));
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->childItems().size(), 1u); // a minus has one bar
}

TEST_P(SpinBox, PressedAndDisabledColours) {
    // A press darkens its own button and leaves the other. Disabling changes the bars instead:
    // they go from "buttonText" to "mid" while the buttons keep "button".
    struct Row {
        bool upPressed, downPressed, enabled;
        const char *up, *down, *bar;
    } rows[] = {
        {false, false, true, "button", "button", "buttonText"},
        {true, false, true, "mid", "button", "buttonText"},
        {false, true, true, "button", "mid", "buttonText"},
        {false, false, false, "button", "button", "mid"},
    };
    Doc d("SpinBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("up ") + std::to_string(r.upPressed) +
                     " down " + std::to_string(r.downPressed) + " enabled " + std::to_string(r.enabled));
        d.set("up", "pressed", v(r.upPressed));
        d.set("down", "pressed", v(r.downPressed));
        d.set("enabled", v(r.enabled));
        EXPECT_EQ(d.role("up/indicator", "color"), r.up);
        EXPECT_EQ(d.role("down/indicator", "color"), r.down);
        for (const char *bar : {"up/indicator/0", "up/indicator/1", "down/indicator/0"})
            EXPECT_EQ(d.role(bar, "color"), r.bar) << bar;
    }
}

namespace {
// Both transforms hang on the handle, so this finds nothing once the handle has been removed from
// the dial. Tests therefore fetch the pointers first.
ZObject *transformOf(const Doc &d, const char *kind) { return findByClass(d.at("handle"), kind); }
} // namespace

// The dial's handle: centred on the background, moved out by 0.4 of the smaller background side
// less half its height, turned about its centre by the dial's angle.
TEST_P(Dial, HandlePlacementAndRotation) {
    // The handle is 14 by 10, so on a 184 square it sits at (184 - 14) / 2 = 85 and (184 - 10) / 2
    // = 87. The shift is 0.4 of the smaller side, upwards, plus half the handle's height: -73.6 +
    // 5. At 100 by 184 the width decides, giving -40 + 5. A NaN width spoils x and the shift, but
    // not y.
    struct Row {
        double backgroundWidth, backgroundHeight, x, y, translateY;
    } rows[] = {
        {184, 184, 85, 87, -73.60000000000001 + 5},
        {100, 184, 43, 87, -40 + 5},
        {184, 90, 85, 40, -36 + 5},
        {kNan, 184, kNan, 87, kNan},
    };
    Doc d("Dial", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    ZObject *translate = transformOf(d, "Translate"), *rotation = transformOf(d, "Rotation");
    ASSERT_NE(translate, nullptr);
    ASSERT_NE(rotation, nullptr);
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("background ") +
                     std::to_string(r.backgroundWidth) + " by " + std::to_string(r.backgroundHeight));
        d.set("background", "width", v(r.backgroundWidth));
        d.set("background", "height", v(r.backgroundHeight));
        expectSameNumber(d.num("handle", "x"), r.x, "x");
        expectSameNumber(d.num("handle", "y"), r.y, "y");
        expectSameNumber(translate->property("y").value<double>(), r.translateY, "translate y");
        ZVector3D origin = rotation->property("origin").value<ZVector3D>();
        // The origin is half the handle's own 14 by 10, so it stays the same while the background
        // changes.
        EXPECT_EQ(origin.x, 7);
        EXPECT_EQ(origin.y, 5);
    }
    // The rotation follows the dial's angle, which follows its value.
    EXPECT_EQ(rotation->property("angle").value<double>(), -140);
    d.set("value", v(0.5));
    EXPECT_EQ(rotation->property("angle").value<double>(), 0);
    d.set("value", v(1.0));
    EXPECT_EQ(rotation->property("angle").value<double>(), 140);
    EXPECT_EQ(d.num("background", "progress"), 1);
    d.set("startAngle", v(-90.0));
    EXPECT_EQ(d.num("background", "startAngle"), -90);
    EXPECT_EQ(d.num("background", "endAngle"), 140);
    // Without a handle: no origin and no handle term.
    d.set("background", "width", v(184.0));
    d.set("background", "height", v(184.0));
    d.set("handle", itemValue(nullptr));
    ZVector3D origin = rotation->property("origin").value<ZVector3D>();
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(translate->property("y").value<double>(), -73.60000000000001);
}

TEST_P(Dial, FocusAndEnabledColourArcAndHandle) {
    // Colour and opacity are independent: focus picks the role and `enabled` the opacity, so a
    // focused but disabled dial is "highlight" at 0.3. Arc and handle must agree in both.
    struct Row {
        bool visualFocus, enabled;
        const char *role;
        double opacity;
    } rows[] = {{false, true, "dark", 1}, {true, true, "highlight", 1}, {true, false, "highlight", 0.3},
                {false, false, "dark", 0.3}};
    Doc d("Dial", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("focus ") + std::to_string(r.visualFocus) +
                     " enabled " + std::to_string(r.enabled));
        d.set("visualFocus", v(r.visualFocus));
        d.set("enabled", v(r.enabled));
        EXPECT_EQ(d.role("background", "color"), r.role);
        EXPECT_EQ(d.role("handle", "color"), r.role);
        EXPECT_DOUBLE_EQ(d.num("background", "opacity"), r.opacity);
        EXPECT_DOUBLE_EQ(d.num("handle", "opacity"), r.opacity);
    }
    EXPECT_EQ(d.get("handle", "source").value<ZUrl>().toString(),
              ZString::fromUtf8("zrc:/ze/imports/ZeTavo/Controls/Ostel/images/dial-indicator.png"));
    EXPECT_EQ(d.get("handle", "defaultColor").value<ZColor>(), ZColor::fromString(u"#353637"));
}

TEST_P(Dial, ImplicitSizeFollowsTheBackground) {
    Doc d("Dial", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    EXPECT_EQ(d.num("", "implicitWidth"), 184);
    // The inset is added to the background's term: 120 + 4 = 124. A content item 150 wide then
    // exceeds it, so the larger term is taken, not the sum.
    d.set("background", "implicitWidth", v(120.0));
    d.set("leftInset", v(4.0));
    EXPECT_EQ(d.num("", "implicitWidth"), 124);
    d.set("contentItem", itemValue(sizedItem(d.root, 150, 10)));
    EXPECT_EQ(d.num("", "implicitWidth"), 150);
}

namespace {
// The delegate instances the tumbler's view made, in model order.
std::vector<ZTavoItem *> delegates(const Doc &d) {
    // If the content item isn't an item, the list is empty, so callers check its size before they
    // index it.
    auto *view = dynamic_cast<ZTavoItem *>(d.at("contentItem"));
    return view ? view->childItems() : std::vector<ZTavoItem *>{};
}
} // namespace

TEST_P(Tumbler, PathRunsDownTheMiddle) {
    // A delegate is the height divided by the visible count, 200 / 5 = 40. The path starts half a
    // delegate above the view at -20 and ends half a delegate below it at 220. Dividing by zero
    // isn't caught: 200 / 0 gives infinity and 0 / 0 NaN. The end is NaN where the delegate is
    // infinite, so it isn't simply the height plus half a delegate, which would be infinite.
    struct Row {
        double height;
        int visible;
        double delegateHeight, startY, lineY;
    } rows[] = {
        {200, 5, 40, -20, 220},
        {300, 3, 100, -50, 350},
        {200, 0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), kNan},
        {0, 0, kNan, kNan, kNan},
    };
    Doc d("Tumbler", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    EXPECT_EQ(d.num("", "implicitWidth"), 60);
    EXPECT_EQ(d.num("", "implicitHeight"), 200);
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("height ") + std::to_string(r.height) +
                     " visible " + std::to_string(r.visible));
        d.set("height", v(r.height));
        d.set("visibleItemCount", v(r.visible));
        expectSameNumber(d.num("contentItem", "delegateHeight"), r.delegateHeight, "delegateHeight");
        // Half of the implicit width 60; the path's x doesn't depend on the height or the count,
        // so it holds even in the rows that divide by zero.
        EXPECT_EQ(d.num("contentItem/path", "startX"), 30);
        expectSameNumber(d.num("contentItem/path", "startY"), r.startY, "startY");
        ZObject *line = findByClass(d.at("contentItem/path"), "PathLine");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->property("x").value<double>(), 30);
        expectSameNumber(line->property("y").value<double>(), r.lineY, "line y");
    }
    // The path follows the view's width.
    d.set("contentItem", "width", v(90.0));
    EXPECT_EQ(d.num("contentItem/path", "startX"), 45);
}

TEST_P(Tumbler, DelegatesFadeWithTheirDisplacement) {
    Doc d("Tumbler", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    // The model comes before the index, so that there is an entry 2 to make current.
    d.set("model", v(ZVariant::fromValue(5)));
    d.set("currentIndex", v(2));
    std::vector<ZTavoItem *> items = delegates(d);
    ASSERT_EQ(items.size(), 5u) << d.engine.takeWarnings().size();
    // Opacity is 1 less the distance from the current item over half the visible count. With five
    // visible the divisor is 2.5, so neighbours get 0.6 and the outer items 0.2.
    const double opacities[] = {1 - 2 / 2.5, 1 - 1 / 2.5, 1, 1 - 1 / 2.5, 1 - 2 / 2.5};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->property("text").value<ZString>(), ZString::fromUtf8(std::to_string(i)));
        EXPECT_DOUBLE_EQ(items[i]->property("opacity").value<double>(), opacities[i]);
        EXPECT_EQ(items[i]->property("horizontalAlignment").value<int>(),
                  enumValue("ZTavoText*", "HAlignment", "AlignHCenter"));
        EXPECT_EQ(items[i]->property("verticalAlignment").value<int>(),
                  enumValue("ZTavoText*", "VAlignment", "AlignVCenter"));
        EXPECT_EQ(roleOf(items[i]->property("color")), "text");
    }
    // The current item moves: the opacities follow; fewer visible items fade faster.
    d.set("currentIndex", v(0));
    // The same item pointers are read again: moving the current index changes the delegates in
    // place and doesn't rebuild them.
    EXPECT_DOUBLE_EQ(items[0]->property("opacity").value<double>(), 1);
    EXPECT_DOUBLE_EQ(items[1]->property("opacity").value<double>(), 0.6);
    d.set("visibleItemCount", v(2));
    // With two visible items the divisor is 1, so a distance of 1 gives 0 and a distance of 2
    // gives -1.
    EXPECT_DOUBLE_EQ(items[1]->property("opacity").value<double>(), 0);
    // Five entries for two visible items wrap round: index 3 stands 2 before index 0. Nothing
    // clamps the opacity.
    EXPECT_DOUBLE_EQ(items[3]->property("opacity").value<double>(), -1);
    d.set("visualFocus", v(true));
    EXPECT_EQ(roleOf(items[4]->property("color")), "highlight");
}

TEST_P(Tumbler, ViewTakesTheModelAndTheDelegate) {
    Doc d("Tumbler", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    // The control's delegate is kept to compare by identity: the view must be given this component
    // and no copy of it.
    ZObject *component = objectOf(d.get("", "delegate"));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(objectOf(d.get("contentItem", "delegate")), component);
    d.set("model", v(ZVariant::fromValue(3)));
    // The model property holds a variant, so the number has to be unwrapped twice.
    EXPECT_EQ(d.get("contentItem", "model").value<ZVariant>().value<int>(), 3);
    EXPECT_EQ(delegates(d).size(), 3u);
    // No delegate: the view is handed null and shows nothing.
    d.set("delegate", ZVariant(ZMetaType::fromName("ZDekComponent*")));
    EXPECT_EQ(objectOf(d.get("contentItem", "delegate")), nullptr);
    EXPECT_TRUE(delegates(d).empty());
}

// Conditionals read their test and then only the branch they take.
TEST_P(ValueDocuments, SkippedBranchesAreNotRead) {
    {
        Doc d("SpinBox", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // Asks for the reads anew at each call, so the counts after an indicator is removed
        // reflect the new state.
        auto count = [&](const char *name) {
            std::vector<std::string> read = d.membersRead("");
            return std::count(read.begin(), read.end(), name);
        };
        // Each padding reads one button's indicator twice (test, then width), never the other's.
        EXPECT_EQ(count("indicator"), 4);
        EXPECT_EQ(count("width"), 2);
        d.set("down", "indicator", itemValue(nullptr));
        // The left padding now stops after its test, one read, while the right one still does test
        // and width: 1 + 2 = 3.
        EXPECT_EQ(count("indicator"), 3);
        EXPECT_EQ(count("width"), 1);
        EXPECT_EQ(d.num("", "leftPadding"), 0);
    }
    {
        Doc d("Dial", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        ZObject *rotation = transformOf(d, "Rotation"), *translate = transformOf(d, "Translate");
        ASSERT_NE(rotation, nullptr);
        auto count = [&](ZObject *o, const char *name) {
            std::vector<std::string> read = d.membersRead(o);
            return std::count(read.begin(), read.end(), name);
        };
        // Both coordinates of the origin test the handle and then read its size, hence 4. The
        // shift does so once, hence 2. Without a handle the tests alone remain.
        EXPECT_EQ(count(rotation, "handle"), 4);
        EXPECT_EQ(count(translate, "handle"), 2);
        d.set("handle", itemValue(nullptr));
        EXPECT_EQ(count(rotation, "handle"), 2);
        EXPECT_EQ(count(translate, "handle"), 1);
    }
}

TEST_P(ValueDocuments, ColoursFollowThePaletteWithoutASubstitute) {
    Doc d("Slider", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    auto *palette = dynamic_cast<ZTavoPalette *>(objectOf(d.root->property("palette")));
    ASSERT_NE(palette, nullptr);
    // Midlight is given another role's colour, so the groove now reads back as "shadow": the role
    // is told from the colour itself, not from the name in the binding.
    palette->setColor(ZPalette::All, ZPalette::Midlight, roleColor("shadow"));
    EXPECT_EQ(d.role("background", "color"), "shadow");
    // An invalid colour has to pass through the binding as invalid; turning it into a default
    // would hide that the palette has no colour for the role.
    palette->setColor(ZPalette::All, ZPalette::Midlight, ZColor());
    EXPECT_EQ(d.role("background", "color"), "invalid"); // not black
    palette->setColor(ZPalette::All, ZPalette::Dark, ZColor());
    EXPECT_EQ(d.role("background/0", "color"), "invalid");
}

TEST_P(Tumbler, TextOfAModelValueWithoutAType) {
    Doc d("Tumbler", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("model", v(ZVariant::fromValue(2)));
    std::vector<ZTavoItem *> items = delegates(d);
    ASSERT_EQ(items.size(), 2u);
    // Discards warnings from creation and the model change, so that the check below can be met
    // only by the undefined value.
    d.engine.takeWarnings();
    // A model value of no type makes the text undefined: no text, and the engine says why.
    EXPECT_TRUE(d.engine.setPropertyValue(items[1], "modelData", ZVariant()));
    EXPECT_TRUE(items[1]->property("text").value<ZString>().isEmpty());
    EXPECT_FALSE(d.engine.takeWarnings().empty());
    // After the undefined value the binding must still be alive: a number, a string and a boolean
    // each arrive as text again.
    EXPECT_TRUE(d.engine.setPropertyValue(items[1], "modelData", ZVariant::fromValue(2.5)));
    EXPECT_EQ(items[1]->property("text").value<ZString>(), ZString::fromUtf8("2.5"));
    EXPECT_TRUE(d.engine.setPropertyValue(items[1], "modelData",
                                          ZVariant::fromValue(ZString::fromUtf8("May"))));
    EXPECT_EQ(items[1]->property("text").value<ZString>(), ZString::fromUtf8("May"));
    EXPECT_TRUE(d.engine.setPropertyValue(items[1], "modelData", ZVariant::fromValue(true)));
    EXPECT_EQ(items[1]->property("text").value<ZString>(), ZString::fromUtf8("true"));
}
