// Writing units: layout, flags, checksum rule, lookup runs and sites, stored order, and round
// trips through the verifying reader.
#include "unittestsupport.h"

#include "ze/dek/unit/unitdump.h"

#include <gtest/gtest.h>

using namespace dek::unit;

namespace {

// Goes through the verifying reader, so a test that opens its unit this way also checks that the
// reader accepts it, and a refusal shows the reader's own message.
ZDekUnitView open(const AlignedUnit &u) {
    std::string error;
    auto v = ZDekUnitView::open(u.data(), u.size(), &error);
    EXPECT_TRUE(v) << error;
    return *v;
}

// Gives a small unit with one import, one root object and one boolean binding, but no function, so
// the function and lookup tables have nothing to hold.
ZDekBuildResult emptyDocument(void (*configure)(ZDekUnitBuilder &) = nullptr) {
    ZDekUnitBuilder b;
    b.addImport(b.string("ZeTavo.Templates"), b.string("T"), makeLocation(1, 1));
    uint32_t root = b.addObject(b.string("T.Action"), makeLocation(3, 1));
    b.addBoolean(root, b.string("checkable"), true, makeLocation(4, 5), makeLocation(4, 16));
    if (configure) configure(b);
    return b.build();
}

} // namespace

TEST(DekUnitBuilder, UnitWithoutFunctionsIsComplete) {
    ZDekBuildResult r = emptyDocument();
    ASSERT_TRUE(r.ok()) << r.error;
    AlignedUnit u(r.bytes);
    ZDekUnitView v = open(u);
    const UnitHeader &h = v.header();
    EXPECT_EQ(std::memcmp(h.magic, "zr7cdata", 8), 0);
    EXPECT_EQ(h.formatVersion, 61u);
    EXPECT_EQ(h.hostVersion, 0x060602u);
    EXPECT_EQ(h.sourceTimeStamp, 0);
    EXPECT_EQ(h.unitSize, r.bytes.size());
    // The hash is 40 characters followed by a zero byte at index 40, so the length is given here
    // and the zero is checked on its own.
    EXPECT_EQ(std::string(h.buildHash, 40), kEngineBuildHash);
    EXPECT_EQ(h.buildHash[40], 0);
    EXPECT_EQ(h.flags, 0x23u);
    EXPECT_EQ(h.rootFunction, -1);
    EXPECT_EQ(h.sourceFileName, 0u);
    EXPECT_EQ(h.finalUrl, 0u);
    for (uint8_t b : h.dependencyChecksum) EXPECT_EQ(b, 0);
    // Empty function and lookup tables, still with their place in the layout.
    EXPECT_EQ(v.functionCount(), 0u);
    EXPECT_EQ(v.lookupCount(), 0u);
    // A table without entries takes no space, so the function table and the lookup table after it
    // both start right behind the header.
    EXPECT_EQ(h.tables[size_t(Table::Functions)].offset, sizeof(UnitHeader));
    EXPECT_EQ(h.tables[size_t(Table::Lookups)].offset, sizeof(UnitHeader));
    EXPECT_EQ(v.stringCount(), 5u); // "", ZeTavo.Templates, T, T.Action, checkable
    EXPECT_EQ(v.string(0), u"");
    // Index 0 belongs to the empty string and the two import strings take 1 and 2. C++ leaves open
    // which of those two arguments is evaluated first, so only the later index 3 is certain to be
    // T.Action.
    EXPECT_EQ(v.string(3), u"T.Action");
    ASSERT_EQ(v.objectCount(), 1u);
    EXPECT_EQ(v.importCount(), 1u);
    EXPECT_EQ(v.importRecord(0).version, kNoVersion);
    EXPECT_EQ(v.importRecord(0).kind, 1u);
    const BindingRecord b = v.binding(0, 0);
    EXPECT_EQ(bindingKind(b), BindingKind::Boolean);
    EXPECT_EQ(b.value, 1u);
    const ObjectRecord o = v.object(0);
    // The upper 16 bits of the word hold the id and the lower ones the flags, hence the shift.
    EXPECT_EQ(o.flagsAndId >> 16, kObjectIdUnassigned);
    EXPECT_EQ(o.functionsOffset, 84u);
    EXPECT_EQ(o.defaultProperty, -1);
}

TEST(DekUnitBuilder, FlagsFollowPragmas) {
    struct Row {
        bool singleton, bound;
        uint32_t flags;
    } rows[] = {{false, false, 0x23}, {true, false, 0x27}, {false, true, 0x223}};
    for (const Row &row : rows) {
        ZDekUnitBuilder b;
        b.addObject(b.string("Item"), makeLocation(1, 1));
        b.setSingleton(row.singleton);
        b.setComponentsBound(row.bound);
        ZDekBuildResult r = b.build();
        ASSERT_TRUE(r.ok()) << r.error;
        AlignedUnit u(r.bytes);
        EXPECT_EQ(open(u).flags(), row.flags);
    }
}

TEST(DekUnitBuilder, ChecksumFollowsTheRuleNotTheFinalFlags) {
    ZDekBuildResult r = buildSampleUnit();
    ASSERT_TRUE(r.ok()) << r.error;
    AlignedUnit u(r.bytes);
    // The digest fills the 16 bytes from 76 to 91 and covers the bytes from 92 to the end. It lies
    // outside its own range, so storing it does not change what was hashed.
    std::vector<uint8_t> stored(u.data() + 76, u.data() + 92);
    // Over the final flags (0x23) the digest does not match...
    EXPECT_NE(md5(u.data() + 92, u.size() - 92), stored);
    // ...with 0x2 and 0x20 cleared it does.
    AlignedUnit cleared(r.bytes);
    // The flags word at 108 is inside the hashed range, so its value matters: 0x23 & ~0x22 leaves
    // 0x01. Any change to which flags are set after hashing has to keep this rule.
    cleared.set<uint32_t>(108, 0x23u & ~0x22u);
    EXPECT_EQ(md5(cleared.data() + 92, cleared.size() - 92), stored);
}

TEST(DekUnitBuilder, PartsFollowEachOtherInFormatOrder) {
    ZDekBuildResult r = buildSampleUnit();
    ASSERT_TRUE(r.ok()) << r.error;
    AlignedUnit u(r.bytes);
    ZDekUnitView v = open(u);
    const UnitHeader &h = v.header();
    auto off = [&](Table t) { return h.tables[size_t(t)].offset; };
    EXPECT_EQ(off(Table::Functions), 248u);
    // One function means one 4-byte entry in the function table, so the next table starts at 252.
    // Classes and blocks are empty, which is why the lookups start at 252 too.
    EXPECT_EQ(off(Table::Classes), 248u + 4);
    EXPECT_EQ(off(Table::Blocks), 248u + 4);
    EXPECT_EQ(off(Table::Lookups), 248u + 4);
    // Constants are 8 bytes wide and must start on a multiple of 8, so padding may follow the
    // 4-byte lookups. That is why the next check uses at least and not equal.
    EXPECT_EQ(off(Table::Constants) % 8, 0u);
    EXPECT_GE(off(Table::Constants), off(Table::Lookups) + 4 * v.lookupCount());
    // The function table holds the unit offset of each function record, not the record itself.
    const uint32_t fn = u.get<uint32_t>(off(Table::Functions));
    EXPECT_EQ(fn % 8, 0u);
    EXPECT_GE(fn, off(Table::Constants) + 8 * v.constantCount());
    const FunctionRecord f = v.function(0);
    // Offsets in a function record count from the start of that record. The line table has 12
    // bytes per entry and starts at 56, with the bytecode right behind it; formals and locals also
    // give 56 because they occupy no bytes.
    EXPECT_EQ(f.bytecodeOffset, 56u + 12 * f.lineCount);
    EXPECT_EQ(f.formalsOffset, 56u);
    EXPECT_EQ(f.localsOffset, 56u);
    EXPECT_EQ(f.returnType, 0x39u);
    EXPECT_EQ(f.nestedFunction, 0xFFFFFFFFu);
    EXPECT_EQ(f.firstTdzRegister, 7u);
    EXPECT_EQ(f.location, makeLocation(7, 5));
    EXPECT_GT(off(Table::Strings), fn + f.bytecodeOffset + f.bytecodeSize - 1);
    // The string table is a list of offsets as well, and each string it points to starts on a
    // multiple of 8.
    for (uint32_t i = 0; i < v.stringCount(); ++i) EXPECT_EQ(u.get<uint32_t>(off(Table::Strings) + 4 * i) % 8, 0u);
    EXPECT_GT(h.declarativeOffset, u.get<uint32_t>(off(Table::Strings) + 4 * (v.stringCount() - 1)));
    const DeclarativeHeader d = v.declarative();
    EXPECT_EQ(d.importOffset, 16u);
    EXPECT_EQ(d.objectTableOffset, 16u + 20 * d.importCount);
    // The declarative part ends the unit: the last object's last record is its last byte.
    const ObjectRecord last = v.object(d.objectCount - 1);
    const uint32_t lastAt = u.get<uint32_t>(h.declarativeOffset + d.objectTableOffset + 4 * (d.objectCount - 1));
    // Three bases add up here: the declarative part within the unit, the object within that part,
    // and the extra records within the object. The sum equals the unit size only if nothing
    // follows them.
    EXPECT_EQ(h.declarativeOffset + lastAt + last.requiredExtraOffset, h.unitSize);
}

// The sample expression amounts to Math.max(d, parent.width). Lookups are numbered as they are
// emitted, so max comes last although it is written second: its call is emitted after both
// arguments.
TEST(DekUnitBuilder, MathMaxLookupRunAndSites) {
    ZDekBuildResult r = buildSampleUnit();
    ASSERT_TRUE(r.ok()) << r.error;
    AlignedUnit u(r.bytes);
    ZDekUnitView v = open(u);
    // Math, d, parent, width, then the call's member max.
    ASSERT_EQ(v.lookupCount(), 5u);
    const char16_t *names[] = {u"Math", u"d", u"parent", u"width", u"max"};
    // Names found through the context have kind 3, members of a value kind 0. The call of max is a
    // member lookup too and differs only by its call mark.
    const uint32_t kinds[] = {3, 3, 3, 0, 0};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(v.string(lookupString(v.lookup(i))), names[i]);
        EXPECT_EQ(uint32_t(lookupKind(v.lookup(i))), kinds[i]);
        EXPECT_EQ(lookupIsCall(v.lookup(i)), i == 4);
    }
    ASSERT_EQ(r.functions.size(), 1u);
    const std::vector<ZDekLookupSite> &s = r.functions[0].sites;
    ASSERT_EQ(s.size(), 5u);
    // Each site is the offset just past its instruction: 5-byte lookups, a 6-byte call.
    const uint32_t past[] = {5, 10, 15, 20, 26};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s[i].lookup, i);
        EXPECT_EQ(s[i].offsetPast, past[i]);
    }
    EXPECT_EQ(v.bytecode(0).size(), 27u);
    EXPECT_EQ(v.bytecode(0).back(), 0x02);
    EXPECT_EQ(v.function(0).registerCount, 3u); // Math, d, parent on the stack at once
    // The constant 6 of the declared property, in the double form.
    ASSERT_EQ(v.constantCount(), 1u);
    EXPECT_EQ(v.constant(0), 0x3FED400000000000ull);
}

// Each function owns one unbroken run of lookups, and the runs are laid out by function index.
// Function 0 has width at 1 and function 1 has height at 3, although height was emitted before
// function 0 had any lookup.
TEST(DekUnitBuilder, LookupRunsFollowFunctionOrderNotEmitOrder) {
    ZDekUnitBuilder b;
    uint32_t root = b.addObject(b.string("Item"), makeLocation(1, 1));
    uint32_t f0 = b.addFunction("expression for x", makeLocation(2, 1));
    uint32_t f1 = b.addFunction("expression for y", makeLocation(3, 1));
    // The generator emits function 1 first.
    b.function(f1).emitLoadContext("control");
    b.function(f1).emitGetMember("height");
    b.function(f1).emitReturn();
    b.function(f0).emitLoadContext("control");
    b.function(f0).emitGetMember("width");
    b.function(f0).emitReturn();
    b.addScript(root, b.string("y"), f1, makeLocation(3, 1), makeLocation(3, 4));
    b.addScript(root, b.string("x"), f0, makeLocation(2, 1), makeLocation(2, 4));
    // Asked only after function 0 is emitted, since the base of function 1 is the number of
    // lookups before it, here two.
    EXPECT_EQ(b.lookupBase(f1), 2u);
    ZDekBuildResult r = b.build();
    ASSERT_TRUE(r.ok()) << r.error;
    AlignedUnit u(r.bytes);
    ZDekUnitView v = open(u);
    ASSERT_EQ(v.lookupCount(), 4u);
    EXPECT_EQ(v.string(lookupString(v.lookup(1))), u"width");
    EXPECT_EQ(v.string(lookupString(v.lookup(3))), u"height");
    EXPECT_EQ(r.functions[1].firstLookup, 2u);
    EXPECT_EQ(r.functions[1].sites[1].lookup, 3u);
    // The operand in the bytecode is the unit-wide index too.
    EXPECT_EQ(v.bytecode(1)[6], 3);
}

TEST(DekUnitBuilder, ConditionalAndLogicalRoundTrip) {
    // horizontal ? 1 : parent.width ; and a || b
    ZDekUnitBuilder b;
    uint32_t root = b.addObject(b.string("Rectangle"), makeLocation(1, 1));
    uint32_t fn = b.addFunction("expression for width", makeLocation(2, 5));
    ZDekFunctionBuilder &f = b.function(fn);
    // Labels are made before their position is known, so both jumps go forward and get their
    // target once bind is called.
    ZDekLabel otherwise = f.newLabel(), done = f.newLabel();
    f.markLine(2);
    f.emitLoadContext("horizontal");
    f.emitJumpIfFalse(otherwise);
    f.emitLoadConst(b.constantInteger(1));
    f.emitJump(done);
    f.bind(otherwise);
    f.emitLoadContext("parent");
    f.emitGetMember("width");
    f.bind(done);
    f.emitReturn();
    uint32_t fn2 = b.addFunction("expression for visible", makeLocation(3, 5));
    ZDekFunctionBuilder &g = b.function(fn2);
    ZDekLabel end = g.newLabel();
    g.emitLoadContext("a");
    // When a is true nothing more is loaded before the end label, so this jump has to leave a in
    // place as the result. Otherwise b supplies it.
    g.emitJumpIfTrueKeep(end);
    g.emitLoadContext("b");
    g.bind(end);
    g.markLine(4);
    g.emitReturn();
    b.addScript(root, b.string("visible"), fn2, makeLocation(3, 5), makeLocation(3, 14));
    b.addScript(root, b.string("width"), fn, makeLocation(2, 5), makeLocation(2, 12));
    ZDekBuildResult r = b.build();
    ASSERT_TRUE(r.ok()) << r.error;
    AlignedUnit u(r.bytes);
    ZDekUnitView v = open(u);
    EXPECT_EQ(v.constant(0), encodeInteger(1));
    // The second function's line table gets the function's own line at offset 0.
    auto lines = v.lineTable(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].bytecodeOffset, 0u);
    EXPECT_EQ(lines[0].line, 3u);
    EXPECT_EQ(lines[1].bytecodeOffset, 15u);
    const std::string dump = dekDisassembleFunction(v, 0);
    // The condition, its jump, the constant and the jump to done fill 20 bytes, so the else branch
    // starts at 20. Loading parent ends at 25 and GetMember at 30; its lookup is 2, after
    // horizontal and parent.
    EXPECT_NE(dump.find("JumpIfFalse        -> 20"), std::string::npos) << dump;
    EXPECT_NE(dump.find("GetMember          #2 member \"width\"  (ip 30)"), std::string::npos) << dump;
}

// Each row makes one mistake on a fresh builder, and build() has to answer with an error and no
// bytes. The two binding rows use index 3 with no functions and index 9 with a single object.
TEST(DekUnitBuilder, BuildRefusesGeneratorMistakes) {
    struct Row {
        const char *what;
        void (*make)(ZDekUnitBuilder &);
        const char *error;
    } rows[] = {
        {"no root", [](ZDekUnitBuilder &) {}, "needs a root object"},
        {"missing return",
         [](ZDekUnitBuilder &b) {
             b.addObject(0, 0);
             b.function(b.addFunction("f", 0)).emitLoadTrue();
         },
         "function 0: function does not end with return"},
        {"unbound label",
         [](ZDekUnitBuilder &b) {
             b.addObject(0, 0);
             ZDekFunctionBuilder &f = b.function(b.addFunction("f", 0));
             f.emitJump(f.newLabel());
             f.emitLoadTrue();
             f.emitReturn();
         },
         "unbound label"},
        {"script binding to a missing function",
         [](ZDekUnitBuilder &b) { b.addScript(b.addObject(0, 0), b.string("x"), 3, 0, 0); }, "binding value out of range"},
        {"object binding to a missing object",
         [](ZDekUnitBuilder &b) { b.addObjectBinding(b.addObject(0, 0), 0, 9, 0, 0); }, "binding value out of range"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ZDekUnitBuilder b;
        row.make(b);
        ZDekBuildResult r = b.build();
        EXPECT_TRUE(r.bytes.empty());
        // Looks for a part of the message only, so the builder may put the place of the mistake
        // around it.
        EXPECT_NE(r.error.find(row.error), std::string::npos) << r.error;
    }
}

TEST(DekUnitBuilder, StringsAndConstantsAreInterned) {
    ZDekUnitBuilder b;
    EXPECT_EQ(b.string(""), 0u);
    uint32_t a = b.string("control");
    EXPECT_EQ(b.string(u"control"), a);
    // UTF-8 and UTF-16 input meet in one table, so the same text gets the same index whichever
    // overload is used.
    EXPECT_EQ(b.string("Grüße"), b.string(u"Grüße"));
    uint32_t six = b.constantDouble(6.0);
    EXPECT_EQ(b.constantDouble(6.0), six);
    EXPECT_NE(b.constantInteger(6), six); // the integer form is its own entry
    EXPECT_EQ(b.constantCount(), 2u);
    // A character beyond U+FFFF becomes two UTF-16 units, and a byte that cannot start a UTF-8
    // sequence becomes U+FFFD.
    EXPECT_EQ(dekUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(dekUtf16("a\xC0"), u"a\uFFFD");
}

TEST(DekUnitBuilder, InlineComponentsListsAndPropertiesRoundTrip) {
    ZDekUnitBuilder b;
    uint32_t root = b.addObject(b.string("T.SelectionRectangle"), makeLocation(1, 1));
    uint32_t handle = b.addObject(b.string("Rectangle"), makeLocation(3, 5));
    // The flags are set on the object itself, and addInlineComponent then records its name and
    // index in the root. Together they make the 0x18 read back below.
    b.object(handle).flags = kObjectInlineComponentRoot | kObjectInInlineComponent;
    b.addInlineComponent(root, handle, b.string("Handle"), makeLocation(3, 5));
    uint32_t t1 = b.addObject(b.string("Translate"), makeLocation(5, 17));
    uint32_t t2 = b.addObject(b.string("Rotation"), makeLocation(5, 32));
    const uint32_t items[] = {t1, t2};
    b.addList(root, b.string("transform"), items, makeLocation(5, 5));
    b.addProperty(root, b.string("control"), namedTypeWord(b.string("Item")) | kTypeRequired, makeLocation(2, 5));
    ZDekBuildResult r = b.build();
    ASSERT_TRUE(r.ok()) << r.error;
    AlignedUnit u(r.bytes);
    ZDekUnitView v = open(u);
    // A list is stored as one binding per item, all with the list's name and location and not the
    // items' own. The two items are objects 2 and 3, as the root and the handle come first.
    ASSERT_EQ(v.object(0).bindingCount, 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        BindingRecord bd = v.binding(0, i);
        EXPECT_EQ(bindingFlags(bd), kBindingListItem);
        EXPECT_EQ(bd.value, items[i]);
        EXPECT_EQ(bd.location, makeLocation(5, 5));
    }
    EXPECT_EQ(v.inlineComponent(0, 0).objectIndex, handle);
    EXPECT_EQ(v.string(v.inlineComponent(0, 0).name), u"Handle");
    EXPECT_EQ(v.object(handle).flagsAndId & 0x7FFF, 0x18u);
    const std::string dump = dekDumpUnit(v);
    EXPECT_NE(dump.find("property required Item control @2:5"), std::string::npos) << dump;
    EXPECT_NE(dump.find("component Handle: object 1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("transform: object 3 [list item]"), std::string::npos) << dump;
}

TEST(DekUnitBuilder, DumpShowsTablesObjectsAndCode) {
    ZDekBuildResult r = buildSampleUnit();
    ASSERT_TRUE(r.ok()) << r.error;
    AlignedUnit u(r.bytes);
    const std::string dump = dekDumpUnit(open(u));
    // Searches for fragments, so spacing and order elsewhere in the dump may change. The ip of 26
    // is the offset just past the call, the same number as its lookup site.
    for (const char *want : {"flags 0x23", "import ZeTavo.Templates as T @2:1", "object 0 Rectangle id box @5:9 @4:1",
                             "d: constant 0 (double 6)", "object 1 <group>", "color: \"red\"",
                             "CallMember         #4 member call \"max\" argc 2  (ip 26)", "Return"})
        EXPECT_NE(dump.find(want), std::string::npos) << want << "\n" << dump;
}

// ---- stored order ----

namespace {
// These helpers give each binding a name and value that identify it after sorting: a named one has
// value 0, a child has name 0 and its object as value, and attached and group bindings repeat
// their name as value.
ZDekBinding named(uint32_t n) { return {n, BindingKind::Number, 0, 0, 0, n, n}; }
ZDekBinding child(uint32_t obj) { return {0, BindingKind::Object, 0, obj, 0, obj, obj}; }
ZDekBinding attached(uint32_t n) { return {n, BindingKind::AttachedProperty, 0, n, 0, n, n}; }
ZDekBinding group(uint32_t n) { return {n, BindingKind::GroupProperty, 0, n, 0, n, n}; }
ZDekBinding item(uint32_t n, uint32_t obj) { return {n, BindingKind::Object, kBindingListItem, obj, 0, n, obj}; }
// Reduces bindings to name and value, which is enough to tell every binding of a row apart.
std::vector<std::pair<uint32_t, uint32_t>> keys(const std::vector<ZDekBinding> &v) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const ZDekBinding &b : v) out.push_back({b.name, b.value});
    return out;
}
} // namespace

TEST(DekUnitStoredOrder, Rows) {
    using K = std::vector<std::pair<uint32_t, uint32_t>>;
    // Source order goes in and stored order comes out: named bindings reversed, then defaults in
    // source order, then attached and group bindings reversed together. In the third row 7, 1, 8,
    // 4, 9 becomes 1, 4, 9, 8, 7. Items of one list are reversed as a block, so their own order
    // stays.
    struct Row {
        const char *what;
        std::vector<ZDekBinding> source;
        K stored;
    } rows[] = {
        {"named reverse", {named(1), named(2), named(3)}, K{{3, 0}, {2, 0}, {1, 0}}},
        {"defaults in order after named", {child(5), named(1), child(6), named(2)}, K{{2, 0}, {1, 0}, {0, 5}, {0, 6}}},
        {"attached and group reverse, last",
         {group(7), named(1), attached(8), child(4), group(9)},
         K{{1, 0}, {0, 4}, {9, 9}, {8, 8}, {7, 7}}},
        {"list items keep order and move as one",
         {named(1), item(2, 10), item(2, 11), item(2, 12), named(3)},
         K{{3, 0}, {2, 10}, {2, 11}, {2, 12}, {1, 0}}},
        {"two lists stay apart", {item(2, 10), item(2, 11), item(3, 12)}, K{{3, 12}, {2, 10}, {2, 11}}},
        {"empty", {}, K{}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(keys(dekStoredBindingOrder(r.source)), r.stored);
    }
}
