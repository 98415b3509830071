// Arbitrary text as a document source through the whole pipeline: compiled against the host's
// own type database and import path; when it compiles, its unit must verify, and the document
// instantiated from that unit and instantiated by the engine from the source (both interpreted)
// must give the same tree with the same values. Any difference is a finding.
#include "stylemodule.h"

#include "ze/dek/compiler/compile.h"
#include "ze/dek/zdekhosttypes.h"
#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekengine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
const std::string kUrl = "zrc:/fuzz/Document.dek";

// Every property of every object, depth first, as text (object values print their class).
void describe(const ZObject *o, std::string &out, int depth = 0) {
    if (depth > 32) return;
    const ZMetaObject *meta = o->metaObject();
    out += std::string(size_t(depth) * 2, ' ') + meta->className() + "\n";
    for (int i = 0; i < meta->propertyCount(); ++i)
        out += std::string(size_t(depth) * 2 + 2, ' ') + meta->property(i)->name + " = " +
               o->readProperty(i).toDebugString() + "\n";
    for (const ZObject *child : o->children()) describe(child, out, depth + 1);
}

[[noreturn]] void finding(const char *what, const std::string &a, const std::string &b) {
    std::fprintf(stderr, "%s\n--- from the unit:\n%s\n--- from the source:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    dekFuzzLoadStyleModule();
    const std::string source(reinterpret_cast<const char *>(data), size);
    ze::dek::compiler::CompileOptions options;

    options.types = &zDekHostTypes();
    options.fileName = kUrl; // as the engine names a source it compiles
    options.importPaths = zImportPaths();
    auto compiled = ze::dek::compiler::compileDocument(source, options);
    if (!compiled.ok()) {
        if (compiled.diagnostics.empty()) std::abort();
        return 0;
    }
    const std::vector<uint8_t> &unit = compiled.document->unit;
    std::vector<uint64_t> aligned(unit.size() / 8 + 2);
    std::memcpy(aligned.data(), unit.data(), unit.size());
    if (auto refusal = dekVerifyUnit(reinterpret_cast<const uint8_t *>(aligned.data()), unit.size()))
        finding("the compiler's unit does not verify", *refusal, source);

    ZDekEngine unitEngine, sourceEngine;
    auto onlyThis = [&source](const std::string &url, std::string *) {
        return url == kUrl ? std::optional<std::string>(source) : std::nullopt;
    };
    unitEngine.setSourceReader([](const std::string &, std::string *) { return std::optional<std::string>(); });
    sourceEngine.setSourceReader(onlyThis);
    std::string unitError, sourceError;
    std::unique_ptr<ZObject> fromUnit(unitEngine.createFromUnit(unit.data(), unit.size(), kUrl, nullptr, &unitError));
    std::unique_ptr<ZObject> fromSource(sourceEngine.create(ZUrl::fromUtf8(kUrl), &sourceError));
    if (bool(fromUnit) != bool(fromSource)) finding("only one form instantiates", unitError, sourceError);
    if (!fromUnit) return 0;
    std::string a, b;
    describe(fromUnit.get(), a);
    describe(fromSource.get(), b);
    if (a != b) finding("the two trees differ", a, b);
    return 0;
}
