// ComboBox: its compiled unit as the plugin delivers it (counts, lookup runs, the one
// interpreted function), the paddings beside the indicator, the indicator, background and
// editor by state, the popup's place and height in its window, and the rows the delegate makes.
// Every test of values runs with the binding tables and without them.
#include "documentfixture.h"

#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekinstancemodel.h"
#include "ze/dek/zdekregistration.h"
#include "ze/tavo/ztavovalues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace docs;

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();


// Loads the document first because the hooks come with the imported module, then asks each hook
// for the unit under the document's URL and returns the first hit, or null if none knows it. The
// caller uses the record after this Doc is gone.
const ZDekPrivate::PrecompiledUnit *comboRecord() {
    Doc loaded("ComboBox", true); // imports the module and checks that the document loads
    for (auto hook : ZDekPrivate::unitCacheHooks())
        if (auto *u = hook(ZUrl::fromUtf8("zrc:/ze/imports/ZeTavo/Controls/Ostel/ComboBox.dek"))) return u;
    return nullptr;
}

// The names one binding reads, by kind ("scope:padding", "member:mirrored", ...).
std::vector<std::string> bindingReads(Doc &d, ZObject *object, const char *property) {
    // Drops what earlier evaluations left in the trace, so the list begins with this binding's
    // first read.
    d.engine.takeLookupTrace();
    d.engine.setLookupTrace(true);
    EXPECT_TRUE(d.engine.evaluateBinding(object, object->metaObject()->indexOfProperty(property)));
    d.engine.setLookupTrace(false);
    std::vector<std::string> names;
    // Order and repeats are kept, since the tests compare both. Type lookups, Math and min are
    // left out: they name types and built-ins, not state that the binding depends on.
    for (const ZDekEngine::TraceEntry &e : d.engine.takeLookupTrace())
        if (e.kind != "type" && e.name != "Math" && e.name != "min") names.push_back(e.kind + ":" + e.name);
    return names;
}

// Null when the delegate model is unset or of another class, so the caller asserts it before use.
ZDekInstanceModel *rows(const Doc &d) {
    return dynamic_cast<ZDekInstanceModel *>(objectOf(d.get("", "delegateModel")));
}

// The window attached to the combo box (made when a binding first asks for it), given a height.
void setWindowHeight(Doc &d, int height) {
    ZObject *window = findByClass(d.root, "ZTavoWindowAttached");
    ASSERT_NE(window, nullptr);
    int index = window->metaObject()->indexOfProperty("height");
    // The value goes straight into storage and the change is announced by hand in the next
    // statement; without that notice, bindings that read the height would keep their old result.
    window->setStoredValue(index, v(height));
    window->notifyPropertyChanged(index);
}

} // namespace

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(ComboBox);

// A plain TEST, as it reads the unit's tables and evaluates no binding, so a second mode would
// tell nothing more. The numbers are exact: an edit to the document that adds a string, binding or
// lookup moves the counts, and can move the indices used further down with them.
TEST(ComboBoxUnit, CountsAndTheOneInterpretedFunction) {
    const ZDekPrivate::PrecompiledUnit *u = comboRecord();
    ASSERT_NE(u, nullptr);
    dek::unit::UnitHeader header;
    // The size has to come out of the header before the unit can be opened; copying the bytes
    // avoids assuming that the data is aligned for UnitHeader.
    std::memcpy(&header, u->unit, sizeof header);
    auto view = ZDekUnitView::open(static_cast<const uint8_t *>(u->unit), header.unitSize);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->flags(), 0x223u);
    EXPECT_EQ(view->stringCount(), 136u);
    EXPECT_EQ(view->objectCount(), 17u);
    EXPECT_EQ(view->functionCount(), 48u);
    EXPECT_EQ(view->lookupCount(), 195u);
    using dek::unit::encodeDouble;
    using dek::unit::encodeInteger;
    std::vector<uint64_t> constants;
    for (uint32_t i = 0; i < view->constantCount(); ++i) constants.push_back(view->constant(i));
    // The order counts too. 6 stands twice because a double and an integer are encoded differently
    // and so are separate constants.
    EXPECT_EQ(constants, (std::vector<uint64_t>{encodeDouble(140), encodeDouble(40), encodeDouble(6), encodeDouble(0),
                                                encodeDouble(10), encodeDouble(0.3), encodeInteger(6)}));
    // Types of the object table, in order (groups and the attached group have none).
    const char *types[] = {"T.ComboBox", "ItemDelegate", "",  "", "ColorImage", "T.TextField", "Rectangle", "",
                           "Rectangle",  "",             "T.Popup", "ListView", "Rectangle", "", "ScrollIndicator",
                           "T.ScrollIndicator", "Rectangle"};
    for (uint32_t o = 0; o < 17; ++o) {
        std::string type = view->object(o).typeName ? view->stringUtf8(view->object(o).typeName) : "";
        EXPECT_EQ(type, types[o]) << "object " << o;
    }
    struct Run {
        // Both ends are included: 54 to 60 gives seven names. Font stands twice among them because
        // its two uses have a lookup each.
        uint32_t from, to;
        std::vector<std::string> names;
    } runs[] = {
        {40, 42, {"model", "control", "textRole"}},
        {54, 60, {"control", "currentIndex", "index", "Font", "DemiBold", "Font", "Normal"}},
        {125, 126, {"Text", "AlignVCenter"}},
        {171, 179, {"Math", "contentItem", "implicitHeight", "control", "Window", "height", "topMargin", "bottomMargin", "min"}},
        {192, 194, {"control", "palette", "window"}},
    };
    for (const Run &r : runs) {
        std::vector<std::string> names;
        for (uint32_t i = r.from; i <= r.to; ++i) names.push_back(view->stringUtf8(dek::unit::lookupString(view->lookup(i))));
        EXPECT_EQ(names, r.names) << r.from;
    }
    // Ties the bare number 5 to the text binding, which RowsShowTheCurrentAndTheHighlightedItem
    // finds interpreted in both modes.
    EXPECT_EQ(view->stringUtf8(view->function(5).name), "expression for text");
    EXPECT_EQ(view->stringUtf8(view->function(10).name), "expression for weight");
    // The binding table skips function 5 alone.
    std::vector<intptr_t> indices;
    // The table carries no count; an entry without a function pointer ends it.
    for (const ZDekPrivate::AOTBindingEntry *e = u->aotCompiledFunctions; e->functionPtr; ++e) indices.push_back(e->functionIndex);
    std::vector<intptr_t> expected;
    // 48 is the function count from above, so the table must hold 47 entries in rising order.
    for (intptr_t i = 0; i < 48; ++i)
        if (i != 5) expected.push_back(i);
    EXPECT_EQ(indices, expected);
}

// A visible indicator adds its width and the spacing on the side it stands on: 4 + 40 + 5 = 49 on
// the right, or on the left when mirrored. Hidden or missing it adds nothing, and the spacing goes
// with it.
TEST_P(ComboBox, PaddingsMakeRoomForTheIndicator) {
    struct Row {
        bool mirrored;
        int indicator; // 1 shown, 0 hidden, -1 none
        double left, right;
    } rows[] = {
        {false, 1, 4, 49}, {true, 1, 49, 4}, {false, 0, 4, 4}, {true, 0, 4, 4}, {false, -1, 4, 4}, {true, -1, 4, 4},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("mirrored " + std::to_string(r.mirrored) + " indicator " + std::to_string(r.indicator));
        Doc d("ComboBox", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("padding", v(4.0));
        d.set("spacing", v(5.0));
        d.set("indicator", "width", v(40.0));
        d.set("mirrored", v(r.mirrored));
        if (r.indicator == 0) d.set("indicator", "visible", v(false));
        if (r.indicator < 0) d.set("indicator", itemValue(nullptr));
        // Clears what the set-up may have raised, so that the check below is about reading the two
        // paddings.
        d.engine.takeWarnings();
        EXPECT_EQ(d.num("", "leftPadding"), r.left);
        EXPECT_EQ(d.num("", "rightPadding"), r.right);
        EXPECT_TRUE(d.engine.takeWarnings().empty()) << "a missing indicator is no error";
    }
}

// leftPadding makes room for the indicator only when mirrored, so unmirrored it stops at that
// test. Mirrored, it asks whether there is an indicator, then whether it is visible, and reads
// width and spacing last. The indicator is looked up anew for each of these steps, hence up to
// three times.
TEST_P(ComboBox, PaddingReadsStopWhereTheTestDecides) {
    struct Row {
        bool mirrored;
        int indicator; // 1 shown, 0 hidden, -1 none
        std::vector<std::string> reads;
    } rows[] = {
        {false, 1, {"scope:padding", "id:control", "member:mirrored"}},
        {true, -1, {"scope:padding", "id:control", "member:mirrored", "scope:indicator"}},
        {true, 0, {"scope:padding", "id:control", "member:mirrored", "scope:indicator", "scope:indicator", "member:visible"}},
        {true, 1,
         {"scope:padding", "id:control", "member:mirrored", "scope:indicator", "scope:indicator", "member:visible",
          "scope:indicator", "member:width", "scope:spacing"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("mirrored " + std::to_string(r.mirrored) + " indicator " + std::to_string(r.indicator));
        Doc d("ComboBox", native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("mirrored", v(r.mirrored));
        if (r.indicator == 0) d.set("indicator", "visible", v(false));
        if (r.indicator < 0) d.set("indicator", itemValue(nullptr));
        EXPECT_EQ(bindingReads(d, d.root, "leftPadding"), r.reads);
    }
}

// Across, the indicator stands one padding from its edge: 140 - 40 - 6 = 94, or 6 when mirrored.
// Down, it is centred in the height between the paddings: 60 - 12 = 48 gives 6 + 20 / 2 = 16.
// Nothing is clamped in a box smaller than the indicator, so 30 by 20 gives -16 and -4.
TEST_P(ComboBox, IndicatorPlaceColourAndOpacity) {
    struct Row {
        bool mirrored, enabled;
        double width, height, x, y, opacity;
    } rows[] = {
        {false, true, 140, 40, 140 - 40 - 6, 6 + (28 - 28) * 0.5, 1},
        {true, true, 140, 40, 6, 6, 1},
        {false, false, 200, 60, 200 - 40 - 6, 6 + (48 - 28) * 0.5, 0.3},
        {false, true, 30, 20, 30 - 40 - 6, 6 + (8 - 28) * 0.5, 1},
    };
    Doc d("ComboBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("padding", v(6.0));
    d.set("indicator", "width", v(40.0));
    d.set("indicator", "height", v(28.0));
    for (const Row &r : rows) {
        SCOPED_TRACE("mirrored " + std::to_string(r.mirrored) + " width " + std::to_string(r.width));
        d.set("mirrored", v(r.mirrored));
        d.set("enabled", v(r.enabled));
        d.set("width", v(r.width));
        d.set("height", v(r.height));
        EXPECT_EQ(d.num("indicator", "x"), r.x); // the plain padding, whatever leftPadding says
        EXPECT_EQ(d.num("indicator", "y"), r.y);
        EXPECT_DOUBLE_EQ(d.num("indicator", "opacity"), r.opacity);
        EXPECT_EQ(d.role("indicator", "color"), "dark");
    }
    EXPECT_EQ(d.get("indicator", "source").value<ZUrl>().toString(),
              ZString(std::u16string_view(u"zrc:/ze/imports/ZeTavo/Controls/Ostel/images/double-arrow.png")));
}

// flat hides the background unless the box is down. The focus border is 2 wide only while the box
// is not editable; an editable one leaves showing focus to the frame of its editor, tested in
// EditorByState.
TEST_P(ComboBox, BackgroundByState) {
    struct Row {
        bool down, flat, editable, visualFocus;
        const char *fill;
        bool visible;
        double border;
    } rows[] = {
        {false, false, false, false, "button", true, 0}, {true, false, false, false, "mid", true, 0},
        {false, true, false, false, "button", false, 0}, {true, true, false, false, "mid", true, 0},
        {false, false, false, true, "button", true, 2},  {false, false, true, true, "button", true, 0},
    };
    Doc d("ComboBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE("down " + std::to_string(r.down) + " flat " + std::to_string(r.flat) +
                     " editable " + std::to_string(r.editable) + " focus " + std::to_string(r.visualFocus));
        d.set("down", v(r.down));
        d.set("flat", v(r.flat));
        d.set("editable", v(r.editable));
        d.set("visualFocus", v(r.visualFocus));
        EXPECT_EQ(d.role("background", "color"), r.fill);
        EXPECT_EQ(d.flag("background", "visible"), r.visible);
        EXPECT_EQ(d.num("background/border", "width"), r.border);
        EXPECT_EQ(d.role("background/border", "color"), "highlight");
    }
    EXPECT_EQ(d.num("background", "implicitWidth"), 140);
    EXPECT_EQ(d.num("background", "implicitHeight"), 40);
}

TEST_P(ComboBox, ImplicitHeightMakesRoomForTheIndicator) {
    Doc d("ComboBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("padding", v(6.0));
    d.set("indicator", "implicitHeight", v(50.0));
    // 50 for the indicator plus a padding of 6 above and below.
    EXPECT_EQ(d.num("", "implicitHeight"), 62);
    d.set("indicator", "implicitHeight", v(kNan));
    EXPECT_TRUE(std::isnan(d.num("", "implicitHeight")));
}

// The leading side has a padding of 12 and the other makes room for the frame: 3 with editable and
// focus together, 1 otherwise. Mirroring swaps the two sides.
TEST_P(ComboBox, EditorByState) {
    struct Row {
        bool mirrored, editable, focus;
        double left, right;
    } rows[] = {
        {false, false, false, 12, 1}, {false, true, false, 12, 1}, {false, true, true, 12, 3},
        {true, true, true, 3, 12},    {true, false, true, 1, 12},  {true, true, false, 1, 12},
    };
    Doc d("ComboBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE("mirrored " + std::to_string(r.mirrored) + " editable " +
                     std::to_string(r.editable) + " focus " + std::to_string(r.focus));
        d.set("mirrored", v(r.mirrored));
        d.set("editable", v(r.editable));
        d.set("contentItem", "activeFocus", v(r.focus));
        EXPECT_EQ(d.num("contentItem", "leftPadding"), r.left);
        EXPECT_EQ(d.num("contentItem", "rightPadding"), r.right);
        EXPECT_EQ(d.flag("contentItem", "enabled"), r.editable);
        EXPECT_EQ(d.flag("contentItem", "autoScroll"), r.editable);
        EXPECT_EQ(d.role("contentItem", "color"), r.editable ? "text" : "buttonText");
        // The frame: only while enabled, editable and not flat; 2 wide in highlight with focus.
        EXPECT_EQ(d.flag("contentItem/background", "visible"), r.editable);
        // The frame's width and colour go by focus alone: the mirrored row that is not editable
        // has a border of 2 although its padding is 1, which goes unseen because the frame is
        // hidden there.
        EXPECT_EQ(d.num("contentItem/background/border", "width"), r.focus ? 2 : 1);
        EXPECT_EQ(d.role("contentItem/background/border", "color"), r.focus ? "highlight" : "button");
    }
    d.set("editable", v(true));
    d.set("flat", v(true));
    EXPECT_FALSE(d.flag("contentItem/background", "visible"));
    // flat is taken back before disabling, so that the second hidden frame can be put down to
    // `enabled` alone.
    d.set("flat", v(false));
    d.set("enabled", v(false));
    EXPECT_FALSE(d.flag("contentItem/background", "visible"));
    EXPECT_EQ(d.role("contentItem/background", "color"), "base");
    EXPECT_EQ(d.role("contentItem", "selectionColor"), "highlight");
    EXPECT_EQ(d.role("contentItem", "selectedTextColor"), "highlightedText");
    EXPECT_EQ(d.num("contentItem", "verticalAlignment"), enumValue("ZTavoText*", "VAlignment", "AlignVCenter"));
}

TEST_P(ComboBox, EditorForwardsTheControl) {
    Doc d("ComboBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    struct Pad {
        // edge is 6 - padding, so the two add up to 6; a padding of 8 gives -2, which is not
        // raised to 0.
        double padding, edge;
    } pads[] = {{6, 0}, {8, -2}, {0, 6}};
    for (const Pad &p : pads) {
        d.set("padding", v(p.padding));
        EXPECT_EQ(d.num("contentItem", "topPadding"), p.edge) << p.padding;
        EXPECT_EQ(d.num("contentItem", "bottomPadding"), p.edge) << p.padding;
    }
    d.set("displayText", text(u"Shown"));
    d.set("editText", text(u"Typed"));
    // Both texts are set beforehand, and `editable` picks between them: displayText while it is
    // false, editText once it is true.
    EXPECT_EQ(d.get("contentItem", "text").value<ZString>(), ZString(std::u16string_view(u"Shown")));
    d.set("editable", v(true));
    EXPECT_EQ(d.get("contentItem", "text").value<ZString>(), ZString(std::u16string_view(u"Typed")));
    for (bool down : {false, true}) {
        d.set("down", v(down));
        EXPECT_EQ(d.flag("contentItem", "readOnly"), down);
    }
    d.set("inputMethodHints", v(8));
    EXPECT_EQ(d.num("contentItem", "inputMethodHints"), 8);
    d.set("selectTextByMouse", v(true));
    EXPECT_TRUE(d.flag("contentItem", "selectByMouse"));
    EXPECT_EQ(objectOf(d.get("contentItem", "validator")), nullptr);
    EXPECT_STREQ(d.get("contentItem", "validator").metaType().name(), "ZValidator*");
}

TEST_P(ComboBox, EditorFrameWithoutAParent) {
    Doc d("ComboBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("contentItem", "activeFocus", v(true));
    // Shows the focused frame first, so that the drop to 1 below is due to the missing parent.
    EXPECT_EQ(d.num("contentItem/background/border", "width"), 2);
    d.engine.takeWarnings();
    d.set("contentItem/background", "parent", itemValue(nullptr));
    // The frame learns of focus through its parent, the editor; with none it falls back to the
    // unfocused look.
    EXPECT_EQ(d.num("contentItem/background/border", "width"), 1);
    EXPECT_EQ(d.role("contentItem/background/border", "color"), "button");
    EXPECT_TRUE(d.engine.takeWarnings().empty()) << "a background without a parent is no error";
}

// The height is the smaller of the list's implicit height and the window's height less both
// margins: 150 - 6 - 6 = 138 for a list of 200, while a window of 212 leaves just the 200. There
// is no lower bound, so a window of 0 gives -12, and a NaN list height comes through.
TEST_P(ComboBox, PopupBelowTheBoxAndNoTallerThanTheWindow) {
    struct Row {
        double listHeight;
        int windowHeight;
        double height;
    } rows[] = {{200, 400, 200}, {200, 150, 138}, {200, 212, 200}, {kNan, 400, kNan}, {-0.0, 400, -0.0}, {50, 0, -12}};
    Doc d("ComboBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    for (const Row &r : rows) {
        SCOPED_TRACE("list " + std::to_string(r.listHeight) + " window " + std::to_string(r.windowHeight));
        setWindowHeight(d, r.windowHeight);
        d.set("popup/contentItem", "contentHeight", v(r.listHeight));
        expectSameNumber(d.num("popup/contentItem", "implicitHeight"), r.listHeight);
        double got = d.num("popup", "height");
        expectSameNumber(got, r.height);
        // -0.0 == 0 holds, so this picks out the -0 row; the sign, which == can't see, is tested
        // apart.
        if (r.height == 0) {
            EXPECT_TRUE(std::signbit(got)) << "-0 is the smaller zero";
        }
    }
    // y equals the box's height, 35 and 75 here, which puts the popup's top on the box's lower
    // edge.
    for (double w : {140.0, 300.0}) {
        d.set("width", v(w));
        d.set("height", v(w / 4));
        EXPECT_EQ(d.num("popup", "y"), w / 4);
        EXPECT_EQ(d.num("popup", "width"), w);
    }
    EXPECT_EQ(d.num("popup", "topMargin"), 6);
    EXPECT_EQ(d.num("popup", "bottomMargin"), 6);
    EXPECT_EQ(d.role("popup/background", "color"), "window");
    EXPECT_EQ(d.role("popup/contentItem/0/border", "color"), "mid");
    EXPECT_EQ(d.num("popup/contentItem/0", "z"), 10);
    EXPECT_EQ(d.num("popup/contentItem/0", "width"), d.num("popup/contentItem", "width"));
    EXPECT_TRUE(d.flag("popup/contentItem", "clip"));
    // The height reads the list's implicit height whole, then the window's height.
    EXPECT_EQ(bindingReads(d, d.at("popup"), "height"),
              (std::vector<std::string>{"scope:contentItem", "member:implicitHeight", "id:control", "attached:Window",
                                        "member:height", "scope:topMargin", "scope:bottomMargin"}));
}

// The current and the highlighted row are kept apart, 2 and 4, so that their effects can't be
// confused: demi-bold follows currentIndex and `highlighted` follows highlightedIndex. The integer
// model 5 gives rows 0 to 4, whose text is their own number.
TEST_P(ComboBox, RowsShowTheCurrentAndTheHighlightedItem) {
    const int normal = enumValue("ZTavoFontEnums", "FontWeight", "Normal");
    const int demiBold = enumValue("ZTavoFontEnums", "FontWeight", "DemiBold");
    Doc d("ComboBox", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("textRole", text(u"display"));
    d.set("model", v(5));
    d.set("currentIndex", v(2));
    d.set("highlightedIndex", v(4));
    d.set("popup", "width", v(220.0));
    ZDekInstanceModel *model = rows(d);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->count(), 5);
    EXPECT_EQ(d.num("", "count"), 5);
    EXPECT_EQ(d.get("", "displayText").value<ZString>(), ZString(std::u16string_view(u"2")));
    ZObject *list = d.at("popup/contentItem");
    // The list's model is the box's instance model, handed on under the plain object-pointer type.
    ZVariant held = list->property("model");
    // The property may hand its value back wrapped in a second variant, so one layer is peeled off
    // before the type is examined.
    if (const ZVariant *inner = held.get<ZVariant>()) held = *inner;
    EXPECT_STREQ(held.metaType().name(), "ZObject*");
    EXPECT_EQ(objectOf(held), model);
    // The list's current item is the box's highlighted one, and a move duration of 0 makes the
    // highlight jump there.
    EXPECT_EQ(list->property("currentIndex").value<int>(), 4);
    EXPECT_EQ(list->property("highlightMoveDuration").value<int>(), 0);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        ZObject *row = model->object(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->property("font").value<ZFont>().weight, i == 2 ? demiBold : normal);
        EXPECT_EQ(row->property("highlighted").value<bool>(), i == 4);
        EXPECT_EQ(row->property("text").value<ZString>(), ZString::fromUtf8(std::to_string(i)));
        EXPECT_EQ(row->property("width").value<double>(), list->property("width").value<double>());
        EXPECT_TRUE(row->property("hoverEnabled").value<bool>());
        auto *palette = objectOf(row->property("palette"));
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(roleOf(palette->property("text")), "text");
        EXPECT_EQ(roleOf(palette->property("highlightedText")), "highlightedText");
    }
    // Moving the current item moves the demi-bold row; hovering follows the box.
    d.set("currentIndex", v(0));
    d.set("hoverEnabled", v(false));
    EXPECT_EQ(model->object(0)->property("font").value<ZFont>().weight, demiBold);
    EXPECT_EQ(model->object(2)->property("font").value<ZFont>().weight, normal);
    EXPECT_FALSE(model->object(3)->property("hoverEnabled").value<bool>());
    // From here on this name hides the fixture's text() in the test.
    int text = model->object(1)->metaObject()->indexOfProperty("text");
    // Holds in both modes, because the text binding is the one function the table leaves out;
    // width has an entry, so its source follows the mode.
    EXPECT_EQ(d.engine.valueSource(model->object(1), text), ZDekEngine::Interpreted);
    int width = model->object(1)->metaObject()->indexOfProperty("width");
    EXPECT_EQ(d.engine.valueSource(model->object(1), width), native ? ZDekEngine::Native : ZDekEngine::Interpreted);
    EXPECT_TRUE(d.engine.takeWarnings().empty());
}
