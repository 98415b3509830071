// The style at scale: N Buttons of the module in one engine, each a child of one window item.
// Per button: instantiation time, the time for one palette change (the `button` role of the
// window's palette) to reach every button's background, destruction time, and the bytes and
// allocations one Button tree costs. The per-button figures should stay flat from 10 to 10,000.
// Likewise a PageIndicator given N pages: the time per dot its repeater makes and its row lays out;
// a TabBar or Menu written with N children: the time per child; and an item declaring N properties
// of its own: the time per property.
#include "ze/controls/ztavostyleplugin.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/tavo/ztavopalette.h"
#include "ze/tavo/ztavotheme.h"
#include "ze/templates/ztavocontrol.h"
#include "ze/zurl.h"

#include "alloccount.h"
#include "importstyle.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

using ZeBench::importStyle;

// N Buttons under one window item, in one engine.
struct Scene {
    ZDekEngine engine;
    std::unique_ptr<ZTavoControl> window = std::make_unique<ZTavoControl>();
    std::vector<ZObject *> buttons;
    std::string error;

    bool add(size_t n) {
        buttons.reserve(buttons.size() + n);
        for (size_t i = 0; i < n; ++i) {
            ZObject *b = engine.createType("ZeTavo.Controls.Ostel", "Button", &error);
            if (!b) return false;
            static_cast<ZTavoItem *>(b)->setParentItem(window.get());
            buttons.push_back(b);
        }
        return true;
    }
    void clear() {
        for (ZObject *b : buttons) delete b;
        buttons.clear();
    }
    ~Scene() { clear(); }
};

void perButton(benchmark::State &state, size_t n) {
    state.counters["per_button"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Instantiation (the whole tree, bindings evaluated and parented) and destruction, timed apart.
void BM_CreateButtons(benchmark::State &state) {
    const size_t n = size_t(state.range(0));
    std::string error;
    if (!importStyle(&error)) return state.SkipWithError(error.c_str());
    Scene scene;
    size_t bytes = 0, allocations = 0;
    for (auto _ : state) {
        const size_t b0 = ZeBench::allocatedBytes(), a0 = ZeBench::allocationCount();
        const auto t0 = Clock::now();
        if (!scene.add(n)) return state.SkipWithError(scene.error.c_str());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        bytes += ZeBench::allocatedBytes() - b0;
        allocations += ZeBench::allocationCount() - a0;
        scene.clear();
    }
    perButton(state, n);
    state.counters["bytes_per_button"] = double(bytes) / double(n * state.iterations());
    state.counters["allocs_per_button"] = double(allocations) / double(n * state.iterations());
}

void BM_DestroyButtons(benchmark::State &state) {
    const size_t n = size_t(state.range(0));
    std::string error;
    if (!importStyle(&error)) return state.SkipWithError(error.c_str());
    Scene scene;
    for (auto _ : state) {
        if (!scene.add(n)) return state.SkipWithError(scene.error.c_str());
        const auto t0 = Clock::now();
        scene.clear();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    perButton(state, n);
}

// One change of the window palette's `button` role, reaching every button's background colour.
void BM_PaletteChange(benchmark::State &state) {
    const size_t n = size_t(state.range(0));
    std::string error;
    if (!importStyle(&error)) return state.SkipWithError(error.c_str());
    Scene scene;
    if (!scene.add(n)) return state.SkipWithError(scene.error.c_str());
    ZTavoPalette *palette = scene.window->palette();
    const ZColor colors[] = {ZColor(10, 20, 30), ZColor(30, 20, 10)};
    size_t k = 0;
    for (auto _ : state) palette->setColor(ZPalette::All, ZPalette::Button, colors[k++ & 1]);
    perButton(state, n);
}

// A document of the module whose `property` is set from 0 to N and back (the way back not timed);
// `counter` is the time per item it makes.
void timeItemsMade(benchmark::State &state, const char *type, const char *property, const char *counter) {
    const int n = int(state.range(0));
    std::string error;
    if (!importStyle(&error)) return state.SkipWithError(error.c_str());
    ZDekEngine engine;
    std::unique_ptr<ZObject> control(engine.createType("ZeTavo.Controls.Ostel", type, &error));
    if (!control) return state.SkipWithError(error.c_str());
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine.setPropertyValue(control.get(), property, ZVariant::fromValue(n));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        engine.setPropertyValue(control.get(), property, ZVariant::fromValue(0));
    }
    engine.takeWarnings(); // a combo box's row texts are undefined without a text role
    state.counters[counter] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A PageIndicator's count set from 0 to N: N dots made by its repeater and laid out by its row.
void BM_PageIndicatorDots(benchmark::State &state) { timeItemsMade(state, "PageIndicator", "count", "per_dot"); }

// A ComboBox's model set from 0 to N: N rows made by the instantiator (an ItemDelegate each) and
// shown by its popup's list.
void BM_ComboBoxRows(benchmark::State &state) { timeItemsMade(state, "ComboBox", "model", "per_row"); }

// A document of the application made from `source` (compiled once beforehand: the engine keeps
// the compiled document), timed; `made` says what is missing from what it made, or null.
template <typename Check>
void timeDocumentMade(benchmark::State &state, const std::string &source, const char *counter, Check made) {
    std::string error;
    if (!importStyle(&error)) return state.SkipWithError(error.c_str());
    ZDekEngine engine;
    engine.setSourceReader([&source](const std::string &, std::string *) { return std::optional<std::string>(source); });
    const ZUrl url = ZUrl::fromUtf8("zrc:/bench/Document.dek");
    delete engine.create(url, &error); // compiles it once
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::unique_ptr<ZObject> object(engine.create(url, &error));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!object) return state.SkipWithError(error.c_str());
        if (const char *missing = made(object.get())) return state.SkipWithError(missing);
    }
    state.counters[counter] = benchmark::Counter(double(state.range(0)),
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// An application's TabBar or Menu written with N children: the time per child to make the
// container with all of them (each a TabButton or MenuItem of the module), sized and shown by its
// document's view.
void containerChildren(benchmark::State &state, const char *container, const char *child) {
    const int n = int(state.range(0));
    std::string source = std::string("import ZeTavo\nimport ZeTavo.Controls.Ostel\n") + container + " {\n";
    for (int i = 0; i < n; ++i) source += std::string("    ") + child + " { text: \"Entry\" }\n";
    source += "}\n";
    timeDocumentMade(state, source, "per_child", [n](ZObject *made) {
        return made->property("count").value<int>() == n ? nullptr : "children missing";
    });
}
void BM_TabBarChildren(benchmark::State &state) { containerChildren(state, "TabBar", "TabButton"); }
void BM_MenuChildren(benchmark::State &state) { containerChildren(state, "Menu", "MenuItem"); }

// One item of a document declaring N properties of its own, each given a constant: the time per
// property to make it (the engine writes an object's values from the last declared to the first).
void BM_DeclaredProperties(benchmark::State &state) {
    const int n = int(state.range(0));
    std::string source = "import ZeTavo\nItem {\n";
    for (int i = 0; i < n; ++i) source += "    property int p_" + std::to_string(i) + ": " + std::to_string(i) + "\n";
    source += "}\n";
    const std::string last = "p_" + std::to_string(n - 1);
    timeDocumentMade(state, source, "per_property", [&last, n](ZObject *made) {
        return made->property(last.c_str()).value<int>() == n - 1 ? nullptr : "a property's value is missing";
    });
}

void childCounts(benchmark::internal::Benchmark *b) {
    for (int n : {100, 1000, 10000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

void sizes(benchmark::internal::Benchmark *b) {
    for (int n : {10, 100, 1000, 10000}) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}
} // namespace

BENCHMARK(BM_CreateButtons)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_DestroyButtons)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_PaletteChange)->Apply(sizes);
BENCHMARK(BM_PageIndicatorDots)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_ComboBoxRows)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_TabBarChildren)->Apply(childCounts)->UseManualTime();
BENCHMARK(BM_MenuChildren)->Apply(childCounts)->UseManualTime();
BENCHMARK(BM_DeclaredProperties)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_MAIN();
