// Reading a whole file: the one reader of the libraries, the tools and the tests.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

// The content of the regular file at `path`, byte for byte. Null when it cannot be opened or read,
// is not a regular file (a directory, a FIFO, a device: refused without waiting or reading), or
// holds more than `maxSize` bytes; *error (when given) then says why: the system's reason, "not a
// regular file" or "file too large".
std::optional<std::string> zReadFile(const std::filesystem::path &path, std::string *error = nullptr,
                                     size_t maxSize = std::numeric_limits<size_t>::max());
