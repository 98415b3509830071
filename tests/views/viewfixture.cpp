/*
 * Builds a test's document from source text held in memory, then finds its objects by id and
 * gathers the engine's warnings.
 */
#include "viewfixture.h"

#include "ze/dek/zdekmodule.h"
#include "ze/zmetaobject.h"
#include "ze/zmetatype.h"

#include <cstdlib>

namespace views {

App::App(std::string source, bool native, bool trace) {
    // A static initialiser runs once per process, so the import path is added once however many
    // Apps are built.
    static const bool imported = [] {
        zAddImportPath(ZE_TEST_IMPORT_DIR);
        return true;
    }();
    (void)imported;
    engine.setUseBindingTables(native);
    engine.setLookupTrace(trace);
    // Ignores the requested path and returns the same text, so the URL below names no real file.
    engine.setSourceReader([source](const std::string &, std::string *) { return std::optional<std::string>(source); });
    root.reset(engine.create(ZUrl::fromUtf8("zrc:/views/App.dek"), &error));
}

namespace {
// Depth first, parent before children; null when nothing matches.
ZObject *findId(const ZDekEngine &engine, ZObject *from, const char *name) {
    if (engine.objectId(from) == name) return from;
    for (ZObject *child : from->children())
        if (ZObject *found = findId(engine, child, name)) return found;
    return nullptr;
}
} // namespace

ZObject *App::id(const char *name) const {
    ZObject *o = root ? findId(engine, root.get(), name) : nullptr;
    // Non-fatal: the test goes on and the caller receives null.
    EXPECT_NE(o, nullptr) << "no object with id " << name;
    return o;
}

std::string App::warnings() {
    std::string all;
    for (const std::string &w : engine.takeWarnings()) all += w + "\n";
    return all;
}

} // namespace views
