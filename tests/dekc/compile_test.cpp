// The document compiler's back end on fixture documents and a fixture type database: table
// counts of described documents, stored order, flags, instruction selection, lookup sites and
// refusal of bad documents with positions.
#include "ze/dek/compiler/compile.h"
#include "ze/dek/compiler/typedatabase.h"
#include "ze/dek/unit/instructions.h"
#include "ze/dek/unit/unitreader.h"
#include "ze/zfile.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ze::dek::compiler;
namespace unit = ::dek::unit;

namespace {

// Serves both as the directory the fixtures are read from and as the prefix of the file names
// given to the compiler, so some checks below expect it verbatim at the start of a diagnostic.
const std::string kFixtures = std::string(ZE_TEST_SOURCE_DIR) + "/tests/dekc/fixtures";

// The modules the fixtures import, with the few classes that the checks below describe; other
// elements are known by name only, so their bindings are not checked.
const TableTypeDatabase &fixtureTypes() {
    // Built on the first call and kept for the rest of the run. The compile options hold only a
    // pointer to the database, so it has to outlive the compile that uses it.
    static const TableTypeDatabase db = [] {
        TableTypeDatabase t;
        // An empty entry means no class name, so the compiler knows that the type exists but not
        // what it has. Cases below rest on that for Item: `onDone: 1` reaches the duplicate check
        // only because no class says which signals Item has.
        for (const char *name : {"Rectangle", "Text", "Grid", "Repeater", "Path", "PathLine", "Item", "Behavior",
                                 "NumberAnimation", "Translate", "Rotation", "Row"})
            t.addElement("ZeTavo", name, {});
        t.addElement("ZeTavo", "Box", {.className = "FxBox"});
        // Keys has an attached class and no class of its own, which is enough to check
        // `Keys.enabled`. Box is the opposite case: without an attached class, `Box.width` inside
        // another object is refused.
        t.addElement("ZeTavo", "Keys", {.attachedClassName = "FxKeys"});
        // FxComponent is named here but never described with addClass, so `Component.onCompleted`
        // is accepted without a list of signals to check it against.
        t.addElement("ZeTavo", "Component", {.attachedClassName = "FxComponent"});
        t.addElement("ZeTavo", "Plain", {.className = "FxBox"});
        for (const char *name : {"Label", "MenuSeparator", "AbstractMonthGrid", "Calendar", "CalendarModel", "Tumbler",
                                 "Control", "AbstractButton", "Container", "ApplicationWindow", "Action",
                                 "ActionGroup", "ButtonGroup"})
            t.addElement("ZeTavo.Templates", name, {});
        t.addElement("ZeTavo.Templates", "Overlay", {.attachedClassName = "FxOverlay"});
        t.addElement("ZeTavo.Controls.impl", "TumblerView", {});
        // View has both a class and an attached class, with different members: `count` belongs to
        // FxView and `vertical` to FxViewBars. The tests that tell a member read from an attached
        // read need the two to stay distinct.
        t.addElement("ZeTavo", "View", {.className = "FxView", .attachedClassName = "FxViewBars"});
        t.addClass({.name = "FxBase", .properties = {{"width", "double"}, {"height", "double"}}});
        // A third string in a property entry names the class whose members can be bound through
        // that property. With it, `border.style` is refused as unknown in FxBorder; `x` has none,
        // so `x.foo` is refused because a double has no properties to bind.
        t.addClass({.name = "FxBox",
                    .base = "FxBase",
                    .properties = {{"color", "ZColor"},
                                   {"border", "ZBorder", "FxBorder"},
                                   {"data", "list"},
                                   {"transform", "list"},
                                   {"x", "double"},
                                   {"child", "ZTavoItem*"},
                                   {"label", "ZString"},
                                   {"source", "ZUrl"},
                                   {.name = "mode", .typeName = "FxBox::Mode", .enumeration = true}},
                    .signals = {"clicked"}});
        // This sets the newest version an import may ask for: `ZeTavo 2.4` and plain `ZeTavo 2`
        // pass, while 2.5 and 99.0 are refused. A module with no entry, such as Some.Unknown, is
        // accepted at whatever version the document writes.
        t.addModuleVersion("ZeTavo", 2, 4);
        t.addClass({.name = "FxBorder", .properties = {{"color", "ZColor"}, {"width", "double"}}});
        t.addClass({.name = "FxKeys", .properties = {{"enabled", "bool"}}});
        t.addClass({.name = "FxOverlay", .properties = {{"modal", "ZTavoItem*"}}});
        t.addClass({.name = "FxView",
                    .base = "FxBase",
                    .properties = {{"delegate", "ZDekComponent*"}, {"count", "int"}}});
        // The class given for `vertical` is what lets the compiler go on through it, so that
        // `control.View.vertical.count` ends at the `count` of FxView and the whole expression can
        // be typed.
        t.addClass({.name = "FxViewBars", .properties = {{"vertical", "FxView*", "FxView"}}});
        return t;
    }();
    return db;
}

// The file name does more than label the diagnostics: names such as Sib are not in the type table
// and are found only when the name passed here lies in the fixtures directory.
CompileResult compile(const std::string &source, const std::string &file = "Doc.dek") {
    CompileOptions o;
    o.fileName = file;
    o.types = &fixtureTypes();
    return compileDocument(source, o);
}

// A compiled unit held at a 16-byte aligned address, opened by the engine's reader.
struct Unit {
    // The size is rounded up to whole 16-byte blocks plus one spare: 33 bytes give 48 / 16 + 1 = 4
    // blocks. An empty input still gets one block, so data() has storage to point at.
    explicit Unit(const std::vector<uint8_t> &bytes) : storage((bytes.size() + 15) / 16 + 1) {
        std::memcpy(storage.data(), bytes.data(), bytes.size());
        size = bytes.size();
        std::string error;
        // The bytes have to be in their aligned place before this call, since the reader is handed
        // the address inside storage and not the caller's vector.
        view = ZDekUnitView::open(data(), size, &error);
        // A fatal assertion cannot be used in a constructor, so a unit that does not open is only
        // recorded here and view stays empty. That is why the tests assert on view before they
        // dereference it.
        EXPECT_TRUE(view) << error;
    }
    const uint8_t *data() const { return reinterpret_cast<const uint8_t *>(storage.data()); }
    // The alignment is part of the element type because a vector aligns its buffer for its
    // elements; a plain vector of bytes would promise no 16-byte boundary.
    struct alignas(16) Block {
        uint8_t b[16];
    };
    std::vector<Block> storage;
    size_t size = 0;
    std::optional<ZDekUnitView> view;
};

// Reports all the diagnostics when the compile fails, then returns an empty document, because a
// function with a result cannot stop the test. Callers therefore check the sizes or the opened
// view before indexing.
CompiledDocument mustCompile(const std::string &source) {
    CompileResult r = compile(source);
    std::string messages;
    for (const Diagnostic &d : r.diagnostics) messages += d.format() + "\n";
    EXPECT_TRUE(r.ok()) << messages;
    return r.ok() ? *r.document : CompiledDocument{};
}

// Names come back in table order, one for each lookup word, with repeats kept. The word packs more
// than the name, so the string index has to be taken out of it first.
std::vector<std::string> lookupNames(const ZDekUnitView &v) {
    std::vector<std::string> out;
    for (uint32_t w : v.lookups()) out.push_back(v.stringUtf8(unit::lookupString(w)));
    return out;
}

// ---------------------------------------------------------------------------------------------

struct CountCase {
    const char *file;
    uint32_t flags, strings, objects, functions, lookups;
    // These are encoded 64-bit words in table order, not numbers: an integer 1 and a double 1 are
    // different entries, and so are 0 and -0.
    std::vector<uint64_t> constants;
};

// Compiles whole fixture documents and checks the size of each table in the unit, so a change
// anywhere in string collection, object walking or lookup creation shows up as a changed count.
TEST(DekcCounts, DescribedDocumentsGiveTheirStatedTables) {
    using unit::encodeDouble;
    using unit::encodeInteger;
    const CountCase cases[] = {
        {"Label", 0x23, 14, 1, 2, 6, {}},
        {"MenuSeparator", 0x23, 34, 2, 4, 20, {encodeDouble(2), encodeDouble(188), encodeDouble(1)}},
        {"MonthGrid", 0x23, 47, 4, 11, 38, {encodeDouble(6), encodeDouble(7)}},
        {"Tumbler", 0x23, 70, 5, 15, 62, {encodeDouble(60), encodeDouble(200), encodeInteger(1)}},
        {"Calendar", 0x27, 4, 1, 0, 0, {}},
        {"CalendarModel", 0x23, 4, 1, 0, 0, {}},
    };
    for (const CountCase &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = kFixtures + "/" + c.file + ".dek";
        // A fixture that cannot be read turns into an empty source, so it shows up as a failed
        // check further down and not as a read error. The full path is passed on so that sibling
        // documents can be found.
        CompileResult r = compile(zReadFile(file).value_or(""), file);
        ASSERT_TRUE(r.ok()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].format());
        Unit u(r.document->unit);
        ASSERT_TRUE(u.view);
        const ZDekUnitView &v = *u.view;
        EXPECT_EQ(v.flags(), c.flags);
        EXPECT_EQ(v.stringCount(), c.strings);
        EXPECT_EQ(v.objectCount(), c.objects);
        EXPECT_EQ(v.functionCount(), c.functions);
        EXPECT_EQ(v.lookupCount(), c.lookups);
        std::vector<uint64_t> constants;
        for (uint32_t i = 0; i < v.constantCount(); ++i) constants.push_back(v.constant(i));
        EXPECT_EQ(constants, c.constants);
        // The document's own function list and the function table in the unit describe the same
        // functions, so their lengths have to agree.
        EXPECT_EQ(r.document->functions.size(), c.functions);
    }
}

TEST(DekcCounts, LabelRunsAndNames) {
    CompiledDocument d = mustCompile(zReadFile(kFixtures + "/Label.dek").value_or(""));
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    const ZDekUnitView &v = *u.view;
    // `control` and `palette` appear twice because each place in the code that looks a name up
    // gets its own entry; two functions that read the same chain do not share one.
    EXPECT_EQ(lookupNames(v), (std::vector<std::string>{"control", "palette", "windowText", "control", "palette", "link"}));
    std::vector<unit::LookupKind> kinds;
    for (uint32_t w : v.lookups()) kinds.push_back(unit::lookupKind(w));
    // In a chain such as `control.palette.windowText` only the first name is looked up in the
    // context; the ones after it are properties read from the result before them.
    EXPECT_EQ(kinds[0], unit::LookupKind::ContextName);
    EXPECT_EQ(kinds[1], unit::LookupKind::GetProperty);
    EXPECT_EQ(kinds[2], unit::LookupKind::GetProperty);
    EXPECT_EQ(v.stringUtf8(v.function(0).name), "expression for color");
    EXPECT_EQ(v.stringUtf8(v.function(1).name), "expression for linkColor");
    // Named bindings stand in reverse source order.
    EXPECT_EQ(v.stringUtf8(v.binding(0, 0).name), "linkColor");
    EXPECT_EQ(v.stringUtf8(v.binding(0, 1).name), "color");
    // For a script binding the value is a function index. Functions are numbered in source order
    // while the bindings are stored reversed, so `color`, written first, is binding 1 but function
    // 0.
    EXPECT_EQ(v.binding(0, 1).value, 0u);
    EXPECT_EQ(v.binding(0, 0).value, 1u);
    // Every function ends with Return.
    for (uint32_t f = 0; f < v.functionCount(); ++f) EXPECT_EQ(v.bytecode(f).back(), 0x02);
}

TEST(DekcCounts, TumblerLookupRunsMarkCalls) {
    CompiledDocument d = mustCompile(zReadFile(kFixtures + "/Tumbler.dek").value_or(""));
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    const ZDekUnitView &v = *u.view;
    std::vector<std::string> names = lookupNames(v);
    ASSERT_EQ(names.size(), 62u);
    // The slice takes entries 27 to 32, the start of the sixth function's run. Its order shows how
    // a method call is compiled: the receiver Math, then the argument's names, and only then the
    // method `abs`, at the call itself.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 27, names.begin() + 33),
              (std::vector<std::string>{"Math", "Tumbler", "displacement", "abs", "control", "visibleItemCount"}));
    EXPECT_TRUE(unit::lookupIsCall(v.lookup(7)));  // max
    EXPECT_TRUE(unit::lookupIsCall(v.lookup(30))); // abs
    // Entry 29 is `displacement`, which is read as an argument right before the call to `abs` at
    // 30. The call mark belongs to the method's entry alone.
    EXPECT_FALSE(unit::lookupIsCall(v.lookup(29)));
    // Lookup indices run on through the whole document instead of starting at 0 in each function,
    // so the sixth function begins where the first five left off.
    EXPECT_EQ(d.functions[5].lookups.front().index, 27u);
    EXPECT_EQ(d.functions[5].propertyName, "opacity");
}

// Every recorded lookup site lies just past an instruction that performs that lookup.
TEST(DekcLookups, OffsetsPastMatchTheBytecode) {
    CompiledDocument d = mustCompile(zReadFile(kFixtures + "/Tumbler.dek").value_or(""));
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    // Counts across functions and is not reset in the loop: the recorded indices have to be 0, 1,
    // 2 and so on with no gap, in function order.
    uint32_t expectedIndex = 0;
    for (const CompiledFunction &f : d.functions) {
        std::span<const uint8_t> code = u.view->bytecode(f.index);
        for (const CompiledLookup &l : f.lookups) {
            EXPECT_EQ(l.index, expectedIndex++);
            bool found = false;
            // Instructions differ in length, so an offset means something only when reached by
            // decoding from the start of the function. The walk also proves that the whole
            // bytecode decodes.
            for (size_t at = 0; at < code.size();) {
                auto ins = unit::decodeInstruction(code, at);
                ASSERT_TRUE(ins);
                // The recorded offset is that of the byte after the instruction: one that starts
                // at 10 and takes 3 bytes is recorded as 13.
                if (ins->offset + ins->size == l.offsetPast) {
                    EXPECT_TRUE(unit::layoutIsLookup(ins->info->layout));
                    // The operand in the bytecode and the index in the compiled description are
                    // written separately, so they have to be compared. A mismatch would tie a site
                    // to another site's lookup.
                    EXPECT_EQ(uint32_t(ins->operand), l.index);
                    found = true;
                }
                at += ins->size;
            }
            EXPECT_TRUE(found) << f.propertyName << " " << l.name;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Instruction selection: immediates and constants

TEST(DekcConstants, ImmediatesKeptValuesAndBindings) {
    struct Case {
        const char *binding;
        // The whole constant table is expected, in order. An empty list therefore states that the
        // literals were put into the instructions themselves.
        std::vector<uint64_t> constants;
    } cases[] = {
        {"x: 3", {unit::encodeDouble(3)}},                              // a number binding: double form
        {"x: -3", {unit::encodeDouble(-3)}},
        {"x: width + 2", {}},                                           // right operand: immediate
        {"x: width * 100000", {}},                                      // int32 immediate
        {"x: width * 0.5", {unit::encodeDouble(0.5)}},                  // not an integer
        {"x: 2 - width", {unit::encodeInteger(2)}},                     // left operand: kept
        {"x: 2.0 - width", {unit::encodeInteger(2)}},                   // 2.0 is the integer 2
        {"x: 0.5 - width", {unit::encodeDouble(0.5)}},
        {"x: Math.max(1, width)", {unit::encodeInteger(1)}},            // call argument: kept
        {"x: width ? 1 : 0", {}},                                       // branches: immediates
        {"x: width * -0", {unit::encodeDouble(-0.0)}},                  // -0 is no integer
        {"x: 6; y: width * 0.5; z: 6", {unit::encodeDouble(6), unit::encodeDouble(0.5)}}, // bindings first, once
        {"y: 6 + width; x: 6", {unit::encodeDouble(6), unit::encodeInteger(6)}},
    };
    // Two rows fix the order. In `y: 6 + width; x: 6` the bound 6 comes first, as a double, though
    // it is written last; the operand 6 follows as an integer entry of its own. In `x: 6; y: width
    // * 0.5; z: 6` both bound sixes share one entry, so only two remain.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.binding);
        CompiledDocument d = mustCompile(std::string("import ZeTavo\nItem {\n") + c.binding + "\n}\n");
        Unit u(d.unit);
        ASSERT_TRUE(u.view);
        std::vector<uint64_t> constants;
        for (uint32_t i = 0; i < u.view->constantCount(); ++i) constants.push_back(u.view->constant(i));
        EXPECT_EQ(constants, c.constants);
    }
}

// ---------------------------------------------------------------------------------------------
// Stored order

TEST(DekcStoredOrder, NamedReversedThenDefaultsThenAttachedAndGroupsReversed) {
    // The document mixes every kind of binding on purpose. Written order is width, Rectangle,
    // border, color, Keys, Text, height, T.Overlay, border again; stored order is height, color,
    // width, then the two default children in source order, then T.Overlay, Keys and border.
    CompiledDocument d = mustCompile(R"(import ZeTavo
import ZeTavo.Templates as T
Box {
    id: root
    width: 10
    Rectangle { }
    border.color: "red"
    color: root.width > 5 ? "blue" : "green"
    Keys.enabled: true
    Text { }
    height: 20
    T.Overlay.modal: Rectangle { }
    border.width: 2
}
)");
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    const ZDekUnitView &v = *u.view;
    // Objects in walk order: root, Rectangle, border group, Keys, Text, the Rectangle given to the
    // Overlay attached object, then that attached object (an attached or group object first met
    // with an object binding comes after the object).
    ASSERT_EQ(v.objectCount(), 7u);
    EXPECT_EQ(v.stringUtf8(v.object(1).typeName), "Rectangle");
    // A group has no type of its own to name, so its type name is 0. The two `border.` lines are
    // apart in the source and still share this one object.
    EXPECT_EQ(v.object(2).typeName, 0u);
    EXPECT_EQ(v.stringUtf8(v.object(3).typeName), "Keys");
    EXPECT_EQ(v.stringUtf8(v.object(4).typeName), "Text");
    EXPECT_EQ(v.stringUtf8(v.object(5).typeName), "Rectangle");
    // The type name keeps the import's alias as the document wrote it, where Keys, imported
    // without one, stands bare.
    EXPECT_EQ(v.stringUtf8(v.object(6).typeName), "T.Overlay");
    struct Row {
        const char *name;
        unit::BindingKind kind;
        // What the value indexes depends on the kind: the constant table for a number, the
        // function table for a script, the object table for an object, group or attached binding.
        // So width is constant 0, height constant 1, and color function 0.
        uint32_t value;
    } expected[] = {
        {"height", unit::BindingKind::Number, 1},
        {"color", unit::BindingKind::Script, 0},
        {"width", unit::BindingKind::Number, 0},
        {"", unit::BindingKind::Object, 1},
        {"", unit::BindingKind::Object, 4},
        {"T.Overlay", unit::BindingKind::AttachedProperty, 6},
        {"Keys", unit::BindingKind::AttachedProperty, 3},
        {"border", unit::BindingKind::GroupProperty, 2},
    };
    // This has to stop the test on a mismatch, because the loop below reads as many bindings as
    // the expected table has rows.
    ASSERT_EQ(v.object(0).bindingCount, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // Bindings are addressed by object and by position within that object, so the position
        // starts at 0 again for each object.
        unit::BindingRecord b = v.binding(0, uint32_t(i));
        EXPECT_EQ(v.stringUtf8(b.name), expected[i].name);
        EXPECT_EQ(unit::bindingKind(b), expected[i].kind);
        EXPECT_EQ(b.value, expected[i].value);
    }
    // The group holds both of its bindings, in reverse order.
    ASSERT_EQ(v.object(2).bindingCount, 2u);
    // The reversal holds inside the group too: `border.color` is written before `border.width`,
    // and width is stored first.
    EXPECT_EQ(v.stringUtf8(v.binding(2, 0).name), "width");
    EXPECT_EQ(v.stringUtf8(v.binding(2, 1).name), "color");
    ASSERT_EQ(v.object(6).bindingCount, 1u);
    EXPECT_EQ(v.stringUtf8(v.binding(6, 0).name), "modal");
    // The attached object, number 6, points back to the Rectangle, number 5, because the object
    // was numbered before the attached object was made for it.
    EXPECT_EQ(v.binding(6, 0).value, 5u);
}

TEST(DekcStoredOrder, ListItemsShareTheListLocation) {
    // Two different orders meet here. The whole list is reversed as one unit with its neighbours,
    // giving width, transform, x, while the items inside it keep the order of the source.
    CompiledDocument d = mustCompile(R"(import ZeTavo
Box {
    x: 1
    transform: [
        Translate { },
        Rotation { }
    ]
    width: 3
}
)");
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    const ZDekUnitView &v = *u.view;
    ASSERT_EQ(v.object(0).bindingCount, 4u);
    EXPECT_EQ(v.stringUtf8(v.binding(0, 0).name), "width");
    // The two items are separate bindings that stand side by side under the same name; there is no
    // binding for the list itself.
    unit::BindingRecord first = v.binding(0, 1), second = v.binding(0, 2);
    EXPECT_EQ(v.stringUtf8(first.name), "transform");
    // Items keep their source order; their objects are built from the last item to the first.
    EXPECT_EQ(first.value, 2u);
    // Rotation is the last item, so it is built first and becomes object 1, and Translate becomes
    // object 2. The bindings still run Translate, Rotation, so their values go down from 2 to 1.
    EXPECT_EQ(second.value, 1u);
    EXPECT_EQ(v.stringUtf8(v.object(first.value).typeName), "Translate");
    EXPECT_EQ(first.location, unit::makeLocation(4, 5));
    EXPECT_EQ(second.location, first.location);
    EXPECT_EQ(first.valueLocation, unit::makeLocation(5, 9));
    EXPECT_EQ(second.valueLocation, unit::makeLocation(6, 9));
    EXPECT_TRUE(unit::bindingFlags(first) & unit::kBindingListItem);
    EXPECT_TRUE(unit::bindingFlags(second) & unit::kBindingListItem);
    EXPECT_EQ(v.stringUtf8(v.binding(0, 3).name), "x");
}

TEST(DekcStoredOrder, FunctionsObjectByObjectInSourceOrder) {
    CompiledDocument d = mustCompile(R"(import ZeTavo
Box {
    id: root
    width: root.height
    child: Box { x: root.width; width: root.x }
    border.width: root.x
    height: root.width
}
)");
    // Fatal because functions 0 and 4 are indexed below.
    ASSERT_EQ(d.functions.size(), 5u);
    // Root (object 0) first, then the child (object 1), then the group (object 2).
    std::vector<std::pair<uint32_t, std::string>> got;
    // In the source the child's two bindings stand between the root's width and height. In the
    // function table all of the root's functions come first, so height is function 1 and the
    // child's `x` is function 2.
    for (const CompiledFunction &f : d.functions) got.push_back({f.object, f.propertyName});
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, std::string>>{
                       {0, "width"}, {0, "height"}, {1, "x"}, {1, "width"}, {2, "width"}}));
    // The result type is that of the bound property: the root's width is found in the base class
    // FxBase, and the last function's in FxBorder, reached through the group.
    EXPECT_EQ(d.functions[0].resultType, "double");
    EXPECT_EQ(d.functions[4].resultType, "double");
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    // The function is named after the last part only: the binding is written `border.width`, and
    // the name says just width.
    EXPECT_EQ(u.view->stringUtf8(u.view->function(4).name), "expression for width");
}

TEST(DekcStoredOrder, FlagsOfOnAssignmentsReadOnlyInitializersAndInlineComponents) {
    CompiledDocument d = mustCompile(R"(import ZeTavo
Box {
    readonly property real d: width * 2
    required property var model
    property Item target
    Behavior on x { NumberAnimation { } }
    component Handle: Rectangle {
        Text { }
    }
}
)");
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    const ZDekUnitView &v = *u.view;
    ASSERT_EQ(v.object(0).propertyCount, 3u);
    // A built-in type and the property's flags share one word, so the expected value is put
    // together from both.
    EXPECT_EQ(v.property(0, 0).typeWord, unit::commonTypeWord(unit::CommonType::Real) | unit::kTypeReadOnly);
    EXPECT_EQ(v.property(0, 1).typeWord, unit::commonTypeWord(unit::CommonType::Var) | unit::kTypeRequired);
    // For a type that is not built in, the word holds the index of the type's name. It can be used
    // as a string index directly here because `target` is neither read-only nor required.
    EXPECT_EQ(v.stringUtf8(v.property(0, 2).typeWord), "Item");
    // Named bindings reversed: x (on), d (read-only initialiser).
    ASSERT_EQ(v.object(0).bindingCount, 2u);
    // Only two bindings exist for three declared properties, because `model` and `target` have no
    // initializer. The comparisons with the flags below are exact, so no further flag may be set
    // on either binding.
    EXPECT_EQ(v.stringUtf8(v.binding(0, 0).name), "x");
    EXPECT_EQ(unit::bindingFlags(v.binding(0, 0)), unit::kBindingOnAssignment);
    EXPECT_EQ(unit::bindingFlags(v.binding(0, 1)), unit::kBindingReadOnlyInitializer);
    // Behavior, NumberAnimation, then the component's Rectangle and Text.
    ASSERT_EQ(v.objectCount(), 5u);
    EXPECT_EQ(v.object(1).flagsAndId & unit::kObjectFlagsMask, 0u);
    // The component's Rectangle carries two flags, as the root and as part of the component, while
    // the Text inside it carries only the second. Behavior, outside the component, has neither.
    EXPECT_EQ(v.object(3).flagsAndId & unit::kObjectFlagsMask,
              uint32_t(unit::kObjectInlineComponentRoot | unit::kObjectInInlineComponent));
    EXPECT_EQ(v.object(4).flagsAndId & unit::kObjectFlagsMask, uint32_t(unit::kObjectInInlineComponent));
    ASSERT_EQ(v.object(0).inlineComponentCount, 1u);
    // An inline component is not bound to anything in the document, so it adds no binding to the
    // root. Its objects are reached only through this entry, which gives the index of its root.
    EXPECT_EQ(v.inlineComponent(0, 0).objectIndex, 3u);
    EXPECT_EQ(v.stringUtf8(v.inlineComponent(0, 0).name), "Handle");
}

TEST(DekcUnit, PragmasSetFlagsAndLocationsAreWords) {
    struct Case {
        const char *pragmas;
        uint32_t flags;
    } cases[] = {{"", 0x23}, {"pragma Singleton\n", 0x27}, {"pragma ComponentBehavior: Bound\n", 0x223},
                 {"pragma Singleton\npragma ComponentBehavior: Bound\n", 0x227}};
    for (const Case &c : cases) {
        CompiledDocument d = mustCompile(std::string(c.pragmas) + "import ZeTavo\nItem { }\n");
        Unit u(d.unit);
        ASSERT_TRUE(u.view);
        EXPECT_EQ(u.view->flags(), c.flags) << c.pragmas;
    }
    // An object at line 10, column 5.
    CompiledDocument d = mustCompile("import ZeTavo\nItem {\n\n\n\n\n\n\n\n    Text { }\n}\n");
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    EXPECT_EQ(u.view->object(1).location, 0x0050000Au);
    // No script bindings: empty function and lookup tables, still a complete unit.
    EXPECT_EQ(u.view->functionCount(), 0u);
    EXPECT_EQ(u.view->lookupCount(), 0u);
    EXPECT_EQ(u.view->importCount(), 1u);
}

TEST(DekcUnit, StatementBlocksGetABlockAndLocals) {
    // Sets a binding written as a statement block beside a handler that is a single expression.
    // `root` is no id in this document and still compiles, as a name to be looked up when the code
    // runs.
    CompiledDocument d = mustCompile(R"(import ZeTavo
Item {
    width: { let a = height * 2; if (a > 10) return a; return 10 }
    Component.onCompleted: root.selectAll()
}
)");
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    // Only the braces of the width binding make a block; the handler's single expression needs
    // none.
    EXPECT_EQ(u.view->blockCount(), 1u);
    EXPECT_EQ(d.functions.size(), 2u);
    // A handler keeps the name it is written with, `onCompleted`, not that of the signal behind
    // it, and it yields nothing, hence the result type void.
    EXPECT_EQ(d.functions[1].propertyName, "onCompleted");
    EXPECT_EQ(d.functions[1].resultType, "void");
    // `a` is a local, not a lookup: height only in the block; root and selectAll in the handler.
    EXPECT_EQ(lookupNames(*u.view), (std::vector<std::string>{"height", "root", "selectAll"}));
}

// ---------------------------------------------------------------------------------------------
// Refusals

TEST(DekcRefusals, BadDocumentsGiveFileLineAndColumn) {
    struct Case {
        const char *source;
        uint32_t line, column;
        const char *message;
    } cases[] = {
        {"import ZeTavo\nNoSuch { }\n", 2, 1, "unknown type 'NoSuch'"},
        {"import ZeTavo\nBox {\n    colour: 1\n}\n", 3, 5, "unknown property 'colour' of FxBox"},
        {"import ZeTavo\nBox {\n    border.style: 1\n}\n", 3, 12, "unknown property 'style' of FxBorder"},
        {"import ZeTavo\nItem {\n    Q.Thing { }\n}\n", 3, 5, "no import is named 'Q'"},
        {"import ZeTavo.Templates as T\nT.Nothing { }\n", 2, 1, "has no type Nothing"},
        {"import ZeTavo\nItem {\n    id: a\n    Item { id: a }\n}\n", 4, 16, "duplicate id 'a'"},
        {"import ZeTavo\nItem {\n    x: f(1)\n}\n", 3, 8, "only methods can be called"},
        {"import ZeTavo\nItem {\n    Box.width: 1\n}\n", 3, 5, "no attached properties"},
        {"import ZeTavo\nItem {\n    x: y as Nope\n}\n", 3, 10, "unknown type 'Nope'"},
        {"pragma Wobbly\nimport ZeTavo\nItem { }\n", 1, 8, "unknown pragma"},
        {"import ZeTavo\nBox {\n    x: [1, 2]\n}\n", 3, 8, "cannot assign a list to x (double)"},
        {"import ZeTavo\nBox {\n    child: [a + 1]\n}\n", 3, 12, "cannot assign a list to child (ZTavoItem*)"},
        {"import ZeTavo\nItem { x: (1 +\n", 0, 0, ""}, // the front end's own message
        // what the engine would refuse at load
        {"import ZeTavo\nBox {\n    x: \"abc\"\n}\n", 3, 8, "cannot assign this value to x (double)"},
        {"import ZeTavo\nBox {\n    mode: \"Fancy\"\n}\n", 3, 11, "cannot assign this value to mode (FxBox::Mode)"},
        {"import ZeTavo\nBox {\n    color: 12\n}\n", 3, 12, "cannot assign this value to color (ZColor)"},
        {"import ZeTavo\nBox {\n    source: true\n}\n", 3, 13, "cannot assign this value to source (ZUrl)"},
        {"import ZeTavo\nBox {\n    child: 1\n}\n", 3, 12, "cannot assign this value to child (ZTavoItem*)"},
        {"import ZeTavo\nBox {\n    border.color: 12\n}\n", 3, 19, "cannot assign this value to color (ZColor)"},
        {"import ZeTavo\nItem {\n    property real r: \"x\"\n}\n", 3, 22, "cannot assign this value to r (double)"},
        {"import ZeTavo\nBox {\n    x: Box { }\n}\n", 3, 8, "cannot assign FxBox to x (double)"},
        {"import ZeTavo\nBox {\n    View.vertical: Box { }\n}\n", 3, 20, "cannot assign FxBox to vertical (FxView*)"},
        {"import ZeTavo\nBox {\n    x.foo: 1\n}\n", 3, 5, "'x' (double) has no properties to bind"},
        {"import ZeTavo\nBox {\n    x { foo: 1 }\n}\n", 3, 5, "'x' (double) has no properties to bind"},
        {"import ZeTavo\nBox {\n    onNoSuchSignal: x\n}\n", 3, 5, "no signal \"noSuchSignal\" for onNoSuchSignal"},
        {"import ZeTavo\nItem {\n    default property var a\n    default property var b\n}\n", 4, 5,
         "a second default property 'b': the default property is 'a'"},
        {"import ZeTavo\nBox {\n    property real x\n}\n", 3, 19, "property 'x' is already declared by FxBox"},
        {"import ZeTavo 99.0\nItem { }\n", 1, 1, "module ZeTavo has no version 99.0"},
        {"import ZeTavo 2.5\nItem { }\n", 1, 1, "module ZeTavo has no version 2.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        CompileResult r = compile(c.source, "bad.dek");
        EXPECT_FALSE(r.ok());
        ASSERT_FALSE(r.diagnostics.empty());
        // Only the first diagnostic is looked at, so the error a row expects has to come before
        // others the same source might cause.
        const Diagnostic &d = r.diagnostics.front();
        EXPECT_EQ(d.file, "bad.dek");
        // The row with the unclosed parenthesis skips this check, and its empty message is found
        // in whatever text there is. It asks only for a refusal that names the file.
        if (c.line) {
            EXPECT_EQ(d.loc.line, c.line);
            EXPECT_EQ(d.loc.column, c.column);
        }
        EXPECT_NE(d.message.find(c.message), std::string::npos) << d.format();
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the formatted text begins with the file name.
        EXPECT_EQ(d.format().rfind("bad.dek:", 0), 0u);
    }
}

// What the language forbids twice is refused at the second place, naming the first: a property
// bound twice in one object (however the two bindings are written), declared twice, an id used
// twice, a component declared twice.
TEST(DekcRefusals, DuplicatesNameBothPlaces) {
    struct Case {
        const char *source;
        // `second` is where the diagnostic itself has to point, and `first` is the earlier place
        // that its text has to mention.
        Location second, first;
        const char *message;
    } cases[] = {
        {"import ZeTavo\nBox {\n    x: 1\n    x: 2\n}\n", {4, 5}, {3, 5}, "property 'x' is bound twice"},
        {"import ZeTavo\nBox {\n    color: \"red\"\n    color: x + 1\n}\n", {4, 5}, {3, 5}, "property 'color' is bound twice"},
        {"import ZeTavo\nBox {\n    border.color: \"red\"\n    border { color: \"blue\" }\n}\n", {4, 14}, {3, 12},
         "property 'color' is bound twice"},
        {"import ZeTavo\nBox {\n    border.width: 1\n    border.width: width\n}\n", {4, 12}, {3, 12},
         "property 'width' is bound twice"},
        {"import ZeTavo\nBox {\n    Keys.enabled: true\n    Keys.enabled: false\n}\n", {4, 10}, {3, 10},
         "property 'enabled' is bound twice"},
        {"import ZeTavo\nBox {\n    property real r: 1\n    r: 2\n}\n", {4, 5}, {3, 19}, "property 'r' is bound twice"},
        {"import ZeTavo\nBox {\n    child: Item {}\n    child: Item {}\n}\n", {4, 5}, {3, 5},
         "property 'child' is bound twice"},
        {"import ZeTavo\nItem {\n    onDone: 1\n    onDone: 2\n}\n", {4, 5}, {3, 5}, "property 'onDone' is bound twice"},
        {"import ZeTavo\nBox {\n    property int n\n    property real n\n}\n", {4, 19}, {3, 18},
         "duplicate property declaration 'n'"},
        {"import ZeTavo\nItem {\n    id: a\n    Item { id: a }\n}\n", {4, 16}, {3, 9}, "duplicate id 'a'"},
        {"import ZeTavo\nItem {\n    id: a\n    component C: Item { Item { id: b } }\n    Item { id: b }\n}\n", {5, 12},
         {4, 32}, "id 'b' is already used"},
        {"import ZeTavo\nItem {\n    component C: Item {}\n    component C: Item {}\n}\n", {4, 15}, {3, 15},
         "duplicate component 'C'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        CompileResult r = compile(c.source, "dup.dek");
        EXPECT_FALSE(r.ok());
        ASSERT_FALSE(r.diagnostics.empty());
        const Diagnostic &d = r.diagnostics.front();
        // The position is that of the repeated name itself. For `border.color` followed by `border
        // { color: "blue" }` it is 4:14, the `color` inside the braces, and the first place is
        // 3:12.
        EXPECT_EQ(d.loc, c.second) << d.format();
        EXPECT_NE(d.message.find(c.message), std::string::npos) << d.format();
        // The text around the numbers keeps the match exact: with " at " before and the bracket
        // after, 3:5 cannot be found inside 13:5 or 3:50.
        const std::string first = " at " + std::to_string(c.first.line) + ":" + std::to_string(c.first.column) + ")";
        EXPECT_NE(d.message.find(first), std::string::npos) << d.format();
    }
    // A declared property of a name its class already has.
    CompileResult r = compile("import ZeTavo\nBox {\n    property real width\n}\n", "dup.dek");
    ASSERT_FALSE(r.ok());
    // The earlier declaration lies in a class and has no place in the document, so the message
    // names the class instead. It is FxBox, the class of the object, although width comes from its
    // base FxBase.
    EXPECT_EQ(r.diagnostics.front().format(), "dup.dek:3:19: property 'width' is already declared by FxBox");
    // Not duplicates: a Behavior on a bound property, the items of one list, two groups' members.
    for (const char *fine : {"import ZeTavo\nBox {\n    x: 1\n    Behavior on x { }\n}\n",
                             "import ZeTavo\nBox {\n    data: [Item {}, Item {}]\n}\n",
                             "import ZeTavo\nBox {\n    border.color: \"red\"\n    border.width: 2\n    width: 3\n}\n"}) {
        SCOPED_TRACE(fine);
        CompileResult r = compile(fine, "fine.dek");
        EXPECT_TRUE(r.ok()) << (r.diagnostics.empty() ? "" : r.diagnostics.front().format());
    }
}

// Every value the engine can set is accepted: the conversions it makes at load.
TEST(DekcTypes, ValuesThePropertiesTakeAreAccepted) {
    // These are the counterparts of the refusals above: the enumeration `mode` takes the number 1
    // but not the string "Fancy", the string `label` takes a number, and the double `x` takes
    // true. An object is accepted for a component property and for a `var`.
    for (const char *source : {
             "import ZeTavo 2.4\nBox { x: true; color: \"#fff\"; mode: 1; label: 5; source: \"a.png\" }\n",
             "import ZeTavo 2\nBox { onClicked: x; border.width: 2; child: Box { }; data: [Box { }] }\n",
             "import ZeTavo\nView { delegate: Box { }; View.vertical: View { } }\n",
             "import ZeTavo\nItem { property var v: Box { }; property real r: 1; default property var d }\n",
             "import Some.Unknown 9.9\nWidget { anything: \"x\" }\n",
         }) {
        CompileResult r = compile(source);
        EXPECT_TRUE(r.ok()) << source << (r.diagnostics.empty() ? "" : r.diagnostics[0].format());
    }
}

// An instance of a module document has the properties the document declares, and those of the
// documents it derives from.
TEST(DekcTypes, DocumentPropertiesAreTheInstancesProperties) {
    // SibDerived takes `foo` from the document it derives from, `bar` from its own declarations
    // and `x` from the class of its root, so all three levels have to be searched.
    CompileResult r = compile("import ZeTavo\nItem {\n    Sib { foo: 4 }\n    SibDerived { foo: 1; bar: 2; x: 3 }\n}\n",
                              kFixtures + "/User.dek");
    EXPECT_TRUE(r.ok()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].format());
    CompileResult bad = compile("import ZeTavo\nItem {\n    Sib { bar: 4 }\n}\n", kFixtures + "/User.dek");
    ASSERT_FALSE(bad.ok());
    // Once the documents' properties have been searched without a match, the message names the
    // class at the root, FxBox, and not the document Sib.
    EXPECT_EQ(bad.diagnostics[0].format(), kFixtures + "/User.dek:3:11: unknown property 'bar' of FxBox");
    CompileResult twice = compile("import ZeTavo\nItem {\n    SibDerived { property int foo }\n}\n",
                                  kFixtures + "/User.dek");
    ASSERT_FALSE(twice.ok());
    // Here the name clashes with a property that a document declared, so the message names the
    // type of the instance, SibDerived, even though `foo` is already a property of Sib.
    EXPECT_EQ(twice.diagnostics[0].format(), kFixtures + "/User.dek:3:31: property 'foo' is already declared by SibDerived");
}

// A flat sum of any length is one chain, compiled along it; its bytecode is that of the nested form.
TEST(DekcUnit, FlatSumsOfAnyLengthCompile) {
    for (size_t terms : {257u, 10000u}) {
        std::string sum = "1";
        // Odd terms add a read of x and even ones subtract 1, so the source starts `1 + x - 1 +
        // x`.
        for (size_t i = 1; i < terms; ++i) sum += i % 2 ? " + x" : " - 1";
        CompiledDocument doc = mustCompile("import ZeTavo\nBox { x: " + sum + " }\n");
        ASSERT_EQ(doc.functions.size(), 1u) << terms;
        // There is one lookup for each read of x. For 257 terms, i runs from 1 to 256 and is odd
        // 128 times, which is 257 / 2 rounded down; for 10000 terms it is odd 5000 times.
        EXPECT_EQ(doc.functions[0].lookups.size(), terms / 2) << terms;
    }
    // Whole units are compared, so the brackets may leave no trace in any table, not just in the
    // bytecode. The `||` part checks that a chain of that operator is grouped from the left as
    // well.
    EXPECT_EQ(mustCompile("import ZeTavo\nBox { x: 1 + x - 2 || x || 3 }\n").unit,
              mustCompile("import ZeTavo\nBox { x: (((1 + x) - 2) || x) || 3 }\n").unit);
}

// A list of values is a script binding: its elements in order, then one MakeList of them; `[]` on
// a property that holds any value is an empty one, and a list of objects stays object bindings.
TEST(DekcUnit, ListLiteralsBuildOneList) {
    // Lists the instructions of one function with their operands. If the unit does not open or an
    // instruction does not decode, the list is cut short, and the checks on its length or content
    // fail.
    auto opcodes = [](const CompiledDocument &doc, uint32_t function) {
        Unit u(doc.unit);
        std::vector<std::pair<unit::Op, int64_t>> out;
        if (!u.view) return out;
        std::span<const uint8_t> code = u.view->bytecode(function);
        for (size_t at = 0; at < code.size();) {
            auto ins = unit::decodeInstruction(code, at);
            if (!ins) break;
            out.emplace_back(ins->op, ins->operand);
            at += ins->size;
        }
        return out;
    };
    CompiledDocument doc = mustCompile("import ZeTavo\nBox {\n    property var items: [width + 1, [], 7]\n"
                                       "    property var none: []\n}\n");
    ASSERT_EQ(doc.functions.size(), 2u);
    using unit::Op;
    const auto items = opcodes(doc, doc.functions[0].index);
    // The seven are two instructions for the operands of `width + 1`, the Add, an empty MakeList
    // for the inner `[]`, the load of 7, a MakeList of three and the Return. The first two are
    // left unchecked.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[2].first, Op::Add);
    EXPECT_EQ(items[3], std::make_pair(Op::MakeList, int64_t(0)));
    EXPECT_EQ(items[4], std::make_pair(Op::LoadInt8, int64_t(7)));
    // The operand is the number of elements to collect: the sum, the inner list and the 7. The
    // inner list counts as one element, whatever it holds.
    EXPECT_EQ(items[5], std::make_pair(Op::MakeList, int64_t(3)));
    EXPECT_EQ(items[6].first, Op::Return);
    // A function that builds a list is left untyped, even though its first element is a sum that
    // could be typed.
    EXPECT_FALSE(doc.functions[0].typed);
    EXPECT_EQ(opcodes(doc, doc.functions[1].index),
              (std::vector<std::pair<Op, int64_t>>{{Op::MakeList, 0}, {Op::Return, 0}}));
}

// A module that publishes no type information is taken on trust; its bindings are untyped.
TEST(DekcTypes, UnknownModulesAreTrusted) {
    CompileResult r = compile("import Some.Unknown.Module\nWidget { anything: foo.bar }\n");
    // Neither Widget, `anything` nor `foo` can be checked here, and none of them is an error. The
    // price is that the binding's function is not typed.
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.document->functions.size(), 1u);
    EXPECT_FALSE(r.document->functions[0].typed);
}

// The module's own documents name each other: a document's type is its root's type.
TEST(DekcTypes, OwnDocumentsResolveThroughTheirRoot) {
    // The source imports only ZeTavo, while the table has Label and MenuSeparator under
    // ZeTavo.Templates. They resolve because documents of those names lie beside the file name
    // given here.
    CompileResult r = compile("import ZeTavo\nItem {\n    MenuSeparator { }\n    Label { }\n}\n",
                              kFixtures + "/User.dek");
    ASSERT_TRUE(r.ok()) << r.diagnostics[0].format();
    // A name with neither a type in the import nor a document beside the file is still refused, so
    // the search among siblings does not let unknown names through.
    CompileResult bad = compile("import ZeTavo\nItem {\n    NotADocument { }\n}\n", kFixtures + "/User.dek");
    EXPECT_FALSE(bad.ok());
}

// Inside a component (an object given to a component-typed property) the document's ids are
// objects of another context: bindings reading them are typed only when the document binds its
// components; the component's own names and ids stay typed.
TEST(DekcTypes, ComponentsReadTheDocumentsIdsTypedOnlyWhenBound) {
    // Of the four bindings only `x: control.count` reads across the component's border.
    // `dot.width` uses an id declared inside the component, and `height` is the Box's own
    // property.
    const std::string body = "import ZeTavo\nView {\n    id: control\n    width: control.count\n"
                             "    delegate: Box {\n        id: dot\n        x: control.count\n"
                             "        width: height / 2\n        height: dot.width\n    }\n}\n";
    struct Row {
        const char *pragma;
        std::vector<bool> typed; // root width, dot x, dot width, dot height
    } rows[] = {{"", {true, false, true, true}},
                {"pragma ComponentBehavior: Unbound\n", {true, false, true, true}},
                {"pragma ComponentBehavior: Bound\n", {true, true, true, true}}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.pragma);
        CompiledDocument d = mustCompile(r.pragma + body);
        // Functions come object by object, the root before the delegate, which is why the expected
        // list starts with the root's width and goes on in the delegate's source order.
        std::vector<bool> typed;
        for (const CompiledFunction &f : d.functions) typed.push_back(f.typed);
        EXPECT_EQ(typed, r.typed);
    }
}

// `control.View` names the attached object of `control` when View has attached properties; a
// type's own member (`View.count`) stays a member read.
TEST(DekcLookups, AnAttachedTypeAfterAnObjectIsAnAttachedRead) {
    // One lookup is made for each name in `control.View.vertical.count`, four in all. The second
    // one is the point of the test.
    CompiledDocument d = mustCompile("import ZeTavo\nView {\n    id: control\n"
                                     "    count: control.View.vertical.count\n}\n");
    ASSERT_EQ(d.functions.size(), 1u);
    const auto &l = d.functions[0].lookups;
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[1].name, "View");
    // `View` follows a dot and would otherwise be a property read like the names after it. As the
    // name of a type with attached properties it is recorded as a context name instead, together
    // with the attached class.
    EXPECT_EQ(l[1].kind, uint32_t(unit::LookupKind::ContextName));
    EXPECT_EQ(l[1].attachedClass, "FxViewBars");
    EXPECT_EQ(l[2].kind, uint32_t(unit::LookupKind::GetProperty));
    EXPECT_TRUE(l[2].attachedClass.empty());
    EXPECT_TRUE(d.functions[0].typed);
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    CompiledDocument plain = mustCompile("import ZeTavo\nView {\n    count: View.count\n}\n");
    ASSERT_EQ(plain.functions.size(), 1u);
    // `count` is a member of FxView itself, so nothing in `View.count` may be marked as attached,
    // although View does have an attached class.
    for (const CompiledLookup &k : plain.functions[0].lookups) EXPECT_TRUE(k.attachedClass.empty()) << k.name;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Components, groups of object bindings

namespace {
// A smaller set of types for the tests below. It differs from the first where they need it: View
// derives from FxBox and so has an `x`, and its `node` is a group that holds an object property.
const TableTypeDatabase &componentTypes() {
    static const TableTypeDatabase db = [] {
        TableTypeDatabase t;
        t.addElement("ZeTavo", "View", {.className = "FxView"});
        t.addElement("ZeTavo", "Box", {.className = "FxBox"});
        t.addClass({.name = "FxBox", .properties = {{"width", "double"}, {"x", "double"}}});
        t.addClass({.name = "FxNode", .properties = {{"handle", "ZTavoItem*"}}});
        t.addClass({.name = "FxView",
                    .base = "FxBox",
                    .properties = {{"delegate", "ZDekComponent*"}, {"node", "FxNode*", "FxNode"}}});
        return t;
    }();
    return db;
}
// Works as mustCompile does but with the second type table: a refusal is recorded with its first
// message and an empty document is returned, so callers check sizes before indexing.
CompiledDocument compileWith(const std::string &source) {
    CompileOptions o;
    o.fileName = "Doc.dek";
    o.types = &componentTypes();
    CompileResult r = compileDocument(source, o);
    EXPECT_TRUE(r.ok()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].format());
    return r.ok() ? *r.document : CompiledDocument{};
}
} // namespace

TEST(DekcComponents, OuterIdsAreUntypedInsideAComponentUnlessBound) {
    const std::string body = R"(import ZeTavo
View {
    id: root
    x: root.width
    delegate: Box {
        id: cell
        x: root.width
        width: cell.x
    }
}
)";
    CompiledDocument unbound = compileWith(body);
    ASSERT_EQ(unbound.functions.size(), 3u);
    EXPECT_TRUE(unbound.functions[0].typed);  // the document's own tree
    EXPECT_FALSE(unbound.functions[1].typed); // the outer id, from the delegate
    EXPECT_TRUE(unbound.functions[2].typed);  // the delegate's own id
    CompiledDocument bound = compileWith("pragma ComponentBehavior: Bound\n" + body);
    ASSERT_EQ(bound.functions.size(), 3u);
    EXPECT_TRUE(bound.functions[1].typed);
}

TEST(DekcStoredOrder, AGroupMadeForAnObjectFollowsIt) {
    // The order of creation decides the numbers. The group `node` is first needed when the Box is
    // bound to its `handle`, so the Box becomes object 1 and the group object 2; a group first met
    // with a plain value is numbered at that point instead.
    CompiledDocument d = compileWith(R"(import ZeTavo
View {
    node.handle: Box { x: 1 }
    x: 2
}
)");
    Unit u(d.unit);
    ASSERT_TRUE(u.view);
    const ZDekUnitView &v = *u.view;
    ASSERT_EQ(v.objectCount(), 3u);
    EXPECT_EQ(v.stringUtf8(v.object(1).typeName), "Box");
    EXPECT_EQ(v.object(2).typeName, 0u); // the group `node`
    ASSERT_EQ(v.object(2).bindingCount, 1u);
    EXPECT_EQ(v.stringUtf8(v.binding(2, 0).name), "handle");
    // The group refers to an object with a lower number than its own, so code that walks the unit
    // cannot assume that an object's index is below those of the objects it holds.
    EXPECT_EQ(v.binding(2, 0).value, 1u);
}
