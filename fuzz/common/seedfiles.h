// Shared by the programs that write fuzz seeds at build time: the command line (an input and the
// output directory) and the files.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Expects `program INPUT OUTPUT_DIR` and creates the output directory; false (usage printed)
// when the arguments are not that.
inline bool dekFuzzSeedArguments(int argc, char **argv, const char *input) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s %s OUTPUT_DIR\n", argv[0], input);
        return false;
    }
    std::filesystem::create_directories(argv[2]);
    return true;
}

inline bool dekFuzzWriteSeed(const std::filesystem::path &path, const void *data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char *>(data), std::streamsize(size));
    return bool(out);
}
template <typename Bytes> bool dekFuzzWriteSeed(const std::filesystem::path &path, const Bytes &bytes) {
    return dekFuzzWriteSeed(path, bytes.data(), bytes.size());
}
