/*
 * Collects strings, constants, functions, blocks, imports and objects, then lays them out as one
 * binary unit. The add and intern calls hand out indexes that later calls and records use, and the
 * tables only grow, so an index stays valid. Function builders emit bytecode with local lookup
 * indexes and open jumps, which build() resolves on copies before it checks the code. build() then
 * writes the tables, functions, blocks, strings and declarative part in that order, and the header
 * with its checksum last. A failure at any step gives a result with a message and no bytes.
 */
#include "ze/zutf.h"
#include "ze/dek/unit/unitbuilder.h"

#include "ze/dek/unit/checksum.h"

#include <algorithm>
#include <cstring>

using namespace dek::unit;

std::u16string dekUtf16(std::string_view s) { return zUtf8ToUtf16(s); }

// ---- stored order ----

std::vector<ZDekBinding> dekStoredBindingOrder(std::span<const ZDekBinding> source) {
    // Split into runs: a run is one binding, or all adjacent items of one list value.
    struct Run {
        // Half-open range of source indexes, moved as one piece.
        size_t begin, end;
    };
    // Whole runs are reversed, never the items within one, so a list keeps its element order.
    // Source x, y, list c with c1 and c2, default d1 and d2, attached A and B is stored as c1, c2,
    // y, x, d1, d2, B, A.
    std::vector<Run> named, defaults, attached;
    for (size_t i = 0; i < source.size();) {
        size_t j = i + 1;
        // Only neighbours with the list flag and the same name join a run; two lists parted by
        // another binding stay two runs.
        if (source[i].flags & kBindingListItem)
            while (j < source.size() && (source[j].flags & kBindingListItem) && source[j].name == source[i].name)
                ++j;
        const ZDekBinding &b = source[i];
        if (b.kind == BindingKind::AttachedProperty || b.kind == BindingKind::GroupProperty)
            attached.push_back({i, j});
        else if (b.kind == BindingKind::Object && b.name == 0)
            defaults.push_back({i, j});
        else
            named.push_back({i, j});
        i = j;
    }
    std::vector<ZDekBinding> out;
    out.reserve(source.size());
    auto emit = [&](const Run &r) { out.insert(out.end(), source.begin() + r.begin, source.begin() + r.end); };
    std::for_each(named.rbegin(), named.rend(), emit);
    std::for_each(defaults.begin(), defaults.end(), emit);
    std::for_each(attached.rbegin(), attached.rend(), emit);
    return out;
}

// ---- function builder ----

uint32_t ZDekFunctionBuilder::intern(std::u16string_view s) { return unit_->string(s); }

// Writes the operand's low byte first, so 0x0102 in two bytes becomes 02 01, and returns the
// offset just past the instruction.
uint32_t ZDekFunctionBuilder::put(Op op, uint32_t operand, int size) {
    code_.push_back(uint8_t(op));
    for (int i = 0; i < size; ++i) code_.push_back(uint8_t(operand >> (8 * i)));
    return offset();
}

// A negative argc means a plain lookup: the word is not marked as a call and no count byte
// follows. Each use gets its own lookup word, even for a name seen before, and build() depends on
// that one-to-one match.
uint32_t ZDekFunctionBuilder::putLookup(Op op, LookupKind kind, std::u16string_view name, int argc) {
    uint32_t local = uint32_t(lookupWords_.size());
    lookupWords_.push_back(makeLookup(kind, intern(name) & kMaxLookupString, argc >= 0));
    code_.push_back(uint8_t(op));
    lookupOperandAt_.push_back(offset());
    // The run's local index for now; build() rewrites it to the unit-wide index.
    for (int i = 0; i < 4; ++i) code_.push_back(uint8_t(local >> (8 * i)));
    if (argc >= 0) code_.push_back(uint8_t(argc));
    // The site is noted after the count byte, so its offset is the one past the whole instruction.
    sites_.push_back({local, offset()});
    return offset();
}

// Leaves four zero bytes and remembers where they are, because the label may not be bound yet.
uint32_t ZDekFunctionBuilder::putJump(Op op, ZDekLabel target) {
    code_.push_back(uint8_t(op));
    jumpFixups_.push_back({offset(), target.id});
    for (int i = 0; i < 4; ++i) code_.push_back(0);
    return offset();
}

// -1 marks a label as unbound; build() fails if a jump still names one in that state.
ZDekLabel ZDekFunctionBuilder::newLabel() {
    labelOffsets_.push_back(-1);
    return {uint32_t(labelOffsets_.size() - 1)};
}

// Binds to the place where the next instruction will start. Binding again moves the label, also
// for jumps already emitted, and an unknown id is ignored.
void ZDekFunctionBuilder::bind(ZDekLabel label) {
    if (label.id < labelOffsets_.size()) labelOffsets_[label.id] = offset();
}

// A second mark with no code emitted in between replaces the first, so one offset never has two
// entries in a row.
void ZDekFunctionBuilder::markLine(uint32_t line, uint32_t statement) {
    if (!lines_.empty() && lines_.back().bytecodeOffset == offset())
        lines_.back() = {offset(), line, statement};
    else
        lines_.push_back({offset(), line, statement});
}

// ---- unit builder ----

ZDekUnitBuilder::ZDekUnitBuilder(std::string_view buildHash) : hash_(buildHash) { string(u""); }

// Equal text gives the same index. The constructor interns one string itself, so index 0 is taken
// before a caller can add its own.
uint32_t ZDekUnitBuilder::string(std::u16string_view s) {
    auto it = stringIndex_.find(std::u16string(s));
    if (it != stringIndex_.end()) return it->second;
    uint32_t idx = uint32_t(strings_.size());
    strings_.emplace_back(s);
    stringIndex_.emplace(strings_.back(), idx);
    return idx;
}

// Constants are shared by their encoded 64 bits. The size is read before the push, so a new
// constant's index is the position it is about to take.
static uint32_t internConstant(std::vector<uint64_t> &v, std::map<uint64_t, uint32_t> &m, uint64_t c) {
    auto [it, added] = m.emplace(c, uint32_t(v.size()));
    if (added) v.push_back(c);
    return it->second;
}
uint32_t ZDekUnitBuilder::constantDouble(double d) { return internConstant(constants_, constantIndex_, encodeDouble(d)); }
uint32_t ZDekUnitBuilder::constantInteger(int32_t i) { return internConstant(constants_, constantIndex_, encodeInteger(i)); }

uint32_t ZDekUnitBuilder::addImport(uint32_t uri, uint32_t alias, uint32_t location, uint16_t version) {
    imports_.push_back({kImportModule, uri, alias, location, version, 0});
    return uint32_t(imports_.size() - 1);
}

uint32_t ZDekUnitBuilder::addObject(uint32_t typeName, uint32_t location) {
    ZDekObject o;
    o.typeName = typeName;
    o.location = location;
    objects_.push_back(std::move(o));
    return uint32_t(objects_.size() - 1);
}

void ZDekUnitBuilder::addProperty(uint32_t object, uint32_t name, uint32_t typeWord, uint32_t location) {
    // at() throws std::out_of_range for an object index that addObject has not handed out.
    objects_.at(object).properties.push_back({name, typeWord, location});
}

// The short add functions differ in what they put into value: here 0 or 1, elsewhere a constant,
// function or object index. The initializer's order is name, kind, flags, value, string index,
// location, value location.
void ZDekUnitBuilder::addBoolean(uint32_t o, uint32_t n, bool v, uint32_t l, uint32_t vl, uint16_t f) {
    addBinding(o, {n, BindingKind::Boolean, f, v ? 1u : 0u, 0, l, vl});
}
void ZDekUnitBuilder::addNumber(uint32_t o, uint32_t n, double v, uint32_t l, uint32_t vl, uint16_t f) {
    addBinding(o, {n, BindingKind::Number, f, constantDouble(v), 0, l, vl});
}
// The text goes into the string index field and value stays 0, so build()'s range check on value
// passes it by.
void ZDekUnitBuilder::addString(uint32_t o, uint32_t n, uint32_t s, uint32_t l, uint32_t vl, uint16_t f) {
    addBinding(o, {n, BindingKind::String, f, 0, s, l, vl});
}
void ZDekUnitBuilder::addScript(uint32_t o, uint32_t n, uint32_t fn, uint32_t l, uint32_t vl, uint16_t f) {
    addBinding(o, {n, BindingKind::Script, f, fn, 0, l, vl});
}
void ZDekUnitBuilder::addObjectBinding(uint32_t o, uint32_t n, uint32_t c, uint32_t l, uint32_t vl, uint16_t f) {
    addBinding(o, {n, BindingKind::Object, f, c, 0, l, vl});
}
void ZDekUnitBuilder::addAttached(uint32_t o, uint32_t n, uint32_t a, uint32_t l, uint32_t vl) {
    addBinding(o, {n, BindingKind::AttachedProperty, 0, a, 0, l, vl});
}
void ZDekUnitBuilder::addGroup(uint32_t o, uint32_t n, uint32_t g, uint32_t l, uint32_t vl) {
    addBinding(o, {n, BindingKind::GroupProperty, 0, g, 0, l, vl});
}
// Adds one Object binding per child, all with the same name and list flag, which is what lets
// dekStoredBindingOrder keep them together. An empty list adds nothing, and a child without its
// own location takes the list's.
void ZDekUnitBuilder::addList(uint32_t o, uint32_t n, std::span<const uint32_t> children, uint32_t listLoc,
                              std::span<const uint32_t> valueLocs) {
    for (size_t i = 0; i < children.size(); ++i)
        addObjectBinding(o, n, children[i], listLoc, i < valueLocs.size() ? valueLocs[i] : listLoc,
                         kBindingListItem);
}
void ZDekUnitBuilder::addInlineComponent(uint32_t o, uint32_t root, uint32_t name, uint32_t location) {
    objects_.at(o).inlineComponents.push_back({root, name, location});
}

uint32_t ZDekUnitBuilder::addFunction(uint32_t name, uint32_t location) {
    uint32_t idx = uint32_t(functions_.size());
    // Builders are held by pointer so that their addresses stay the same when the vector grows.
    functions_.push_back(std::unique_ptr<ZDekFunctionBuilder>(new ZDekFunctionBuilder(this, idx, name, location)));
    return idx;
}

// Sums the lookups of all earlier functions, matching the order in which build() joins them. With
// counts 3 and 2, function 2 starts at 5. The answer shifts if an earlier function gains a lookup
// afterwards.
uint32_t ZDekUnitBuilder::lookupBase(uint32_t function) const {
    uint32_t base = 0;
    for (uint32_t i = 0; i < function && i < functions_.size(); ++i)
        base += uint32_t(functions_[i]->lookupWords_.size());
    return base;
}

uint32_t ZDekUnitBuilder::addBlock(std::vector<uint32_t> locals) {
    blocks_.push_back(std::move(locals));
    return uint32_t(blocks_.size() - 1);
}

namespace {

// Writes at any position and grows the buffer with zeros when needed. That makes alignment gaps
// zero and lets table slots be filled in after the records they point to.
struct Writer {
    std::vector<uint8_t> &out;
    template <typename T> void put(size_t at, const T &v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (out.size() < at + sizeof v) out.resize(at + sizeof v);
        std::memcpy(out.data() + at, &v, sizeof v);
    }
    void put32(size_t at, uint32_t v) { put(at, v); }
};

} // namespace

// Works on copies and leaves the builder unchanged, so more can be added and build() called again.
ZDekBuildResult ZDekUnitBuilder::build() const {
    ZDekBuildResult r;
    auto fail = [&](std::string msg) {
        r.bytes.clear();
        r.functions.clear();
        r.error = std::move(msg);
        return r;
    };
    if (hash_.size() != kEngineBuildHashLength) return fail("engine build hash must have 40 characters");

    // Final bytecode of each function: unit-wide lookups, jumps resolved, checked.
    std::vector<uint32_t> lookups;
    // Patching happens here and not in the function builders, whose code keeps its local lookup
    // indexes.
    std::vector<std::vector<uint8_t>> code(functions_.size());
    for (size_t f = 0; f < functions_.size(); ++f) {
        const ZDekFunctionBuilder &fb = *functions_[f];
        ZDekFunctionLayout layout;
        layout.firstLookup = uint32_t(lookups.size());
        layout.lookupCount = uint32_t(fb.lookupWords_.size());
        lookups.insert(lookups.end(), fb.lookupWords_.begin(), fb.lookupWords_.end());
        std::vector<uint8_t> &c = code[f];
        c = fb.code_;
        Writer w{c};
        // The i-th operand position belongs to the i-th lookup word because putLookup appends to
        // both lists together. Merging equal lookups there would break this numbering.
        for (size_t i = 0; i < fb.lookupOperandAt_.size(); ++i)
            w.put32(fb.lookupOperandAt_[i], layout.firstLookup + uint32_t(i));
        for (const ZDekLookupSite &s : fb.sites_) layout.sites.push_back({layout.firstLookup + s.lookup, s.offsetPast});
        for (auto [at, label] : fb.jumpFixups_) {
            if (label >= fb.labelOffsets_.size() || fb.labelOffsets_[label] < 0)
                return fail("function " + std::to_string(f) + ": jump to an unbound label");
            // The distance counts from the end of the four-byte operand: an operand at 11 and a
            // label at 20 give 20 - 15 = 5, and a backward jump is negative.
            w.put(at, int32_t(fb.labelOffsets_[label] - int64_t(at + 4)));
        }
        r.functions.push_back(std::move(layout));
    }
    // By now the lookup table is complete, so the limits are those of the finished unit.
    for (size_t f = 0; f < functions_.size(); ++f) {
        BytecodeFacts facts;
        BytecodeLimits limits{lookups, uint32_t(constants_.size()), uint32_t(strings_.size())};
        if (auto e = checkBytecode(code[f], limits, facts)) return fail("function " + std::to_string(f) + ": " + *e);
        // Stack and locals need separate registers: depth 3 with 2 local slots gives 5.
        r.functions[f].registerCount = facts.maxStackDepth + facts.localSlots;
    }
    for (size_t o = 0; o < objects_.size(); ++o) {
        for (const ZDekBinding &b : objects_[o].bindings) {
            // The kind decides which table value points into. For kinds whose value is not an
            // index, the limit is the largest 32-bit number.
            uint32_t limit = b.kind == BindingKind::Script   ? uint32_t(functions_.size())
                             : bindingRefersToObject(b.kind) ? uint32_t(objects_.size())
                             : b.kind == BindingKind::Number ? uint32_t(constants_.size())
                                                             : UINT32_MAX;
            if (b.value >= limit) return fail("object " + std::to_string(o) + ": binding value out of range");
        }
        // These counts are stored in 16-bit fields, so 65535 is the most an object can hold.
        if (objects_[o].properties.size() > 0xFFFF || objects_[o].bindings.size() > 0xFFFF ||
            objects_[o].inlineComponents.size() > 0xFFFF)
            return fail("object " + std::to_string(o) + " has too many records");
    }
    if (objects_.empty()) return fail("a unit needs a root object");

    // Reserves the header's space as zeros; its offsets, size and checksum are known only at the
    // end.
    std::vector<uint8_t> out(sizeof(UnitHeader), 0);
    Writer w{out};
    UnitHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.formatVersion = kFormatVersion;
    h.hostVersion = kHostVersion;
    std::memcpy(h.buildHash, hash_.data(), hash_.size());
    h.rootFunction = -1;
    auto table = [&](Table t, size_t count, size_t offset) {
        h.tables[size_t(t)] = {uint32_t(count), uint32_t(offset)};
    };

    // off is the next free position from here on. Tables of offsets only reserve their room now,
    // four bytes an entry, and get their entries once each record is placed.
    size_t off = sizeof(UnitHeader);
    const size_t functionTable = off;
    table(Table::Functions, functions_.size(), off);
    off += 4 * functions_.size();
    // An empty table still records a count of 0 and the current position, and takes no room.
    table(Table::Classes, 0, off);
    table(Table::TemplateObjects, 0, off);
    const size_t blockTable = off;
    table(Table::Blocks, blocks_.size(), off);
    off += 4 * blocks_.size();
    table(Table::Lookups, lookups.size(), off);
    for (size_t i = 0; i < lookups.size(); ++i) w.put32(off + 4 * i, lookups[i]);
    off += 4 * lookups.size();
    table(Table::RegExps, 0, off);
    // Constants are 64-bit values, so their table starts on a multiple of 8; a position of 260
    // would move to 264.
    off = alignUp(off, 8);
    table(Table::Constants, constants_.size(), off);
    for (size_t i = 0; i < constants_.size(); ++i) w.put(off + 8 * i, constants_[i]);
    off += 8 * constants_.size();
    for (Table t : {Table::ScriptClasses, Table::Translations, Table::LocalExports, Table::IndirectExports,
                    Table::StarExports, Table::ImportEntries, Table::ModuleRequests})
        table(t, 0, off);

    for (size_t f = 0; f < functions_.size(); ++f) {
        const ZDekFunctionBuilder &fb = *functions_[f];
        off = alignUp(off, kFunctionAlignment);
        w.put32(functionTable + 4 * f, uint32_t(off));
        std::vector<LineEntry> lines = fb.lines_;
        // Makes the line table start at offset 0. If the first mark is at offset 4, an entry for
        // the function's own line goes in front of it. The size check comes after this, since the
        // extra entry counts too.
        if (lines.empty() || lines.front().bytecodeOffset != 0)
            lines.insert(lines.begin(), LineEntry{0, locationLine(fb.location_), 0});
        if (lines.size() > 0xFFFF) return fail("function " + std::to_string(f) + " has too many line entries");
        // A function is stored as its record, then the line entries, then the bytecode, with
        // offsets counted from the record's start. Formals and locals are empty, so their offsets
        // simply point past the record.
        FunctionRecord rec{};
        rec.bytecodeOffset = uint32_t(sizeof(FunctionRecord) + sizeof(LineEntry) * lines.size());
        rec.bytecodeSize = uint32_t(code[f].size());
        rec.name = fb.name_;
        rec.formalsOffset = sizeof(FunctionRecord);
        rec.returnType = kReturnTypeNone;
        rec.localsOffset = sizeof(FunctionRecord);
        rec.lineCount = uint16_t(lines.size());
        rec.nestedFunction = kNoNestedFunction;
        rec.registerCount = r.functions[f].registerCount;
        rec.location = fb.location_;
        rec.firstTdzRegister = kFirstTdzRegister;
        w.put(off, rec);
        for (size_t i = 0; i < lines.size(); ++i) w.put(off + sizeof rec + sizeof(LineEntry) * i, lines[i]);
        size_t at = off + rec.bytecodeOffset;
        // This memcpy bypasses Writer, so the buffer has to be grown first.
        out.resize(std::max(out.size(), at + code[f].size()));
        std::memcpy(out.data() + at, code[f].data(), code[f].size());
        off = at + code[f].size();
    }
    for (size_t b = 0; b < blocks_.size(); ++b) {
        // A block is its record followed directly by one 32-bit word per local.
        off = alignUp(off, 8);
        w.put32(blockTable + 4 * b, uint32_t(off));
        BlockRecord rec{};
        rec.localCount = uint32_t(blocks_[b].size());
        rec.localsOffset = sizeof(BlockRecord);
        w.put(off, rec);
        off += sizeof rec;
        for (uint32_t local : blocks_[b]) {
            w.put32(off, local);
            off += 4;
        }
    }

    off = alignUp(off, 4);
    const size_t stringTable = off;
    table(Table::Strings, strings_.size(), off);
    off += 4 * strings_.size();
    for (size_t s = 0; s < strings_.size(); ++s) {
        if (strings_[s].size() > 0x3FFFFFF0) return fail("string " + std::to_string(s) + " is too long");
        off = alignUp(off, kStringAlignment);
        w.put32(stringTable + 4 * s, uint32_t(off));
        // The length counts UTF-16 units without the terminator, so a character outside the basic
        // plane counts as 2.
        w.put(off, int32_t(strings_[s].size()));
        off += kStringHeaderSize;
        for (char16_t c : strings_[s]) {
            w.put(off, uint16_t(c));
            off += 2;
        }
        w.put(off, uint16_t(0));
        // Steps over the two-byte terminator and pads. The resize that follows makes the padding
        // real even after the last string.
        off = alignUp(off + 2, kStringAlignment);
        out.resize(std::max(out.size(), off));
    }

    // Declarative part.
    off = alignUp(off, 8);
    // Offsets in the declarative part count from decl, not from the start of the unit; rel is the
    // running position in that measure.
    const size_t decl = off;
    h.declarativeOffset = uint32_t(decl);
    // The object table's offset depends on the imports' size, so it is 0 here and the header is
    // written after the objects.
    DeclarativeHeader dh{uint32_t(imports_.size()), sizeof(DeclarativeHeader), uint32_t(objects_.size()), 0};
    size_t rel = sizeof(DeclarativeHeader);
    for (const ImportRecord &imp : imports_) {
        w.put(decl + rel, imp);
        rel += sizeof imp;
    }
    dh.objectTableOffset = uint32_t(rel);
    const size_t objectTable = rel;
    rel += 4 * objects_.size();
    for (size_t o = 0; o < objects_.size(); ++o) {
        const ZDekObject &obj = objects_[o];
        rel = alignUp(rel, kObjectAlignment);
        w.put32(decl + objectTable + 4 * o, uint32_t(rel));
        ObjectRecord rec{};
        rec.typeName = obj.typeName;
        rec.id = obj.id;
        // The low bits carry the object's flags; the unassigned id sits from bit 16 upwards.
        rec.flagsAndId = (obj.flags & kObjectFlagsMask) | (kObjectIdUnassigned << 16);
        rec.defaultProperty = obj.defaultProperty;
        // pos counts from the object's own start. A section without entries shares its offset with
        // the next one, so with two properties the bindings start at the record size plus two
        // property records.
        uint32_t pos = sizeof(ObjectRecord);
        rec.functionsOffset = pos;
        rec.propertiesOffset = pos;
        rec.propertyCount = uint16_t(obj.properties.size());
        pos += uint32_t(sizeof(PropertyRecord) * obj.properties.size());
        rec.aliasesOffset = pos;
        rec.enumsOffset = pos;
        rec.signalsOffset = pos;
        rec.bindingsOffset = pos;
        rec.bindingCount = uint16_t(obj.bindings.size());
        pos += uint32_t(sizeof(BindingRecord) * obj.bindings.size());
        rec.namedObjectsOffset = pos;
        rec.location = obj.location;
        rec.idLocation = obj.idLocation;
        rec.inlineComponentsOffset = pos;
        rec.inlineComponentCount = uint16_t(obj.inlineComponents.size());
        pos += uint32_t(sizeof(InlineComponentRecord) * obj.inlineComponents.size());
        rec.requiredExtraOffset = pos;
        size_t base = decl + rel;
        w.put(base, rec);
        size_t p = base + rec.propertiesOffset;
        for (const ZDekProperty &pr : obj.properties) {
            w.put(p, PropertyRecord{pr.name, pr.typeWord, pr.location});
            p += sizeof(PropertyRecord);
        }
        p = base + rec.bindingsOffset;
        // Bindings are written in the order the object holds them; nothing is sorted here.
        for (const ZDekBinding &b : obj.bindings) {
            w.put(p, BindingRecord{b.name, bindingFlagsKind(b.kind, b.flags), b.value, b.stringIndex, b.location,
                                   b.valueLocation});
            p += sizeof(BindingRecord);
        }
        p = base + rec.inlineComponentsOffset;
        for (const ZDekInlineComponent &ic : obj.inlineComponents) {
            w.put(p, InlineComponentRecord{ic.object, ic.name, ic.location});
            p += sizeof(InlineComponentRecord);
        }
        rel += pos;
    }
    w.put(decl, dh);
    out.resize(std::max(out.size(), decl + rel));
    // Offsets were narrowed to 32 bits along the way. They lie within the buffer, so refusing a
    // larger buffer also rules out a cut-off offset.
    if (out.size() > UINT32_MAX) return fail("unit too large");

    h.unitSize = uint32_t(out.size());
    const uint32_t flags = kFlagsAlways | (singleton_ ? uint32_t(kFlagSingleton) : 0u) |
                           (componentsBound_ ? uint32_t(kFlagComponentsBound) : 0u);
    // The digest is taken over a header without the masked flags, then the real flags and the
    // digest are written. This fits because dekUnitChecksum clears the same bits itself. A header
    // field inside the hashed range has to be final before this point.
    h.flags = flags & ~kChecksumMaskedFlags;
    w.put(0, h);
    if (!dekUnitChecksum(out.data(), out.size(), h.checksum)) return fail("checksum could not be computed");
    h.flags = flags;
    w.put(0, h);
    r.bytes = std::move(out);
    return r;
}
