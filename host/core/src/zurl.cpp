#include "ze/zurl.h"

#include <vector>

namespace {
bool isSchemeChar(char16_t c, bool first) {
    bool alpha = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (first) return alpha;
    return alpha || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}
int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
} // namespace

ZUrl::ZUrl(const ZString &text) : text_(text) {
    std::u16string_view v = text.view();
    size_t colon = v.find(u':');
    size_t rest = 0;
    if (colon != std::u16string_view::npos && colon > 0) {
        bool ok = true;
        for (size_t i = 0; i < colon; ++i) ok = ok && isSchemeChar(v[i], i == 0);
        if (ok) {
            scheme_ = ZString(v.substr(0, colon));
            rest = colon + 1;
        }
    }
    std::u16string_view remainder = v.substr(rest);
    // "//authority" is skipped: resource and file URLs of this host carry no host part that matters.
    if (remainder.substr(0, 2) == u"//") {
        size_t slash = remainder.find(u'/', 2);
        remainder = slash == std::u16string_view::npos ? std::u16string_view() : remainder.substr(slash);
    }
    size_t end = remainder.find_first_of(u"?#");
    encodedPath_ = ZString(remainder.substr(0, end));
    valid_ = !text.isEmpty();
}

ZString ZUrl::path(ComponentFormat format) const {
    if (format != FullyDecoded) return encodedPath_;
    std::u16string_view in = encodedPath_.view();
    // Nothing escaped: the decoded path is the stored one (shared, not copied).
    if (in.find(u'%') == std::u16string_view::npos) return encodedPath_;
    // Decode %XX into bytes, then the bytes as UTF-8 (characters above 0x7F stay as they are).
    std::string bytes;
    std::u16string out;
    auto flush = [&] {
        if (!bytes.empty()) {
            out.append(ZString::fromUtf8(bytes).view());
            bytes.clear();
        }
    };
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == u'%' && i + 2 < in.size() + 0 && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            bytes.push_back(char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2])));
            i += 2;
            continue;
        }
        flush();
        out.push_back(in[i]);
    }
    flush();
    return ZString(out);
}

namespace ZDir {
namespace {
// Whether cleaning would change nothing: no empty, "." or ".." segment and no trailing "/"
// (the root "/" alone is clean).
bool isClean(std::u16string_view v) {
    if (v == u"/") return true;
    size_t i = v.front() == u'/' ? 1 : 0;
    while (true) {
        size_t next = v.find(u'/', i);
        if (next == std::u16string_view::npos) next = v.size();
        std::u16string_view seg = v.substr(i, next - i);
        if (seg.empty() || seg == u"." || seg == u"..") return false;
        if (next == v.size()) return true;
        i = next + 1;
    }
}
} // namespace

ZString cleanPath(const ZString &path) {
    std::u16string_view v = path.view();
    if (v.empty()) return path;
    // Resource paths are nearly always clean already: hand the same string back.
    if (isClean(v)) return path;
    bool absolute = v.front() == u'/';
    std::vector<std::u16string_view> parts;
    size_t i = 0;
    while (i <= v.size()) {
        size_t next = v.find(u'/', i);
        if (next == std::u16string_view::npos) next = v.size();
        std::u16string_view seg = v.substr(i, next - i);
        if (seg.empty() || seg == u".") {
        } else if (seg == u"..") {
            if (!parts.empty() && parts.back() != u"..") parts.pop_back();
            else if (!absolute) parts.push_back(seg);
        } else {
            parts.push_back(seg);
        }
        i = next + 1;
    }
    std::u16string out;
    if (absolute) out.push_back(u'/');
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out.push_back(u'/');
        out.append(parts[k]);
    }
    if (out.empty()) out.push_back(u'.');
    return ZString(out);
}
} // namespace ZDir
