// Writes the seeds of the unit-cache hook's fuzz target: every URL of the hook's test table and
// the URL of every document source of the module.
#include "unit_cache_hook_urls.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DOCUMENT_SOURCE_DIR OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    std::vector<std::string> urls;
    for (const UnitCacheHookUrl &row : unitCacheHookUrls()) urls.push_back(row.url);
    for (const auto &entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.path().extension() == ".dek")
            urls.push_back("zrc:" ZE_OSTEL_RESOURCE_DIR "/" + entry.path().filename().string());
    bool ok = true;
    for (size_t i = 0; i < urls.size(); ++i) {
        std::ofstream file(out / ("url-" + std::to_string(i)), std::ios::binary);
        file << urls[i];
        ok &= bool(file);
    }
    return ok ? 0 : 1;
}
