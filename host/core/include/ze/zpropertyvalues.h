// ZPropertyValues: the written values of an object's declared properties, kept sparse: one bit per
// property says whether it was written, and the written values lie in one block in index order,
// each found by counting the set bits before its own (each word of bits keeps the count of the
// words before it, so that a read costs the same at any index). An object writes a few of the many
// properties its class declares, so a value per declared property would mostly hold nothing.
// A class that declares many properties (a document's object declaring thousands of its own) is
// different: there each write out of index order would shift every value after it, and a build
// that writes them all would cost the square of their number. Past kDenseFrom declared properties
// the store keeps one slot per property instead (the bits still say which are written), so that
// every write and reset costs the same in any order.
#pragma once

#include "ze/zvariant.h"

#include <bit>
#include <cstddef>
#include <cstdint>

class ZPropertyValues {
public:
    ZPropertyValues() = default;
    ZPropertyValues(const ZPropertyValues &) = delete;
    ZPropertyValues &operator=(const ZPropertyValues &) = delete;
    ~ZPropertyValues();

    bool isWritten(int index) const noexcept {
        return index >= 0 && size_t(index) / 64 < words_ && (bits()[size_t(index) / 64].bits & bit(index));
    }
    // The written value of property `index`, or null when it was not written (or was reset).
    const ZVariant *find(int index) const noexcept {
        if (!isWritten(index)) return nullptr;
        return values() + (dense_ ? size_t(index) : rank(index));
    }
    // Writes the value of property `index` (>= 0). `declaredCount` (the class's property count) sizes
    // the bits at the first write, so that later writes of higher indices do not grow them again.
    void set(int index, ZVariant value, int declaredCount = 0); // a value given up is moved in
    // Forgets the value of property `index`; false when it was not written.
    bool reset(int index);
    size_t size() const noexcept { return count_; }

    // Up to this many declared properties the values are kept packed; a sparse store then never
    // walks or shifts more than this many.
    static constexpr size_t kDenseFrom = 512;

private:
    // 64 properties' bits, and how many of the properties before them were written.
    struct Word {
        uint64_t bits;
        uint32_t before;
    };
    static uint64_t bit(int index) noexcept { return uint64_t(1) << (unsigned(index) % 64); }
    // The block: the words (rounded up to the values' alignment), then capacity_ values.
    static size_t bitBytes(size_t words) noexcept {
        return (words * sizeof(Word) + alignof(ZVariant) - 1) / alignof(ZVariant) * alignof(ZVariant);
    }
    const Word *bits() const noexcept { return static_cast<const Word *>(block_); }
    Word *bits() noexcept { return static_cast<Word *>(block_); }
    ZVariant *values() const noexcept {
        return reinterpret_cast<ZVariant *>(static_cast<unsigned char *>(block_) + bitBytes(words_));
    }
    // How many written properties come before `index`: where its value lies.
    size_t rank(int index) const noexcept {
        const Word &w = bits()[size_t(index) / 64];
        return w.before + size_t(std::popcount(w.bits & (bit(index) - 1)));
    }
    void grow(size_t words, size_t capacity);
    // Moves the values into one slot per property of `words` words (at least as many as now).
    void growDense(size_t words);
    void release() noexcept;
    // Adds `delta` to the counts of the words after property `index`'s.
    void countAfter(int index, int delta) noexcept;

    void *block_ = nullptr;
    uint32_t words_ = 0;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0; // values the block holds (when dense: a slot per property of the words)
    bool dense_ = false;
};
