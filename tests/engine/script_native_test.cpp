// The script arithmetic through the interpreter, as one table; and native binding functions
// written the way generated code is (the lookup retry loop), run through the binding context.
#include "enginefixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One formula: emits its bytecode given constants.
using Emit = std::function<void(ZDekUnitBuilder &, ZDekFunctionBuilder &)>;

// Nothing is emitted yet: the returned function adds the constant to the unit and the load to the
// body when evaluate() runs it. The other helpers defer in the same way, which lets formulas nest.
Emit num(double v) {
    return [v](ZDekUnitBuilder &b, ZDekFunctionBuilder &f) { f.emitLoadConst(b.constantDouble(v)); };
}
Emit call(const char *name, std::vector<Emit> args) {
    return [=](ZDekUnitBuilder &b, ZDekFunctionBuilder &f) {
        // The object the member is called on is loaded first, then the arguments from left to
        // right. The count is passed in 8 bits, so a call can have at most 255 arguments.
        f.emitLoadContext("Math");
        for (auto &a : args) a(b, f);
        f.emitCallMember(name, uint8_t(args.size()));
    };
}
// The operator is chosen by a pointer to the builder's member function. Operands are emitted left
// before right, which matters for emitMod and emitLess: 5.5 % 2 needs 5.5 first.
Emit op(uint32_t (ZDekFunctionBuilder::*emit)(), Emit a, Emit b) {
    return [=](ZDekUnitBuilder &u, ZDekFunctionBuilder &f) {
        a(u, f);
        b(u, f);
        (f.*emit)();
    };
}
Emit orOp(Emit a, Emit b) {
    return [=](ZDekUnitBuilder &u, ZDekFunctionBuilder &f) {
        ZDekLabel end = f.newLabel();
        a(u, f);
        // When the left value is truthy the jump keeps it as the result and skips the right side,
        // so 3 || 4 yields the number 3 and not true. For -0 || 4 the jump is not taken and the
        // right side supplies 4.
        f.emitJumpIfTrueKeep(end);
        b(u, f);
        f.bind(end);
    };
}
Emit str(const char16_t *s) {
    // The lambda captures the pointer, not the characters, so the text must still exist when the
    // formula is emitted. String literals do.
    return [=](ZDekUnitBuilder &, ZDekFunctionBuilder &f) { f.emitLoadString(std::u16string_view(s)); };
}
Emit notOp(Emit a) {
    return [=](ZDekUnitBuilder &u, ZDekFunctionBuilder &f) {
        a(u, f);
        f.emitNot();
    };
}

// Evaluates `e` as the binding of `property` of a fresh Box.
ZVariant evaluate(const char *property, const Emit &e) {
    UnitFixture u;
    uint32_t root = u.object();
    u.script(root, property, [&](ZDekFunctionBuilder &f) { e(u.b, f); });
    std::vector<uint8_t> bytes = u.build();
    // Declared after the bytes and therefore destroyed before them, so the unit's memory outlasts
    // the engine that was given a pointer to it.
    ZDekEngine engine;
    std::string error;
    ZObject *o = engine.createFromUnit(bytes.data(), bytes.size(), "zrc:/test/Script.dek", nullptr, &error);
    EXPECT_TRUE(o) << error;
    // A script error fails the test here, even if the property happens to hold the wanted value.
    EXPECT_FALSE(engine.jsEngine()->hasError()) << engine.jsEngine()->errorMessage().toUtf8();
    // The value is taken out as a ZVariant while the engine is still alive. Without an object the
    // result is an empty variant, which the callers' get checks report.
    return o ? o->property(property) : ZVariant();
}

bool sameDouble(double a, double b) {
    // Two NaNs count as equal whatever their bits. Other values are compared bit by bit, because
    // == treats -0 and +0 as the same and would let max(-0, +0) pass with the wrong zero.
    return std::isnan(a) ? std::isnan(b) : std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

TEST(ScriptRules, NumberFormulas) {
    struct Row {
        const char *what;
        Emit e;
        double want;
    };
    // The zero rows depend on order and sign: max prefers +0 and min prefers -0, whichever comes
    // first. In the last row grouping matters: (0.1 + 0.2) + 0.3 gives 0.6000000000000001, while
    // 0.1 + (0.2 + 0.3) gives 0.6.
    const Row rows[] = {
        {"max(-0, +0)", call("max", {num(-0.0), num(0.0)}), 0.0},
        {"max(+0, -0)", call("max", {num(0.0), num(-0.0)}), 0.0},
        {"min(+0, -0)", call("min", {num(0.0), num(-0.0)}), -0.0},
        {"min(-0, +0)", call("min", {num(-0.0), num(0.0)}), -0.0},
        {"max(1, NaN)", call("max", {num(1), num(kNaN)}), kNaN},
        {"max(NaN, 1)", call("max", {num(kNaN), num(1)}), kNaN},
        {"min(NaN, 1)", call("min", {num(kNaN), num(1)}), kNaN},
        {"max(0, -5, 0)", call("max", {num(0), num(-5), num(0)}), 0.0},
        {"max(-0, -0, +0)", call("max", {num(-0.0), num(-0.0), num(0.0)}), 0.0},
        {"max(0, -5, 0, 0)", call("max", {num(0), num(-5), num(0), num(0)}), 0.0},
        {"max(0, min(-0, 0))", call("max", {num(0), call("min", {num(-0.0), num(0)})}), 0.0},
        {"(NaN + 1) || 7", orOp(op(&ZDekFunctionBuilder::emitAdd, num(kNaN), num(1)), num(7)), 7},
        {"-0 || 4", orOp(num(-0.0), num(4)), 4},
        {"3 || 4 is the number", orOp(num(3), num(4)), 3},
        {"5.5 % 2", op(&ZDekFunctionBuilder::emitMod, num(5.5), num(2)), 1.5},
        {"-5.5 % 2 keeps the sign", op(&ZDekFunctionBuilder::emitMod, num(-5.5), num(2)), -1.5},
        {"1 % 0", op(&ZDekFunctionBuilder::emitMod, num(1), num(0)), kNaN},
        {"Inf % 2", op(&ZDekFunctionBuilder::emitMod, num(kInf), num(2)), kNaN},
        {"0.1 + 0.2 + 0.3 left to right", op(&ZDekFunctionBuilder::emitAdd,
                                              op(&ZDekFunctionBuilder::emitAdd, num(0.1), num(0.2)), num(0.3)),
         (0.1 + 0.2) + 0.3},
    };
    for (const Row &r : rows) {
        ZVariant v = evaluate("num", r.e);
        // The value must be held as a double. The check also guards the dereference below.
        ASSERT_TRUE(v.get<double>()) << r.what;
        EXPECT_TRUE(sameDouble(*v.get<double>(), r.want)) << r.what << ": " << *v.get<double>();
    }
}

TEST(ScriptRules, IntegerTargetsUseToInt32) {
    // The fraction is dropped towards zero and the rest is wrapped modulo 2^32 into the signed
    // range. 4294967299.7 becomes 4294967299, then 3; 2147483648 is one past the largest int and
    // wraps to -2147483648. NaN and infinity give 0.
    const std::pair<double, int> rows[] = {
        {4294967296.0 + 3.7, 3}, {-1.5, -1}, {2147483648.0, -2147483648}, {2.5, 2}, {-2.5, -2},
        {4294967296.0 + 5, 5},   {kNaN, 0},  {kInf, 0},                  {-0.0, 0},
    };
    for (auto [in, want] : rows) {
        // count: x + 0, so that the value arrives as a computed number
        ZVariant v = evaluate("count", op(&ZDekFunctionBuilder::emitAdd, num(in), num(0)));
        ASSERT_TRUE(v.get<int>()) << in;
        EXPECT_EQ(*v.get<int>(), want) << in;
    }
}

TEST(ScriptRules, Truthiness) {
    const std::pair<Emit, bool> rows[] = {
        {num(0), false},   {num(-0.0), false}, {num(kNaN), false}, {num(0.5), true},
        {str(u""), false}, {str(u" "), true},  {str(u"x"), true},
    };
    int i = 0;
    for (auto &[e, want] : rows) {
        // The double negation makes a real boolean inside the script, so the row tests the
        // script's own truth rule and not the conversion done when a number or string is stored in
        // a bool property.
        ZVariant v = evaluate("flag", notOp(notOp(e)));
        ASSERT_TRUE(v.get<bool>()) << i;
        EXPECT_EQ(*v.get<bool>(), want) << "row " << i;
        ++i;
    }
}

TEST(ScriptRules, StrictEqualityOfIntegersAndEnums) {
    // Box.Second === 2 and 2 === 2.0
    Emit enumRead = [](ZDekUnitBuilder &, ZDekFunctionBuilder &f) {
        f.emitLoadContext("Box");
        f.emitGetMember("Second");
    };
    Emit two = [](ZDekUnitBuilder &, ZDekFunctionBuilder &f) { f.emitLoadInt8(2); };
    // boxData() gives Second the value 2, so an enumeration value read through the type name has
    // to compare strictly equal to a plain integer.
    EXPECT_TRUE(evaluate("flag", op(&ZDekFunctionBuilder::emitStrictEqual, enumRead, two)).value<bool>());
    // One side is loaded as a small integer and the other as a double constant. Strict equality
    // must not see that difference in storage.
    EXPECT_TRUE(evaluate("flag", op(&ZDekFunctionBuilder::emitStrictEqual, two, num(2.0))).value<bool>());
    // NaN is not equal to itself, whereas the two zeros in the next check are equal although their
    // bits differ.
    EXPECT_FALSE(evaluate("flag", op(&ZDekFunctionBuilder::emitStrictEqual, num(kNaN), num(kNaN))).value<bool>());
    EXPECT_TRUE(evaluate("flag", op(&ZDekFunctionBuilder::emitStrictEqual, num(0.0), num(-0.0))).value<bool>());
    EXPECT_FALSE(evaluate("flag", op(&ZDekFunctionBuilder::emitLess, num(kNaN), num(1))).value<bool>());
}

// ---- native bindings ----
int ipRecords = 0;

// leftPadding: padding + 1, as generated code computes it.
void nativeLeftPadding(const ZDekPrivate::AOTCompiledContext *ctx, void *result, void **) {
    double padding = 0;
    // The read fails until lookup 0 has been initialised. Each turn initialises it and tries
    // again, so a normal first run goes round once and then leaves the loop with padding filled
    // in.
    while (!ctx->loadScopeObjectPropertyLookup(0, &padding)) {
        // Counts the trips through the slow path; the test expects a single one over two
        // evaluations.
        ++ipRecords;
        ctx->setInstructionPointer(5);
        ctx->initLoadScopeObjectPropertyLookup(0, ZMetaType::fromType<double>());
        // This check has to follow the initialisation. If that failed, the lookup would stay
        // unresolved and the loop would never end.
        if (ctx->engine->hasError()) {
            // The result is raw storage, so the double is constructed in place instead of
            // assigned. The pointer may be null when no result is wanted.
            if (result) new (result) double(0.0);
            return;
        }
    }
    if (result) new (result) double(padding + 1);
}

// Reads a name that does not exist: the initialisation must leave an error and end the loop.
void nativeMissing(const ZDekPrivate::AOTCompiledContext *ctx, void *result, void **) {
    double v = 0;
    while (!ctx->loadScopeObjectPropertyLookup(0, &v)) {
        ctx->setInstructionPointer(5);
        ctx->initLoadScopeObjectPropertyLookup(0, ZMetaType::fromType<double>());
        if (ctx->engine->hasError()) {
            if (result) new (result) double(0.0);
            return;
        }
    }
    if (result) new (result) double(v);
}

// Reads `padding` expecting a string: a type mismatch must be an error.
void nativeMismatch(const ZDekPrivate::AOTCompiledContext *ctx, void *result, void **) {
    ZString s;
    while (!ctx->loadScopeObjectPropertyLookup(0, &s)) {
        ctx->setInstructionPointer(5);
        // The requested type matches the variable passed to the lookup, ZString, but boxData()
        // declares padding as double. That disagreement is what the initialisation has to report.
        ctx->initLoadScopeObjectPropertyLookup(0, ZMetaType::fromType<ZString>());
        if (ctx->engine->hasError()) {
            // Still a double, not a string: table() declares double as the return type of each
            // binding it lists.
            if (result) new (result) double(0.0);
            return;
        }
    }
    if (result) new (result) double(1);
}

// The second entry ends the table. Its index of 0 cannot mark the end, because the tests also use
// 0 for a real function; the null function pointer sets it apart.
std::vector<ZDekPrivate::AOTBindingEntry> table(uint32_t function, ZDekPrivate::AOTBindingFunction fn) {
    return {{intptr_t(function), ZMetaType::fromType<double>(), {nullptr, nullptr, 0}, fn},
            {0, ZMetaType(), {nullptr, nullptr, 0}, nullptr}};
}

std::vector<uint8_t> leftPaddingUnit(const char *name = "padding") {
    UnitFixture u;
    uint32_t root = u.object();
    // The bytecode computes name + 1, the same formula as nativeLeftPadding. Loading the name
    // creates lookup 0, the one the native functions read, so this order and their lookup numbers
    // must change together.
    u.script(root, "leftPadding", [&](ZDekFunctionBuilder &f) {
        f.emitLoadContext(name);
        f.emitLoadInt8(1);
        f.emitAdd();
    });
    return u.build();
}

TEST(NativeBindings, TableEntryRunsNativelyWithTheSameValues) {
    std::vector<uint8_t> unit = leftPaddingUnit();
    auto t = table(0, &nativeLeftPadding);
    // The same unit and table run with tables switched on and off. The values and the trace must
    // agree; only the reported source of the value may differ.
    for (bool useTables : {true, false}) {
        // The counter is global, so it is cleared for each pass.
        ipRecords = 0;
        ZDekEngine engine;
        engine.setUseBindingTables(useTables);
        engine.setLookupTrace(true);
        std::string error;
        ZObject *o = engine.createFromUnit(unit.data(), unit.size(), "zrc:/test/Native.dek", t.data(), &error);
        ASSERT_TRUE(o) << error;
        int left = prop(o, "leftPadding");
        EXPECT_EQ(engine.valueSource(o, left), useTables ? ZDekEngine::Native : ZDekEngine::Interpreted);
        // padding starts at 0, giving 0 + 1. After it is set to 10 below, the binding must have
        // run again to give 11.
        EXPECT_EQ(value<double>(o, "leftPadding"), 1);
        engine.setPropertyValue(o, "padding", ZVariant::fromValue(10.0));
        EXPECT_EQ(value<double>(o, "leftPadding"), 11) << useTables;
        // The entry was resolved once: later reads take the fast path.
        if (useTables) {
            EXPECT_EQ(ipRecords, 1);
        }
        auto trace = engine.takeLookupTrace();
        // One scope read for each of the two evaluations, in either mode. The failed first attempt
        // of the native loop adds no entry.
        ASSERT_EQ(trace.size(), 2u);
        EXPECT_EQ(trace[0], (ZDekEngine::TraceEntry{"scope", "padding", o, "leftPadding"}));
    }
}

TEST(NativeBindings, InitialisationErrorsEndTheRetryLoop) {
    struct Case {
        const char *name;
        ZDekPrivate::AOTBindingFunction fn;
        const char *message;
    };
    // Each unit's bytecode loads the name given here, and the native function reads it through
    // lookup 0. That is how "nothing" gets into the first message without appearing in
    // nativeMissing.
    const Case cases[] = {
        {"nothing", &nativeMissing, "nothing is not defined"},
        {"padding", &nativeMismatch, "type mismatch"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> unit = leftPaddingUnit(c.name);
        auto t = table(0, c.fn);
        ZDekEngine engine;
        std::string error;
        ZObject *o = engine.createFromUnit(unit.data(), unit.size(), "zrc:/test/Native.dek", t.data(), &error);
        // A failing binding does not prevent creation: the object exists and the error is found on
        // the script engine instead.
        ASSERT_TRUE(o) << error;
        ASSERT_TRUE(engine.jsEngine()->hasError());
        EXPECT_NE(engine.jsEngine()->errorMessage().toUtf8().find(c.message), std::string::npos)
            << engine.jsEngine()->errorMessage().toUtf8();
        EXPECT_EQ(value<double>(o, "leftPadding"), 0);
    }
}

TEST(NativeBindings, MemberReadOnNullIsAnError) {
    // child.num with no child: the member read's initialisation sees a null object.
    UnitFixture u;
    uint32_t root = u.object();
    u.script(root, "num", [](ZDekFunctionBuilder &f) {
        f.emitLoadContext("child");
        f.emitGetMember("num");
    });
    std::vector<uint8_t> unit = u.build();
    // The lambda captures nothing, so it converts to the plain function pointer that table()
    // takes.
    auto fn = [](const ZDekPrivate::AOTCompiledContext *ctx, void *result, void **) {
        ZObject *child = nullptr;
        // Reading child succeeds here with a null pointer as its value, so this loop ends without
        // an error and the null reaches the second lookup.
        while (!ctx->loadScopeObjectPropertyLookup(0, &child)) {
            ctx->setInstructionPointer(5);
            ctx->initLoadScopeObjectPropertyLookup(0, ZMetaType(&TBox::pointerMetaType));
            if (ctx->engine->hasError()) {
                if (result) new (result) double(0.0);
                return;
            }
        }
        double v = 0;
        // Lookup 1 is the member read, emitted after the load of child. With a null object it
        // cannot be resolved, so its initialisation must raise the error that ends this loop.
        while (!ctx->getObjectLookup(1, child, &v)) {
            ctx->setInstructionPointer(10);
            ctx->initGetObjectLookup(1, child, ZMetaType::fromType<double>());
            if (ctx->engine->hasError()) {
                if (result) new (result) double(0.0);
                return;
            }
        }
        if (result) new (result) double(v);
    };
    auto t = table(0, fn);
    ZDekEngine engine;
    std::string error;
    ZObject *o = engine.createFromUnit(unit.data(), unit.size(), "zrc:/test/Null.dek", t.data(), &error);
    ASSERT_TRUE(o) << error;
    ASSERT_TRUE(engine.jsEngine()->hasError());
    EXPECT_NE(engine.jsEngine()->errorMessage().toUtf8().find("of null"), std::string::npos);
}

} // namespace
