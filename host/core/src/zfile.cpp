#include "ze/zfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

std::optional<std::string> zReadFile(const std::filesystem::path &path, std::string *error, size_t maxSize) {
    auto fail = [error](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Opened without waiting for a writer: a FIFO is refused below, never read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info;
    if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    if (info.st_size < 0 || uint64_t(info.st_size) > maxSize) return fail("file too large");
    std::string text;
    text.reserve(size_t(info.st_size));
    // Read to the end rather than trusting the size: a file that grows while it is read is held to
    // the same bound.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) return text;
        if (size_t(n) > maxSize - text.size()) return fail("file too large");
        text.append(buffer, size_t(n));
    }
}
