// Arbitrary bytes through the whole compiler (front end, resolver, code generator, unit layout)
// against a small fixed type database: never a crash, and every unit produced verifies.
#include "ze/dek/compiler/compile.h"
#include "ze/dek/compiler/typedatabase.h"
#include "ze/dek/unit/unitreader.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
const ze::dek::compiler::TableTypeDatabase &types() {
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ze::dek::compiler::CompileOptions options;
    options.fileName = "fuzz.dek"; // no directory: no sibling documents are read
    options.types = &types();
    auto result = ze::dek::compiler::compileDocument(
        std::string_view(reinterpret_cast<const char *>(data), size), options);
    if (result.ok()) {
        const std::vector<uint8_t> &unit = result.document->unit;
        std::vector<uint64_t> aligned(unit.size() / 8 + 2);
        std::memcpy(aligned.data(), unit.data(), unit.size());
        if (dekVerifyUnit(reinterpret_cast<const uint8_t *>(aligned.data()), unit.size())) std::abort();
    } else if (result.diagnostics.empty()) {
        std::abort();
    }
    return 0;
}
