// Stand-alone driver for fuzz targets built without libFuzzer: runs every file given on the
// command line (or every file of a directory) through the target, then a bounded number of
// deterministic mutations of those inputs, so that CI exercises the target under the sanitizers.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {
using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void run(const Bytes &input) { LLVMFuzzerTestOneInput(input.data(), input.size()); }

Bytes mutate(Bytes input, std::mt19937 &rng) {
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<int> byte(0, 255);
    int rounds = 1 + int(rng() % 4);
    for (int r = 0; r < rounds; ++r) {
        size_t pos = input.empty() ? 0 : rng() % input.size();
        switch (kind(rng)) {
        case 0: if (!input.empty()) input[pos] = uint8_t(byte(rng)); break;
        case 1: input.insert(input.begin() + long(pos), uint8_t(byte(rng))); break;
        case 2: if (!input.empty()) input.erase(input.begin() + long(pos)); break;
        case 3: if (!input.empty()) input[pos] ^= uint8_t(1u << (rng() % 8)); break;
        case 4: input.resize(pos); break;
        }
    }
    return input;
}
} // namespace

int main(int argc, char **argv) {
    long iterations = 0;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--iterations=", 13) == 0) {
            iterations = std::strtol(argv[i] + 13, nullptr, 10);
            continue;
        }
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (auto &entry : std::filesystem::recursive_directory_iterator(p))
                if (entry.is_regular_file()) seeds.push_back(readFile(entry.path()));
        } else {
            seeds.push_back(readFile(p));
        }
    }
    if (seeds.empty()) seeds.push_back({});
    for (auto &seed : seeds) run(seed);
    std::mt19937 rng(12345);
    for (long i = 0; i < iterations; ++i) run(mutate(seeds[size_t(i) % seeds.size()], rng));
    std::printf("replayed %zu seeds and %ld mutations\n", seeds.size(), iterations);
    return 0;
}
