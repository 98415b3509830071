/*
 * Checks a compiled unit held in memory and then gives typed access to its contents.
 * ZDekUnitView::open runs the Verifier over the bytes, and builds a view if no check returns an
 * error message. The verifier works from the header outwards: tables, strings, lookups, functions,
 * blocks, then the tree of declarative objects, each step leaning on what earlier steps proved.
 * The view repeats the index checks but takes record contents as verified, so a rule dropped from
 * the verifier also removes a guarantee the accessors rely on. Both work on the caller's buffer
 * and copy out single records.
 */
#include "ze/dek/unit/unitreader.h"

#include "ze/dek/unit/checksum.h"
#include "ze/dek/unit/instructions.h"

#include <cstring>
#include <type_traits>

using namespace dek::unit;

namespace {

// Indexed by table number in step with kEntrySize, so the two arrays must keep the same order; the
// names appear in the error messages of tables().
const char *const kTableNames[kTableCount] = {
    "strings", "functions", "classes", "template objects", "blocks", "lookups", "regular expressions",
    "constants", "script classes", "translations", "local export entries", "indirect export entries",
    "star export entries", "import entries", "module requests"};

// Entry size of each table; 0 marks a table this engine does not read, which must be empty.
constexpr size_t kEntrySize[kTableCount] = {4, 4, 0, 0, 4, 4, 0, 8, 0, 0, 0, 0, 0, 0, 0};

std::string num(uint64_t v) { return std::to_string(v); }

// Runs the checks over one unit. Each check returns nullopt when it passes or a message for the
// first fault it meets, and run() stops at the first message.
class Verifier {
public:
    Verifier(const uint8_t *d, size_t n) : d_(d), n_(n) {}

    std::optional<std::string> run(std::string_view expectedHash);

private:
    // [offset, offset + len) lies inside the unit.
    bool within(uint64_t offset, uint64_t len) const { return offset <= n_ && len <= n_ - offset; }
    // Does no bounds check itself, so the caller must have passed within() for these bytes first.
    // Copying with memcpy lets the offset have any alignment.
    template <typename T> T read(uint64_t offset) const {
        static_assert(std::is_trivially_copyable_v<T>);
        T v{};
        std::memcpy(&v, d_ + offset, sizeof v);
        return v;
    }
    // Valid for tables with 4-byte entries, and only after tables() has passed and i is below the
    // table's count. The 4ull makes the product 64-bit, so a large index cannot wrap.
    uint32_t entry(Table t, uint32_t i) const { return read<uint32_t>(h_.tables[size_t(t)].offset + 4ull * i); }
    uint32_t count(Table t) const { return h_.tables[size_t(t)].count; }
    bool validString(uint32_t s) const { return s < count(Table::Strings); }

    std::optional<std::string> header(std::string_view expectedHash);
    std::optional<std::string> tables();
    std::optional<std::string> strings();
    std::optional<std::string> lookups();
    std::optional<std::string> functions();
    std::optional<std::string> blocks();
    std::optional<std::string> declarative();
    std::optional<std::string> object(uint32_t index, uint64_t declBase, uint64_t declSize,
                                      std::vector<uint32_t> &children);

    const uint8_t *d_;
    // Starts as the size the caller gave; header() lowers it to the size the unit declares, and
    // the later bounds checks use that value.
    size_t n_;
    UnitHeader h_{};
};

// The order matters: header() fills h_, tables() makes entry() usable, and strings() and lookups()
// come before functions(), which hands the lookup words to the bytecode check.
std::optional<std::string> Verifier::run(std::string_view expectedHash) {
    if (auto e = header(expectedHash)) return e;
    if (auto e = tables()) return e;
    if (auto e = strings()) return e;
    if (h_.sourceFileName >= count(Table::Strings)) return "source file name string out of range";
    if (h_.finalUrl >= count(Table::Strings)) return "final URL string out of range";
    if (auto e = lookups()) return e;
    if (auto e = functions()) return e;
    if (auto e = blocks()) return e;
    return declarative();
}

std::optional<std::string> Verifier::header(std::string_view expectedHash) {
    // Must come first, since the next steps read the header from these bytes.
    if (!d_ || n_ < sizeof(UnitHeader)) return std::string("unit smaller than its header");
    // Offsets are checked for alignment relative to the unit's start, which means something for
    // real addresses only if the start itself is aligned. ZDekUnitView::string() depends on this
    // when it returns char16_t pointers into the buffer.
    if (reinterpret_cast<uintptr_t>(d_) % kUnitAlignment != 0) return std::string("unit not aligned to 16 bytes");
    h_ = read<UnitHeader>(0);
    if (std::memcmp(h_.magic, kMagic, sizeof kMagic) != 0) return std::string("bad magic");
    if (h_.formatVersion != kFormatVersion)
        return "format version " + num(h_.formatVersion) + " unsupported (expected " + num(kFormatVersion) + ")";
    if (h_.hostVersion != kHostVersion) return std::string("host version mismatch");
    // A hash shorter than the field is compared as if padded with zero bytes. A longer one is
    // refused outright, because cutting it off could make two different hashes look equal.
    char want[sizeof h_.buildHash] = {};
    if (expectedHash.size() > sizeof want) return std::string("engine build hash mismatch");
    std::memcpy(want, expectedHash.data(), expectedHash.size());
    if (std::memcmp(want, h_.buildHash, sizeof want) != 0) return std::string("engine build hash mismatch");
    if (h_.unitSize > n_) return "unit size " + num(h_.unitSize) + " exceeds the " + num(n_) + " bytes given";
    if (h_.unitSize < sizeof(UnitHeader)) return "unit size " + num(h_.unitSize) + " smaller than its header";
    // From here on the unit's own size is the limit. Given 4096 bytes and a declared size of 4000,
    // the last 96 are ignored: the checksum does not cover them and no offset may point there.
    n_ = h_.unitSize;
    if (h_.flags & ~kKnownFlags) return "unknown flags " + num(h_.flags & ~kKnownFlags);
    uint8_t digest[16];
    if (!dekUnitChecksum(d_, n_, digest)) return std::string("checksum could not be computed");
    if (std::memcmp(digest, h_.checksum, 16) != 0) return std::string("checksum mismatch");
    return std::nullopt;
}

// Proves that each table's entry array lies inside the unit, but says nothing about the records
// those entries point to; the later checks do that.
std::optional<std::string> Verifier::tables() {
    for (size_t t = 0; t < kTableCount; ++t) {
        const TableDescriptor &td = h_.tables[t];
        if (kEntrySize[t] == 0) {
            if (td.count != 0) return std::string("table ") + kTableNames[t] + " not supported";
            if (td.offset > n_) return std::string("table ") + kTableNames[t] + " out of bounds";
            continue;
        }
        // The product is taken in 64 bits, so a huge count cannot wrap to a small length. Three
        // constants of 8 bytes need 24 bytes from the table's offset.
        if (!within(td.offset, uint64_t(td.count) * kEntrySize[t]))
            return std::string("table ") + kTableNames[t] + " out of bounds";
    }
    return std::nullopt;
}

// A string record is a header that begins with a signed 32-bit length, followed by that many
// UTF-16 units and a zero unit. The header must be in bounds before the length is read, and the
// length known before the text can be checked.
std::optional<std::string> Verifier::strings() {
    const uint32_t n = count(Table::Strings);
    if (n == 0) return std::string("string table empty");
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t at = entry(Table::Strings, i);
        const std::string what = "string " + num(i);
        if (at % kStringAlignment != 0) return what + " misaligned";
        if (!within(at, kStringHeaderSize)) return what + " out of bounds";
        const int32_t len = read<int32_t>(at);
        if (len < 0) return what + " has a negative length";
        // The extra 2 bytes are the terminator. A length of 3 needs 2 * 3 + 2 = 8 bytes after the
        // header, with the terminator at byte 6 of them.
        if (!within(at + kStringHeaderSize, 2ull * uint64_t(len) + 2)) return what + " out of bounds";
        if (read<uint16_t>(at + kStringHeaderSize + 2ull * uint64_t(len)) != 0) return what + " not terminated";
        // String 0 must exist and have length 0, so index 0 is a valid index in each unit that
        // passes.
        if (i == 0 && len != 0) return std::string("string 0 not empty");
    }
    return std::nullopt;
}

std::optional<std::string> Verifier::lookups() {
    for (uint32_t i = 0; i < count(Table::Lookups); ++i) {
        const uint32_t w = entry(Table::Lookups, i);
        // Tested before the string index is taken from the same word, so a word with this bit set
        // is refused whatever string it names.
        if (w & kLookupReservedBit) return "lookup " + num(i) + " has reserved bits set";
        if (!validString(lookupString(w))) return "lookup " + num(i) + " names string " + num(lookupString(w)) + " out of range";
    }
    return std::nullopt;
}

// Checks each function record together with its locals, line table and bytecode. Offsets in a
// record count from the start of that record, not from the start of the unit.
std::optional<std::string> Verifier::functions() {
    std::vector<uint32_t> words(count(Table::Lookups));
    for (uint32_t i = 0; i < words.size(); ++i) words[i] = entry(Table::Lookups, i);
    // Gives the bytecode check the lookup words and the constant and string counts of this unit to
    // check against.
    const BytecodeLimits limits{words, count(Table::Constants), count(Table::Strings)};
    const uint32_t nf = count(Table::Functions);
    // -1 is accepted and stands for no root function. The sign is tested before the cast, since -1
    // as an unsigned number would be far above any count.
    if (h_.rootFunction < -1 || (h_.rootFunction >= 0 && uint32_t(h_.rootFunction) >= nf))
        return std::string("root function out of range");
    for (uint32_t i = 0; i < nf; ++i) {
        const std::string what = "function " + num(i);
        const uint64_t at = entry(Table::Functions, i);
        if (at % kFunctionAlignment != 0) return what + " misaligned";
        if (!within(at, sizeof(FunctionRecord))) return what + " out of bounds";
        const FunctionRecord f = read<FunctionRecord>(at);
        if (!validString(f.name)) return what + " name out of range";
        if (f.formalCount != 0) return what + " has formal parameters";
        if (f.labelCount != 0) return what + " has labels";
        if (f.nestedFunction != kNoNestedFunction && f.nestedFunction >= nf) return what + " nested function out of range";
        // For a record at 256 with localsOffset 80 and 3 locals, the locals start at 336 and the
        // line table at 336 + 12 = 348.
        const uint64_t locals = at + f.localsOffset;
        if (!within(locals, 4ull * f.localCount)) return what + " locals out of bounds";
        for (uint32_t l = 0; l < f.localCount; ++l)
            if (!validString(read<uint32_t>(locals + 4ull * l))) return what + " local " + num(l) + " out of range";
        // The line table has no offset of its own: it follows the locals directly.
        // ZDekUnitView::lineTable() repeats this sum, so both must change together.
        const uint64_t lines = locals + 4ull * f.localCount;
        if (f.lineCount == 0) return what + " has no line table";
        if (!within(lines, uint64_t(f.lineCount) * sizeof(LineEntry))) return what + " line table out of bounds";
        if (!within(at + f.bytecodeOffset, f.bytecodeSize)) return what + " bytecode out of bounds";
        uint32_t last = 0;
        for (uint32_t l = 0; l < f.lineCount; ++l) {
            const LineEntry e = read<LineEntry>(lines + uint64_t(l) * sizeof(LineEntry));
            // The first entry must start at bytecode offset 0 and later ones may not go backwards,
            // though repeats and an offset equal to the bytecode size are allowed. With 9 bytes of
            // code, offsets 0, 4, 4, 9 pass, while 0, 6, 4 fail at entry 2.
            if ((l == 0 && e.bytecodeOffset != 0) || e.bytecodeOffset < last || e.bytecodeOffset > f.bytecodeSize)
                return what + " line entry " + num(l) + " out of order";
            last = e.bytecodeOffset;
        }
        BytecodeFacts facts;
        if (auto e = checkBytecode({d_ + at + f.bytecodeOffset, f.bytecodeSize}, limits, facts)) return what + ": " + *e;
        // Added in 64 bits so the sum cannot wrap. A stack depth of 5 with 3 local slots needs 8
        // registers: a function declaring 7 is refused, one declaring 8 or more passes.
        const uint64_t need = uint64_t(facts.maxStackDepth) + facts.localSlots;
        if (f.registerCount < need)
            return what + " needs " + num(need) + " registers but declares " + num(f.registerCount);
    }
    return std::nullopt;
}

// Locals are located from the block record's own start, as for functions, and each must name an
// existing string.
std::optional<std::string> Verifier::blocks() {
    for (uint32_t i = 0; i < count(Table::Blocks); ++i) {
        const std::string what = "block " + num(i);
        const uint64_t at = entry(Table::Blocks, i);
        if (!within(at, sizeof(BlockRecord))) return what + " out of bounds";
        const BlockRecord b = read<BlockRecord>(at);
        if (!within(at + b.localsOffset, 4ull * b.localCount)) return what + " locals out of bounds";
        for (uint32_t l = 0; l < b.localCount; ++l)
            if (!validString(read<uint32_t>(at + b.localsOffset + 4ull * l))) return what + " local " + num(l) + " out of range";
    }
    return std::nullopt;
}

// Checks the imports, then each object record, then that the objects form one tree rooted at
// object 0. Offsets in this part count from its base, so they are compared with the bytes left
// after the base.
std::optional<std::string> Verifier::declarative() {
    const uint64_t base = h_.declarativeOffset;
    if (base < sizeof(UnitHeader) || !within(base, sizeof(DeclarativeHeader)))
        return std::string("declarative part out of bounds");
    const uint64_t size = n_ - base;
    const DeclarativeHeader dh = read<DeclarativeHeader>(base);
    // The offset is compared first so that the subtraction cannot wrap. With 200 bytes in the part
    // and an offset of 180, the records may take at most 20.
    if (dh.importOffset > size || uint64_t(dh.importCount) * sizeof(ImportRecord) > size - dh.importOffset)
        return std::string("imports out of bounds");
    for (uint32_t i = 0; i < dh.importCount; ++i) {
        const ImportRecord imp = read<ImportRecord>(base + dh.importOffset + uint64_t(i) * sizeof(ImportRecord));
        if (imp.kind != kImportModule) return "import " + num(i) + " has unknown kind " + num(imp.kind);
        if (!validString(imp.uri) || !validString(imp.alias)) return "import " + num(i) + " string out of range";
    }
    if (dh.objectCount == 0) return std::string("no root object");
    if (dh.objectTableOffset > size || 4ull * dh.objectCount > size - dh.objectTableOffset)
        return std::string("object table out of bounds");
    // Every object but the root hangs from exactly one parent, and all of them from the root.
    std::vector<std::vector<uint32_t>> children(dh.objectCount);
    // Counts how often each object is named as a child. The same parent naming a child twice
    // counts twice and is refused.
    std::vector<uint32_t> parents(dh.objectCount, 0);
    for (uint32_t i = 0; i < dh.objectCount; ++i) {
        // Checks the record and also collects the child indices, which are still unchecked when it
        // returns; the loop below tests their range before using them as indices.
        if (auto e = object(i, base, size, children[i])) return e;
        for (uint32_t c : children[i])
            if (c >= dh.objectCount) return "object " + num(i) + " refers to object " + num(c) + " out of range";
            else if (c == 0) return "object " + num(i) + " uses the root as a child";
            else if (++parents[c] > 1) return "object " + num(c) + " has more than one parent";
    }
    // One parent each is not enough: objects 1 and 2 could name each other, pass the parent count
    // and still hang from nothing. Walking down from the root finds such loops, and objects nobody
    // names.
    std::vector<bool> seen(dh.objectCount, false);
    // The braces make a list holding the single index 0, the root. Parentheses would make an empty
    // vector, and the walk would end before it began. An explicit stack also keeps deep trees off
    // the call stack.
    std::vector<uint32_t> work{0};
    seen[0] = true;
    while (!work.empty()) {
        uint32_t o = work.back();
        work.pop_back();
        for (uint32_t c : children[o])
            if (!seen[c]) {
                seen[c] = true;
                work.push_back(c);
            }
    }
    for (uint32_t i = 0; i < dh.objectCount; ++i)
        if (!seen[i]) return "object " + num(i) + " not reachable from the root";
    return std::nullopt;
}

// Needs the object table already bounds-checked and index below objectCount. Appends the objects
// named by bindings and inline components to children.
std::optional<std::string> Verifier::object(uint32_t index, uint64_t declBase, uint64_t declSize,
                                             std::vector<uint32_t> &children) {
    const std::string what = "object " + num(index);
    const DeclarativeHeader dh = read<DeclarativeHeader>(declBase);
    // Table entries count from the start of the declarative part, while the offsets inside an
    // object count from the object itself.
    const uint64_t rel = read<uint32_t>(declBase + dh.objectTableOffset + 4ull * index);
    if (rel % kObjectAlignment != 0) return what + " misaligned";
    if (rel > declSize || sizeof(ObjectRecord) > declSize - rel) return what + " out of bounds";
    const uint64_t at = declBase + rel;
    const uint64_t room = declSize - rel; // bytes from the object's start to the unit's end
    const ObjectRecord o = read<ObjectRecord>(at);
    if (!validString(o.typeName) || !validString(o.id)) return what + " string out of range";
    // The word holds both flags and an id, so the mask first drops the id bits; otherwise an
    // ordinary id could look like unknown flags.
    if ((o.flagsAndId & kObjectFlagsMask) & ~kKnownObjectFlags) return what + " has unknown flags";
    // The view has no accessors for these members, so a unit that carries any of them is refused
    // instead of being read in part.
    if (o.functionCount || o.aliasCount || o.enumCount || o.signalCount || o.namedObjectCount || o.requiredExtraCount)
        return what + " has unsupported members";
    // -1 is accepted as no default property; other values must index this object's own properties.
    if (o.defaultProperty < -1 || (o.defaultProperty >= 0 && o.defaultProperty >= int32_t(o.propertyCount)))
        return what + " default property out of range";
    // With 100 bytes of room, an offset of 96 leaves 4, so a length of 8 is refused. Testing the
    // offset first keeps room - off from wrapping.
    auto fits = [&](uint32_t off, uint64_t len) { return off <= room && len <= room - off; };
    if (!fits(o.propertiesOffset, uint64_t(o.propertyCount) * sizeof(PropertyRecord))) return what + " properties out of bounds";
    if (!fits(o.bindingsOffset, uint64_t(o.bindingCount) * sizeof(BindingRecord))) return what + " bindings out of bounds";
    if (!fits(o.inlineComponentsOffset, uint64_t(o.inlineComponentCount) * sizeof(InlineComponentRecord)))
        return what + " inline components out of bounds";

    for (uint32_t i = 0; i < o.propertyCount; ++i) {
        const PropertyRecord p = read<PropertyRecord>(at + o.propertiesOffset + uint64_t(i) * sizeof(PropertyRecord));
        const std::string pw = what + " property " + num(i);
        if (!validString(p.name)) return pw + " name out of range";
        // One word holds either a common type number or a string index, and kTypeCommon tells
        // which. Zero is refused as a common type but is a valid string index.
        const uint32_t v = p.typeWord & kTypeValueMask;
        if (p.typeWord & kTypeCommon) {
            if (v == 0 || v > kMaxCommonType) return pw + " has unknown common type " + num(v);
        } else if (!validString(v)) {
            return pw + " type name out of range";
        }
    }
    for (uint32_t i = 0; i < o.bindingCount; ++i) {
        const BindingRecord b = read<BindingRecord>(at + o.bindingsOffset + uint64_t(i) * sizeof(BindingRecord));
        const std::string bw = what + " binding " + num(i);
        if (!validString(b.name)) return bw + " name out of range";
        if (bindingFlags(b) & ~kKnownBindingFlags) return bw + " has unknown flags";
        const BindingKind k = bindingKind(b);
        // The kind decides what the binding's value means. A Number with value 5 needs at least 6
        // constants, a Boolean takes 0 or 1, and a String is checked through stringIndex instead
        // of value.
        switch (k) {
        case BindingKind::Boolean:
            if (b.value > 1) return bw + " boolean value not 0 or 1";
            break;
        case BindingKind::Number:
            if (b.value >= count(Table::Constants)) return bw + " constant " + num(b.value) + " out of range";
            break;
        case BindingKind::String:
            if (!validString(b.stringIndex)) return bw + " string " + num(b.stringIndex) + " out of range";
            break;
        case BindingKind::Null: break;
        case BindingKind::Script:
            if (b.value >= count(Table::Functions)) return bw + " function " + num(b.value) + " out of range";
            break;
        case BindingKind::Object:
        case BindingKind::AttachedProperty:
        // These three kinds name another object. It is only recorded here; declarative() checks
        // its range, its single parent and that it can be reached.
        case BindingKind::GroupProperty: children.push_back(b.value); break;
        default: return bw + " has unsupported kind " + num(uint32_t(k));
        }
    }
    for (uint32_t i = 0; i < o.inlineComponentCount; ++i) {
        const InlineComponentRecord ic =
            read<InlineComponentRecord>(at + o.inlineComponentsOffset + uint64_t(i) * sizeof(InlineComponentRecord));
        if (!validString(ic.name)) return what + " inline component " + num(i) + " name out of range";
        // The component's object joins the same list as the bindings' children, so it too may have
        // no other parent.
        children.push_back(ic.objectIndex);
    }
    return std::nullopt;
}

} // namespace

// Returns nullopt when the unit is accepted, otherwise the message of the first check that failed.
std::optional<std::string> dekVerifyUnit(const uint8_t *data, size_t size, std::string_view expectedBuildHash) {
    return Verifier(data, size).run(expectedBuildHash);
}

// ---- view ----

ZDekUnitView::ZDekUnitView(const uint8_t *data, size_t size) : data_(data), size_(size) {
    // Copies the header without checking the size or the contents, so the bytes must already have
    // been verified, as open() does.
    std::memcpy(&header_, data, sizeof header_);
    // Takes the declared size in place of the caller's, so the view has the same limit as the
    // verifier. The bytes stay in the caller's buffer, which must outlive the view and the strings
    // and spans it returns.
    size_ = header_.unitSize;
}

// On failure the message goes to error if that is not null; on success error is left as it was.
std::optional<ZDekUnitView> ZDekUnitView::open(const uint8_t *data, size_t size, std::string *error,
                                               std::string_view expectedBuildHash) {
    if (auto e = dekVerifyUnit(data, size, expectedBuildHash)) {
        if (error) *error = *e;
        return std::nullopt;
    }
    return ZDekUnitView(data, size);
}

// Unlike the verifier's read, this one checks bounds and gives a zeroed value when the bytes do
// not all fit.
template <typename T> T ZDekUnitView::read(uint64_t offset) const {
    T v{};
    if (offset <= size_ && sizeof v <= size_ - offset) std::memcpy(&v, data_ + offset, sizeof v);
    return v;
}

// Works for tables with 4-byte entries; an index out of range gives 0. Since 0 is also a possible
// entry, callers compare with the count first when they must tell the two apart.
uint32_t ZDekUnitView::tableEntry(Table t, uint32_t index) const {
    const TableDescriptor &td = header_.tables[size_t(t)];
    return index < td.count ? read<uint32_t>(td.offset + 4ull * index) : 0;
}

// Returns a view into the unit itself, without the terminator. The length is not checked again
// here, as strings() has already refused negative and oversized ones.
std::u16string_view ZDekUnitView::string(uint32_t index) const {
    if (index >= stringCount()) return {};
    const uint32_t at = tableEntry(Table::Strings, index);
    const int32_t len = read<int32_t>(at);
    // Verified: the record is inside the unit and 8-aligned in a 16-aligned unit.
    return {reinterpret_cast<const char16_t *>(data_ + at + kStringHeaderSize), size_t(len)};
}

// Converts UTF-16 to UTF-8 without failing: a surrogate that lacks its partner becomes U+FFFD.
std::string ZDekUnitView::stringUtf8(uint32_t index) const {
    std::u16string_view s = string(index);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // Joins a high and a low surrogate, and ++i skips the low one. D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        // The size of the code point sets the number of bytes, from one to four. U+00E9 takes two:
        // C3, then A9.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

FunctionRecord ZDekUnitView::function(uint32_t index) const {
    if (index >= functionCount()) return {};
    return read<FunctionRecord>(tableEntry(Table::Functions, index));
}

// The span points into the unit; the bytecode offset counts from the function record.
std::span<const uint8_t> ZDekUnitView::bytecode(uint32_t index) const {
    if (index >= functionCount()) return {};
    const uint64_t at = tableEntry(Table::Functions, index);
    const FunctionRecord f = function(index);
    return {data_ + at + f.bytecodeOffset, f.bytecodeSize};
}

// Finds the table right behind the 4-byte locals, as the verifier does, and returns copies of its
// entries.
std::vector<LineEntry> ZDekUnitView::lineTable(uint32_t index) const {
    std::vector<LineEntry> out;
    if (index >= functionCount()) return out;
    const uint64_t at = tableEntry(Table::Functions, index);
    const FunctionRecord f = function(index);
    const uint64_t lines = at + f.localsOffset + 4ull * f.localCount;
    for (uint32_t i = 0; i < f.lineCount; ++i) out.push_back(read<LineEntry>(lines + uint64_t(i) * sizeof(LineEntry)));
    return out;
}

uint32_t ZDekUnitView::lookup(uint32_t index) const { return tableEntry(Table::Lookups, index); }

std::vector<uint32_t> ZDekUnitView::lookups() const {
    std::vector<uint32_t> out(lookupCount());
    for (uint32_t i = 0; i < out.size(); ++i) out[i] = lookup(i);
    return out;
}

// Constants are 8 bytes wide, so tableEntry(), which steps by 4, cannot be used. The raw 64 bits
// are returned, and 0 for an index out of range.
uint64_t ZDekUnitView::constant(uint32_t index) const {
    if (index >= constantCount()) return 0;
    return read<uint64_t>(header_.tables[size_t(Table::Constants)].offset + 8ull * index);
}

BlockRecord ZDekUnitView::block(uint32_t index) const {
    if (index >= blockCount()) return {};
    return read<BlockRecord>(tableEntry(Table::Blocks, index));
}

DeclarativeHeader ZDekUnitView::declarative() const { return read<DeclarativeHeader>(header_.declarativeOffset); }

ImportRecord ZDekUnitView::importRecord(uint32_t index) const {
    const DeclarativeHeader dh = declarative();
    if (index >= dh.importCount) return {};
    return read<ImportRecord>(uint64_t(header_.declarativeOffset) + dh.importOffset + uint64_t(index) * sizeof(ImportRecord));
}

// On success base is the object's offset from the start of the unit, to which the object's own
// offsets are added. With the declarative part at 512 and a table entry of 64 it is 576. On
// failure neither output is written.
bool ZDekUnitView::objectAt(uint32_t index, uint64_t *base, ObjectRecord *record) const {
    const DeclarativeHeader dh = declarative();
    if (index >= dh.objectCount) return false;
    const uint64_t decl = header_.declarativeOffset;
    *base = decl + read<uint32_t>(decl + dh.objectTableOffset + 4ull * index);
    *record = read<ObjectRecord>(*base);
    return true;
}

ObjectRecord ZDekUnitView::object(uint32_t index) const {
    uint64_t base;
    ObjectRecord o;
    return objectAt(index, &base, &o) ? o : ObjectRecord{};
}

// objectAt() must stay first in the condition: o has no usable value until it returns true. The
// accessors below follow the same pattern.
PropertyRecord ZDekUnitView::property(uint32_t obj, uint32_t index) const {
    uint64_t base;
    ObjectRecord o;
    if (!objectAt(obj, &base, &o) || index >= o.propertyCount) return {};
    return read<PropertyRecord>(base + o.propertiesOffset + uint64_t(index) * sizeof(PropertyRecord));
}

BindingRecord ZDekUnitView::binding(uint32_t obj, uint32_t index) const {
    uint64_t base;
    ObjectRecord o;
    if (!objectAt(obj, &base, &o) || index >= o.bindingCount) return {};
    return read<BindingRecord>(base + o.bindingsOffset + uint64_t(index) * sizeof(BindingRecord));
}

// The objectIndex in the result can be passed to object() to read the component's root.
InlineComponentRecord ZDekUnitView::inlineComponent(uint32_t obj, uint32_t index) const {
    uint64_t base;
    ObjectRecord o;
    if (!objectAt(obj, &base, &o) || index >= o.inlineComponentCount) return {};
    return read<InlineComponentRecord>(base + o.inlineComponentsOffset + uint64_t(index) * sizeof(InlineComponentRecord));
}
