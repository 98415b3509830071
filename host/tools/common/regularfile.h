// Reading a tool's input file whole. Only a regular file is an input: a directory, a FIFO or a
// device is refused at once (opened without waiting for a writer, and never read), and so is a
// file larger than the tool can take.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace ze::tools {

inline constexpr size_t kMaxInputFileSize = size_t(1) << 30;

// The file's bytes, or null with *why saying what is wrong ("not a regular file", the system's
// reason for a failed open or read).
inline std::optional<std::string> readRegularFile(const std::string &path, std::string *why) {
    auto fail = [&](std::string reason) -> std::optional<std::string> {
        *why = std::move(reason);
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (st.st_size < 0 || uint64_t(st.st_size) > kMaxInputFileSize) return fail("file too large");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() + size_t(n) > kMaxInputFileSize) return fail("file too large");
        bytes.append(buffer, size_t(n));
    }
    return bytes;
}

} // namespace ze::tools
