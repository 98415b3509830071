// The largest input file a tool reads (with zReadFile, ze/zfile.h, which takes regular files only:
// a directory, a FIFO or a device is refused at once, opened without waiting for a writer).
#pragma once

#include <cstddef>

namespace ze::tools {
inline constexpr size_t kMaxInputFileSize = size_t(1) << 30;
} // namespace ze::tools
