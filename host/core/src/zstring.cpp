/*
 * Implements a UTF-16 string as a pointer and length over either a reference-counted heap block or
 * characters owned elsewhere. Copies share the block, and release() frees it with its last owner;
 * fromStatic() text has a null block_ and is neither counted nor freed. Edits build a new string
 * rather than change shared characters.
 */
#include "ze/zstring.h"

#include <string>

#include "ze/zutf.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct ZString::Block {
    std::atomic<int> ref;
    std::ptrdiff_t size;
    char16_t chars[1];

    static Block *allocate(std::ptrdiff_t size) {
        // chars[1] inside Block already leaves room for the terminating zero, so size further
        // units are enough.
        void *memory = std::malloc(sizeof(Block) + sizeof(char16_t) * size_t(size));
        if (!memory) throw std::bad_alloc();
        auto *block = static_cast<Block *>(memory);
        new (&block->ref) std::atomic<int>(1);
        block->size = size;
        block->chars[size] = 0;
        return block;
    }
};

ZString::ZString(std::u16string_view text) {
    block_ = Block::allocate(std::ptrdiff_t(text.size()));
    if (!text.empty()) std::memcpy(block_->chars, text.data(), text.size() * sizeof(char16_t));
    chars_ = block_->chars;
    size_ = std::ptrdiff_t(text.size());
}

ZString::ZString(const ZString &other) noexcept
    : block_(other.block_), chars_(other.chars_), size_(other.size_) {
    if (block_) block_->ref.fetch_add(1, std::memory_order_relaxed);
}

ZString::ZString(ZString &&other) noexcept : block_(other.block_), chars_(other.chars_), size_(other.size_) {
    other.block_ = nullptr;
    other.chars_ = nullptr;
    other.size_ = 0;
}

ZString &ZString::operator=(const ZString &other) noexcept {
    if (this != &other) {
        // The copy takes its reference before the old block is dropped.
        ZString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ZString &ZString::operator=(ZString &&other) noexcept {
    if (this != &other) {
        release();
        block_ = other.block_;
        chars_ = other.chars_;
        size_ = other.size_;
        other.block_ = nullptr;
        other.chars_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

ZString::~ZString() { release(); }

// The acquire-release decrement makes other owners' use of the block happen before the free.
// chars_ and size_ keep their old values, so a caller that goes on using the object must overwrite
// them.
void ZString::release() noexcept {
    if (block_ && block_->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(block_);
    block_ = nullptr;
}

// The characters are not copied, so they must outlive this string and its copies.
ZString ZString::fromStatic(const char16_t *chars, std::ptrdiff_t size) noexcept {
    ZString s;
    s.chars_ = chars;
    s.size_ = size;
    return s;
}

ZString ZString::fromLatin1(std::string_view latin1) {
    std::u16string text(latin1.size(), u'\0');
    // Going through unsigned char prevents sign extension where char is signed: byte 0xE9 becomes
    // U+00E9, not U+FFE9.
    for (size_t i = 0; i < latin1.size(); ++i) text[i] = char16_t(static_cast<unsigned char>(latin1[i]));
    return ZString(text);
}

ZString ZString::fromUtf8(std::string_view utf8) { return ZString(zUtf8ToUtf16(utf8)); }

std::string ZString::toUtf8() const { return zUtf16ToUtf8(view()); }

bool ZString::startsWith(std::u16string_view prefix) const noexcept {
    return view().substr(0, prefix.size()) == prefix;
}

bool ZString::startsWith(const ZString &prefix) const noexcept { return startsWith(prefix.view()); }

ZString &ZString::insert(std::ptrdiff_t position, const ZString &text) {
    if (position < 0) position = 0;
    if (position > size_) position = size_;
    // The result is assembled separately, so text may be this very string. Inserting "xy" at 1 in
    // "abc" joins "a", "xy" and "bc".
    std::u16string joined(view().substr(0, size_t(position)));
    joined.append(text.view());
    joined.append(view().substr(size_t(position)));
    *this = ZString(joined);
    return *this;
}

ZString &ZString::append(const ZString &text) { return insert(size_, text); }

namespace ZePrivate {
bool equalStrings(std::u16string_view a, std::u16string_view b) noexcept { return a == b; }
} // namespace ZePrivate

size_t zHash(std::u16string_view text, size_t seed) noexcept {
    // 64-bit FNV-1a over the code units, mixed with the seed.
    uint64_t h = 0xcbf29ce484222325ull ^ (uint64_t(seed) * 0x9e3779b97f4a7c15ull);
    for (char16_t c : text) {
        h ^= uint64_t(c);
        h *= 0x100000001b3ull;
    }
    // Folding the high half down lets it still count where size_t has 32 bits.
    return size_t(h ^ (h >> 32));
}

size_t zHash(const ZString &text, size_t seed) noexcept { return zHash(text.view(), seed); }

ZString ZString::number(int n) { return fromLatin1(std::to_string(n)); }
