// Every unit the build put into the plugin reads back through the engine's verifier, and equals
// what the compiler makes of the document's source now with the host's own types.
#include "ze/dek/compiler/compile.h"
#include "ze/dek/unit/unitreader.h"
#include "ze/zfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The bytes of the generated source's unit array.
std::vector<uint8_t> unitBytes(const std::string &cpp) {
    std::vector<uint8_t> out;
    size_t begin = cpp.find("unitData[");
    if (begin == std::string::npos) return out;
    begin = cpp.find('{', begin);
    size_t end = cpp.find("};", begin);
    if (begin == std::string::npos || end == std::string::npos) return out;
    std::istringstream in(cpp.substr(begin + 1, end - begin - 1));
    std::string token;
    while (std::getline(in, token, ',')) {
        size_t x = token.find("0x");
        if (x != std::string::npos) out.push_back(uint8_t(std::stoul(token.substr(x + 2), nullptr, 16)));
    }
    return out;
}

struct Document {
    std::string group, name;
};

std::vector<Document> builtDocuments() {
    std::vector<Document> out;
    for (const auto &entry : fs::directory_iterator(fs::path(ZE_TEST_SOURCE_DIR) / "documents")) {
        std::istringstream list(zReadFile(entry.path() / "documents.txt").value_or(""));
        std::string line;
        while (std::getline(list, line))
            if (!line.empty() && line[0] != '#' && line.find(' ') == std::string::npos)
                out.push_back({entry.path().filename().string(), line});
    }
    return out;
}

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
