// ZUrl: a URL split into scheme and path (enough for resource and file URLs), and ZDir::cleanPath.
#pragma once

#include "ze/zstring.h"

class ZUrl {
public:
    enum ComponentFormat { PrettyDecoded, FullyDecoded, FullyEncoded };

    ZUrl() = default;
    explicit ZUrl(const ZString &text);
    static ZUrl fromUtf8(std::string_view text) { return ZUrl(ZString::fromUtf8(text)); }

    bool isEmpty() const noexcept { return text_.isEmpty(); }
    bool isValid() const noexcept { return valid_; }
    ZString scheme() const { return scheme_; }
    // The path; FullyDecoded resolves every %XX escape (an invalid escape is kept as written).
    ZString path(ComponentFormat format = FullyDecoded) const;
    ZString toString() const { return text_; }
    friend bool operator==(const ZUrl &a, const ZUrl &b) { return a.text_ == b.text_; }

private:
    ZString text_;
    ZString scheme_;
    ZString encodedPath_;
    bool valid_ = false;
};

namespace ZDir {
// Removes "." segments, resolves ".." against the segment before it, folds repeated "/".
ZString cleanPath(const ZString &path);
}
