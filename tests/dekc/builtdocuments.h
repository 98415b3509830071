// The documents the build compiled into the plugin, and what their generated sources hold, for
// the tests that check dekc's output as the build wrote it.
#pragma once

#include "ze/zfile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace builtdocs {

namespace fs = std::filesystem;

// A whole file, or nothing when it cannot be read.
inline std::string readFile(const fs::path &p) { return zReadFile(p).value_or(""); }

// The bytes of the generated source's unit array.
inline std::vector<uint8_t> unitBytes(const std::string &cpp) {
    std::vector<uint8_t> out;
    size_t begin = cpp.find("unitData[");
    if (begin == std::string::npos) return out;
    begin = cpp.find('{', begin);
    size_t end = cpp.find("};", begin);
    if (begin == std::string::npos || end == std::string::npos) return out;
    std::istringstream in(cpp.substr(begin + 1, end - begin - 1));
    std::string token;
    while (std::getline(in, token, ','))
        if (size_t x = token.find("0x"); x != std::string::npos)
            out.push_back(uint8_t(std::stoul(token.substr(x + 2), nullptr, 16)));
    return out;
}

struct Document {
    std::string group, name;
};

// Every document the group lists name, by name.
inline std::vector<Document> builtDocuments() {
    std::vector<Document> out;
    for (const auto &entry : fs::directory_iterator(fs::path(ZE_TEST_SOURCE_DIR) / "documents")) {
        std::istringstream list(readFile(entry.path() / "documents.txt"));
        for (std::string line; std::getline(list, line);)
            if (!line.empty() && line[0] != '#' && line.find(' ') == std::string::npos)
                out.push_back({entry.path().filename().string(), line});
    }
    std::sort(out.begin(), out.end(), [](const Document &a, const Document &b) { return a.name < b.name; });
    return out;
}

} // namespace builtdocs
