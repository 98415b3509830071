// The instruction set, derived from opcodes.def: opcode enum, per-opcode facts, and a bounds-
// checked decoder that every reader of bytecode goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dek::unit {

enum class OperandLayout : uint8_t {
    None,
    Int8,          // int8 immediate
    Int32,         // int32 immediate
    Constant,      // uint32 constant-table index
    String,        // uint32 string index
    ContextLookup, // uint32 lookup index, kind ContextName
    MemberLookup,  // uint32 lookup index, kind GetProperty
    CallLookup,    // uint32 lookup index (GetProperty + call bit), uint8 argument count
    Jump,          // int32 relative offset, always taken
    JumpCond,      // int32 relative offset, taken on the popped value's truthiness
    JumpKeep,      // int32 relative offset; taken: value kept, not taken: value popped
    Local,         // uint16 local slot
    Count,         // uint16 number of values taken from the stack
};

enum class Op : uint8_t {
#define DEF(name, code, layout, pop, push) name = code,
#include "ze/dek/unit/opcodes.def"
#undef DEF
};

struct OpInfo {
    const char *name;
    OperandLayout layout;
    int8_t pop; // -1: argument count + 1; -2: the Count operand
    int8_t push;
};

// Facts about an opcode byte, or null for a byte that is no instruction.
const OpInfo *opInfo(uint8_t opcode);
size_t operandSize(OperandLayout layout);
bool layoutIsLookup(OperandLayout layout);
bool layoutIsJump(OperandLayout layout);

struct Instruction {
    Op op;
    const OpInfo *info;
    uint32_t offset; // of the opcode byte
    uint32_t size;   // opcode plus operands
    int64_t operand = 0;  // the first operand, sign-extended for immediates and jumps
    uint32_t argc = 0;    // CallLookup's argument count, Count's count
    int64_t jumpTarget() const { return int64_t(offset) + size + operand; }
    int popCount() const { return info->pop == -1 ? int(argc) + 1 : info->pop == -2 ? int(argc) : info->pop; }
};

// Decodes the instruction at `offset`; nullopt when the opcode is unknown or its operands run
// past the end of `code`.
std::optional<Instruction> decodeInstruction(std::span<const uint8_t> code, size_t offset);

// Whatever a function's bytecode may refer to.
struct BytecodeLimits {
    std::span<const uint32_t> lookups; // the unit's lookup words
    uint32_t constantCount = 0;
    uint32_t stringCount = 0;
};

struct BytecodeFacts {
    uint32_t maxStackDepth = 0;
    uint32_t localSlots = 0; // highest local slot used plus one
    std::vector<uint32_t> instructionOffsets;
};

// Checks that `code` is well-formed: every instruction decodes inside it, operands are in
// range, jumps land on instruction boundaries inside the function, the last instruction is
// Return, and the stack never underflows and has one depth wherever control flow meets.
// Returns an error message, or nullopt and fills `facts`.
std::optional<std::string> checkBytecode(std::span<const uint8_t> code, const BytecodeLimits &limits,
                                         BytecodeFacts &facts);

} // namespace dek::unit
