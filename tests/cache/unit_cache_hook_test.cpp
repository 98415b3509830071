// The plugin's unit-cache hook, reached the way the engine reaches it: through the hooks the
// loaded plugin registered.
#include "unit_cache_hook_urls.h"

#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekmodule.h"
#include "ze/zconfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {
using ZDekPrivate::PrecompiledUnit;
using Hook = ZDekPrivate::UnitCacheLookupFunction;

Hook ostelHook() {
    zAddImportPath(ZE_TEST_IMPORT_DIR);
    std::string error;
    EXPECT_NE(zImportModule("ZeTavo.Controls.Ostel", &error), nullptr) << error;
    auto hooks = ZDekPrivate::unitCacheHooks();
    EXPECT_EQ(hooks.size(), 1u) << "the style registers exactly one hook";
    return hooks.empty() ? nullptr : hooks.front();
}

const PrecompiledUnit *ask(Hook hook, const std::string &url) { return hook(ZUrl::fromUtf8(url)); }

const std::string dir = ZE_OSTEL_RESOURCE_DIR; // "/<root>/imports/ZeTavo/Controls/Ostel"

TEST(UnitCacheHook, AnswersTheDocumentRecordForEveryFormOfItsUrl) {
    Hook hook = ostelHook();
    ASSERT_NE(hook, nullptr);
    const PrecompiledUnit *control = ask(hook, "zrc:" + dir + "/Control.dek");
    ASSERT_NE(control, nullptr);
    EXPECT_NE(control->unit, nullptr);
    EXPECT_NE(control->aotCompiledFunctions, nullptr);
    EXPECT_EQ(control->reserved, nullptr);
    for (const UnitCacheHookUrl &row : unitCacheHookUrls())
        EXPECT_EQ(ask(hook, row.url), row.findsControl ? control : nullptr) << row.url;
}

TEST(UnitCacheHook, EveryCompiledBaseDocumentIsFound) {
    Hook hook = ostelHook();
    ASSERT_NE(hook, nullptr);
    for (const char *name : {"AbstractButton", "Action", "ActionGroup", "ApplicationWindow", "ButtonGroup",
                             "Container", "Control"}) {
        const PrecompiledUnit *unit = ask(hook, "zrc:" + dir + "/" + name + ".dek");
        ASSERT_NE(unit, nullptr) << name;
        EXPECT_EQ(std::string(static_cast<const char *>(unit->unit), 8), "zr7cdata") << name;
    }
}

TEST(UnitCacheHook, ConcurrentLookupsAgree) {
    Hook hook = ostelHook();
    ASSERT_NE(hook, nullptr);
    const PrecompiledUnit *expected = ask(hook, "zrc:" + dir + "/Control.dek");
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                bool hit = (i + t) % 2 == 0;
                const PrecompiledUnit *got = ask(hook, hit ? "zrc:" + dir + "/Control.dek" : "zrc:" + dir + "/Nope.dek");
                if (got != (hit ? expected : nullptr)) ++mismatches;
            }
        });
    for (auto &th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}
} // namespace
