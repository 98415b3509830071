#include "ze/zfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
} // namespace

std::optional<std::string> zReadFile(const std::filesystem::path &path, std::string *error, size_t maxSize) {
    auto fail = [error](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return fail(std::strerror(errno));
    struct stat info;
    if (fstat(fileno(file.get()), &info) != 0) return fail(std::strerror(errno));
    // A directory opens like a file here and would read as empty.
    if (S_ISDIR(info.st_mode)) return fail("is a directory");
    std::string text;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        if (size_t(info.st_size) > maxSize) return fail("longer than " + std::to_string(maxSize) + " bytes");
        text.reserve(size_t(info.st_size));
    }
    // Read to the end rather than trusting the size: the file may change while it is read.
    char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        if (n > maxSize - text.size()) return fail("longer than " + std::to_string(maxSize) + " bytes");
        text.append(buffer, n);
        if (n < sizeof buffer) {
            if (std::ferror(file.get())) return fail(std::strerror(errno));
            return text;
        }
    }
}
