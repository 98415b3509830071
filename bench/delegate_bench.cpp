// The item delegates' two shared patterns, the focus blend (ItemDelegate's background colour) and
// the label alignment, evaluated natively and interpreted on a row loaded through the module, and
// a whole row created from its precompiled unit. Run with ZE_IMPORT_PATH set to the build's
// imports directory.
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/zmetaobject.h"
#include "ze/zobject.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool importModule(std::string *error) {
    static const std::string failure = [] {
        if (const char *dir = std::getenv("ZE_IMPORT_PATH")) zAddImportPath(dir);
        std::string e;
        return zImportModule("ZeTavo.Controls.Ostel", &e) ? std::string() : "the module did not load: " + e;
    }();
    *error = failure;
    return failure.empty();
}

struct Row {
    std::unique_ptr<ZDekEngine> engine = std::make_unique<ZDekEngine>();
    ZObject *root = nullptr;
    std::string error;
    Row(const char *type, bool native) {
        if (!importModule(&error)) return;
        engine->setUseBindingTables(native);
        root = engine->createType("ZeTavo.Controls.Ostel", type, &error);
    }
    ~Row() { delete root; }
    ZObject *part(const char *name) const {
        ZVariant v = root->property(name);
        return v.isValid() && (v.metaType().flags() & ZMetaType::PointerToZObject)
                   ? *static_cast<ZObject *const *>(v.constData())
                   : nullptr;
    }
};

// One binding of the row's `part`, evaluated and handed back without being written.
void evaluate(benchmark::State &state, const char *part, const char *property, bool native) {
    Row row("ItemDelegate", native);
    ZObject *object = row.root ? row.part(part) : nullptr;
    if (!object) {
        state.SkipWithError(("no ItemDelegate " + std::string(part) + ": " + row.error).c_str());
        return;
    }
    // Pressed and focused: every operand of the blend is read.
    row.engine->setPropertyValue(row.root, "down", ZVariant::fromValue(true));
    row.engine->setPropertyValue(row.root, "visualFocus", ZVariant::fromValue(true));
    const int index = object->metaObject()->indexOfProperty(property);
    ZVariant value;
    if (!row.engine->evaluateBinding(object, index, &value)) {
        state.SkipWithError("the binding does not evaluate");
        return;
    }
    for (auto _ : state) {
        row.engine->evaluateBinding(object, index, &value);
        benchmark::DoNotOptimize(value);
    }
}
void BM_FocusBlendNative(benchmark::State &state) { evaluate(state, "background", "color", true); }
void BM_FocusBlendInterpreted(benchmark::State &state) { evaluate(state, "background", "color", false); }
void BM_AlignmentNative(benchmark::State &state) { evaluate(state, "contentItem", "alignment", true); }
void BM_AlignmentInterpreted(benchmark::State &state) { evaluate(state, "contentItem", "alignment", false); }

// A whole SwitchDelegate (25 bindings) created and destroyed.
void create(benchmark::State &state, bool native) {
    std::string error;
    if (!importModule(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ZDekEngine engine;
    engine.setUseBindingTables(native);
    for (auto _ : state) {
        ZObject *o = engine.createType("ZeTavo.Controls.Ostel", "SwitchDelegate", &error);
        if (!o) {
            state.SkipWithError(error.c_str());
            return;
        }
        delete o;
    }
}
void BM_CreateSwitchDelegateNative(benchmark::State &state) { create(state, true); }
void BM_CreateSwitchDelegateInterpreted(benchmark::State &state) { create(state, false); }

BENCHMARK(BM_FocusBlendNative);
BENCHMARK(BM_FocusBlendInterpreted);
BENCHMARK(BM_AlignmentNative);
BENCHMARK(BM_AlignmentInterpreted);
BENCHMARK(BM_CreateSwitchDelegateNative);
BENCHMARK(BM_CreateSwitchDelegateInterpreted);

} // namespace

BENCHMARK_MAIN();
