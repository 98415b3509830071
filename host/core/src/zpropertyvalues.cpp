/*
 * Stores an object's written property values in one aligned block: words of written-bits first,
 * the ZVariants after them. A sparse store packs the values in index order and finds each by its
 * rank, the number of written indices below it, which every word's `before` count makes cheap. A
 * dense store gives each index its own slot. set() picks the layout and grows the block, and a
 * store that has turned dense stays so.
 */
#include "ze/zpropertyvalues.h"

#include <algorithm>
#include <new>
#include <utility>

ZPropertyValues::~ZPropertyValues() { release(); }

// A dense block has a constructed variant in every slot, a sparse one only in the first count_.
// That count is left alone, since growDense() releases the old block midway and still needs it.
void ZPropertyValues::release() noexcept {
    if (!block_) return;
    ZVariant *v = values();
    const uint32_t held = dense_ ? capacity_ : count_;
    for (uint32_t i = 0; i < held; ++i) v[i].~ZVariant();
    ::operator delete(block_, std::align_val_t(alignof(ZVariant)));
    block_ = nullptr;
}

void ZPropertyValues::grow(size_t words, size_t capacity) {
    void *fresh = ::operator new(bitBytes(words) + capacity * sizeof(ZVariant), std::align_val_t(alignof(ZVariant)));
    auto *freshBits = static_cast<Word *>(fresh);
    // Every written property comes before the words added at the end.
    std::fill(freshBits, freshBits + words, Word{0, count_});
    auto *freshValues = reinterpret_cast<ZVariant *>(static_cast<unsigned char *>(fresh) + bitBytes(words));
    if (block_) {
        std::copy(bits(), bits() + words_, freshBits);
        ZVariant *old = values();
        // The new storage is raw, so each value is move-constructed there and its old one
        // destroyed by hand.
        for (uint32_t i = 0; i < count_; ++i) {
            new (freshValues + i) ZVariant(std::move(old[i]));
            old[i].~ZVariant();
        }
        ::operator delete(block_, std::align_val_t(alignof(ZVariant)));
    }
    block_ = fresh;
    words_ = uint32_t(words);
    capacity_ = uint32_t(capacity);
}

void ZPropertyValues::growDense(size_t words) {
    const size_t slots = words * 64;
    void *fresh = ::operator new(bitBytes(words) + slots * sizeof(ZVariant), std::align_val_t(alignof(ZVariant)));
    auto *freshBits = static_cast<Word *>(fresh);
    std::fill(freshBits, freshBits + words, Word{0, 0}); // a dense store counts nothing before a word
    auto *freshValues = reinterpret_cast<ZVariant *>(static_cast<unsigned char *>(fresh) + bitBytes(words));
    for (size_t i = 0; i < slots; ++i) new (freshValues + i) ZVariant();
    if (block_) {
        ZVariant *old = values();
        size_t packed = 0; // a sparse store's values lie in index order
        for (size_t w = 0; w < words_; ++w) {
            freshBits[w].bits = bits()[w].bits;
            // Clearing the lowest set bit each turn visits written indices in ascending order.
            // With 3 and 70 written, sparse values 0 and 1 land in slots 3 and 70.
            for (uint64_t b = bits()[w].bits; b; b &= b - 1) {
                const size_t index = w * 64 + size_t(std::countr_zero(b));
                freshValues[index] = std::move(old[dense_ ? index : packed++]);
            }
        }
        release();
    }
    block_ = fresh;
    words_ = uint32_t(words);
    capacity_ = uint32_t(slots);
    dense_ = true;
}

void ZPropertyValues::set(int index, ZVariant value, int declaredCount) {
    if (index < 0) return;
    if (isWritten(index)) {
        values()[dense_ ? size_t(index) : rank(index)] = std::move(value);
        return;
    }
    const size_t word = size_t(index) / 64;
    // Rounds up to whole words: 70 declared properties need (70 + 63) / 64 = 2.
    const size_t needed = std::max({size_t(words_), word + 1, (size_t(std::max(declaredCount, 0)) + 63) / 64});
    if (dense_ || needed * 64 > kDenseFrom) {
        // Grown by half, so that writes of ever higher indices beyond the declared count stay linear.
        if (!dense_ || word >= words_) growDense(dense_ ? std::max(needed, size_t(words_) + words_ / 2) : needed);
        values()[index] = std::move(value);
        bits()[word].bits |= bit(index);
        ++count_;
        return;
    }
    // `value` is the caller's copy (or what it gave up), never one of the values that growing or
    // shifting moves.
    ZVariant &copy = value;
    if (word >= words_ || count_ == capacity_) {
        // Objects write a handful of properties each: start small and grow by half.
        const size_t capacity = count_ < capacity_ ? capacity_ : std::max<size_t>(4, capacity_ + capacity_ / 2);
        grow(needed, capacity);
    }
    bits()[word].bits |= bit(index);
    countAfter(index, 1);
    const size_t at = rank(index);
    ZVariant *v = values();
    if (at == count_) {
        new (v + at) ZVariant(std::move(copy));
    } else {
        // The slot past the end is raw memory, so the last value is constructed into it before the
        // others shift by assignment. Inserting at 1 among three moves 2 to 3, then 1 to 2.
        new (v + count_) ZVariant(std::move(v[count_ - 1]));
        std::move_backward(v + at, v + count_ - 1, v + count_);
        v[at] = std::move(copy);
    }
    ++count_;
}

bool ZPropertyValues::reset(int index) {
    if (!isWritten(index)) return false;
    ZVariant *v = values();
    if (dense_) {
        // The slot must keep a live variant, because release() destroys them all.
        v[index] = ZVariant();
        bits()[size_t(index) / 64].bits &= ~bit(index);
        --count_;
        return true;
    }
    const size_t at = rank(index);
    std::move(v + at + 1, v + count_, v + at);
    v[count_ - 1].~ZVariant();
    --count_;
    bits()[size_t(index) / 64].bits &= ~bit(index);
    countAfter(index, -1);
    return true;
}

// The index's own word is skipped: `before` covers earlier words only.
void ZPropertyValues::countAfter(int index, int delta) noexcept {
    for (size_t w = size_t(index) / 64 + 1; w < words_; ++w) bits()[w].before = uint32_t(int64_t(bits()[w].before) + delta);
}
