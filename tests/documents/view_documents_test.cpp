// The table, tree and calendar documents: their compiled units and binding tables as the plugin
// delivers them, and what their bindings give in the scene (header lengths and cells, selection
// handles, tree rows, calendar headers and grids, the calendar singleton). Every test of values
// runs with the binding tables and without them.
#include "documentfixture.h"

#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekmodule.h"
#include "ze/dek/zdekregistration.h"
#include "ze/tavo/ztavopalette.h"
#include "ze/tavo/ztavotableview.h"
#include "ze/templates/ztavoviews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

using namespace docs;

namespace {
// NaN is unequal to itself, so the cases that expect it compare with expectSameNumberAndSign and
// not with EXPECT_EQ.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// The record the plugin's hook hands the engine for `document`, and its unit opened.
const ZDekPrivate::PrecompiledUnit *record(const std::string &document) {
    // The import runs on the first call and its outcome is kept for the rest of the process: after
    // a failed import each later call returns null at once and does not try again.
    static const bool imported = [] {
        zAddImportPath(ZE_TEST_IMPORT_DIR);
        std::string error;
        return zImportModule(kModule, &error) != nullptr;
    }();
    if (!imported) return nullptr;
    // The hooks are asked in order and the first record for the URL wins, so `document` has to be
    // the file's exact name without ".dek". A document that no hook knows gives null, which unitOf
    // turns into an empty optional.
    for (auto hook : ZDekPrivate::unitCacheHooks())
        if (auto *u = hook(ZUrl::fromUtf8("zrc:/ze/imports/ZeTavo/Controls/Ostel/" + document + ".dek"))) return u;
    return nullptr;
}
std::optional<ZDekUnitView> unitOf(const ZDekPrivate::PrecompiledUnit *u) {
    if (!u) return std::nullopt;
    dek::unit::UnitHeader header;
    // The header is copied out before use, so nothing here depends on how the unit's storage is
    // typed or aligned. Its unitSize is needed because the record is used here only as a bare
    // pointer, and open() wants a length.
    std::memcpy(&header, u->unit, sizeof header);
    return ZDekUnitView::open(static_cast<const uint8_t *>(u->unit), header.unitSize);
}


// A model row: the roles a header cell or a calendar day reads by name.
class Row : public ZObject {
public:
    explicit Row(ZObject *parent = nullptr) : ZObject(parent) {}
    // The meta-object is built on the first call and shared by all rows. A property a test leaves
    // unset reads as its default here: an empty string for display, 0 for month and day.
    const ZMetaObject *metaObject() const override {
        static const ZMetaObject meta(ZClassDecl("TestRow", &ZObject::staticMetaObject)
                                          .property<ZString>("display", ZString())
                                          .property<int>("month", 0)
                                          .property<int>("day", 0)
                                          .data());
        return &meta;
    }
};
// The variant is built from a type and the address of a value. The value is the pointer itself,
// hence &o and not o.
ZVariant objectValue(ZObject *o) { return ZVariant(ZMetaType::fromType<ZObject *>(), &o); }
// The type is the table view's own pointer type. A null `view` still gives a typed value, which is
// how a test clears syncView.
ZVariant viewValue(ZTavoTableView *view) { return ZVariant(ZMetaType(&ZTavoTableView::pointerMetaType), &view); }
ZColor hex(const char16_t *text) { return ZColor::fromString(text); }

// A delegate instance made from the component in `property` of the root, as a view makes one.
ZObject *delegateOf(Doc &d, const char *property, const std::map<std::string, ZVariant> &given) {
    auto *component = dynamic_cast<ZDekComponent *>(objectOf(d.root->property(property)));
    if (!component) {
        // ASSERT_ macros need a function that returns void, so a failure is recorded with
        // ADD_FAILURE and null goes back. Callers must check the result before using it.
        ADD_FAILURE() << "no component in " << property;
        return nullptr;
    }
    // The names in `given` are what the delegate's bindings look up, such as model or weekNumber.
    // They go in with the creation so that the first evaluation already finds them.
    ZObject *o = component->create(d.root, given);
    if (!o) ADD_FAILURE() << d.engine.jsEngine()->errorMessage().toUtf8();
    return o;
}
double num(const ZObject *o, const char *name) { return o->property(name).value<double>(); }
} // namespace

// Each suite's tests run natively and interpreted (documentfixture.h).
ZE_DOCUMENT_SUITE(HeaderViews);
ZE_DOCUMENT_SUITE(SelectionRectangle);
ZE_DOCUMENT_SUITE(TreeViewDelegate);
ZE_DOCUMENT_SUITE(CalendarViews);

// ---- the units --------------------------------------------------------------------------------

TEST(ViewUnits, TablesHoldTheCountsTheDocumentsNeed) {
    using dek::unit::encodeDouble;
    using dek::unit::encodeInteger;
    // This local Row hides the model class Row of the same name inside the function.
    struct Row {
        const char *document;
        uint32_t flags, strings, objects, functions, blocks, lookups;
        // The pool is compared as encoded 64-bit words and in table order, so the same numbers in
        // another order, or a number encoded as the other kind, fail the test.
        std::vector<uint64_t> constants;
    } rows[] = {
        {"HorizontalHeaderView", 0x223, 38, 4, 9, 0, 28, {encodeDouble(8), encodeInteger(1)}},
        {"VerticalHeaderView", 0x223, 38, 4, 9, 0, 28, {encodeDouble(8), encodeInteger(1)}},
        {"SelectionRectangle", 0x23, 34, 5, 6, 0, 23, {encodeDouble(28), encodeDouble(1)}},
        {"TreeViewDelegate",
         0x23,
         109,
         10,
         28,
         2,
         163,
         {encodeDouble(4), encodeDouble(20), encodeDouble(40), encodeDouble(1.25)}},
        {"DayOfWeekRow", 0x23, 40, 5, 9, 0, 31, {encodeDouble(6)}},
        {"WeekNumberColumn", 0x23, 40, 5, 9, 0, 31, {encodeDouble(6)}},
        {"MonthGrid", 0x23, 47, 4, 11, 0, 38, {encodeDouble(6), encodeDouble(7)}},
        {"Calendar", 0x27, 4, 1, 0, 0, 0, {}},
        {"CalendarModel", 0x23, 4, 1, 0, 0, 0, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.document);
        const ZDekPrivate::PrecompiledUnit *u = record(r.document);
        std::optional<ZDekUnitView> v = unitOf(u);
        // An empty view ends the whole test, so later documents are not looked at. It also covers
        // `u`, which is read further down: unitOf gives an empty optional for a null record.
        ASSERT_TRUE(v);
        EXPECT_EQ(v->flags(), r.flags);
        EXPECT_EQ(v->stringCount(), r.strings);
        EXPECT_EQ(v->objectCount(), r.objects);
        EXPECT_EQ(v->functionCount(), r.functions);
        EXPECT_EQ(v->blockCount(), r.blocks);
        EXPECT_EQ(v->lookupCount(), r.lookups);
        std::vector<uint64_t> constants;
        for (uint32_t i = 0; i < v->constantCount(); ++i) constants.push_back(v->constant(i));
        EXPECT_EQ(constants, r.constants);
        EXPECT_EQ(u->reserved, nullptr);
    }
}

// Each table lists the functions with native code, in function order, with their result types;
// the others are run by the interpreter.
TEST(ViewUnits, BindingTablesHoldTheNativeFunctions) {
    // Result types are compared by the name their meta type reports, so the pointer types are
    // spelled with their star. The short constants only keep the tables below readable.
    const char *D = "double", *I = "int", *B = "bool", *S = "ZString", *V = "ZVariant", *O = "ZObject*",
               *C = "ZDekComponent*", *N = "void";
    // An index absent from a list is a function without native code. HorizontalHeaderView has 9
    // functions and 8 entries, so number 4 is interpreted; TreeViewDelegate has 28 and 22, which
    // leaves out 15, 21, 22, 24, 25 and 26.
    struct Row {
        const char *document;
        std::vector<std::pair<int, const char *>> entries;
    } rows[] = {
        {"HorizontalHeaderView", {{0, D}, {1, D}, {2, D}, {3, D}, {5, D}, {6, D}, {7, I}, {8, I}}},
        {"VerticalHeaderView", {{0, D}, {1, D}, {2, D}, {3, D}, {5, D}, {6, D}, {7, I}, {8, I}}},
        {"SelectionRectangle", {{0, D}, {1, D}, {2, V}, {3, B}, {4, O}, {5, V}}},
        {"TreeViewDelegate",
         {{0, D},  {1, D},  {2, D},  {3, D},  {4, D},  {5, B},  {6, D},  {7, D},  {8, D},  {9, D},  {10, D},
          {11, D}, {12, D}, {13, V}, {14, V}, {16, I}, {17, V}, {18, B}, {19, D}, {20, D}, {23, D}, {27, N}}},
        {"DayOfWeekRow", {{0, D}, {1, D}, {2, S}, {4, I}, {5, I}, {6, D}, {7, V}, {8, C}}},
        {"WeekNumberColumn", {{0, D}, {1, D}, {2, S}, {4, I}, {5, I}, {6, D}, {7, V}, {8, C}}},
        {"MonthGrid", {{0, D}, {1, D}, {2, I}, {3, I}, {7, D}, {8, D}, {9, V}, {10, C}}},
        {"Calendar", {}},
        {"CalendarModel", {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.document);
        const ZDekPrivate::PrecompiledUnit *u = record(r.document);
        ASSERT_NE(u, nullptr);
        std::vector<std::pair<int, std::string>> got, expected;
        // The table carries no length: it ends at the first entry whose functionPtr is null. A
        // document with no native functions still needs a table, since t[0] is read for Calendar
        // too and must be the terminator.
        const ZDekPrivate::AOTBindingEntry *t = u->aotCompiledFunctions;
        size_t n = 0;
        for (; t[n].functionPtr; ++n) {
            const char *name = t[n].returnType.name();
            // A type without a name would give a null pointer, and a std::string must not be built
            // from one.
            got.push_back({int(t[n].functionIndex), name ? name : "(none)"});
            EXPECT_EQ(t[n].argumentTypes.size, 0);
        }
        // The expected names become std::string so that the comparison looks at the text; two
        // const char pointers would be compared by address.
        for (auto &[index, type] : r.entries) expected.push_back({index, type});
        EXPECT_EQ(got, expected);
        // The loop stopped on this entry, so n is the terminator's index and equals the number of
        // functions found.
        EXPECT_STREQ(t[n].returnType.name(), "void") << "the terminator";
    }
}

TEST(ViewUnits, LookupRunsFollowTheFormulas) {
    // A run is a slice of the lookup table, and its names are listed in the order a formula reads
    // them. Both ends are included: 6 to 12 is seven names, from Math to max. A name read twice
    // has two lookups, as syncView does at 0 and 1.
    struct Run {
        const char *document;
        uint32_t from, to;
        std::vector<std::string> names;
    } runs[] = {
        {"HorizontalHeaderView", 0, 2, {"syncView", "syncView", "width"}},
        {"VerticalHeaderView", 6, 12, {"Math", "control", "width", "text", "implicitWidth", "cellPadding", "max"}},
        {"HorizontalHeaderView", 16, 19, {"delegate", "model", "control", "textRole"}},
        {"SelectionRectangle", 2, 9, {"SelectionRectangle", "dragging", "control", "palette", "light", "control",
                                      "palette", "window"}},
        {"TreeViewDelegate", 115, 129, {"control", "treeView", "model", "control", "treeView", "row", "column",
                                        "index", "Ze", "EditRole", "data", "Ze", "EditRole", "Ze", "DisplayRole"}},
        {"TreeViewDelegate", 149, 162, {"TableView", "view", "row", "column", "index", "TableView", "view", "model",
                                        "textField", "text", "__role", "setData", "textField", "selectAll"}},
        {"WeekNumberColumn", 18, 20, {"weekNumber", "control", "font"}},
        {"MonthGrid", 22, 27, {"model", "month", "control", "month", "model", "day"}},
    };
    for (const Run &r : runs) {
        SCOPED_TRACE(std::string(r.document) + " " + std::to_string(r.from));
        std::optional<ZDekUnitView> v = unitOf(record(r.document));
        ASSERT_TRUE(v);
        std::vector<std::string> names;
        // The second bound keeps a table that is too short from being read past its end; the list
        // then comes out short and the comparison reports it.
        for (uint32_t i = r.from; i <= r.to && i < v->lookupCount(); ++i)
            names.push_back(v->stringUtf8(dek::unit::lookupString(v->lookup(i))));
        EXPECT_EQ(names, r.names);
    }
}

// ---- header views -------------------------------------------------------------------------------

TEST_P(HeaderViews, LengthFollowsTheSynchronisedViewAndThicknessIsAtLeastOne) {
    // The two header views mirror each other, so one body tests both with the property names
    // exchanged. The horizontal one takes its length from the view's width and its thickness from
    // contentHeight; the vertical one uses height and contentWidth.
    struct Axis {
        const char *document, *length, *thickness, *content, *viewLength;
    } axes[] = {{"HorizontalHeaderView", "implicitWidth", "implicitHeight", "contentHeight", "width"},
                {"VerticalHeaderView", "implicitHeight", "implicitWidth", "contentWidth", "height"}};
    for (const Axis &a : axes) {
        SCOPED_TRACE(a.document);
        Doc d(a.document, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        EXPECT_EQ(d.num("", a.length), 0) << "no synchronised view";
        // Declared after the document, the view is destroyed before it. Setting syncView to null
        // at the end of the round takes the document off the view while both still exist.
        ZTavoTableView view;
        view.setProperty(a.viewLength, v(300.0));
        d.set("syncView", viewValue(&view));
        EXPECT_EQ(d.num("", a.length), 300);
        view.setProperty(a.viewLength, v(420.0));
        EXPECT_EQ(d.num("", a.length), 420) << "follows the view";
        for (double content : {0.0, -5.0, 0.5, 30.0, kNan}) {
            d.set(a.content, v(content));
            // 0, -5 and 0.5 give 1, and 30 gives 30. NaN needs its own branch because
            // std::max(1.0, NaN) returns 1, while the binding is expected to pass the NaN on.
            expectSameNumberAndSign(d.num("", a.thickness), std::isnan(content) ? kNan : std::max(1.0, content));
        }
        d.set("syncView", viewValue(nullptr));
        EXPECT_EQ(d.num("", a.length), 0);
        // Having no synchronised view is an ordinary state: the length falls to 0 without a script
        // error, both at the start and after the view is taken away.
        EXPECT_TRUE(d.engine.takeWarnings().empty());
    }
}

TEST_P(HeaderViews, CellsGrowWithTheirTextAndFillTheThickness) {
    Doc d("HorizontalHeaderView", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("height", v(30.0));
    Row row;
    row.setProperty("display", v(ZString(u"Name")));
    ZObject *cell = delegateOf(d, "delegate", {{"model", objectValue(&row)}});
    ASSERT_NE(cell, nullptr);
    auto *label = dynamic_cast<ZTavoItem *>(cell)->childItems().at(0);
    EXPECT_EQ(label->property("text").value<ZString>(), ZString(u"Name")) << "the role textRole names";
    label->setProperty("implicitWidth", v(50.0));
    label->setProperty("implicitHeight", v(14.0));
    // The text's 50 plus 16 of padding.
    EXPECT_EQ(num(cell, "implicitWidth"), 66);
    EXPECT_EQ(num(cell, "implicitHeight"), 30) << "fills the header's height";
    label->setProperty("implicitHeight", v(40.0));
    // 40 + 16 is 56, more than the header's height of 30, so here the text decides.
    EXPECT_EQ(num(cell, "implicitHeight"), 56);
    // The label fills the cell's actual size, which may differ from the implicit size computed
    // above.
    cell->setProperty("width", v(80.0));
    cell->setProperty("height", v(31.0));
    EXPECT_EQ(num(label, "width"), 80);
    EXPECT_EQ(num(label, "height"), 31);
    EXPECT_EQ(label->property("horizontalAlignment").value<int>(), enumValue("ZTavoText*", "HAlignment", "AlignHCenter"));
    EXPECT_EQ(label->property("verticalAlignment").value<int>(), enumValue("ZTavoText*", "VAlignment", "AlignVCenter"));
    EXPECT_EQ(cell->property("color").value<ZColor>(), hex(u"#f6f6f6"));
    EXPECT_EQ(label->property("color").value<ZColor>(), hex(u"#ff26282a")) << "whatever the palette";
    // The label reads its role through textRole, so a new name takes effect on a cell that already
    // exists.
    d.set("textRole", v(ZString(u"missing")));
    EXPECT_TRUE(label->property("text").value<ZString>().isEmpty()) << "a role the model lacks";
}

// ---- selection rectangle ------------------------------------------------------------------------

TEST_P(SelectionRectangle, HandlesAreCirclesColouredByTheirStateAndTheirControl) {
    Doc d("SelectionRectangle", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    auto *rect = dynamic_cast<ZTavoSelectionRectangle *>(d.root);
    ASSERT_NE(rect, nullptr);
    for (ZObject *handle : {rect->topLeftHandleItem(), rect->bottomRightHandleItem()}) {
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(num(handle, "width"), 28);
        EXPECT_EQ(num(handle, "height"), 28);
        // The radius is half the width, 28 / 2, which makes the square handle a circle. The same
        // rule gives 20 once the width is 40.
        EXPECT_EQ(num(handle, "radius"), 14);
        EXPECT_EQ(objectOf(handle->property("border"))->property("width").value<double>(), 1);
        EXPECT_EQ(objectOf(handle->property("control")), rect) << "the rectangle it belongs to";
        EXPECT_FALSE(handle->property("visible").value<bool>()) << "hidden while the selection is not active";
        EXPECT_EQ(roleOf(handle->property("color")), "window");
        EXPECT_EQ(roleOf(objectOf(handle->property("border"))->property("color")), "mid");
    }
    ZObject *handle = rect->topLeftHandleItem();
    d.set("active", v(true));
    EXPECT_TRUE(handle->property("visible").value<bool>());
    // Only the width is written; the height follows the width and the radius follows both to keep
    // the circle.
    handle->setProperty("width", v(40.0));
    EXPECT_EQ(num(handle, "height"), 40);
    EXPECT_EQ(num(handle, "radius"), 20);
    // The handle's attached object says when it is dragged.
    ZObject *attached = nullptr;
    // The attached object is found among the handle's children by its type. Each handle has its
    // own, which is why dragging one leaves the other's colour alone.
    for (ZObject *c : handle->children())
        if (dynamic_cast<ZTavoSelectionRectangleAttached *>(c)) attached = c;
    ASSERT_NE(attached, nullptr);
    attached->setProperty("dragging", v(true));
    EXPECT_EQ(roleOf(handle->property("color")), "light");
    EXPECT_EQ(roleOf(rect->bottomRightHandleItem()->property("color")), "window") << "the other one is not dragged";
    d.set("enabled", v(false));
    EXPECT_EQ(roleOf(objectOf(handle->property("border"))->property("color")), "midlight");
    EXPECT_TRUE(d.engine.takeWarnings().empty());
}

// A handle whose control has no palette raises the script's type error from its colours.
TEST_P(SelectionRectangle, AControlWithoutPaletteIsAnError) {
    Doc d("SelectionRectangle", native);
    ASSERT_NE(d.root, nullptr) << d.error;
    ZObject *handle = dynamic_cast<ZTavoSelectionRectangle *>(d.root)->topLeftHandleItem();
    ASSERT_NE(handle, nullptr);
    // An item whose palette reads as undefined.
    struct Bare : ZTavoItem {
        // The item redeclares palette as a variant without a value, which a script reads as
        // undefined. It still derives from ZTavoItem, so it can be stored in the handle's control
        // property.
        const ZMetaObject *metaObject() const override {
            static const ZMetaObject meta(
                ZClassDecl("TestBareItem", &ZTavoItem::staticMetaObject).property<ZVariant>("palette", ZVariant()).data());
            return &meta;
        }
    } bare;
    // The variant takes the address of a ZTavoItem pointer. &bare is a pointer to Bare, so it is
    // first converted into a variable of the base type.
    ZTavoItem *p = &bare;
    // Warnings from creating the document are dropped, so what is collected below comes from the
    // change of control.
    d.engine.takeWarnings();
    d.engine.setPropertyValue(handle, "control", ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &p));
    // The fill and the border fail in separate bindings, each with its own warning. Joining them
    // lets the test find both messages without fixing their order.
    std::string all;
    for (const std::string &w : d.engine.takeWarnings()) all += w + "\n";
    EXPECT_NE(all.find("Cannot read property 'window' of undefined"), std::string::npos) << all;
    EXPECT_NE(all.find("Cannot read property 'mid' of undefined"), std::string::npos) << all;
    // Either outcome is accepted: no value at all, or a colour that stands for no role. The &&
    // matters, as roleOf is asked only about a valid variant.
    EXPECT_FALSE(handle->property("color").isValid() && roleOf(handle->property("color")) != "invalid");
}

// ---- tree rows --------------------------------------------------------------------------------

namespace {
// The row number goes in with the creation, so the first evaluation of the row's bindings has it.
// The model is an empty variant because these tests look at geometry and colours, not at cell
// data.
ZDekEngine::InitialProperties treeRow(int row) { return {{"row", v(row)}, {"model", ZVariant()}}; }
ZVariant treeViewValue(ZTavoTreeView *view) { return ZVariant(ZMetaType(&ZTavoTreeView::pointerMetaType), &view); }
} // namespace

TEST_P(TreeViewDelegate, IndentationByDepthAndIndicator) {
    Doc d("TreeViewDelegate", native, treeRow(0));
    ASSERT_NE(d.root, nullptr) << d.error;
    ZTavoTreeView view;
    d.set("treeView", treeViewValue(&view));
    d.set("width", v(300.0));
    d.set("contentItem", "implicitWidth", v(50.0));
    // A leaf: no indent.
    EXPECT_EQ(d.num("", "__contentIndent"), 0);
    EXPECT_EQ(d.num("", "leftPadding"), 4);
    // A node at depth 2 with the indicator area at its implicit width 20 and spacing 4.
    d.set("isTreeNode", v(true));
    d.set("depth", v(2));
    EXPECT_EQ(d.num("", "indentation"), 20);
    // Two levels of 20, then the indicator's 20 and the spacing of 4: 40 + 20 + 4 = 64. The margin
    // of 4 comes on top of it for leftPadding, 68.
    EXPECT_EQ(d.num("", "__contentIndent"), 64);
    EXPECT_EQ(d.num("", "leftPadding"), 68);
    // The indicator stands after the margin and the two levels: 4 + 2 * 20 = 44.
    EXPECT_EQ(d.num("indicator", "x"), 44);
    // Margin, indent, label, right padding and closing margin. The right padding is read back from
    // the row, so this checks the sum and not that padding's own value.
    EXPECT_EQ(d.num("", "implicitWidth"), 4 + 64 + 50 + d.num("", "rightPadding") + 4);
    d.set("mirrored", v(true));
    // Mirroring measures the same 44 from the right edge and takes off the indicator's own width
    // of 20, which gives 236.
    EXPECT_EQ(d.num("indicator", "x"), 300 - 44 - 20);
    // The label now ends 68 before the right edge, so its left padding is what remains of the row:
    // 300 - 68 - 50 = 182.
    EXPECT_EQ(d.num("", "leftPadding"), 300 - 68 - 50);
    // The arrow points down when expanded, left in a mirrored collapsed row.
    EXPECT_EQ(d.num("indicator/0", "rotation"), 180);
    d.set("expanded", v(true));
    EXPECT_EQ(d.num("indicator/0", "rotation"), 90);
    d.set("mirrored", v(false));
    EXPECT_EQ(d.num("indicator/0", "rotation"), 90);
    d.set("expanded", v(false));
    EXPECT_EQ(d.num("indicator/0", "rotation"), 0);
    // Without an indicator one level is 12.
    d.set("indicator", itemValue(nullptr));
    EXPECT_EQ(d.num("", "indentation"), 12);
    // Two levels of 12. The indicator's width and the spacing after it drop out together with the
    // indicator.
    EXPECT_EQ(d.num("", "__contentIndent"), 24);
}

TEST_P(TreeViewDelegate, HeightAndVerticalCentring) {
    // The implicit height is the larger of indicator height and label height, times 1.25: 40 gives
    // 50 against a label of 17, and a label of 60 gives 75. A NaN label height must come through
    // as NaN and not lose to the 40.
    struct Rows {
        double indicator, content, implicitHeight;
    } rows[] = {{40, 17, 50}, {40, 60, 75}, {40, kNan, kNan}};
    for (const Rows &r : rows) {
        SCOPED_TRACE(std::to_string(r.content));
        Doc d("TreeViewDelegate", native, treeRow(0));
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("indicator", "height", v(r.indicator));
        d.set("contentItem", "implicitHeight", v(r.content));
        expectSameNumberAndSign(d.num("", "implicitHeight"), r.implicitHeight);
    }
    Doc d("TreeViewDelegate", native, treeRow(0));
    ASSERT_NE(d.root, nullptr) << d.error;
    d.set("height", v(50.0));
    d.set("contentItem", "implicitHeight", v(17.0));
    // The label is centred: (50 - 17) / 2 = 16.5, not rounded to a whole pixel. Without a content
    // item there is nothing to centre and the padding is 0.
    EXPECT_EQ(d.num("", "topPadding"), 16.5);
    d.set("contentItem", itemValue(nullptr));
    EXPECT_EQ(d.num("", "topPadding"), 0);
}

TEST_P(TreeViewDelegate, HighlightAndAlternatingRows) {
    const int selectRows = enumValue("ZTavoTableView*", "SelectionBehavior", "SelectRows");
    const int disabled = enumValue("ZTavoTableView*", "SelectionBehavior", "SelectionDisabled");
    const int cells = enumValue("ZTavoTableView*", "SelectionBehavior", "SelectCells");
    // A row is highlighted when it is selected or current, or when it is the view's currentRow and
    // the behaviour is SelectRows or SelectionDisabled. With row 2 and currentRow 2, SelectCells
    // therefore gives no highlight. The highlight takes precedence over the alternating colour.
    struct Case {
        // Odd rows take the alternate colour. Row -1 counts as odd too: its remainder by 2 is -1
        // in script, so a test for a remainder of exactly 1 would miss it.
        int row;
        bool alternating, selected, current;
        int behavior, currentRow;
        bool highlighted;
        const char *background;
    } cases[] = {
        {0, false, false, false, cells, -1, false, "base"},
        {1, false, false, false, cells, -1, false, "base"},
        {1, true, false, false, cells, -1, false, "alternateBase"},
        {3, true, false, false, cells, -1, false, "alternateBase"},
        {-1, true, false, false, cells, -1, false, "alternateBase"},
        {2, true, false, false, cells, -1, false, "base"},
        {2, true, true, false, cells, -1, true, "highlight"},
        {2, false, false, true, cells, -1, true, "highlight"},
        {2, false, false, false, selectRows, 2, true, "highlight"},
        {2, false, false, false, disabled, 2, true, "highlight"},
        {2, false, false, false, cells, 2, false, "base"},
        {2, false, false, false, selectRows, 3, false, "base"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " behaviour " + std::to_string(c.behavior));
        // Each case has a document of its own, so no selection or editing state carries over from
        // the case before.
        Doc d("TreeViewDelegate", native, treeRow(c.row));
        ASSERT_NE(d.root, nullptr) << d.error;
        ZTavoTreeView view;
        view.setProperty("alternatingRows", v(c.alternating));
        view.setProperty("selectionBehavior", v(c.behavior));
        view.setProperty("currentRow", v(c.currentRow));
        d.set("treeView", treeViewValue(&view));
        d.set("selected", v(c.selected));
        d.set("current", v(c.current));
        EXPECT_EQ(d.flag("", "highlighted"), c.highlighted);
        EXPECT_EQ(d.role("background", "color"), c.background);
        EXPECT_EQ(d.role("contentItem", "color"), c.highlighted ? "highlightedText" : "buttonText");
        d.set("editing", v(true));
        EXPECT_FALSE(d.flag("contentItem", "visible")) << "the label hides while the cell is edited";
        EXPECT_EQ(d.get("contentItem", "elide").value<int>(), enumValue("ZTavoText*", "TextElideMode", "ElideRight"));
        // The view is destroyed before the document, being declared after it, so the row lets go
        // of it first.
        d.set("treeView", treeViewValue(nullptr));
    }
}

// ---- calendar headers and month grid ----------------------------------------------------------

TEST_P(CalendarViews, ImplicitSizeRule) {
    // The size is the larger of the background's and the content's with its padding. The two
    // headers pad by 6 on each side, 17 + 12 = 29, and the month grid by nothing. A NaN background
    // gives NaN, and -0.0 against 0 must give +0, which is why the sign is compared as well.
    struct Case {
        const char *document, *size;
        double content;
        std::optional<double> background; // no background item without one
        double expected;
    } cases[] = {
        {"DayOfWeekRow", "implicitHeight", 17, std::nullopt, 17 + 6 + 6},
        {"WeekNumberColumn", "implicitWidth", 20, std::nullopt, 20 + 6 + 6},
        {"MonthGrid", "implicitWidth", 100, std::nullopt, 100},
        {"DayOfWeekRow", "implicitWidth", 10, 300, 300},
        {"DayOfWeekRow", "implicitWidth", 10, kNan, kNan},
        {"MonthGrid", "implicitHeight", 0, -0.0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.document) + " " + c.size);
        Doc d(c.document, native);
        ASSERT_NE(d.root, nullptr) << d.error;
        d.set("contentItem", c.size, v(c.content));
        if (c.background) {
            const bool width = std::string(c.size) == "implicitWidth";
            // The background gets its size along the tested axis only; the other one is 0 and
            // cannot affect the result.
            d.set("background", itemValue(sizedItem(d.root, width ? *c.background : 0, width ? 0 : *c.background)));
        }
        expectSameNumberAndSign(d.num("", c.size), c.expected);
    }
}

TEST_P(CalendarViews, DelegatesShowTheirModelInTheControlsFont) {
    Doc week("WeekNumberColumn", native);
    ASSERT_NE(week.root, nullptr) << week.error;
    // The number is shown as it is, without a range check or padding with zeros: -1 gives "-1" and
    // 7 gives "7".
    for (int n : {53, 7, -1}) {
        ZObject *cell = delegateOf(week, "delegate", {{"weekNumber", v(n)}});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->property("text").value<ZString>().toUtf8(), std::to_string(n));
        EXPECT_TRUE(cell->property("font").value<ZFont>().bold) << "bold unless the application says otherwise";
        EXPECT_EQ(cell->property("horizontalAlignment").value<int>(),
                  enumValue("ZTavoText*", "HAlignment", "AlignHCenter"));
    }
    Doc days("DayOfWeekRow", native);
    ASSERT_NE(days.root, nullptr) << days.error;
    ZObject *day = delegateOf(days, "delegate", {{"shortName", v(ZString(u"Mon"))}});
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->property("text").value<ZString>(), ZString(u"Mon"));
    EXPECT_EQ(day->property("verticalAlignment").value<int>(), enumValue("ZTavoText*", "VAlignment", "AlignVCenter"));

    Doc grid("MonthGrid", native);
    ASSERT_NE(grid.root, nullptr) << grid.error;
    // The grid's own month decides which days show: a day with month 4 gets opacity 1, one with
    // month 5 gets 0.
    grid.set("month", v(4));
    Row inMonth, outside;
    inMonth.setProperty("month", v(4));
    inMonth.setProperty("day", v(17));
    outside.setProperty("month", v(5));
    ZObject *a = delegateOf(grid, "delegate", {{"model", objectValue(&inMonth)}});
    ZObject *b = delegateOf(grid, "delegate", {{"model", objectValue(&outside)}});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(num(a, "opacity"), 1);
    EXPECT_EQ(num(b, "opacity"), 0) << "another month's day keeps its cell, unseen";
    EXPECT_EQ(a->property("text").value<ZString>(), ZString(u"17"));
}

TEST_P(CalendarViews, SpacingSourceAndDelegateArePassedOn) {
    Doc grid("MonthGrid", native);
    ASSERT_NE(grid.root, nullptr) << grid.error;
    EXPECT_EQ(grid.num("contentItem", "rowSpacing"), 6);
    EXPECT_EQ(grid.num("contentItem", "columnSpacing"), 6);
    EXPECT_EQ(grid.get("contentItem", "rows").value<int>(), 6);
    EXPECT_EQ(grid.get("contentItem", "columns").value<int>(), 7);
    // Zero is a real spacing and must reach both directions; a formula that took it for a missing
    // value would fall back to the default of 6.
    grid.set("spacing", v(0.0));
    EXPECT_EQ(grid.num("contentItem", "rowSpacing"), 0);
    EXPECT_EQ(grid.num("contentItem", "columnSpacing"), 0);
    ZObject *repeater = grid.at("contentItem/0");
    ASSERT_NE(repeater, nullptr);
    // Both sides must be the very same component object, so the cells are made from the delegate
    // set on the grid.
    EXPECT_EQ(objectOf(repeater->property("delegate")), objectOf(grid.root->property("delegate")));

    Doc row("DayOfWeekRow", native);
    ASSERT_NE(row.root, nullptr) << row.error;
    EXPECT_EQ(row.num("contentItem", "spacing"), 6);
    row.set("spacing", v(2.0));
    EXPECT_EQ(row.num("contentItem", "spacing"), 2);
    EXPECT_TRUE(grid.engine.takeWarnings().empty());
    EXPECT_TRUE(row.engine.takeWarnings().empty());
}

// ---- Calendar and CalendarModel -----------------------------------------------------------------

TEST(Calendar, TheSingletonIsMadeOncePerEngine) {
    // CalendarModel's unit has no functions, so a second run without the binding tables would test
    // nothing new.
    Doc model("CalendarModel", true);
    ASSERT_NE(model.root, nullptr) << model.error;
    EXPECT_TRUE(model.root->inherits("ZTavoCalendarModel"));
    ZDekEngine a, b;
    ZObject *first = a.singletonInstance(kModule, "Calendar", 6, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->inherits("ZTavoCalendar"));
    // Asking again returns the same pointer: the engine keeps the instance after making it on the
    // first request.
    EXPECT_EQ(a.singletonInstance(kModule, "Calendar", 6, 3), first);
    ZObject *other = b.singletonInstance(kModule, "Calendar", 6, 3);
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, first) << "one per engine";
    std::string error;
    // The singleton already exists in this engine, yet createType does not hand it out: it returns
    // null, and singletonInstance is the way to reach it.
    EXPECT_EQ(a.createType(kModule, "Calendar", &error), nullptr) << "a singleton is not instantiated by type";
}
