// The replaced global allocation functions behind alloccount.h; kept in their own source file so
// that no caller inlines them.
#include "alloccount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> bytes{0}, count{0};
}

size_t ZeBench::allocatedBytes() { return bytes.load(std::memory_order_relaxed); }
size_t ZeBench::allocationCount() { return count.load(std::memory_order_relaxed); }

void *operator new(size_t size) {
    bytes.fetch_add(size, std::memory_order_relaxed);
    count.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
