// Writes the metadata block (header and CBOR map, after the magic) of every plugin library below
// the import directory, as the loader reads it: seeds of the metadata decoder's fuzz target.
#include "seedfiles.h"

#include "ze/zpluginloader.h"

int main(int argc, char **argv) {
    if (!dekFuzzSeedArguments(argc, argv, "IMPORT_DIR")) return 2;
    const std::filesystem::path out = argv[2];
    int written = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (!entry.is_regular_file() || entry.path().extension() != ".so") continue;
        const ZPluginMetaDataResult result = zReadPluginMetaDataFromFile(entry.path().string());
        if (!result.ok()) {
            std::fprintf(stderr, "%s: %s\n", entry.path().c_str(), result.errorString.c_str());
            return 1;
        }
        if (!dekFuzzWriteSeed(out / (entry.path().stem().string() + ".meta"), result.bytes)) return 1;
        ++written;
    }
    return written ? 0 : 1;
}
