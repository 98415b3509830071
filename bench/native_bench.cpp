// One binding evaluated natively, interpreted and as hand-written C++ over the host's getters;
// one unit-cache hook call for a hit and for a miss.
#include "nativefixture.h"

#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/dek/zdekregistration.h"
#include "ze/ostel/scriptmath.h"
#include "ze/zconfig.h"
#include "ze/zmetaobject.h"
#include "ze/zobject.h"
#include "ze/zresource.h"
#include "ze/zurl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>

extern const NativeFixture nativeFixture_NativeBenchImplicit;

namespace {

struct Instance {
    std::unique_ptr<ZDekEngine> engine = std::make_unique<ZDekEngine>();
    ZObject *root = nullptr;
    std::string error;
    explicit Instance(bool native) {
        const NativeFixture &f = nativeFixture_NativeBenchImplicit;
        engine->setUseBindingTables(native);
        root = engine->createFromUnit(f.unit, f.size, std::string("zrc:") + ZE_OSTEL_RESOURCE_DIR "/NativeBenchImplicit.dek",
                                      f.table, &error);
    }
};

// The binding itself: one evaluation of implicitWidth's function, its value handed back.
void evaluate(benchmark::State &state, bool native) {
    Instance in(native);
    if (!in.root) {
        state.SkipWithError(("the fixture did not load: " + in.error).c_str());
        return;
    }
    const int implicitWidth = in.root->metaObject()->indexOfProperty("implicitWidth");
    ZVariant value;
    if (!in.engine->evaluateBinding(in.root, implicitWidth, &value)) {
        state.SkipWithError("implicitWidth has no binding that evaluates");
        return;
    }
    for (auto _ : state) {
        in.engine->evaluateBinding(in.root, implicitWidth, &value);
        benchmark::DoNotOptimize(value);
    }
}
void BM_ImplicitWidthNative(benchmark::State &state) { evaluate(state, true); }
void BM_ImplicitWidthInterpreted(benchmark::State &state) { evaluate(state, false); }

// The whole re-evaluation round: every binding of the root, written back, dependencies kept.
void reevaluate(benchmark::State &state, bool native) {
    Instance in(native);
    if (!in.root) {
        state.SkipWithError(("the fixture did not load: " + in.error).c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(in.engine->reevaluateBindings(in.root));
}
void BM_ImplicitWidthReevaluateNative(benchmark::State &state) { reevaluate(state, true); }
void BM_ImplicitWidthReevaluateInterpreted(benchmark::State &state) { reevaluate(state, false); }

// The same six reads through the host's getters and the same maximum, written by hand.
void BM_ImplicitWidthHandWritten(benchmark::State &state) {
    Instance in(true);
    if (!in.root) {
        state.SkipWithError(("the fixture did not load: " + in.error).c_str());
        return;
    }
    const ZMetaObject *m = in.root->metaObject();
    const int index[6] = {m->indexOfProperty("implicitBackgroundWidth"), m->indexOfProperty("leftInset"),
                          m->indexOfProperty("rightInset"), m->indexOfProperty("implicitContentWidth"),
                          m->indexOfProperty("leftPadding"), m->indexOfProperty("rightPadding")};
    for (auto _ : state) {
        double v[6];
        for (int i = 0; i < 6; ++i) in.root->readProperty(index[i], &v[i]);
        benchmark::DoNotOptimize(ZeOstel::Script::mathMax(v[0] + v[1] + v[2], v[3] + v[4] + v[5]));
    }
}

ZDekPrivate::UnitCacheLookupFunction hook() {
    static ZDekPrivate::UnitCacheLookupFunction h = [] {
        if (const char *dir = std::getenv("ZE_IMPORT_PATH")) zAddImportPath(dir);
        std::string error;
        zImportModule("ZeTavo.Controls.Ostel", &error);
        auto hooks = ZDekPrivate::unitCacheHooks();
        return hooks.empty() ? nullptr : hooks.front();
    }();
    return h;
}
void lookup(benchmark::State &state, const char *url) {
    auto h = hook();
    if (!h) {
        state.SkipWithError("no unit-cache hook");
        return;
    }
    const ZUrl u = ZUrl::fromUtf8(url);
    for (auto _ : state) benchmark::DoNotOptimize(h(u));
}
void BM_FindPrecompiledUnitHit(benchmark::State &state) { lookup(state, "zrc:" ZE_OSTEL_RESOURCE_DIR "/Button.dek"); }
void BM_FindPrecompiledUnitMiss(benchmark::State &state) { lookup(state, "zrc:" ZE_OSTEL_RESOURCE_DIR "/Nothing.dek"); }

// The limit of the hook: a bare lookup of the same, already clean path in a hash map (every
// document of dekdir under its resource path, the registry's hash and seed).
void BM_BareLookupCleanPath(benchmark::State &state) {
    struct Hash {
        size_t operator()(const ZString &key) const noexcept { return zHash(key, 0x5eed0571); }
    };
    std::unordered_map<ZString, const void *, Hash> map;
    std::string error;
    // The module (and with it its resources) is loaded by the hook's first use.
    const bool loaded = hook() != nullptr;
    auto dekdir = zResourceRead(ZE_OSTEL_RESOURCE_DIR "/dekdir", &error);
    if (!loaded || !dekdir) {
        state.SkipWithError(("no dekdir: " + error).c_str());
        return;
    }
    std::istringstream lines(std::string(dekdir->begin(), dekdir->end()));
    for (std::string line; std::getline(lines, line);) {
        const size_t dek = line.rfind(".dek");
        const size_t space = line.rfind(' ', dek);
        if (dek == std::string::npos || space == std::string::npos) continue;
        map.emplace(ZString::fromUtf8(ZE_OSTEL_RESOURCE_DIR "/" + line.substr(space + 1)), &map);
    }
    const ZString path = ZString::fromUtf8(ZE_OSTEL_RESOURCE_DIR "/Button.dek");
    for (auto _ : state) {
        auto it = map.find(path);
        benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
    }
}

} // namespace

BENCHMARK(BM_ImplicitWidthNative);
BENCHMARK(BM_ImplicitWidthInterpreted);
BENCHMARK(BM_ImplicitWidthHandWritten);
BENCHMARK(BM_ImplicitWidthReevaluateNative);
BENCHMARK(BM_ImplicitWidthReevaluateInterpreted);
BENCHMARK(BM_FindPrecompiledUnitHit);
BENCHMARK(BM_FindPrecompiledUnitMiss);
BENCHMARK(BM_BareLookupCleanPath);
BENCHMARK_MAIN();
