// Every allocation of a benchmark program that links alloccount.cpp is counted, so that a
// benchmark can tell what one object tree costs.
#pragma once

#include <cstddef>

namespace ZeBench {
size_t allocatedBytes();  // bytes asked of operator new since the program started
size_t allocationCount(); // calls of operator new since the program started
} // namespace ZeBench
