// The format's encodings: location words, constants, lookup words and the instruction table.
#include "ze/dek/unit/instructions.h"
#include "ze/dek/unit/unitformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace dek::unit;

// Pins the binary values that the unit encoders must produce, then the rules that bytecode must
// meet. Literal hex words stand beside round trips, so a change made to an encoder and its decoder
// together still shows. The instruction tests go from the opcode table to decoding one
// instruction, then to whole code blocks passed through a helper that supplies small lookup,
// constant and string tables. Refusals are matched on part of the message, while the stack depth
// and slot counts come back through a facts structure.
TEST(DekUnitFormat, LocationWordPacksLineLowColumnHigh) {
    EXPECT_EQ(makeLocation(10, 5), 0x0050000Au);
    EXPECT_EQ(locationLine(0x0050000Au), 10u);
    EXPECT_EQ(locationColumn(0x0050000Au), 5u);
    // Out-of-range values saturate instead of spilling into the other field.
    EXPECT_EQ(makeLocation(0x100000, 1), makeLocation(kMaxLine, 1));
    EXPECT_EQ(makeLocation(1, 5000), makeLocation(1, kMaxColumn));
    EXPECT_EQ(locationLine(makeLocation(1, 5000)), 1u);
}

TEST(DekUnitFormat, ConstantEncodings) {
    struct Row {
        double value;
        uint64_t encoded;
    } rows[] = {
        {0.0, 0x7FF5400000000000ull},
        {6.0, 0x3FED400000000000ull},
        {1.0, 0x4005400000000000ull},
        {-0.0, 0xFFF5400000000000ull},
        {0.5, 0x4015400000000000ull},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.value);
        // Doubles are stored XORed with a mask, so 0.0 encodes to the mask itself. For 1.0,
        // 0x3FF0000000000000 ^ 0x7FF5400000000000 gives 0x4005400000000000.
        EXPECT_EQ(encodeDouble(r.value), r.encoded);
        EXPECT_FALSE(isIntegerConstant(r.encoded));
        EXPECT_EQ(decodeConstant(r.encoded), r.value);
        // -0.0 == 0.0 is true, so the comparison above would pass with the sign lost; the sign bit
        // needs its own check.
        EXPECT_EQ(std::signbit(decodeConstant(r.encoded)), std::signbit(r.value));
    }
}

TEST(DekUnitFormat, IntegerFormDecodesFromLowWord) {
    // The high word is the tag 0x0003C000 and the low word the int32 in two's complement, so a low
    // word of 0xFFFFFFFF reads as -1.
    EXPECT_EQ(encodeInteger(6), 0x0003C00000000006ull);
    EXPECT_TRUE(isIntegerConstant(0x0003C00000000006ull));
    EXPECT_EQ(decodeConstant(0x0003C00000000006ull), 6.0);
    EXPECT_EQ(constantInteger(0x0003C000FFFFFFFFull), -1);
    EXPECT_EQ(decodeConstant(encodeInteger(std::numeric_limits<int32_t>::min())), -2147483648.0);
    // One bit off the tag is a double, not an integer.
    EXPECT_FALSE(isIntegerConstant(0x0003C00100000006ull));
}

TEST(DekUnitFormat, NaNNeverEncodesAsTheIntegerTag) {
    // The NaN whose bits XOR the mask to the integer tag.
    const double tricky = std::bit_cast<double>((uint64_t(kIntegerTag) << 32 | 7) ^ kDoubleXor);
    // Tag and mask XOR to a high word of 0x7FF68000, an all-ones exponent with a nonzero mantissa.
    // The plain XOR would turn this value into 0x0003C00000000007, which reads as the integer 7.
    ASSERT_TRUE(std::isnan(tricky));
    const uint64_t e = encodeDouble(tricky);
    EXPECT_FALSE(isIntegerConstant(e));
    EXPECT_TRUE(std::isnan(decodeConstant(e)));
    // NaN payloads are not kept: this NaN must share the encoding of the quiet NaN, which stays
    // clear of the tag.
    EXPECT_EQ(e, encodeDouble(std::numeric_limits<double>::quiet_NaN()));
}

TEST(DekUnitFormat, LookupWord) {
    // The string index starts at bit 4, below it are the kind and the call bit: 5 << 4 | 3 is
    // 0x53, and 12 << 4 | 4 is 0xC4.
    EXPECT_EQ(makeLookup(LookupKind::ContextName, 5), 0x53u);
    EXPECT_EQ(makeLookup(LookupKind::GetProperty, 12, true), 0xC4u);
    const uint32_t w = makeLookup(LookupKind::GetProperty, kMaxLookupString, true);
    EXPECT_EQ(lookupKind(w), LookupKind::GetProperty);
    EXPECT_TRUE(lookupIsCall(w));
    EXPECT_EQ(lookupString(w), kMaxLookupString);
    EXPECT_EQ(w & kLookupReservedBit, 0u);
}

TEST(DekUnitFormat, BindingAndTypeWords) {
    BindingRecord b{};
    b.flagsKind = bindingFlagsKind(BindingKind::Object, kBindingListItem);
    EXPECT_EQ(b.flagsKind, 0x00080020u);
    EXPECT_EQ(bindingKind(b), BindingKind::Object);
    EXPECT_EQ(bindingFlags(b), kBindingListItem);
    EXPECT_EQ(commonTypeWord(CommonType::Bool) | kTypeReadOnly, 0xA0000003u);
    EXPECT_EQ(namedTypeWord(17) | kTypeRequired, 0x10000011u);
}

TEST(DekUnitInstructions, TableFacts) {
    const OpInfo *ret = opInfo(0x02);
    ASSERT_NE(ret, nullptr);
    EXPECT_STREQ(ret->name, "Return");
    EXPECT_EQ(opInfo(0x00), nullptr);
    EXPECT_EQ(opInfo(0xFF), nullptr);
    // Four bytes of lookup index plus one byte of argument count.
    EXPECT_EQ(operandSize(opInfo(uint8_t(Op::CallMember))->layout), 5u);
}

TEST(DekUnitInstructions, DecoderRefusesTruncatedOperands) {
    // LoadInt32 needs four operand bytes and has three, so decoding must fail rather than read
    // past the array.
    const uint8_t code[] = {uint8_t(Op::LoadInt32), 1, 2, 3};
    EXPECT_FALSE(decodeInstruction(code, 0));
    EXPECT_FALSE(decodeInstruction(code, 4)); // past the end
    const uint8_t call[] = {uint8_t(Op::CallMember), 7, 0, 0, 0, 3};
    auto ins = decodeInstruction(call, 0);
    ASSERT_TRUE(ins);
    EXPECT_EQ(ins->operand, 7);
    EXPECT_EQ(ins->argc, 3u);
    // The call pops its three arguments and the object the member is called on.
    EXPECT_EQ(ins->popCount(), 4);
    const uint8_t list[] = {uint8_t(Op::MakeList), 0x2C, 0x01}; // 300 elements
    ins = decodeInstruction(list, 0);
    ASSERT_TRUE(ins);
    EXPECT_EQ(ins->popCount(), 300);
    // The displacement is little-endian, here -5, and counts from the end of the five-byte jump,
    // so the target is the jump itself.
    const uint8_t back[] = {uint8_t(Op::Jump), 0xFB, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(decodeInstruction(back, 0)->jumpTarget(), 0); // 5 - 5
}

namespace {
// Lookup 0 is a context name, 1 a property get and 2 a property call; two strings exist, so string
// index 2 is the first one out of range. The facts are copied out even when the check fails.
std::optional<std::string> check(std::vector<uint8_t> code, uint32_t consts = 1, BytecodeFacts *out = nullptr) {
    static const uint32_t lookups[] = {makeLookup(LookupKind::ContextName, 1), makeLookup(LookupKind::GetProperty, 1),
                                       makeLookup(LookupKind::GetProperty, 1, true)};
    BytecodeFacts facts;
    auto e = checkBytecode(code, {lookups, consts, 2}, facts);
    if (out) *out = facts;
    return e;
}
constexpr uint8_t op(Op o) { return uint8_t(o); }
} // namespace

TEST(DekUnitInstructions, BytecodeChecks) {
    struct Row {
        const char *what;
        std::vector<uint8_t> code;
        const char *error; // null: accepted
    } rows[] = {
        {"return undefined", {op(Op::LoadUndefined), op(Op::Return)}, nullptr},
        {"empty", {}, "empty bytecode"},
        {"no return", {op(Op::LoadTrue)}, "does not end with return"},
        {"unknown opcode", {0xEE, op(Op::Return)}, "unknown opcode 238 at offset 0"},
        {"truncated", {op(Op::LoadTrue), op(Op::LoadInt32), 1}, "truncated instruction at offset 1"},
        {"underflow", {op(Op::Add), op(Op::Return)}, "stack underflow at offset 0"},
        {"return on empty stack", {op(Op::Return)}, "stack underflow"},
        {"lookup out of range", {op(Op::LoadContext), 3, 0, 0, 0, op(Op::Return)}, "lookup index 3 out of range"},
        {"member op on context lookup", {op(Op::LoadTrue), op(Op::GetMember), 0, 0, 0, 0, op(Op::Return)}, "wrong kind"},
        {"call op without call bit", {op(Op::LoadTrue), op(Op::CallMember), 1, 0, 0, 0, 0, op(Op::Return)}, "wrong kind"},
        {"constant out of range", {op(Op::LoadConst), 1, 0, 0, 0, op(Op::Return)}, "constant index 1 out of range"},
        {"string out of range", {op(Op::LoadString), 2, 0, 0, 0, op(Op::Return)}, "string index 2 out of range"},
        {"jump into operand", {op(Op::Jump), 0xFC, 0xFF, 0xFF, 0xFF, op(Op::LoadTrue), op(Op::Return)}, "not on an instruction"},
        {"jump past end", {op(Op::Jump), 2, 0, 0, 0, op(Op::LoadTrue), op(Op::Return)}, "not on an instruction"},
        {"branch depths differ",
         // true ? 1 : (nothing) -> the join sees depth 1 and 0
         {op(Op::LoadTrue), op(Op::JumpIfFalse), 2, 0, 0, 0, op(Op::LoadInt8), 1, op(Op::LoadNull), op(Op::Return)},
         "stack depth mismatch"},
        {"list of two", {op(Op::LoadTrue), op(Op::LoadNull), op(Op::MakeList), 2, 0, op(Op::Return)}, nullptr},
        {"empty list", {op(Op::MakeList), 0, 0, op(Op::Return)}, nullptr},
        {"list of more than the stack holds", {op(Op::LoadTrue), op(Op::MakeList), 2, 0, op(Op::Return)},
         "stack underflow at offset 1"},
        {"truncated list count", {op(Op::LoadTrue), op(Op::MakeList), 1}, "truncated instruction at offset 1"},
        {"keep jump for ||",
         {op(Op::LoadTrue), op(Op::JumpIfTrueKeep), 1, 0, 0, 0, op(Op::LoadFalse), op(Op::Return)}, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto e = check(r.code);
        if (!r.error) {
            // The message operand is evaluated only when the expectation fails, which is when e
            // holds a string to dereference.
            EXPECT_FALSE(e) << *e;
        } else {
            ASSERT_TRUE(e);
            EXPECT_NE(e->find(r.error), std::string::npos) << *e;
        }
    }
}

TEST(DekUnitInstructions, StackDepthAndLocals) {
    // let a = 1; return a + a * 2
    BytecodeFacts f;
    auto e = check({op(Op::LoadInt8), 1, op(Op::StoreLocal), 2, 0, op(Op::LoadLocal), 2, 0, op(Op::LoadLocal), 2, 0,
                    op(Op::LoadInt8), 2, op(Op::Mul), op(Op::Add), op(Op::Return)},
                   1, &f);
    ASSERT_FALSE(e) << *e;
    // The peak comes just before Mul, with a, a and 2 on the stack.
    EXPECT_EQ(f.maxStackDepth, 3u);
    // The count is the highest slot used plus one: only slot 2 is touched, yet three slots are
    // needed.
    EXPECT_EQ(f.localSlots, 3u);
}
