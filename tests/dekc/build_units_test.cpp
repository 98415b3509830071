// Every unit the build put into the plugin reads back through the engine's verifier, and equals
// what the compiler makes of the document's source now with the host's own types.
#include "ze/dek/compiler/compile.h"
#include "ze/dek/zdekhosttypes.h"
#include "ze/dek/unit/unitreader.h"
#include "ze/zfile.h"

#include "builtdocuments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using builtdocs::builtDocuments;
using builtdocs::Document;
using builtdocs::readFile;
using builtdocs::unitBytes;

TEST(DekcBuildUnits, EveryBuiltUnitVerifiesAndMatchesTheCompiler) {
    std::vector<Document> docs = builtDocuments();
    ASSERT_FALSE(docs.empty());
    size_t checked = 0;
    for (const Document &d : docs) {
        SCOPED_TRACE(d.name);
        fs::path cpp = fs::path(ZE_TEST_BUILD_DIR) / "documents" / d.group / (d.name + ".cpp");
        fs::path dek = fs::path(ZE_TEST_SOURCE_DIR) / "imports/ZeTavo/Controls/Ostel" / (d.name + ".dek");
        if (!fs::exists(dek)) continue; // listed before its source was written
        ASSERT_TRUE(fs::exists(cpp)) << cpp;
        std::vector<uint8_t> bytes = unitBytes(zReadFile(cpp).value_or(""));
        ASSERT_FALSE(bytes.empty());
        std::vector<uint64_t> aligned(bytes.size() / 8 + 2);
        std::memcpy(aligned.data(), bytes.data(), bytes.size());
        auto error = dekVerifyUnit(reinterpret_cast<const uint8_t *>(aligned.data()), bytes.size());
        EXPECT_FALSE(error) << *error;

        ze::dek::compiler::CompileOptions options;


        options.types = &zDekHostTypes();
        options.fileName = dek.string();
        options.importPaths = {ZE_TEST_IMPORT_DIR};
        auto result = ze::dek::compiler::compileDocument(zReadFile(dek).value_or(""), options);
        ASSERT_TRUE(result.ok()) << result.diagnostics.front().format();
        EXPECT_EQ(result.document->unit, bytes);
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

} // namespace
