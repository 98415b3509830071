// Arbitrary bytes through the whole compiler (front end, resolver, code generator, unit layout),
// once against the host's own type database and import path, as dekc compiles the module's
// documents, and once against a small fixed database with awkward entries: never a crash, and
// every unit produced verifies.
#include "ze/dek/compiler/compile.h"
#include "ze/dek/compiler/typedatabase.h"
#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekhosttypes.h"
#include "ze/dek/zdekmodule.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
const ze::dek::compiler::TableTypeDatabase &smallTypes() {
    static const auto db = [] {
        ze::dek::compiler::TableTypeDatabase t;
        t.addElement("ZeTavo", "Item", {.className = "Item"});
        t.addElement("ZeTavo", "Rectangle", {.className = "Item"});
        t.addElement("ZeTavo", "Keys", {.attachedClassName = "Keys"});
        t.addElement("ZeTavo.Templates", "Button", {.className = "Button"});
        t.addClass({.name = "Item", .properties = {{"width", "double"}, {"border", "ZBorder", "Border"}}});
        t.addClass({.name = "Button", .base = "Item", .properties = {{"contentItem", "ZTavoItem*"}}});
        t.addClass({.name = "Border", .base = "Border"}); // a cycle of bases must not hang
        t.addClass({.name = "Keys", .properties = {{"enabled", "bool"}}});
        return t;
    }();
    return db;
}

void compile(std::string_view source, const ze::dek::compiler::CompileOptions &options) {
    auto result = ze::dek::compiler::compileDocument(source, options);
    if (result.ok()) {
        const std::vector<uint8_t> &unit = result.document->unit;
        std::vector<uint64_t> aligned(unit.size() / 8 + 2);
        std::memcpy(aligned.data(), unit.data(), unit.size());
        if (dekVerifyUnit(reinterpret_cast<const uint8_t *>(aligned.data()), unit.size())) std::abort();
    } else if (result.diagnostics.empty()) {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool importPath = (zAddImportPath(ZE_FUZZ_IMPORT_DIR), true);
    (void)importPath;
    const std::string_view source(reinterpret_cast<const char *>(data), size);
    ze::dek::compiler::CompileOptions options;
    options.fileName = "fuzz.dek"; // no directory: no sibling documents are read
    options.importPaths = zImportPaths();
    options.types = &zDekHostTypes();
    compile(source, options);
    options.importPaths.clear();
    options.types = &smallTypes();
    compile(source, options);
    return 0;
}
