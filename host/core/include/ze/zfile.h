// Reading a whole file: the one reader of the libraries, the tools and the tests.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

// The content of the file at `path`, byte for byte. Null when it cannot be opened or read, is a
// directory, or holds more than `maxSize` bytes; *error (when given) then says why.
std::optional<std::string> zReadFile(const std::filesystem::path &path, std::string *error = nullptr,
                                     size_t maxSize = std::numeric_limits<size_t>::max());
