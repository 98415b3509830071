// The verifier: a valid unit passes; each corruption is refused with the message of its check.
#include "unittestsupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dek::unit;

namespace {

// Byte positions of the sample unit's records, found through a view of the intact unit.
struct Where {
    UnitHeader h;
    size_t size;
    // Absolute position of the record of function 0, the sample's only function; the rows add
    // field offsets to it.
    size_t functionAt;
    size_t bytecodeAt;
    // Absolute position of each string record: an int32 length, then 16-bit characters from byte
    // 4, then a zero terminator.
    std::vector<size_t> stringAt;
    size_t objectTableAt;
    // Absolute positions by object index. In the sample 0 is the root, 1 the border group and 2
    // the Item child, in the order they were added.
    std::vector<size_t> objectAt;
    size_t importAt;

    // The unit must verify, because the opened view is dereferenced without a test. Positions are
    // stored as plain numbers, so they stay usable on any copy of the same bytes after the view is
    // gone.
    explicit Where(const AlignedUnit &u) {
        auto v = ZDekUnitView::open(u.data(), u.size());
        h = v->header();
        size = h.unitSize;
        // Table offsets in the header count from the start of the unit, and so do the entries of
        // the function and string tables.
        functionAt = u.get<uint32_t>(h.tables[size_t(Table::Functions)].offset);
        // The bytecode offset counts from the function record, not from the unit.
        bytecodeAt = functionAt + v->function(0).bytecodeOffset;
        for (uint32_t i = 0; i < v->stringCount(); ++i)
            stringAt.push_back(u.get<uint32_t>(h.tables[size_t(Table::Strings)].offset + 4 * i));
        const DeclarativeHeader d = v->declarative();
        importAt = h.declarativeOffset + d.importOffset;
        // Offsets in the declarative part count from that part's own header, and so do the object
        // table's entries; both need declarativeOffset added to become absolute.
        objectTableAt = h.declarativeOffset + d.objectTableOffset;
        for (uint32_t i = 0; i < d.objectCount; ++i)
            objectAt.push_back(h.declarativeOffset + u.get<uint32_t>(objectTableAt + 4 * i));
    }
    // Position of a table's count in the header; its offset follows 4 bytes later. The pairs start
    // at byte 112, right after the flags word at 108.
    size_t table(Table t) const { return 112 + 8 * size_t(t); }
    // A binding record is 24 bytes, and the array's offset is relative to its object. It is read
    // from the unit passed in, so a row that changed bindingsOffset first would get a different
    // position. Within the record, byte 4 holds flags and kind, byte 8 the value index and byte 12
    // the string index.
    size_t binding(const AlignedUnit &u, uint32_t obj, uint32_t i) const {
        return objectAt[obj] + u.get<uint32_t>(objectAt[obj] + offsetof(ObjectRecord, bindingsOffset)) + 24 * i;
    }
    // Works like binding(), with 12-byte records whose type word is at byte 4.
    size_t property(const AlignedUnit &u, uint32_t obj, uint32_t i) const {
        return objectAt[obj] + u.get<uint32_t>(objectAt[obj] + offsetof(ObjectRecord, propertiesOffset)) + 12 * i;
    }
};

// Sample root bindings, as added: d (number), width (script), the Item child, border (group).
constexpr uint32_t kNumberBinding = 0, kScriptBinding = 1, kChildBinding = 2, kGroupBinding = 3;

// One row of the corruption table. A mutation should break a single rule and leave the values
// tested earlier valid, since the verifier returns one message and an earlier failure would hide
// the intended one. Rows that leave out the last two fields are resealed and passed at full size.
struct Corruption {
    const char *what;
    std::function<void(AlignedUnit &, const Where &)> mutate;
    const char *error;      // null: the unit must still verify
    bool reseal = true;     // recompute the checksum so the fault reaches its own check
    size_t givenSize = 0;   // bytes handed to the verifier; 0: the unit's size
};

} // namespace

TEST(DekUnitVerifier, SampleUnitVerifies) {
    ZDekBuildResult r = buildSampleUnit();
    ASSERT_TRUE(r.ok()) << r.error;
    AlignedUnit u(r.bytes);
    auto e = u.verify();
    EXPECT_FALSE(e) << *e;
    // Extra bytes after the unit are not part of it.
    std::vector<uint8_t> longer = r.bytes;
    // The verifier takes the unit's length from its header, so the checksum must not cover this
    // tail.
    longer.resize(longer.size() + 32, 0xAB);
    AlignedUnit l(longer);
    EXPECT_FALSE(l.verify());
}

// Each row damages a fresh copy of the sample. Offsets moved past the end are kept aligned where
// alignment has a message of its own: the function row rounds to 8 bytes and the object row masks
// to 4, so the bounds check is the one that answers. The dropped storage flags still pass because
// bits 0x22 are cleared before hashing, so 0x23 and 0x01 give the same digest.
TEST(DekUnitVerifier, RefusesEachCorruptionWithItsMessage) {
    const ZDekBuildResult r = buildSampleUnit();
    ASSERT_TRUE(r.ok()) << r.error;
    // Kept const and never mutated, so the positions taken from it hold for every row's copy.
    const AlignedUnit original(r.bytes);
    const Where w(original);
    using U = AlignedUnit;
    using W = const Where;
    const Corruption rows[] = {
        {"too small for a header", [](U &, W &) {}, "unit smaller than its header", false, 100},
        {"magic", [](U &u, W &) { u.data()[0] = 'Z'; }, "bad magic", false},
        {"format version", [](U &u, W &) { u.set<uint32_t>(8, 60); }, "format version 60 unsupported"},
        {"host version", [](U &u, W &) { u.set<uint32_t>(12, 0x060500); }, "host version mismatch"},
        {"build hash", [](U &u, W &) { u.data()[30] ^= 1; }, "engine build hash mismatch"},
        {"bytes after the hash", [](U &u, W &) { u.data()[70] = 'x'; }, "engine build hash mismatch"},
        {"size beyond the bytes", [](U &u, W &w) { u.set<uint32_t>(24, uint32_t(w.size + 16)); }, "exceeds the"},
        {"size below the header", [](U &u, W &) { u.set<uint32_t>(24, 200); }, "smaller than its header"},
        {"unknown flag", [](U &u, W &) { u.set<uint32_t>(108, 0x23 | 0x8); }, "unknown flags 8"},
        {"payload changed", [](U &u, W &w) { u.data()[w.stringAt.back() + 4] ^= 1; }, "checksum mismatch", false},
        {"digest changed", [](U &u, W &) { u.data()[80] ^= 1; }, "checksum mismatch", false},
        {"storage flags dropped (not hashed)", [](U &u, W &) { u.set<uint32_t>(108, 0x01); }, nullptr, false},
        {"string table too long", [](U &u, W &w) { u.set<uint32_t>(w.table(Table::Strings), 1u << 30); },
         "table strings out of bounds"},
        {"constant table past the end",
         [](U &u, W &w) { u.set<uint32_t>(w.table(Table::Constants) + 4, uint32_t(w.size - 4)); },
         "table constants out of bounds"},
        {"class table not empty", [](U &u, W &w) { u.set<uint32_t>(w.table(Table::Classes), 1); },
         "table classes not supported"},
        {"string length past the end", [](U &u, W &w) { u.set<int32_t>(w.stringAt[12], 100000); }, "string 12 out of bounds"},
        {"negative string length", [](U &u, W &w) { u.set<int32_t>(w.stringAt[3], -2); }, "string 3 has a negative length"},
        {"string misaligned", [](U &u, W &w) { u.set<uint32_t>(w.h.tables[0].offset + 8, uint32_t(w.stringAt[2] + 2)); },
         "string 2 misaligned"},
        {"string 0 not empty", [](U &u, W &w) { u.set<int32_t>(w.stringAt[0], 1); }, "string 0 not empty"},
        {"string unterminated",
         [](U &u, W &w) { u.set<uint16_t>(w.stringAt[1] + 4 + 2 * u.get<int32_t>(w.stringAt[1]), 'x'); },
         "string 1 not terminated"},
        {"lookup names a missing string",
         [](U &u, W &w) { u.set<uint32_t>(w.h.tables[size_t(Table::Lookups)].offset, makeLookup(LookupKind::ContextName, 999)); },
         "lookup 0 names string 999 out of range"},
        {"lookup reserved bit", [](U &u, W &w) { u.data()[w.h.tables[size_t(Table::Lookups)].offset] |= 0x8; },
         "lookup 0 has reserved bits set"},
        {"function record past the end",
         [](U &u, W &w) { u.set<uint32_t>(w.h.tables[size_t(Table::Functions)].offset, uint32_t(w.size / 8 * 8 - 8)); },
         "function 0 out of bounds"},
        {"function misaligned",
         [](U &u, W &w) { u.set<uint32_t>(w.h.tables[size_t(Table::Functions)].offset, uint32_t(w.functionAt + 4)); },
         "function 0 misaligned"},
        {"bytecode past the end", [](U &u, W &w) { u.set<uint32_t>(w.functionAt + 4, 1u << 31); },
         "function 0 bytecode out of bounds"},
        {"line table past the end", [](U &u, W &w) { u.set<uint16_t>(w.functionAt + 30, 0xFFFF); },
         "function 0 line table out of bounds"},
        {"no line table", [](U &u, W &w) { u.set<uint16_t>(w.functionAt + 30, 0); }, "function 0 has no line table"},
        {"first line entry not at 0", [](U &u, W &w) { u.set<uint32_t>(w.functionAt + 56, 3); },
         "function 0 line entry 0 out of order"},
        {"function name", [](U &u, W &w) { u.set<uint32_t>(w.functionAt + 8, 999); }, "function 0 name out of range"},
        {"formal parameters", [](U &u, W &w) { u.set<uint16_t>(w.functionAt + 14, 1); }, "function 0 has formal parameters"},
        {"nested function", [](U &u, W &w) { u.set<uint32_t>(w.functionAt + 32, 4); }, "nested function out of range"},
        {"last instruction not return",
         [](U &u, W &w) { u.data()[w.bytecodeAt + u.get<uint32_t>(w.functionAt + 4) - 1] = uint8_t(Op::LoadTrue); },
         "function 0: function does not end with return"},
        {"lookup operand out of range", [](U &u, W &w) { u.set<uint32_t>(w.bytecodeAt + 1, 99); },
         "function 0: lookup index 99 out of range at offset 0"},
        {"unknown opcode", [](U &u, W &w) { u.data()[w.bytecodeAt + 5] = 0xEE; }, "unknown opcode 238 at offset 5"},
        {"registers too few", [](U &u, W &w) { u.set<uint32_t>(w.functionAt + 36, 1); },
         "function 0 needs 3 registers but declares 1"},
        {"root function", [](U &u, W &) { u.set<int32_t>(232, 1); }, "root function out of range"},
        {"source file name", [](U &u, W &) { u.set<uint32_t>(236, 5000); }, "source file name string out of range"},
        {"declarative part past the end", [](U &u, W &w) { u.set<uint32_t>(244, uint32_t(w.size - 8)); },
         "declarative part out of bounds"},
        {"import kind", [](U &u, W &w) { u.set<uint32_t>(w.importAt, 2); }, "import 0 has unknown kind 2"},
        {"import alias", [](U &u, W &w) { u.set<uint32_t>(w.importAt + 20 + 8, 4444); }, "import 1 string out of range"},
        {"object count", [](U &u, W &w) { u.set<uint32_t>(w.h.declarativeOffset + 8, 100000); }, "object table out of bounds"},
        {"no objects", [](U &u, W &w) { u.set<uint32_t>(w.h.declarativeOffset + 8, 0); }, "no root object"},
        {"object misaligned", [](U &u, W &w) { u.set<uint32_t>(w.objectTableAt + 4, u.get<uint32_t>(w.objectTableAt + 4) + 1); },
         "object 1 misaligned"},
        {"object past the end",
         [](U &u, W &w) { u.set<uint32_t>(w.objectTableAt + 8, uint32_t(w.size - w.h.declarativeOffset - 40) & ~3u); },
         "object 2 out of bounds"},
        {"object type name", [](U &u, W &w) { u.set<uint32_t>(w.objectAt[0], 777); }, "object 0 string out of range"},
        {"object signals", [](U &u, W &w) { u.set<uint16_t>(w.objectAt[2] + 44, 1); }, "object 2 has unsupported members"},
        {"bindings past the end", [](U &u, W &w) { u.set<uint16_t>(w.objectAt[0] + 46, 4000); }, "object 0 bindings out of bounds"},
        {"default property", [](U &u, W &w) { u.set<int32_t>(w.objectAt[0] + 12, 1); }, "object 0 default property out of range"},
        {"property type", [](U &u, W &w) { u.set<uint32_t>(w.property(u, 0, 0) + 4, kTypeCommon | 9); },
         "object 0 property 0 has unknown common type 9"},
        {"number binding constant",
         [](U &u, W &w) { u.set<uint32_t>(w.binding(u, 0, kNumberBinding) + 8, 1); },
         "object 0 binding 0 constant 1 out of range"},
        {"script binding function",
         [](U &u, W &w) { u.set<uint32_t>(w.binding(u, 0, kScriptBinding) + 8, 7); },
         "object 0 binding 1 function 7 out of range"},
        {"string binding string", [](U &u, W &w) { u.set<uint32_t>(w.binding(u, 1, 0) + 12, 300); },
         "object 1 binding 0 string 300 out of range"},
        {"translation binding",
         [](U &u, W &w) { u.set<uint32_t>(w.binding(u, 1, 0) + 4, bindingFlagsKind(BindingKind::Translation, 0)); },
         "object 1 binding 0 has unsupported kind 6"},
        {"binding flags", [](U &u, W &w) { u.set<uint32_t>(w.binding(u, 1, 0) + 4, bindingFlagsKind(BindingKind::String, 0x1)); },
         "object 1 binding 0 has unknown flags"},
        {"child out of range", [](U &u, W &w) { u.set<uint32_t>(w.binding(u, 0, kChildBinding) + 8, 99); },
         "object 0 refers to object 99 out of range"},
        {"child with two parents", [](U &u, W &w) { u.set<uint32_t>(w.binding(u, 0, kGroupBinding) + 8, 2); },
         "object 2 has more than one parent"},
        {"root as a child", [](U &u, W &w) { u.set<uint32_t>(w.binding(u, 0, kChildBinding) + 8, 0); },
         "object 0 uses the root as a child"},
        {"orphaned group object",
         [](U &u, W &w) {
             // Turns the group binding into a number binding on constant 0, which exists. The
             // binding itself is then valid, and the only fault left is that nothing refers to
             // object 1. Both words must change: with the kind alone, the old value 1 would be
             // read as a constant index, and the sample has just one constant.
             size_t b = w.binding(u, 0, kGroupBinding);
             u.set<uint32_t>(b + 4, bindingFlagsKind(BindingKind::Number, 0));
             u.set<uint32_t>(b + 8, 0);
         },
         "object 1 not reachable from the root"},
    };
    for (const Corruption &c : rows) {
        SCOPED_TRACE(c.what);
        // A new copy for each row, so that one row's damage does not reach the next.
        AlignedUnit u(r.bytes);
        c.mutate(u, w);
        // reseal() hashes as many bytes as the size field says, less 92. A size beyond the buffer
        // would make it read past the end, and one under 92 would wrap around, so rows with such a
        // size keep their old checksum. Their messages are still expected, which means the size is
        // tested before the checksum.
        if (c.reseal && u.get<uint32_t>(24) >= sizeof(UnitHeader) && u.get<uint32_t>(24) <= u.size()) reseal(u);
        // Only the first row sets givenSize: its unit is intact, but the verifier is told of just
        // 100 bytes.
        auto e = dekVerifyUnit(u.data(), c.givenSize ? c.givenSize : u.size());
        if (!c.error) {
            EXPECT_FALSE(e) << *e;
            // The accepted row has no message to compare, and the refusal to open below does not
            // apply to it.
            continue;
        }
        ASSERT_TRUE(e);
        // A substring match lets rows leave out the variable parts of a message, such as the byte
        // counts after "exceeds the".
        EXPECT_NE(e->find(c.error), std::string::npos) << "got: " << *e;
        // A refused unit never opens.
        EXPECT_FALSE(ZDekUnitView::open(u.data(), c.givenSize ? c.givenSize : u.size()));
    }
}

TEST(DekUnitVerifier, RefusesMisplacedAndMissingBuffers) {
    ZDekBuildResult r = buildSampleUnit();
    AlignedUnit u(r.bytes);
    // The size is tested before the pointer is used, so a null buffer of length 0 gets the size
    // message.
    EXPECT_EQ(*dekVerifyUnit(nullptr, 0), "unit smaller than its header");
    // Enough chunks for the unit plus the one-byte shift: for 100 bytes, 100 / 16 + 2 is 8 chunks,
    // or 128 bytes.
    std::vector<UnitChunk> shifted(r.bytes.size() / 16 + 2);
    // The chunks are 16-aligned, so one byte further on is certain to be misaligned; the bytes
    // themselves are an exact copy of a valid unit.
    std::memcpy(shifted.front().b + 1, r.bytes.data(), r.bytes.size());
    EXPECT_EQ(*dekVerifyUnit(shifted.front().b + 1, r.bytes.size()), "unit not aligned to 16 bytes");
    // The unit is unchanged here; the third argument is the build hash to compare with, and it
    // alone causes the refusal.
    EXPECT_EQ(*dekVerifyUnit(u.data(), u.size(), "0000000000000000000000000000000000000000"),
              "engine build hash mismatch");
}

// Accessors of an opened view answer a bad index with an empty or zeroed value instead of failing.
// A zero name is harmless to look up, because the verifier insists that string 0 is empty.
TEST(DekUnitVerifier, ViewAnswersEmptyForIndexesOutOfRange) {
    ZDekBuildResult r = buildSampleUnit();
    AlignedUnit u(r.bytes);
    auto v = ZDekUnitView::open(u.data(), u.size());
    // Stops the test here if the view did not open, since each line below dereferences it.
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->string(10000).empty());
    EXPECT_TRUE(v->bytecode(5).empty());
    EXPECT_EQ(v->binding(0, 99).name, 0u);
    EXPECT_EQ(v->object(99).typeName, 0u);
    // The sample has one constant, so index 3 is out of range. The answer is a raw zero word,
    // which differs from the encoding of 0.0.
    EXPECT_EQ(v->constant(3), 0u);
    // A valid index as contrast: the object's id is a string index, resolved and converted to
    // UTF-8 through the same view.
    EXPECT_EQ(v->stringUtf8(v->object(0).id), "box");
}
