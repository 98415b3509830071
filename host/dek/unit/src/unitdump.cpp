/*
 * Turns an opened unit into readable text. dekDumpUnit prints the header and tables, then imports
 * and objects with their members, and ends with dekDisassembleFunction for each function. The
 * small text helpers resolve string, lookup and constant indexes through the view, so the output
 * shows names and values beside the raw numbers. Nothing here changes the unit, and bounds are
 * left to the view's accessors, which answer empty or zero for a bad index.
 */
#include "ze/dek/unit/unitdump.h"

#include "ze/dek/unit/instructions.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

using namespace dek::unit;

namespace {

// The result is cut at 255 characters. Strings taken from the unit can be longer, so callers
// append them with + and pass only numbers and short fixed names through here. The arguments must
// match the format exactly, as with printf.
std::string fmt(const char *f, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
}

std::string loc(uint32_t w) { return fmt("%u:%u", locationLine(w), locationColumn(w)); }

// Adds only the outer quotes; it does no escaping of its own.
std::string quoted(const ZDekUnitView &u, uint32_t s) { return "\"" + u.stringUtf8(s) + "\""; }

std::string constantText(uint64_t c) {
    if (isIntegerConstant(c)) return fmt("int %d", constantInteger(c));
    // 17 significant digits are enough to get the same double back, at the price of longer text:
    // 0.1 prints as 0.10000000000000001.
    return fmt("double %.17g", decodeConstant(c));
}

const char *kindName(LookupKind k) {
    switch (k) {
    case LookupKind::GetProperty: return "member";
    case LookupKind::SetProperty: return "store";
    case LookupKind::GlobalName: return "global";
    case LookupKind::ContextName: return "context";
    }
    // Reached when the kind bits hold none of the named values, so the dump still goes on.
    return "?";
}

// Gives the index, the kind, a call mark and the name, as in #3 member call "x".
std::string lookupText(const ZDekUnitView &u, uint32_t index) {
    const uint32_t w = u.lookup(index);
    return fmt("#%u %s%s ", index, kindName(lookupKind(w)), lookupIsCall(w) ? " call" : "") +
           quoted(u, lookupString(w));
}

std::string typeText(const ZDekUnitView &u, uint32_t word) {
    // Indexed by the common type number, so the order matters, and kMaxCommonType must not exceed
    // the last index, 5.
    static const char *const common[] = {"?", "var", "int", "bool", "real", "string"};
    const uint32_t v = word & kTypeValueMask;
    // The same value bits are a common type number or a string index, depending on kTypeCommon.
    std::string s = (word & kTypeCommon) ? std::string(v <= kMaxCommonType ? common[v] : "?") : u.stringUtf8(v);
    // The wrapping order puts the list innermost and required in front: an int with all three bits
    // reads required readonly list<int>.
    if (word & kTypeList) s = "list<" + s + ">";
    if (word & kTypeReadOnly) s = "readonly " + s;
    if (word & kTypeRequired) s = "required " + s;
    return s;
}

std::string bindingText(const ZDekUnitView &u, const BindingRecord &b) {
    // Name index 0 stands for the default property, shown by a marker instead of a string.
    std::string s = (b.name ? u.stringUtf8(b.name) : std::string("<default>")) + ": ";
    switch (bindingKind(b)) {
    case BindingKind::Boolean: s += b.value ? "true" : "false"; break;
    // For a number, value is an index into the constants, so both the index and the decoded
    // constant are shown.
    case BindingKind::Number: s += fmt("constant %u (", b.value) + constantText(u.constant(b.value)) + ")"; break;
    case BindingKind::String: s += quoted(u, b.stringIndex); break;
    case BindingKind::Null: s += "null"; break;
    case BindingKind::Script: s += fmt("function %u", b.value); break;
    case BindingKind::Object: s += fmt("object %u", b.value); break;
    case BindingKind::AttachedProperty: s += fmt("attached object %u", b.value); break;
    case BindingKind::GroupProperty: s += fmt("group object %u", b.value); break;
    // Kinds without a text of their own show their raw numbers instead of being dropped.
    default: s += fmt("kind %u value %u", unsigned(bindingKind(b)), b.value); break;
    }
    const uint16_t f = bindingFlags(b);
    if (f & kBindingOnAssignment) s += " [on]";
    if (f & kBindingReadOnlyInitializer) s += " [readonly init]";
    if (f & kBindingListItem) s += " [list item]";
    return s + " @" + loc(b.location) + " value @" + loc(b.valueLocation);
}

} // namespace

// Prints the function's record, its line table and then one line per instruction, each starting
// with its byte offset.
std::string dekDisassembleFunction(const ZDekUnitView &u, uint32_t index) {
    const FunctionRecord f = u.function(index);
    std::string out = fmt("function %u ", index) + quoted(u, f.name) + " @" + loc(f.location) +
                      fmt(" registers %u, %u bytes\n", f.registerCount, f.bytecodeSize);
    for (const LineEntry &e : u.lineTable(index))
        out += fmt("  line table: offset %u line %u statement %u\n", e.bytecodeOffset, e.line, e.statement);
    const std::span<const uint8_t> code = u.bytecode(index);
    for (size_t pc = 0; pc < code.size();) {
        auto ins = decodeInstruction(code, pc);
        // Without a decoded instruction its length is unknown, so there is no next offset to go on
        // from and the listing of this function ends.
        if (!ins) {
            out += fmt("  %4zu  <bad byte 0x%02x>\n", pc, code[pc]);
            break;
        }
        std::string line = fmt("  %4zu  %-18s", pc, ins->info->name);
        switch (ins->info->layout) {
        case OperandLayout::None: break;
        case OperandLayout::Int8:
        case OperandLayout::Int32: line += fmt(" %" PRId64, ins->operand); break;
        case OperandLayout::Constant:
            line += fmt(" #%u ", uint32_t(ins->operand)) + constantText(u.constant(uint32_t(ins->operand)));
            break;
        case OperandLayout::String: line += " " + quoted(u, uint32_t(ins->operand)); break;
        case OperandLayout::ContextLookup:
        case OperandLayout::MemberLookup: line += " " + lookupText(u, uint32_t(ins->operand)); break;
        case OperandLayout::CallLookup:
            line += " " + lookupText(u, uint32_t(ins->operand)) + fmt(" argc %u", ins->argc);
            break;
        case OperandLayout::Jump:
        case OperandLayout::JumpCond:
        // Shows the absolute target offset, which can be matched with the numbers at the start of
        // the lines, rather than the stored distance.
        case OperandLayout::JumpKeep: line += fmt(" -> %" PRId64, ins->jumpTarget()); break;
        case OperandLayout::Local: line += fmt(" local %" PRId64, ins->operand); break;
        case OperandLayout::Count: line += fmt(" count %u", ins->argc); break;
        }
        // The ip is the offset just past the instruction, the same position the function builder
        // records for each lookup site. A five-byte instruction at 10 shows ip 15.
        if (layoutIsLookup(ins->info->layout)) line += fmt("  (ip %zu)", pc + ins->size);
        out += line + "\n";
        pc += ins->size;
    }
    return out;
}

std::string dekDumpUnit(const ZDekUnitView &u) {
    // Indexed by table number, so the names must follow the order of the Table enumerators. A new
    // table needs its name at the matching place, or its slot would be a null pointer passed to
    // %s.
    static const char *const tableNames[kTableCount] = {
        "strings", "functions", "classes", "template objects", "blocks", "lookups", "regular expressions",
        "constants", "script classes", "translations", "local exports", "indirect exports", "star exports",
        "import entries", "module requests"};
    const UnitHeader &h = u.header();
    std::string out = fmt("unit: format %u, host 0x%06x, %u bytes, flags 0x%x\n", h.formatVersion, h.hostVersion,
                          h.unitSize, h.flags);
    // The hash may fill its whole array without a terminator, so the length is limited to the
    // array's size.
    out += "engine build hash: " + std::string(h.buildHash, strnlen(h.buildHash, sizeof h.buildHash)) + "\n";
    out += "checksum: ";
    for (uint8_t b : h.checksum) out += fmt("%02x", b);
    out += fmt("\nroot function %d, source file ", h.rootFunction) + quoted(u, h.sourceFileName) + ", final URL " +
           quoted(u, h.finalUrl) + "\n";
    for (size_t t = 0; t < kTableCount; ++t)
        out += fmt("table %-20s count %u offset %u\n", tableNames[t], h.tables[t].count, h.tables[t].offset);

    out += fmt("strings (%u):\n", u.stringCount());
    for (uint32_t i = 0; i < u.stringCount(); ++i) out += fmt("  %u ", i) + quoted(u, i) + "\n";
    out += fmt("lookups (%u):\n", u.lookupCount());
    for (uint32_t i = 0; i < u.lookupCount(); ++i) out += "  " + lookupText(u, i) + "\n";
    out += fmt("constants (%u):\n", u.constantCount());
    // The raw 64 bits are printed next to the decoded value, so an int and a double of equal value
    // can be told apart.
    for (uint32_t i = 0; i < u.constantCount(); ++i)
        out += fmt("  %u 0x%016" PRIx64 " ", i, u.constant(i)) + constantText(u.constant(i)) + "\n";
    out += fmt("blocks (%u):\n", u.blockCount());
    for (uint32_t i = 0; i < u.blockCount(); ++i) out += fmt("  %u locals %u\n", i, u.block(i).localCount);

    out += fmt("imports (%u):\n", u.importCount());
    for (uint32_t i = 0; i < u.importCount(); ++i) {
        const ImportRecord imp = u.importRecord(i);
        out += "  import " + u.stringUtf8(imp.uri);
        if (imp.alias) out += " as " + u.stringUtf8(imp.alias);
        // The high byte is the major version and the low byte the minor: 0x020F prints as 2.15.
        // kNoVersion prints nothing.
        if (imp.version != kNoVersion) out += fmt(" %u.%u", imp.version >> 8, imp.version & 0xFF);
        out += " @" + loc(imp.location) + "\n";
    }
    out += fmt("objects (%u):\n", u.objectCount());
    for (uint32_t i = 0; i < u.objectCount(); ++i) {
        const ObjectRecord o = u.object(i);
        // Objects with type name 0 are shown as a group.
        out += fmt("  object %u ", i) + (o.typeName ? u.stringUtf8(o.typeName) : std::string("<group>"));
        if (o.id) out += " id " + u.stringUtf8(o.id) + " @" + loc(o.idLocation);
        out += " @" + loc(o.location);
        // The mask drops the id that build() packs from bit 16 upwards, so only real flags are
        // printed.
        if (o.flagsAndId & kObjectFlagsMask) out += fmt(" flags 0x%x", o.flagsAndId & kObjectFlagsMask);
        // A negative value means that no default property is set, while 0 is a valid index and is
        // printed.
        if (o.defaultProperty >= 0) out += fmt(" default property %d", o.defaultProperty);
        out += "\n";
        for (uint32_t p = 0; p < o.propertyCount; ++p) {
            const PropertyRecord pr = u.property(i, p);
            out += "    property " + typeText(u, pr.typeWord) + " " + u.stringUtf8(pr.name) + " @" + loc(pr.location) + "\n";
        }
        // Bindings appear in stored order, which can differ from the order in the source.
        for (uint32_t b = 0; b < o.bindingCount; ++b) out += "    " + bindingText(u, u.binding(i, b)) + "\n";
        for (uint32_t c = 0; c < o.inlineComponentCount; ++c) {
            const InlineComponentRecord ic = u.inlineComponent(i, c);
            out += "    component " + u.stringUtf8(ic.name) + fmt(": object %u", ic.objectIndex) + " @" +
                   loc(ic.location) + "\n";
        }
    }
    // Functions come last, so the strings, lookups and constants their instructions refer to are
    // already listed above.
    for (uint32_t f = 0; f < u.functionCount(); ++f) out += dekDisassembleFunction(u, f);
    return out;
}
