// ZString: UTF-16 text with shared, reference-counted storage. A string made from a literal with
// ZStringLiteral refers to static data and never allocates. ZByteArray: plain bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ZString {
public:
    ZString() noexcept = default;
    ZString(const ZString &other) noexcept;
    ZString(ZString &&other) noexcept;
    ZString &operator=(const ZString &other) noexcept;
    ZString &operator=(ZString &&other) noexcept;
    ~ZString();

    // Text copied into shared storage.
    explicit ZString(std::u16string_view text);
    static ZString fromUtf8(std::string_view utf8);
    static ZString fromLatin1(std::string_view latin1);
    // The decimal text of `n`: digits without grouping or leading zeros, a minus sign when negative.
    static ZString number(int n);
    // Refers to `chars` without copying; the characters must outlive every copy (static data).
    static ZString fromStatic(const char16_t *chars, std::ptrdiff_t size) noexcept;

    bool isNull() const noexcept { return chars_ == nullptr; }
    bool isEmpty() const noexcept { return size_ == 0; }
    std::ptrdiff_t size() const noexcept { return size_; }
    const char16_t *data() const noexcept { return chars_; }
    std::u16string_view view() const noexcept { return {chars_ ? chars_ : u"", size_t(size_)}; }
    bool isShared() const noexcept { return block_ != nullptr; } // false for null and static strings
    std::string toUtf8() const;

    bool startsWith(const ZString &prefix) const noexcept;
    bool startsWith(std::u16string_view prefix) const noexcept;
    ZString &insert(std::ptrdiff_t position, const ZString &text);
    ZString &append(const ZString &text);

    friend bool operator==(const ZString &a, const ZString &b) noexcept { return a.view() == b.view(); }
    friend bool operator!=(const ZString &a, const ZString &b) noexcept { return !(a == b); }
    friend bool operator<(const ZString &a, const ZString &b) noexcept { return a.view() < b.view(); }

private:
    struct Block;
    void release() noexcept;
    Block *block_ = nullptr;
    const char16_t *chars_ = nullptr;
    std::ptrdiff_t size_ = 0;
};

#define ZStringLiteral(text) ZString::fromStatic(u"" text, std::ptrdiff_t(sizeof(u"" text) / 2 - 1))

namespace ZePrivate {
bool equalStrings(std::u16string_view a, std::u16string_view b) noexcept;
}

// Seeded hash of a string's UTF-16 code units; equal strings hash equal for the same seed.
size_t zHash(const ZString &text, size_t seed = 0) noexcept;
size_t zHash(std::u16string_view text, size_t seed = 0) noexcept;

class ZByteArray {
public:
    ZByteArray() = default;
    ZByteArray(const char *data, std::ptrdiff_t size) : bytes_(data, size_t(size)) {}
    explicit ZByteArray(std::string bytes) : bytes_(std::move(bytes)) {}
    const char *data() const noexcept { return bytes_.data(); }
    std::ptrdiff_t size() const noexcept { return std::ptrdiff_t(bytes_.size()); }
    bool isEmpty() const noexcept { return bytes_.empty(); }
    const std::string &toStdString() const noexcept { return bytes_; }
    friend bool operator==(const ZByteArray &, const ZByteArray &) = default;

private:
    std::string bytes_;
};
