#include "ze/zstring.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct ZString::Block {
    std::atomic<int> ref;
    std::ptrdiff_t size;
    char16_t chars[1];

    static Block *allocate(std::ptrdiff_t size) {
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

void ZString::release() noexcept {
    if (block_ && block_->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(block_);
    block_ = nullptr;
}

ZString ZString::fromStatic(const char16_t *chars, std::ptrdiff_t size) noexcept {
    ZString s;
    s.chars_ = chars;
    s.size_ = size;
    return s;
}

ZString ZString::fromLatin1(std::string_view latin1) {
    std::u16string text(latin1.size(), u'\0');
    for (size_t i = 0; i < latin1.size(); ++i) text[i] = char16_t(static_cast<unsigned char>(latin1[i]));
    return ZString(text);
}

ZString ZString::fromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
    while (i < utf8.size()) {
        unsigned c = byte(i);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        auto cont = [&](size_t k) { return k < utf8.size() && (byte(k) & 0xC0) == 0x80; };
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
            cp = ((c & 0x1F) << 6) | (byte(i + 1) & 0x3F);
            len = 2;
            if (cp < 0x80) cp = 0xFFFD;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
            len = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) |
                 (byte(i + 3) & 0x3F);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return ZString(out);
}

std::string ZString::toUtf8() const {
    std::string out;
    out.reserve(size_t(size_));
    for (std::ptrdiff_t i = 0; i < size_; ++i) {
        char32_t cp = chars_[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < size_ && chars_[i + 1] >= 0xDC00 && chars_[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (chars_[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

bool ZString::startsWith(std::u16string_view prefix) const noexcept {
    return view().substr(0, prefix.size()) == prefix;
}

bool ZString::startsWith(const ZString &prefix) const noexcept { return startsWith(prefix.view()); }

ZString &ZString::insert(std::ptrdiff_t position, const ZString &text) {
    if (position < 0) position = 0;
    if (position > size_) position = size_;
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
    return size_t(h ^ (h >> 32));
}

size_t zHash(const ZString &text, size_t seed) noexcept { return zHash(text.view(), seed); }
