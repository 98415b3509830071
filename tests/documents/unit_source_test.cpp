// Every document present loads both from its precompiled unit (through the plugin's hook, with its
// native bindings) and from its source in the resources (compiled by the engine's front end,
// interpreted), with identical values throughout the object tree.
#include "ze/controls/ztavostyleplugin.h"
#include "ze/dek/compiler/compile.h"
#include "ze/dek/zdekhosttypes.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/tavo/ztavotheme.h"
#include "ze/zconfig.h"
#include "ze/zresource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
std::vector<std::string> documentsPresent() {
    std::vector<std::string> names;
    for (auto &group : std::filesystem::directory_iterator(std::string(ZE_TEST_SOURCE_DIR) + "/documents")) {
        std::ifstream list(group.path() / "documents.txt");
        for (std::string line; std::getline(list, line);)
            if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

// Every property of every object, depth first, as text.
void describe(const ZObject *o, std::string &out, int depth = 0) {
    if (depth > 16) return;
    const ZMetaObject *meta = o->metaObject();
    out += std::string(size_t(depth) * 2, ' ') + meta->className() + "\n";
    for (int i = 0; i < meta->propertyCount(); ++i) {
        std::string value = o->readProperty(i).toDebugString();
        // Object pointers differ between the two trees; their class names do not.
        out += std::string(size_t(depth) * 2 + 2, ' ') + meta->property(i)->name + " = " + value + "\n";
    }
    for (const ZObject *child : o->children()) describe(child, out, depth + 1);
}

// Objects of the tree that list a property name more than once, as "Class.name".
void namesListedTwice(const ZObject *o, std::vector<std::string> &out, int depth = 0) {
    if (depth > 16) return;
    const ZMetaObject *meta = o->metaObject();
    std::set<std::string> seen;
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (!seen.insert(meta->property(i)->name).second) out.push_back(std::string(meta->className()) + "." + meta->property(i)->name);
    for (const ZObject *child : o->children()) namesListedTwice(child, out, depth + 1);
}

class UnitAndSource : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        zAddImportPath(ZE_TEST_IMPORT_DIR);
        std::string error;
        const ZDekModule *module = zImportModule("ZeTavo.Controls.Ostel", &error);
        ASSERT_NE(module, nullptr) << error;
        if (auto *style = ze_objectcast<ZTavoStylePlugin>(module->plugin)) style->setUpTheme(ZTavoTheme::instance());
    }
};

TEST_P(UnitAndSource, SameTreeAndValues) {
    const std::string name = GetParam();
    const std::string path = std::string(ZE_OSTEL_RESOURCE_DIR) + "/" + name + ".dek";
    std::string error;
    auto source = zResourceRead(path, &error);
    ASSERT_TRUE(source) << error;
    ze::dek::compiler::CompileOptions options;

    options.types = &zDekHostTypes();
    options.fileName = name + ".dek";
    // Documents name the module's other documents as types: their sources sit together.
    options.importPaths = {ZE_TEST_IMPORT_DIR, ZE_OSTEL_SOURCE_DIR};
    auto compiled = ze::dek::compiler::compileDocument(std::string(source->begin(), source->end()), options);
    ASSERT_TRUE(compiled.document) << (compiled.diagnostics.empty() ? "" : compiled.diagnostics[0].format());

    ZDekEngine precompiledEngine, sourceEngine;
    // What a tree view gives its rows; the singleton is the engine's own, made on first use.
    const ZDekEngine::InitialProperties initial =
        name == "TreeViewDelegate" ? ZDekEngine::InitialProperties{{"row", ZVariant::fromValue(1)}, {"model", ZVariant()}}
                                   : ZDekEngine::InitialProperties{};
    const bool singleton = name == "Calendar";
    std::unique_ptr<ZObject> owned(singleton ? nullptr
                                             : precompiledEngine.createType("ZeTavo.Controls.Ostel", name, &error, initial));
    ZObject *fromUnit = singleton ? precompiledEngine.singletonInstance("ZeTavo.Controls.Ostel", name, 6, 3) : owned.get();
    ASSERT_NE(fromUnit, nullptr) << error;
    EXPECT_EQ(precompiledEngine.unitOrigin("zrc:" + path), ZDekEngine::FromUnitCache);
    const auto &unit = compiled.document->unit;
    std::unique_ptr<ZObject> fromSource(
        sourceEngine.createFromUnit(unit.data(), unit.size(), "zrc:" + path, nullptr, &error, initial));
    ASSERT_NE(fromSource, nullptr) << error;

    std::string a, b;
    describe(fromUnit, a);
    describe(fromSource.get(), b);
    EXPECT_EQ(a, b);
    std::vector<std::string> twice;
    namesListedTwice(fromUnit, twice);
    EXPECT_TRUE(twice.empty()) << "one property per name: " << twice.front();
    // A tree row outside a tree view reads its null view and its undefined model, and says so,
    // alike both ways; every other document loads without a word.
    std::vector<std::string> warnings = precompiledEngine.takeWarnings();
    EXPECT_EQ(warnings, sourceEngine.takeWarnings());
    if (name != "TreeViewDelegate") {
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, UnitAndSource, ::testing::ValuesIn(documentsPresent()),
                         [](const auto &info) { return info.param; });
} // namespace
