// The popups and menus: their compiled units and binding tables as the plugin hands them out,
// and their bindings in the scene (sizes, placements, colours, the interpreted dim colours and
// button width). Every scene test runs with the binding tables and without them.
#include "documentfixture.h"

#include "ze/dek/unit/unitformat.h"
#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekregistration.h"
#include "ze/dek/zdektypes.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavopopups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

using namespace docs;

namespace {
// Appears in the tables both as an input and as an expected result. A plain EXPECT_EQ of two
// not-a-numbers fails, so rows that hold it are compared with expectSameNumber or std::isnan.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Asks the registered unit-cache hooks in turn for a document of the style and returns the first
// unit offered, or null when none knows the name. Callers assert on null before they read. The
// engine made for the import is gone by the time the function returns, so what the callers read
// must not depend on it.
const ZDekPrivate::PrecompiledUnit *record(const std::string &document) {
    Doc load("Popup", true); // imports the module
    for (auto hook : ZDekPrivate::unitCacheHooks())
        if (auto *u = hook(ZUrl::fromUtf8("zrc:/ze/imports/ZeTavo/Controls/Ostel/" + document + ".dek"))) return u;
    return nullptr;
}

// The expected dim colour, obtained by calling the same singleton method that serves the documents
// instead of recomputing the alpha here. The comparison is therefore exact, with no rounding rule
// of its own to keep in step.
ZColor transparentOf(ZDekEngine &engine, const char *role, double opacity) {
    ZObject *color = engine.singletonInstance("ZeTavo.Controls.impl", "Color", 6, 0);
    const ZMetaMethodDecl *m = color ? color->metaObject()->findMethod("transparent") : nullptr;
    // One check covers both a missing singleton and a missing method, because `m` is null in
    // either case. ADD_FAILURE does not stop the test, so the caller goes on with a default
    // colour.
    if (!m) {
        ADD_FAILURE() << "no Color.transparent";
        return {};
    }
    ZColor result, c = roleColor(role);
    // Slot 0 is where the result goes and the arguments follow in the order of the declaration,
    // each by address. The types of the locals must match the method's exactly, since nothing in a
    // void pointer array can convert them.
    void *args[] = {&result, &c, &opacity};
    EXPECT_TRUE(m->invoke(color, args));
    return result;
}

// The variant gets the address of the pointer and not of the object, because the value of a
// pointer type is the pointer itself. A null `object` therefore still gives a value of the right
// type, which the MenuItem test uses to take the arrow away. `record` is the type's own meta
// record here, not the function above.
template <typename T> ZVariant pointerValue(const ZMetaTypeInterface &record, T *object) {
    return ZVariant(ZMetaType(&record), &object);
}

// The object a property holding any value holds (a content model).
ZObject *heldObject(const ZVariant &value) {
    // Peels off nested variants one level per step until the value is no longer a variant: a
    // variant in a variant takes two steps. Four levels are the limit, so the loop ends whatever
    // the nesting. The last line is the fallback for a value that objectOf does not recognise.
    const ZVariant *held = &value;
    for (int depth = 0; depth < 4 && held->get<ZVariant>(); ++depth) held = held->get<ZVariant>();
    if (ZObject *o = objectOf(*held)) return o;
    return held->value<ZObject *>();
}

} // namespace

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(Popup);
// Each suite name is an alias of the one fixture class docs::DocumentModes. Googletest refuses a
// suite whose tests have different fixture classes, so the tests that take no mode stand under
// names of their own, such as PopupUnits and DialogButtonBoxType.
ZE_DOCUMENT_SUITE(ToolTip);
ZE_DOCUMENT_SUITE(MenuSeparator);
ZE_DOCUMENT_SUITE(MenuItem);
ZE_DOCUMENT_SUITE(MenuBar);
ZE_DOCUMENT_SUITE(MenuBarItem);
ZE_DOCUMENT_SUITE(Drawer);
ZE_DOCUMENT_SUITE(DialogButtonBox);
ZE_DOCUMENT_SUITE(Menu);
ZE_DOCUMENT_SUITE(Dialog);

// ---- compiled units and binding tables -------------------------------------------------------

TEST(PopupUnits, CountsAndBindingTables) {
    using dek::unit::encodeDouble;
    // The numbers describe the compiled documents exactly, so a change to a document's objects or
    // bindings has to be carried over here. `constants` is compared in table order, and
    // `interpreted` holds function indexes, which must agree with the bindings that the scene
    // tests expect to be Interpreted.
    struct Row {
        const char *document;
        uint32_t strings, objects, functions, lookups;
        std::vector<double> constants;
        std::vector<int> interpreted; // functions without a table entry
    } rows[] = {
        {"Popup", 40, 6, 6, 32, {12, 0.5, 0.12}, {4, 5}},
        {"DialogButtonBox", 65, 4, 14, 47, {1, 12, 40}, {4}},
        {"Drawer", 67, 10, 16, 77, {5, 0.5, 0.12}, {14, 15}},
        {"ToolTip", 57, 4, 11, 45, {6}, {}},
        {"MenuItem", 87, 6, 29, 123, {6, 24, 200, 40, 1}, {}},
        {"MenuSeparator", 34, 2, 4, 20, {2, 188, 1}, {}},
        {"MenuBar", 41, 5, 5, 23, {40}, {}},
        {"MenuBarItem", 57, 4, 12, 46, {6, 12, 16, 24, 40}, {}},
        {"Menu", 57, 10, 10, 46, {0, 1, 200, 40, 0.5, 0.12}, {8, 9}},
        {"Dialog", 67, 10, 13, 54, {12, 1, 0.5, 0.12}, {11, 12}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.document);
        const ZDekPrivate::PrecompiledUnit *u = record(r.document);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->reserved, nullptr);
        dek::unit::UnitHeader header;
        // The header is copied out instead of being read through a cast pointer, which would
        // assume an alignment and a type for the raw bytes. The unit states its own size there,
        // and open() needs that size before it can make a view.
        std::memcpy(&header, u->unit, sizeof header);
        auto view = ZDekUnitView::open(static_cast<const uint8_t *>(u->unit), header.unitSize);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->flags(), 0x23u);
        EXPECT_EQ(view->stringCount(), r.strings);
        EXPECT_EQ(view->objectCount(), r.objects);
        EXPECT_EQ(view->functionCount(), r.functions);
        EXPECT_EQ(view->lookupCount(), r.lookups);
        // Constants are compared as their encoded 64-bit words and not as doubles. That checks the
        // order and the exact bits, so a -0 in place of Menu's 0 would be noticed, which a
        // comparison of doubles would let pass.
        std::vector<uint64_t> constants, expected;
        for (uint32_t i = 0; i < view->constantCount(); ++i) constants.push_back(view->constant(i));
        for (double c : r.constants) expected.push_back(encodeDouble(c));
        EXPECT_EQ(constants, expected);
        // The table: every other function in ascending order, then the terminator.
        std::vector<intptr_t> entries, want;
        // Declared outside the loop because the walk has to leave `e` on the terminating entry,
        // the one with a null functionPtr. The last check of the row reads that entry's return
        // type.
        const ZDekPrivate::AOTBindingEntry *e = u->aotCompiledFunctions;
        for (; e->functionPtr; ++e) entries.push_back(e->functionIndex);
        for (int f = 0; f < int(r.functions); ++f)
            if (std::find(r.interpreted.begin(), r.interpreted.end(), f) == r.interpreted.end()) want.push_back(f);
        // For Popup, six functions less the interpreted 4 and 5 leave 0, 1, 2, 3. The comparison
        // fails on a missing entry, an extra one, a duplicate and a wrong order alike.
        EXPECT_EQ(entries, want);
        EXPECT_STREQ(e->returnType.name(), "void");
    }
}

// Objects in the order of the unit's object table (groups have no type name): a value given to an
// attached property stands before the attached object.
TEST(PopupUnits, ObjectTables) {
    // Positions matter as much as names: each list is compared whole with the object table, and
    // the root stands first in every row.
    struct Row {
        const char *document;
        std::vector<std::string> types;
    } rows[] = {
        {"Popup", {"T.Popup", "Rectangle", "", "Rectangle", "T.Overlay", "Rectangle"}},
        {"Drawer",
         {"T.Drawer", "Transition", "SmoothedAnimation", "Transition", "SmoothedAnimation", "Rectangle", "Rectangle",
          "Rectangle", "T.Overlay", "Rectangle"}},
        {"DialogButtonBox", {"T.DialogButtonBox", "Button", "ListView", "Rectangle"}},
        {"MenuItem", {"T.MenuItem", "", "IconLabel", "ColorImage", "ColorImage", "Rectangle"}},
        {"Menu",
         {"T.Menu", "MenuItem", "ListView", "ScrollIndicator", "ScrollIndicator", "Rectangle", "", "Rectangle",
          "T.Overlay", "Rectangle"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.document);
        const ZDekPrivate::PrecompiledUnit *u = record(r.document);
        ASSERT_NE(u, nullptr);
        dek::unit::UnitHeader header;
        std::memcpy(&header, u->unit, sizeof header);
        auto view = ZDekUnitView::open(static_cast<const uint8_t *>(u->unit), header.unitSize);
        ASSERT_TRUE(view.has_value());
        std::vector<std::string> types;
        // A type name index of 0 means that the object has no type name, so it is turned into an
        // empty string and not looked up in the string table.
        for (uint32_t o = 0; o < view->objectCount(); ++o)
            types.push_back(view->object(o).typeName ? view->stringUtf8(view->object(o).typeName) : "");
        EXPECT_EQ(types, r.types);
    }
}

// Each list has one type for each table entry, so its length is the function count above less the
// interpreted functions: 16 - 2 = 14 for Drawer, 14 - 1 = 13 for DialogButtonBox. A binding moved
// into or out of the table changes both tests.
TEST(PopupUnits, ResultTypesOfTheTables) {
    struct Row {
        const char *document;
        std::vector<const char *> types; // in table order
    } rows[] = {
        {"Popup", {"double", "double", "ZVariant", "ZVariant"}},
        {"DialogButtonBox",
         {"double", "double", "double", "int", "double", "ZVariant", "double", "int", "int", "int", "double", "double",
          "ZVariant"}},
        {"Drawer",
         {"ZObject*", "double", "double", "double", "double", "double", "double", "ZVariant", "bool", "double", "double",
          "ZVariant", "double", "double"}},
        {"ToolTip",
         {"double", "double", "double", "double", "int", "ZString", "ZVariant", "int", "ZVariant", "ZVariant", "ZVariant"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.document);
        const ZDekPrivate::PrecompiledUnit *u = record(r.document);
        ASSERT_NE(u, nullptr);
        // The expected names are turned into std::string so that the vectors compare text.
        // Comparing the char pointers would compare addresses.
        std::vector<std::string> got, want(r.types.begin(), r.types.end());
        for (const ZDekPrivate::AOTBindingEntry *e = u->aotCompiledFunctions; e->functionPtr; ++e) {
            // The pointer type may be spelled with or without a blank before the star. Both
            // spellings are brought to the one used in the rows.
            std::string name = e->returnType.name();
            if (name == "ZObject *") name = "ZObject*";
            got.push_back(name);
        }
        EXPECT_EQ(got, want);
    }
}

// ---- Popup and the dim colours ------------------------------------------------------------

TEST_P(Popup, ImplicitSizeFromBackgroundAndContent) {
    // Each implicit size is the larger of the background's term and the content's size plus
    // paddings of 12 on either side. In the second row the width is max(100, 50 + 24) = 100 and
    // the height max(10, 20 + 24) = 44. In the third, not-a-number has to come through the
    // maximum, where std::max would give a result that depends on the order of its arguments.
    struct Row {
        double contentWidth, contentHeight, backgroundWidth, backgroundHeight;
        double width, height;
    } rows[] = {
        {0, 0, 0, 0, 24, 24},          // the paddings alone
        {50, 20, 100, 10, 100, 44},    // background wins the width, content the height
        {kNan, 10, 0, 0, kNan, 34},    // not-a-number content width
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("content ") + std::to_string(r.contentWidth));
        Doc d("Popup", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        // The item is owned by the root, so it goes with the document at the end of the row. Each
        // row has a document of its own, so no size is left over from the row before.
        d.set("contentItem", itemValue(sizedItem(d.root, r.contentWidth, r.contentHeight)));
        d.set("background", "implicitWidth", v(r.backgroundWidth));
        d.set("background", "implicitHeight", v(r.backgroundHeight));
        expectSameNumber(d.num("", "implicitWidth"), r.width, "implicitWidth");
        expectSameNumber(d.num("", "implicitHeight"), r.height, "implicitHeight");
        EXPECT_EQ(d.role("background", "color"), "window");
        EXPECT_EQ(d.role("background/border", "color"), "dark");
    }
}

TEST_P(Popup, MinusZeroBackgroundTermGivesPlusZero) {
    Doc d("Popup", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    // With no padding the content's term is +0, while the background's is -0 + -0 + -0 = -0. The
    // maximum has to choose +0 as the script's Math.max does. Since 0.0 == -0.0 holds, the
    // equality below cannot tell them apart and the sign bit is checked as well.
    d.set("padding", v(0.0));
    d.set("leftInset", v(-0.0));
    d.set("rightInset", v(-0.0));
    d.set("background", "implicitWidth", v(-0.0));
    double w = d.num("", "implicitWidth");
    EXPECT_EQ(w, 0.0);
    EXPECT_FALSE(std::signbit(w));
}

// The overlay makes its dim item from the component the popup names; the interpreter computes
// the colour from `shadow` at 0.5 (modal) or 0.12 (modeless), following palette changes.
TEST_P(Popup, DimColoursThroughTheInterpreter) {
    // The three documents whose units leave exactly two functions out of the binding table for the
    // dim colours, as the `interpreted` lists of Popup, Drawer and Menu say.
    for (const char *type : {"Popup", "Drawer", "Menu"}) {
        SCOPED_TRACE(std::string(type));
        Doc d(type, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        ZObject *overlay = findByClass(d.root, "ZTavoOverlayAttached");
        ASSERT_NE(overlay, nullptr);
        for (auto [which, opacity] : {std::pair{"modal", 0.5}, std::pair{"modeless", 0.12}}) {
            auto *component = ze_objectcast<ZDekComponent>(objectOf(overlay->property(which)));
            ASSERT_NE(component, nullptr) << which;
            ZObject *dim = component->create(d.root);
            ASSERT_NE(dim, nullptr) << which;
            int color = dim->metaObject()->indexOfProperty("color");
            // This holds in the native mode too: the colour's function has no table entry, so the
            // engine has nothing but the interpreter to run it with.
            EXPECT_EQ(d.engine.valueSource(dim, color), ZDekEngine::Interpreted) << which;
            EXPECT_EQ(dim->property("color").value<ZColor>(), transparentOf(d.engine, "shadow", opacity)) << which;
            auto *palette = dynamic_cast<ZTavoPalette *>(objectOf(d.root->property("palette")));
            ASSERT_NE(palette, nullptr);
            // Each role has a colour of its own, so giving Shadow the colour of `link` makes a
            // stale result visible. The dim item's bindings are then run again explicitly before
            // the colour is read.
            palette->setColor(ZPalette::All, ZPalette::Shadow, roleColor("link"));
            d.engine.reevaluateBindings(dim);
            EXPECT_EQ(dim->property("color").value<ZColor>(), transparentOf(d.engine, "link", opacity)) << which;
            // The palette belongs to the root and outlives this dim item. Without putting the
            // colour back, the modeless pass would start from the colour of `link` and fail its
            // first comparison, which expects `shadow`.
            palette->setColor(ZPalette::All, ZPalette::Shadow, roleColor("shadow"));
        }
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

// ---- ToolTip --------------------------------------------------------------------------------

TEST_P(ToolTip, PlacementOverItsParent) {
    // The tip is centred over its parent and stands 3 above it: x = (100 - 60) / 2 = 20 and y =
    // -30 - 3 = -33. A tip wider than its parent sticks out on both sides alike, (100 - 140) / 2 =
    // -20. Without a parent x is 0, while y needs no parent at all.
    struct Row {
        double parentWidth; // < 0: no parent
        double implicitWidth, implicitHeight, x, y;
    } rows[] = {{-1, 60, 30, 0, -33}, {100, 60, 30, 20, -33}, {100, 140, 10, -20, -13}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("parent ") + std::to_string(r.parentWidth));
        ZTavoItem parent; // outlives the tool tip it holds
        parent.setProperty("width", v(r.parentWidth));
        Doc d("ToolTip", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        if (r.parentWidth >= 0) d.set("parent", itemValue(&parent));
        d.set("implicitWidth", v(r.implicitWidth));
        d.set("implicitHeight", v(r.implicitHeight));
        EXPECT_EQ(d.num("", "x"), r.x);
        EXPECT_EQ(d.num("", "y"), r.y);
    }
}

TEST_P(ToolTip, TextWrapsInTheToolTipColours) {
    Doc d("ToolTip", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    // The policy is a set of flags, so the expected value is the three joined by OR. Comparing the
    // whole number also fails when a further flag is set.
    int policy = enumValue("ZTavoPopup*", "ClosePolicyFlag", "CloseOnEscape") |
                 enumValue("ZTavoPopup*", "ClosePolicyFlag", "CloseOnPressOutsideParent") |
                 enumValue("ZTavoPopup*", "ClosePolicyFlag", "CloseOnReleaseOutsideParent");
    EXPECT_EQ(d.num("", "closePolicy"), policy);
    EXPECT_EQ(d.num("", "margins"), 6);
    EXPECT_EQ(d.num("", "leftPadding"), 6);
    d.set("text", text(u"A long tip that wraps"));
    EXPECT_EQ(d.get("contentItem", "text").value<ZString>(), ZString(std::u16string_view(u"A long tip that wraps")));
    EXPECT_EQ(d.num("contentItem", "wrapMode"), enumValue("ZTavoText*", "WrapMode", "Wrap"));
    EXPECT_EQ(d.role("contentItem", "color"), "toolTipText");
    EXPECT_EQ(d.role("background", "color"), "toolTipBase");
    EXPECT_EQ(d.role("background/border", "color"), "dark");
    // The text's own size decides: content plus 12 each way.
    double w = d.num("contentItem", "implicitWidth"), h = d.num("contentItem", "implicitHeight");
    // Guards the two sums below. If the text had no size, they would hold with 0 + 12 and say
    // nothing about the label.
    EXPECT_GT(w, 0);
    EXPECT_EQ(d.num("", "implicitWidth"), w + 12);
    EXPECT_EQ(d.num("", "implicitHeight"), h + 12);
}

// ---- MenuSeparator -------------------------------------------------------------------------

TEST_P(MenuSeparator, PaddingsAndSize) {
    // The vertical paddings are the padding plus 4, the width is 188 plus the padding twice, and
    // the height is 1 plus the vertical padding twice. For padding 2 that gives 6, 188 + 4 = 192
    // and 1 + 12 = 13. A padding that is not a number reaches all three.
    struct Row {
        double padding, vertical, width, height;
    } rows[] = {{2, 6, 192, 13}, {0, 4, 188, 9}, {kNan, kNan, kNan, kNan}};
    Doc d("MenuSeparator", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("padding ") + std::to_string(r.padding));
        // 2 is the document's own padding, so that row writes nothing and checks the default. It
        // has to stay first: all rows share one document, and a later row would find the padding
        // written by the row before.
        if (r.padding != 2) d.set("padding", v(r.padding));
        expectSameNumber(d.num("", "topPadding"), r.vertical, "topPadding");
        expectSameNumber(d.num("", "implicitWidth"), r.width, "implicitWidth");
        expectSameNumber(d.num("", "implicitHeight"), r.height, "implicitHeight");
    }
    EXPECT_EQ(d.role("contentItem", "color"), "mid");
}

// ---- MenuItem ------------------------------------------------------------------------------

TEST_P(MenuItem, CheckMarkAndArrowPlacement) {
    // An indicator or arrow takes 20 + 6 = 26 from the label on its side. At the far edge it
    // stands at 200 - 20 - 6 = 174, and mirroring exchanges the two places. The label's left room
    // depends on `checkable`, its right room on having both a submenu and an arrow, hence 0 in the
    // last row.
    struct Row {
        bool checkable, subMenu, mirrored, arrowNull;
        double labelLeft, labelRight, indicatorX, arrowX;
        const char *checkSource, *arrowSource;
    } rows[] = {
        // indicator and arrow 20 wide, spacing 6, paddings 6, item 200 wide
        {false, false, false, false, 0, 0, 6, 174, "", ""},
        {true, false, false, false, 26, 0, 6, 174, "check.png", ""},
        {false, true, false, false, 0, 26, 6, 174, "", "arrow-indicator.png"},
        {true, true, true, false, 26, 26, 174, 6, "check.png", "arrow-indicator.png"},
        {true, true, false, true, 26, 0, 6, 0, "check.png", "arrow-indicator.png"},
    };
    const std::string images = "zrc:/ze/imports/ZeTavo/Controls/Ostel/images/";
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("checkable ") + std::to_string(r.checkable) + " subMenu " +
                     std::to_string(r.subMenu) + " mirrored " + std::to_string(r.mirrored));
        Doc d("MenuItem", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("width", v(200.0));
        d.set("height", v(40.0));
        d.set("indicator", "width", v(20.0));
        d.set("indicator", "height", v(20.0));
        d.set("arrow", "width", v(20.0));
        d.set("arrow", "height", v(10.0));
        d.set("checkable", v(r.checkable));
        d.set("mirrored", v(r.mirrored));
        ZObject *arrow = d.at("arrow");
        // Having a submenu is what makes the item show its arrow. The menu is made as a child of
        // the root and passed with ZTavoMenu's own pointer type, since itemValue is for items.
        if (r.subMenu) d.set("subMenu", pointerValue(ZTavoMenu::pointerMetaType, new ZTavoMenu(d.root)));
        // `checked` is not set in any row, so the image's source follows `checkable` alone.
        // Whether the mark is seen is a matter of `visible`, which the next test covers.
        EXPECT_EQ(d.get("indicator", "source").value<ZUrl>().toString().toUtf8(),
                  *r.checkSource ? images + r.checkSource : "");
        EXPECT_EQ(d.get("arrow", "source").value<ZUrl>().toString().toUtf8(),
                  *r.arrowSource ? images + r.arrowSource : "");
        EXPECT_EQ(d.flag("arrow", "visible"), r.subMenu);
        EXPECT_EQ(d.flag("arrow", "mirror"), r.mirrored);
        // The arrow's own properties are checked before this, because the path "arrow" leads
        // nowhere once the property is null. What is left to check is that the label's right
        // padding copes with an arrow that is gone.
        if (r.arrowNull) d.set("arrow", pointerValue(ZTavoItem::pointerMetaType, static_cast<ZTavoItem *>(nullptr)));
        EXPECT_EQ(d.num("contentItem", "leftPadding"), r.labelLeft);
        EXPECT_EQ(d.num("contentItem", "rightPadding"), r.labelRight);
        EXPECT_EQ(d.num("indicator", "x"), r.indicatorX);
        EXPECT_EQ(d.num("indicator", "y"), 10); // 6 + (28 - 20) / 2
        if (!r.arrowNull) {
            EXPECT_EQ(arrow->property("x").value<double>(), r.arrowX);
            // The arrow is 10 high, so it stands lower than the indicator: 6 + (28 - 10) / 2 = 15.
            EXPECT_EQ(arrow->property("y").value<double>(), 15);
        }
    }
}

// Visibility follows `checked` and the source follows `checkable`, as two independent bindings.
// With only the first set, the indicator is visible and has no image to draw.
TEST_P(MenuItem, CheckedButNotCheckableShowsAnEmptyIndicator) {
    Doc d("MenuItem", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("checked", v(true));
    EXPECT_TRUE(d.flag("indicator", "visible"));
    EXPECT_TRUE(d.get("indicator", "source").value<ZUrl>().isEmpty());
    EXPECT_EQ(d.role("indicator", "color"), "windowText");
    EXPECT_EQ(d.role("arrow", "color"), "windowText");
    EXPECT_EQ(d.role("contentItem", "color"), "windowText");
    EXPECT_EQ(d.num("contentItem", "alignment"), enumValue("Ze", "AlignmentFlag", "AlignLeft"));
}

TEST_P(MenuItem, BackgroundColourAndGeometry) {
    // The transparent colour belongs to no role, so roleOf could not name it. Those rows compare
    // the colour itself.
    const ZColor transparent = ZColor::fromString(u"transparent");
    // `down` comes before `highlighted`: with both set the background is midlight, and light is
    // left for an item that is highlighted only. The rows run on one item, so each also checks
    // that the colour follows the change from the row before.
    struct Row {
        bool down, highlighted;
        const char *role; // null: "transparent"
    } rows[] = {{false, false, nullptr}, {true, false, "midlight"}, {true, true, "midlight"}, {false, true, "light"}};
    Doc d("MenuItem", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("down ") + std::to_string(r.down) + " highlighted " +
                     std::to_string(r.highlighted));
        d.set("down", v(r.down));
        d.set("highlighted", v(r.highlighted));
        if (r.role) EXPECT_EQ(d.role("background", "color"), r.role);
        else EXPECT_EQ(d.color("background", "color"), transparent);
    }
    d.set("width", v(200.0));
    d.set("height", v(40.0));
    // The background is inset by 1 on each side, which gives 200 - 2 = 198 by 40 - 2 = 38.
    EXPECT_EQ(d.num("background", "x"), 1);
    EXPECT_EQ(d.num("background", "y"), 1);
    EXPECT_EQ(d.num("background", "width"), 198);
    EXPECT_EQ(d.num("background", "height"), 38);
    // An indicator taller than the content decides the implicit height.
    d.set("indicator", "implicitHeight", v(60.0));
    // 60 plus the paddings of 6 above and below, more than the background's and the label's terms.
    // The not-a-number that follows must not be lost in the maximum.
    EXPECT_EQ(d.num("", "implicitHeight"), 72);
    d.set("indicator", "implicitHeight", v(kNan));
    EXPECT_TRUE(std::isnan(d.num("", "implicitHeight")));
}

// ---- MenuBar and MenuBarItem ---------------------------------------------------------------

TEST_P(MenuBar, SizeSpacingAndModel) {
    Doc d("MenuBar", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    // The insets differ so that the sum shows both of them. With no menus in the bar, the implicit
    // width is 3 + 4 = 7, and the height is the background's 40.
    d.set("leftInset", v(3.0));
    d.set("rightInset", v(4.0));
    EXPECT_EQ(d.num("", "implicitHeight"), 40);
    EXPECT_EQ(d.num("", "implicitWidth"), 7);
    d.set("spacing", v(5.0));
    EXPECT_EQ(d.num("contentItem", "spacing"), 5);
    EXPECT_EQ(d.role("background", "color"), "button");
    // The bar itself is the model of the contents. The property can hold any value, so the object
    // may be wrapped in variants and is reached through heldObject.
    EXPECT_EQ(heldObject(d.get("contentItem/0", "model")), d.root);
}

TEST_P(MenuBarItem, BackgroundLabelAndSize) {
    const ZColor transparent = ZColor::fromString(u"transparent");
    // Unlike a MenuItem, the bar's item has one colour for both states: either of them, or both,
    // gives mid.
    struct Row {
        bool down, highlighted;
        bool mid;
    } rows[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    Doc d("MenuBarItem", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("down ") + std::to_string(r.down));
        d.set("down", v(r.down));
        d.set("highlighted", v(r.highlighted));
        if (r.mid) EXPECT_EQ(d.role("background", "color"), "mid");
        else EXPECT_EQ(d.color("background", "color"), transparent);
    }
    EXPECT_EQ(d.role("contentItem", "color"), "buttonText");
    EXPECT_EQ(d.num("contentItem", "alignment"), enumValue("Ze", "AlignmentFlag", "AlignLeft"));
    // The label's text decides the width: text + 12 + 16, at least 40.
    d.set("text", text(u"File"));
    double label = d.num("contentItem", "implicitWidth");
    EXPECT_GT(label, 0);
    // The width of "File" depends on the font, so the expected value is built from the measured
    // label. The maximum is needed because a narrow label plus 28 may stay below 40.
    EXPECT_EQ(d.num("", "implicitWidth"), std::max(40.0, label + 28));
    EXPECT_EQ(d.num("", "implicitHeight"), std::max(40.0, d.num("contentItem", "implicitHeight") + 12));
    d.set("text", text(u"A much longer menu title"));
    EXPECT_GT(d.num("contentItem", "implicitWidth"), label);
    // No maximum here: the longer title is expected to pass the minimum of 40 by itself, so the
    // text must not be shortened to a few letters.
    EXPECT_EQ(d.num("", "implicitWidth"), d.num("contentItem", "implicitWidth") + 28);
    d.set("display", v(enumValue("ZTavoAbstractButton*", "Display", "IconOnly")));
    EXPECT_EQ(d.num("contentItem", "alignment"), enumValue("Ze", "AlignmentFlag", "AlignLeft"));
}

// ---- Drawer --------------------------------------------------------------------------------

TEST_P(Drawer, EdgesGiveLineAndPadding) {
    // The padding of 1 and the line lie on the side opposite the drawer's edge. For LeftEdge in a
    // drawer of 200 by 300 the line stands at x = 200 - 1 = 199 and is 1 by 300; for TopEdge it
    // stands at y = 299 and is 200 by 1. The implicit size is that padding alone. A value that is
    // no edge gets no padding, and its line takes the horizontal form at 0, 0.
    struct Row {
        const char *edge; // null: a value that is none of the four
        double top, left, right, bottom;
        double lineX, lineY, lineWidth, lineHeight;
        double implicitWidth, implicitHeight;
    } rows[] = {
        {"LeftEdge", 0, 0, 1, 0, 199, 0, 1, 300, 1, 0},
        {"RightEdge", 0, 1, 0, 0, 0, 0, 1, 300, 1, 0},
        {"TopEdge", 0, 0, 0, 1, 0, 299, 200, 1, 0, 1},
        {"BottomEdge", 1, 0, 0, 0, 0, 0, 200, 1, 0, 1},
        {nullptr, 0, 0, 0, 0, 0, 0, 200, 1, 0, 0},
    };
    Doc d("Drawer", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("width", v(200.0));
    d.set("height", v(300.0));
    for (const Row &r : rows) { // one drawer whose edge changes
        SCOPED_TRACE(r.edge ? r.edge : "none");
        d.set("edge", v(r.edge ? enumValue("Ze", "Edge", r.edge) : 0));
        EXPECT_EQ(d.num("", "topPadding"), r.top);
        EXPECT_EQ(d.num("", "leftPadding"), r.left);
        EXPECT_EQ(d.num("", "rightPadding"), r.right);
        EXPECT_EQ(d.num("", "bottomPadding"), r.bottom);
        EXPECT_EQ(d.num("background/0", "x"), r.lineX);
        EXPECT_EQ(d.num("background/0", "y"), r.lineY);
        EXPECT_EQ(d.num("background/0", "width"), r.lineWidth);
        EXPECT_EQ(d.num("background/0", "height"), r.lineHeight);
        EXPECT_EQ(d.num("", "implicitWidth"), r.implicitWidth);
        EXPECT_EQ(d.num("", "implicitHeight"), r.implicitHeight);
    }
    EXPECT_EQ(d.role("background", "color"), "window");
    EXPECT_EQ(d.role("background/0", "color"), "dark");
    // Both transitions are looked through for their animation, so opening and closing are each
    // held to the same velocity.
    for (const char *t : {"enter", "exit"}) {
        ZObject *animation = findByClass(d.at(t), "SmoothedAnimation");
        ASSERT_NE(animation, nullptr) << t;
        EXPECT_EQ(animation->property("velocity").value<double>(), 5) << t;
    }
}

// A drawer declared inside an item of a window still opens in the window's overlay.
TEST_P(Drawer, ParentIsTheWindowOverlay) {
    // Static, so that the source reader's lambda below can use it without a capture.
    static const char source[] = "import ZeTavo\nimport ZeTavo.Controls.Ostel\n"
                                 "Window { Item { Drawer { } } }\n";
    Doc alone("Drawer", native);
    ASSERT_NE(alone.root, nullptr) << alone.error;
    EXPECT_EQ(objectOf(alone.get("", "parent")), nullptr) << "no window, no overlay";

    // Doc loads a single type by name, so a document made of nested types needs an engine of its
    // own. The mode is set before anything is loaded, which lets the drawer's bindings run in it
    // from the start.
    ZDekEngine engine;
    engine.setUseBindingTables(native);
    // Answers for the test's own document and gives nullopt for every other address, so no other
    // document is taken from this text.
    engine.setSourceReader([](const std::string &url, std::string *) -> std::optional<std::string> {
        if (url.find("DrawerInWindow.dek") == std::string::npos) return std::nullopt;
        return std::string(source);
    });
    std::string error;
    // Declared after the engine and therefore destroyed before it, so the objects go while their
    // engine still exists.
    std::unique_ptr<ZObject> root(engine.create(ZUrl::fromUtf8("zrc:/test/DrawerInWindow.dek"), &error));
    ASSERT_NE(root, nullptr) << error;
    auto *window = ze_objectcast<ZTavoWindow>(root.get());
    ASSERT_NE(window, nullptr);
    ZObject *drawer = findByClass(root.get(), "ZTavoDrawer");
    ASSERT_NE(drawer, nullptr);
    // The drawer is declared inside an Item, yet its parent has to be the overlay: the binding of
    // `parent` prevails over the place of declaration.
    EXPECT_EQ(objectOf(drawer->property("parent")), window->overlay());
    EXPECT_TRUE(engine.takeWarnings().empty());
}

// ---- DialogButtonBox -----------------------------------------------------------------------

TEST_P(DialogButtonBox, ButtonsAlignmentAndWidth) {
    // A single button is aligned to the right. With none or with several the alignment is 0, which
    // is no flag at all.
    struct Row {
        const char *buttons[2];
        int count;
        bool rightAligned;
    } rows[] = {{{nullptr, nullptr}, 0, false}, {{"Ok", nullptr}, 1, true}, {{"Ok", "Cancel"}, 2, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.count));
        Doc d("DialogButtonBox", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("width", v(300.0));
        int flags = 0;
        for (const char *b : r.buttons)
            if (b) flags |= enumValue("ZTavoDialogButtonBox*", "StandardButton", b);
        d.set("standardButtons", v(flags));
        auto *box = static_cast<ZTavoDialogButtonBox *>(d.root);
        // An assertion and not an expectation, because the widths and sizes below are worked out
        // from the row's count.
        ASSERT_EQ(box->count(), r.count);
        EXPECT_EQ(d.num("", "alignment"), r.rightAligned ? enumValue("Ze", "AlignmentFlag", "AlignRight") : 0);
        for (int i = 0; i < box->count(); ++i) {
            ZTavoItem *button = box->itemAt(i);
            int width = button->metaObject()->indexOfProperty("width");
            // The button's width comes from the one function that DialogButtonBox leaves out of
            // its table, index 4, so it is interpreted in both modes.
            EXPECT_EQ(d.engine.valueSource(button, width), ZDekEngine::Interpreted);
            // One button: half the available width; more: their own width.
            double expected = r.count == 1 ? (300 - 24) / 2 : button->property("implicitWidth").value<double>();
            EXPECT_EQ(button->property("width").value<double>(), expected) << i;
        }
        // The content width comes from the list and counts twice for a single button.
        d.set("contentItem", "contentWidth", v(80.0));
        EXPECT_EQ(d.num("", "contentWidth"), 80);
        // `contentWidth` stays at the list's 80 whatever the count; the doubling is in the
        // implicit width. One button gives 160 + 24 = 184, none or two give 80 + 24 = 104.
        EXPECT_EQ(d.num("", "implicitWidth"), (r.count == 1 ? 160 : 80) + 24);
        EXPECT_EQ(d.num("", "implicitHeight"), 40); // the background's, above the empty list's 0 + 24
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

TEST_P(DialogButtonBox, ListAndBackground) {
    Doc d("DialogButtonBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    EXPECT_EQ(d.num("contentItem", "spacing"), 1);
    d.set("spacing", v(4.0));
    EXPECT_EQ(d.num("contentItem", "spacing"), 4);
    EXPECT_EQ(d.num("contentItem", "orientation"), enumValue("ZTavoListView*", "Orientation", "Horizontal"));
    EXPECT_EQ(d.num("contentItem", "boundsBehavior"), enumValue("ZTavoFlickable*", "BoundsBehaviorFlag", "StopAtBounds"));
    EXPECT_EQ(d.num("contentItem", "snapMode"), enumValue("ZTavoListView*", "SnapMode", "SnapToItem"));
    // The box is the model of its own list, which is how the buttons it makes come to be shown
    // there.
    EXPECT_EQ(heldObject(d.get("contentItem", "model")), d.root);
    d.set("width", v(300.0));
    d.set("height", v(52.0));
    EXPECT_EQ(d.num("background", "x"), 1);
    EXPECT_EQ(d.num("background", "y"), 1);
    EXPECT_EQ(d.num("background", "width"), 298);
    EXPECT_EQ(d.num("background", "height"), 50);
    EXPECT_EQ(d.role("background", "color"), "window");
}

// A content item that is no list view casts to null: the member read fails with the engine's
// error and the content width is 0. A type with no meta-object casts to null as well.
TEST_P(DialogButtonBox, ContentItemThatIsNoListView) {
    Doc d("DialogButtonBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("contentItem", itemValue(sizedItem(d.root, 30, 10)));
    // The item is 30 wide, so a result of 0 can only come from the failed cast and not from the
    // item's own size.
    EXPECT_EQ(d.num("", "contentWidth"), 0);
    EXPECT_FALSE(d.engine.takeWarnings().empty());
}

// The same box given other standard buttons: the buttons made before go, the count, the
// alignment and the remaining button's width follow. A button deleted from inside its parent
// item runs none of its bindings on the way out (no warnings).
TEST_P(DialogButtonBox, StandardButtonsReplaceTheOnesMadeBefore) {
    // All rows share one box, so each starts with the buttons of the row before. The sequence goes
    // down to one, to none, up to three and back to one, which takes the alignment and the width
    // through their cases in both directions.
    struct Row {
        std::vector<const char *> buttons;
        bool rightAligned;
    } rows[] = {{{"Ok", "Cancel"}, false}, {{"Ok"}, true}, {{}, false}, {{"Save", "Close", "Help"}, false}, {{"Apply"}, true}};
    Doc d("DialogButtonBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    auto *box = static_cast<ZTavoDialogButtonBox *>(d.root);
    d.set("width", v(200.0));
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.buttons.size()));
        int flags = 0;
        for (const char *b : r.buttons) flags |= enumValue("ZTavoDialogButtonBox*", "StandardButton", b);
        d.set("standardButtons", v(flags));
        ASSERT_EQ(box->count(), int(r.buttons.size()));
        EXPECT_EQ(d.num("", "alignment"), r.rightAligned ? enumValue("Ze", "AlignmentFlag", "AlignRight") : 0);
        for (int i = 0; i < box->count(); ++i) {
            ZTavoItem *button = box->itemAt(i);
            // The flags joined by OR carry no order, so each row has to list its names in the
            // order in which the box lays its buttons out. The names serve as the expected texts
            // too.
            EXPECT_EQ(button->property("text").value<ZString>().toUtf8(), r.buttons[size_t(i)]);
            // A single button takes half the available width, (200 - 24) / 2 = 88.
            double expected = r.buttons.size() == 1 ? 88 : button->property("implicitWidth").value<double>();
            EXPECT_EQ(button->property("width").value<double>(), expected) << i;
        }
    }
    // Read once after all the rows, so a warning from any replacement counts. The texts are joined
    // to show all of them in the failure message.
    std::vector<std::string> warnings = d.engine.takeWarnings();
    std::string all;
    for (auto &w : warnings) all += w + "\n";
    EXPECT_TRUE(warnings.empty()) << all;
}

// Without a delegate the box makes no buttons.
TEST(DialogButtonBoxType, NoDelegateMakesNoButtons) {
    ZTavoDialogButtonBox box;
    EXPECT_TRUE(box.setProperty("standardButtons", v(enumValue("ZTavoDialogButtonBox*", "StandardButton", "Ok"))));
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.property("position").value<int>(-1), enumValue("ZTavoDialogButtonBox*", "Position", "Footer"));
}

// `Window.window` of an item is the window that shows it, through any depth of items.
TEST(Window, AttachedWindowIsTheWindowAbove) {
    const ZDekElementType *element = dekFindElementType("ZeTavo", "Window");
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(element->attachedCreate);
    ZTavoWindow window;
    ZTavoItem outer, inner;
    inner.setParentItem(&outer);
    // The attached object is made while the item has no window. The later check reads the same
    // object again, so a window remembered at creation would fail it; only `outer` moves, and the
    // change has to reach `inner` through it.
    ZObject *attached = element->attachedCreate(&inner);
    EXPECT_EQ(objectOf(attached->property("window")), nullptr);
    outer.setParentItem(window.overlay());
    EXPECT_EQ(objectOf(attached->property("window")), &window);
    EXPECT_EQ(zTavoWindowOf(&window), &window);
    // The items and the window are locals. The links between them are undone first, so that none
    // is still a parent or child of another while they are destroyed.
    inner.setParentItem(nullptr);
    outer.setParentItem(nullptr);
}

// A dialog's header and footer sizes follow the items, also when an item's own size changes.
TEST(DialogTemplate, HeaderAndFooterSizesFollowTheirItems) {
    ZTavoDialog dialog;
    // A dialog without a header counts it as 0 high. The default of -1 keeps an unreadable
    // property from passing for that 0.
    EXPECT_EQ(dialog.property("implicitHeaderHeight").value<double>(-1), 0);
    ZTavoItem *header = sizedItem(&dialog, 120, 40);
    ZTavoItem *footer = sizedItem(&dialog, 200, 52);
    EXPECT_TRUE(dialog.setProperty("header", itemValue(header)));
    EXPECT_TRUE(dialog.setProperty("footer", itemValue(footer)));
    EXPECT_EQ(dialog.property("implicitHeaderWidth").value<double>(), 120);
    EXPECT_EQ(dialog.property("implicitHeaderHeight").value<double>(), 40);
    EXPECT_EQ(dialog.property("implicitFooterWidth").value<double>(), 200);
    EXPECT_EQ(dialog.property("implicitFooterHeight").value<double>(), 52);
    // Changes the item and not the dialog: the dialog's figure has to follow without the header
    // being set again.
    header->setProperty("implicitHeight", v(44.0));
    EXPECT_EQ(dialog.property("implicitHeaderHeight").value<double>(), 44);
    EXPECT_EQ(header->parentItem(), &dialog);
    // The footer is owned by the dialog but is deleted here ahead of it. The dialog has to let go
    // of the pointer, since the next line asks for a size that would otherwise be read from a
    // destroyed item.
    delete footer; // a destroyed footer counts no more
    EXPECT_EQ(dialog.property("implicitFooterWidth").value<double>(), 0);
}

// ---- Menu ----------------------------------------------------------------------------------

TEST_P(Menu, SizeListAndColours) {
    Doc d("Menu", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    EXPECT_EQ(d.num("", "implicitWidth"), 200); // the background's, with no items or paddings
    EXPECT_EQ(d.num("", "implicitHeight"), 40);
    EXPECT_EQ(d.num("", "margins"), 0);
    EXPECT_EQ(d.num("", "overlap"), 1);
    EXPECT_TRUE(d.flag("contentItem", "clip"));
    EXPECT_EQ(heldObject(d.get("contentItem", "model")), d.root);
    // The menu has no items, and the index still passes to the list as it is, without being
    // clamped.
    d.set("currentIndex", v(3));
    EXPECT_EQ(d.num("contentItem", "currentIndex"), 3);
    d.set("contentItem", "contentHeight", v(120.0));
    EXPECT_EQ(d.num("contentItem", "implicitHeight"), 120);
    EXPECT_EQ(d.role("background", "color"), "window");
    EXPECT_EQ(d.role("background/border", "color"), "dark");
    EXPECT_NE(findByClass(d.at("contentItem"), "ScrollIndicatorAttached"), nullptr);
}

// A menu's list can be flicked only inside a window and only when its items with the menu's
// paddings are taller than the menu.
TEST_P(Menu, InteractiveOnlyInAWindowWhenTheItemsDoNotFit) {
    struct Row {
        bool inWindow;
        double contentHeight, height;
        // With the paddings of 5 and 6, the limit in a menu 100 high is 89: 89 + 11 = 100 still
        // fits and 90 + 11 = 101 does not. The first row has plenty to scroll but no window.
        bool interactive;
    } rows[] = {// the paddings add 11: 89 fits a menu 100 high exactly
                {false, 500, 100, false}, {true, 500, 100, true}, {true, 89, 100, false}, {true, 90, 100, true},
                {true, 0, 100, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("window ") + std::to_string(r.inWindow) + " content " +
                     std::to_string(r.contentHeight));
        // Declared before the document so that it is destroyed after the menu that may stand in
        // its overlay.
        ZTavoWindow window;
        Doc d("Menu", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("padding", v(0.0));
        // The two paddings differ, so a sum that counts one of them twice does not come to 11.
        d.set("topPadding", v(5.0));
        d.set("bottomPadding", v(6.0));
        d.set("height", v(r.height));
        if (r.inWindow) static_cast<ZTavoItem *>(d.root)->setParentItem(window.overlay());
        d.set("contentItem", "contentHeight", v(r.contentHeight));
        // The menu was put into the overlay by a direct call and not by a write to a bound
        // property, so the list's bindings are run once more before `interactive` is read.
        d.engine.reevaluateBindings(d.at("contentItem"));
        EXPECT_EQ(d.flag("contentItem", "interactive"), r.interactive);
        static_cast<ZTavoItem *>(d.root)->setParentItem(nullptr);
    }
}

// The dialog's title is its header: shown with a title only, and its height and spacing added to
// the dialog's implicit height only while it has one.
TEST_P(Dialog, TitleHeaderAndFooterInTheImplicitSize) {
    Doc d("Dialog", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("contentItem", itemValue(sizedItem(d.root, 100, 30)));
    d.set("spacing", v(5.0));
    // The three implicit heights are set to 0 so that the total starts from the content alone, 30
    // + 24 = 54. Each part added afterwards then shows in the sum by itself.
    d.set("background", "implicitHeight", v(0.0));
    d.set("header", "implicitHeight", v(0.0));
    d.set("footer", "implicitHeight", v(0.0));
    EXPECT_FALSE(d.flag("header", "visible")) << "no title, no header";
    expectSameNumber(d.num("", "implicitHeight"), 30 + 24, "implicitHeight");
    d.set("title", text(u"Settings"));
    EXPECT_TRUE(d.flag("header", "visible"));
    EXPECT_EQ(d.get("header", "text").value<ZString>(), ZString(u"Settings"));
    d.set("header", "implicitHeight", v(40.0));
    // A part brings its own height and one spacing, and only while it has a height. The header
    // gives 54 + 40 + 5 = 99, and the footer after it 99 + 20 + 5 = 124.
    expectSameNumber(d.num("", "implicitHeight"), 30 + 24 + 40 + 5, "implicitHeight");
    d.set("footer", "implicitHeight", v(20.0));
    expectSameNumber(d.num("", "implicitHeight"), 30 + 24 + 40 + 5 + 20 + 5, "implicitHeight");
    d.set("header", "implicitWidth", v(300.0));
    // The header's width counts without the dialog's paddings: 300 beats the content's 100 + 24 =
    // 124 and is taken as it is.
    expectSameNumber(d.num("", "implicitWidth"), 300, "implicitWidth");
    EXPECT_EQ(d.role("background", "color"), "window");
    EXPECT_EQ(d.role("background/border", "color"), "dark");
}
