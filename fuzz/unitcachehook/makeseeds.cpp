// Writes the seeds of the unit-cache hook's fuzz target: every URL of the hook's test table and
// the URL of every document source of the module.
#include "seedfiles.h"
#include "unit_cache_hook_urls.h"

#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (!dekFuzzSeedArguments(argc, argv, "DOCUMENT_SOURCE_DIR")) return 2;
    const std::filesystem::path out = argv[2];
    std::vector<std::string> urls;
    for (const UnitCacheHookUrl &row : unitCacheHookUrls()) urls.push_back(row.url);
    for (const auto &entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.path().extension() == ".dek")
            urls.push_back("zrc:" ZE_OSTEL_RESOURCE_DIR "/" + entry.path().filename().string());
    bool ok = true;
    for (size_t i = 0; i < urls.size(); ++i) ok &= dekFuzzWriteSeed(out / ("url-" + std::to_string(i)), urls[i]);
    return ok ? 0 : 1;
}
