/*
 * Builds a table of instructions indexed by opcode byte from opcodes.def, and uses it to decode
 * single instructions and to check a whole function. checkBytecode first walks the code in a
 * straight line through decodeInstruction, testing operands against the unit's table sizes and
 * noting where instructions start. It then follows each path from the first instruction to learn
 * the stack depth. The second pass relies on the first having proved that jumps land on
 * instructions and that the code ends with Return.
 */
#include "ze/dek/unit/instructions.h"

#include "ze/dek/unit/unitformat.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dek::unit {
namespace {

// Each DEF line fills the slot of its own code; a byte with no line keeps valid false, which is
// how opInfo comes to answer null for it.
struct OpTable {
    std::array<OpInfo, 256> info{};
    std::array<bool, 256> valid{};
    constexpr OpTable() {
#define DEF(name, code, layout, pop, push)                                                        \
    info[code] = OpInfo{#name, OperandLayout::layout, pop, push};                                 \
    valid[code] = true;
#include "ze/dek/unit/opcodes.def"
#undef DEF
    }
};
constexpr OpTable kOps;

// Two opcodes on one byte would be a silent table fault; count the lines against the table.
constexpr size_t kDefLines = 0
#define DEF(name, code, layout, pop, push) +1
#include "ze/dek/unit/opcodes.def"
#undef DEF
    ;
constexpr size_t countValid() {
    size_t n = 0;
    for (bool v : kOps.valid) n += v;
    return n;
}
// A second DEF on the same code overwrites the first slot, so it counts once in valid but twice in
// kDefLines, and the build stops.
static_assert(countValid() == kDefLines, "two instructions share an opcode");
static_assert(kOps.valid[0x02] && kOps.info[0x02].layout == OperandLayout::None, "Return is 0x02");

// Operands follow a one-byte opcode and so have no alignment; memcpy reads them where a pointer
// cast could not.
template <typename T> T readLE(const uint8_t *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string at(size_t offset) { return " at offset " + std::to_string(offset); }

} // namespace

const OpInfo *opInfo(uint8_t opcode) { return kOps.valid[opcode] ? &kOps.info[opcode] : nullptr; }

size_t operandSize(OperandLayout layout) {
    switch (layout) {
    case OperandLayout::None: return 0;
    case OperandLayout::Int8: return 1;
    case OperandLayout::Local:
    case OperandLayout::Count: return 2;
    case OperandLayout::CallLookup: return 5;
    case OperandLayout::Int32:
    case OperandLayout::Constant:
    case OperandLayout::String:
    case OperandLayout::ContextLookup:
    case OperandLayout::MemberLookup:
    case OperandLayout::Jump:
    case OperandLayout::JumpCond:
    case OperandLayout::JumpKeep: return 4;
    }
    return 0;
}

bool layoutIsLookup(OperandLayout l) {
    return l == OperandLayout::ContextLookup || l == OperandLayout::MemberLookup ||
           l == OperandLayout::CallLookup;
}
bool layoutIsJump(OperandLayout l) {
    return l == OperandLayout::Jump || l == OperandLayout::JumpCond || l == OperandLayout::JumpKeep;
}

// Answers nullopt both for an unknown opcode and for operands that run past the end; checkBytecode
// asks opInfo again to tell the two apart.
std::optional<Instruction> decodeInstruction(std::span<const uint8_t> code, size_t offset) {
    if (offset >= code.size()) return std::nullopt;
    const OpInfo *info = opInfo(code[offset]);
    if (!info) return std::nullopt;
    size_t n = operandSize(info->layout);
    // The subtraction cannot wrap because offset is below the size. With 7 bytes of code and a
    // four-byte operand at offset 3, 7 - 3 - 1 leaves 3, so the instruction is refused.
    if (code.size() - offset - 1 < n) return std::nullopt;
    Instruction ins{Op(code[offset]), info, uint32_t(offset), uint32_t(1 + n)};
    const uint8_t *p = code.data() + offset + 1;
    switch (info->layout) {
    case OperandLayout::None: break;
    case OperandLayout::Int8: ins.operand = int8_t(p[0]); break;
    case OperandLayout::Local: ins.operand = readLE<uint16_t>(p); break;
    case OperandLayout::Count: ins.argc = readLE<uint16_t>(p); ins.operand = ins.argc; break;
    case OperandLayout::Int32:
    case OperandLayout::Jump:
    case OperandLayout::JumpCond:
    case OperandLayout::JumpKeep: ins.operand = readLE<int32_t>(p); break;
    // The argument count is the fifth operand byte, behind the four-byte lookup index that the
    // shared case below reads.
    case OperandLayout::CallLookup: ins.argc = p[4]; [[fallthrough]];
    case OperandLayout::Constant:
    case OperandLayout::String:
    case OperandLayout::ContextLookup:
    case OperandLayout::MemberLookup: ins.operand = readLE<uint32_t>(p); break;
    }
    return ins;
}

// The facts are reset on entry and filled along the way, so they are complete only when the result
// is nullopt; maxStackDepth is set last.
std::optional<std::string> checkBytecode(std::span<const uint8_t> code, const BytecodeLimits &limits,
                                         BytecodeFacts &facts) {
    facts = BytecodeFacts{};
    if (code.empty()) return "empty bytecode";
    // Pass 1: decode linearly, check operands that need no control flow.
    std::vector<Instruction> ins;
    // Maps a byte offset to its instruction's index. Bytes inside an instruction stay -1, which
    // exposes a jump into the middle of an operand.
    std::vector<int32_t> indexAt(code.size(), -1);
    for (size_t pc = 0; pc < code.size();) {
        auto d = decodeInstruction(code, pc);
        if (!d) {
            if (!opInfo(code[pc])) return "unknown opcode " + std::to_string(code[pc]) + at(pc);
            return "truncated instruction" + at(pc);
        }
        const OperandLayout l = d->info->layout;
        if (layoutIsLookup(l)) {
            if (uint64_t(d->operand) >= limits.lookups.size())
                return "lookup index " + std::to_string(d->operand) + " out of range" + at(pc);
            uint32_t word = limits.lookups[size_t(d->operand)];
            LookupKind want = l == OperandLayout::ContextLookup ? LookupKind::ContextName
                                                                : LookupKind::GetProperty;
            bool wantCall = l == OperandLayout::CallLookup;
            // An instruction that wants a context name also takes a global name; member and call
            // lookups have to be GetProperty.
            bool kindOk = lookupKind(word) == want ||
                          (want == LookupKind::ContextName && lookupKind(word) == LookupKind::GlobalName);
            if (!kindOk || lookupIsCall(word) != wantCall)
                return "lookup " + std::to_string(d->operand) + " has the wrong kind for " +
                       d->info->name + at(pc);
        } else if (l == OperandLayout::Constant) {
            if (uint64_t(d->operand) >= limits.constantCount)
                return "constant index " + std::to_string(d->operand) + " out of range" + at(pc);
        } else if (l == OperandLayout::String) {
            if (uint64_t(d->operand) >= limits.stringCount)
                return "string index " + std::to_string(d->operand) + " out of range" + at(pc);
        } else if (l == OperandLayout::Local) {
            // Slots are the highest local index plus one: using only locals 0 and 3 gives 4.
            facts.localSlots = std::max(facts.localSlots, uint32_t(d->operand) + 1);
        }
        indexAt[pc] = int32_t(ins.size());
        facts.instructionOffsets.push_back(uint32_t(pc));
        ins.push_back(*d);
        pc += d->size;
    }
    // Runs after the whole decode because a forward jump's target has no entry in indexAt until
    // then.
    for (const Instruction &i : ins) {
        if (!layoutIsJump(i.info->layout)) continue;
        int64_t t = i.jumpTarget();
        if (t < 0 || t >= int64_t(code.size()) || indexAt[size_t(t)] < 0)
            return "jump target " + std::to_string(t) + " not on an instruction" + at(i.offset);
    }
    if (ins.back().op != Op::Return) return "function does not end with return";

    // Pass 2: stack depth along every path; each instruction has one depth.
    std::vector<int64_t> depth(ins.size(), -1);
    std::vector<size_t> work{0};
    depth[0] = 0;
    // Queues an instruction on its first arrival only, so loops in the code end the walk; a later
    // arrival must bring the same depth.
    auto reach = [&](size_t idx, int64_t d) -> std::optional<std::string> {
        if (depth[idx] < 0) {
            depth[idx] = d;
            work.push_back(idx);
        } else if (depth[idx] != d) {
            return "stack depth mismatch" + at(ins[idx].offset);
        }
        return std::nullopt;
    };
    int64_t maxDepth = 0;
    while (!work.empty()) {
        size_t idx = work.back();
        work.pop_back();
        const Instruction &i = ins[idx];
        int64_t d = depth[idx];
        if (d < i.popCount()) return "stack underflow" + at(i.offset);
        // With depth 3, two pops and one push, after is 2 and maxDepth stays at 3 or more.
        int64_t after = d - i.popCount() + i.info->push;
        maxDepth = std::max({maxDepth, d, after});
        if (i.op == Op::Return) continue;
        const OperandLayout l = i.info->layout;
        if (layoutIsJump(l)) {
            // JumpKeep leaves the popped values on the stack when the jump is taken; falling
            // through uses the depth after the pop.
            int64_t taken = l == OperandLayout::JumpKeep ? d : after;
            if (auto e = reach(size_t(indexAt[size_t(i.jumpTarget())]), taken)) return e;
            // An unconditional jump never falls through, so the next instruction gets a depth only
            // if another path reaches it.
            if (l == OperandLayout::Jump) continue;
        }
        // Not the last instruction: the last one is Return.
        if (auto e = reach(idx + 1, after)) return e;
    }
    facts.maxStackDepth = uint32_t(maxDepth);
    return std::nullopt;
}

} // namespace dek::unit
