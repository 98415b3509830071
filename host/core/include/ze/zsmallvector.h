// A short list kept without allocating: its first N elements live inside it, and it may instead
// use room its owner allocated together with it (adopt()); only a longer list moves to the heap.
// The one inline list of the hot paths (a binding's dependencies, an evaluation's reads, the
// bindings an instance makes, the observers told of a change).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

// For plain data only: growing copies bytes, clearing destroys nothing, and the inline room is
// not initialised up front (an evaluation's list costs nothing until it is written). Neither
// copied nor moved: its data may point into itself. A pointer, a count and a capacity (16 bytes)
// when N is 0.
template <typename T, size_t N = 0> class ZSmallVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "ZSmallVector holds plain data");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    static_assert(N < (uint32_t(1) << 31));

public:
    ZSmallVector() noexcept : data_(inlineData()), capacity_(N) {}
    ZSmallVector(const ZSmallVector &) = delete;
    ZSmallVector &operator=(const ZSmallVector &) = delete;
    ~ZSmallVector() { freeHeap(); }

    uint32_t size() const noexcept { return size_; }
    uint32_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }
    // Whether the elements live in an allocation of the list's own.
    bool onHeap() const noexcept { return onHeap_; }
    T *data() noexcept { return data_; }
    const T *data() const noexcept { return data_; }
    T &operator[](size_t i) noexcept { return data_[i]; }
    const T &operator[](size_t i) const noexcept { return data_[i]; }
    T *begin() noexcept { return data_; }
    T *end() noexcept { return data_ + size_; }
    const T *begin() const noexcept { return data_; }
    const T *end() const noexcept { return data_ + size_; }

    void clear() noexcept { size_ = 0; }
    // Uses `capacity` elements at `room`, which its owner keeps (and which outlives the list),
    // instead of the inline room; the list must be empty. A longer list still moves to the heap.
    void adopt(T *room, uint32_t capacity) noexcept {
        freeHeap();
        data_ = room;
        capacity_ = capacity;
        onHeap_ = false;
        size_ = 0;
    }
    void reserve(size_t n) {
        if (n <= capacity_) return;
        if (n > kMaxCapacity) throw std::length_error("ZSmallVector: too many elements");
        T *grown = static_cast<T *>(::operator new(n * sizeof(T)));
        if (size_) std::memcpy(static_cast<void *>(grown), data_, size_t(size_) * sizeof(T));
        freeHeap();
        data_ = grown;
        capacity_ = uint32_t(n);
        onHeap_ = true;
    }
    void push_back(const T &value) {
        if (size_ == capacity_) grow();
        data_[size_++] = value;
    }
    // The list becomes a copy of [first, last).
    void assign(const T *first, const T *last) {
        const size_t n = size_t(last - first);
        size_ = 0;
        reserve(n);
        if (n) std::memcpy(static_cast<void *>(data_), first, n * sizeof(T));
        size_ = uint32_t(n);
    }
    // Removes [first, last); the elements after it move up.
    void erase(T *first, T *last) noexcept {
        std::memmove(static_cast<void *>(first), last, size_t(end() - last) * sizeof(T));
        size_ -= uint32_t(last - first);
    }

private:
    static constexpr size_t kMaxCapacity = UINT32_MAX / 2;
    [[gnu::noinline]] void grow() {
        const size_t doubled = size_t(capacity_) * 2;
        reserve(doubled < 4 ? 4 : doubled);
    }
    void freeHeap() noexcept {
        if (onHeap_) ::operator delete(data_);
    }
    T *inlineData() noexcept {
        if constexpr (N > 0) return reinterpret_cast<T *>(room_.bytes);
        else return nullptr;
    }
    struct NoRoom {};
    struct Room {
        alignas(T) unsigned char bytes[N * sizeof(T)];
    };

    T *data_;
    uint32_t size_ = 0;
    uint32_t capacity_ : 31;
    uint32_t onHeap_ : 1 = false;
    [[no_unique_address]] std::conditional_t<N == 0, NoRoom, Room> room_;
};
