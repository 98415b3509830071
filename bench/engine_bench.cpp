// Instantiating a document from its precompiled unit against compiling its source first, and one
// binding re-evaluated through the interpreter and natively. The ratio of the first two is what
// the precompiled path buys (expected: at least 10x).
#include "enginefixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "ze/dek/compiler/compile.h"
#include "ze/dek/zdekhosttypes.h"
#include "ze/dek/zdekmodels.h"

namespace {

// The same document as source text and as a unit: Box { padding: 4; leftPadding: padding + 1;
// width: Math.max(leftPadding, 3) }
const char kSource[] = "import Test\n"
                       "Box {\n"
                       "    padding: 4\n"
                       "    leftPadding: padding + 1\n"
                       "    width: Math.max(leftPadding, 3)\n"
                       "}\n";

std::vector<uint8_t> fixtureUnit() {
    UnitFixture u;
    uint32_t root = u.object();
    u.b.addNumber(root, u.b.string("padding"), 4, u.loc(), u.loc());
    u.script(root, "leftPadding", [](ZDekFunctionBuilder &f) {
        f.emitLoadContext("padding");
        f.emitLoadInt8(1);
        f.emitAdd();
    });
    u.script(root, "width", [](ZDekFunctionBuilder &f) {
        f.emitLoadContext("Math");
        f.emitLoadContext("leftPadding");
        f.emitLoadInt8(3);
        f.emitCallMember("max", 2);
    });
    return u.build();
}

void BM_InstantiateFromUnit(benchmark::State &state) {
    std::vector<uint8_t> unit = fixtureUnit();
    ZDekEngine engine;
    for (auto _ : state) {
        ZObject *o = engine.createFromUnit(unit.data(), unit.size(), "zrc:/bench/Box.dek");
        benchmark::DoNotOptimize(o);
        delete o;
    }
}
BENCHMARK(BM_InstantiateFromUnit);

void BM_InstantiateFromSource(benchmark::State &state) {
    registerTestTypes();
    ZDekEngine engine;
    for (auto _ : state) {
        ze::dek::compiler::CompileOptions options;

        options.types = &zDekHostTypes();
        options.fileName = "Box.dek";
        auto result = ze::dek::compiler::compileDocument(kSource, options);
        if (!result.ok()) {
            state.SkipWithError("the fixture source does not compile");
            return;
        }
        const auto &unit = result.document->unit;
        ZObject *o = engine.createFromUnit(unit.data(), unit.size(), "zrc:/bench/Box.dek");
        benchmark::DoNotOptimize(o);
        delete o;
    }
}
BENCHMARK(BM_InstantiateFromSource);

void nativeLeftPadding(const ZDekPrivate::AOTCompiledContext *ctx, void *result, void **) {
    double padding = 0;
    while (!ctx->loadScopeObjectPropertyLookup(0, &padding)) {
        ctx->setInstructionPointer(5);
        ctx->initLoadScopeObjectPropertyLookup(0, ZMetaType::fromType<double>());
        if (ctx->engine->hasError()) {
            if (result) new (result) double(0.0);
            return;
        }
    }
    if (result) new (result) double(padding + 1);
}

void reevaluate(benchmark::State &state, bool native) {
    std::vector<uint8_t> unit = fixtureUnit();
    ZDekPrivate::AOTBindingEntry table[] = {
        {0, ZMetaType::fromType<double>(), {nullptr, nullptr, 0}, &nativeLeftPadding},
        {0, ZMetaType(), {nullptr, nullptr, 0}, nullptr}};
    ZDekEngine engine;
    engine.setUseBindingTables(native);
    ZObject *o = engine.createFromUnit(unit.data(), unit.size(), "zrc:/bench/Box.dek", table);
    int padding = prop(o, "padding");
    double v = 0;
    for (auto _ : state) {
        // One change of padding re-evaluates leftPadding (and width after it).
        v += 1;
        o->writeProperty(padding, ZVariant::fromValue(v));
    }
}
void BM_ReevaluateInterpreted(benchmark::State &state) { reevaluate(state, false); }
void BM_ReevaluateNative(benchmark::State &state) { reevaluate(state, true); }
BENCHMARK(BM_ReevaluateInterpreted);
BENCHMARK(BM_ReevaluateNative);

// Parsing a document of N members (about 100 bytes each): the time per member should stay flat
// from 10,000 to 20,000 (linear parsing).
void BM_ParseLargeDocument(benchmark::State &state) {
    const std::string member = "    r: Rectangle { width: a.b + Math.max(1, 2) * 3; color: \"#fff\" }\n"
                               "    border.width: c ? d : e\n";
    std::string source = "Item {\n";
    for (int64_t i = 0; i < state.range(0); ++i) source += member;
    source += "}\n";
    for (auto _ : state) benchmark::DoNotOptimize(ze::dek::compiler::parseDocument(source));
    state.counters["per_member"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseLargeDocument)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The document `source` made by `engine`; null, and the benchmark skipped, when it fails.
std::unique_ptr<ZObject> created(ZDekEngine &engine, const std::string &source, benchmark::State &state) {
    engine.setSourceReader([source](const std::string &, std::string *) { return std::optional<std::string>(source); });
    std::string error;
    std::unique_ptr<ZObject> root(engine.create(ZUrl::fromUtf8("zrc:/bench/Document.dek"), &error));
    if (!root) state.SkipWithError(error.c_str());
    return root;
}

// One change reaching about N bindings in a diamond: N/3 levels on one Box, each level
//   property real a<i>: p<i-1> + 1;  property real b<i>: p<i-1> - 1;  property real p<i>: (a<i> + b<i>) / 2
// so that every level changes with p0. The `per_binding` time should stay flat from 100 to 10,000:
// a change costs the bindings it reaches, each evaluated once.
void BM_DiamondChange(benchmark::State &state) {
    registerTestTypes();
    const int levels = int(state.range(0) / 3);
    std::string source = "import Test\nBox {\n    property real p0: 0\n";
    for (int i = 1; i <= levels; ++i) {
        const std::string p = "p" + std::to_string(i - 1), n = std::to_string(i);
        source += "    property real a" + n + ": " + p + " + 1\n    property real b" + n + ": " + p + " - 1\n" +
                  "    property real p" + n + ": (a" + n + " + b" + n + ") / 2\n";
    }
    source += "}\n";
    ZDekEngine engine;
    std::unique_ptr<ZObject> root = created(engine, source, state);
    if (!root) return;
    const int p0 = prop(root.get(), "p0"), last = prop(root.get(), ("p" + std::to_string(levels)).c_str());
    double v = 0;
    for (auto _ : state) {
        v += 1;
        root->writeProperty(p0, ZVariant::fromValue(v));
    }
    if (root->readProperty(last).value<double>() != v) state.SkipWithError("the change did not reach the last level");
    state.counters["per_binding"] =
        benchmark::Counter(double(3 * levels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DiamondChange)->Arg(100)->Arg(1000)->Arg(10000);

// One change of p0 through N levels of lists that double: `property var p<i>: [p<i-1>, p<i-1>]`,
// so that level i holds 3 * 2^i - 2 elements in all. The `per_level` time should stay flat from 4
// to 15 levels: a level costs its own two elements, not the elements of the lists it holds.
void BM_DoublingListChange(benchmark::State &state) {
    registerTestTypes();
    const int levels = int(state.range(0));
    std::string source = "import Test\nBox {\n    property var p0: [0]\n";
    for (int i = 1; i <= levels; ++i) {
        const std::string p = "p" + std::to_string(i - 1);
        source += "    property var p" + std::to_string(i) + ": [" + p + ", " + p + "]\n";
    }
    source += "}\n";
    ZDekEngine engine;
    std::unique_ptr<ZObject> root = created(engine, source, state);
    if (!root) return;
    const int p0 = prop(root.get(), "p0"), last = prop(root.get(), ("p" + std::to_string(levels)).c_str());
    int v = 0;
    for (auto _ : state) root->writeProperty(p0, ZVariant::fromValue(ZDekList{ZVariant::fromValue(++v)}));
    if (!ZDekList::in(root->readProperty(last))) state.SkipWithError("the last level holds no list");
    state.counters["per_level"] =
        benchmark::Counter(double(levels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DoublingListChange)->Arg(4)->Arg(15);

} // namespace

BENCHMARK_MAIN();
