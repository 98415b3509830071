// Texts, URLs and paths: sharing, conversions and cleaning.
#include "ze/zmetaobject.h"
#include "ze/zobject.h"
#include "ze/zstring.h"
#include "ze/zurl.h"
#include "ze/zvariant.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {
// What isShared() reports here is the kind of storage, not the number of holders: the literal
// gives false, while c, built at run time and held once, gives true. Equality still goes by text,
// so a and c match although their data lies in different places.
TEST(ZStringTest, LiteralsReferToStaticDataAndCopiesShareIt) {
    ZString a = ZStringLiteral("Ostel");
    EXPECT_FALSE(a.isShared());
    EXPECT_EQ(a.size(), 5);
    ZString b = a;
    // Compares addresses, not characters, so a copy that duplicated the text would fail here.
    EXPECT_EQ(b.data(), a.data());
    ZString c = ZString::fromUtf8("Ostel");
    EXPECT_TRUE(c.isShared());
    EXPECT_EQ(a, c);
    // Null and empty are separate states: a default string is null, while an empty literal is
    // empty without being null.
    EXPECT_TRUE(ZString().isNull());
    EXPECT_FALSE(ZStringLiteral("").isNull());
    EXPECT_TRUE(ZStringLiteral("").isEmpty());
}

// Malformed input is never dropped and never fails the conversion: each rejected byte becomes one
// U+FFFD. The cut-off sequence E2 82 therefore gives two replacements after the "a", and a decoder
// that folds a truncated sequence into a single U+FFFD would break that row.
TEST(ZStringTest, Utf8RoundTripAndInvalidInput) {
    struct Row {
        std::string utf8;
        std::u16string utf16;
    } rows[] = {
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // surrogate
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},  // truncated
    };
    for (const Row &row : rows) EXPECT_EQ(ZString::fromUtf8(row.utf8).view(), row.utf16) << row.utf8;
    // The emoji takes two UTF-16 units, which must be joined again into one four-byte sequence on
    // the way back. The text after it shows that decoding resumes at the right byte.
    EXPECT_EQ(ZString::fromUtf8("\xF0\x9F\x98\x80 x").toUtf8(), "\xF0\x9F\x98\x80 x");
}

TEST(ZStringTest, InsertAndStartsWith) {
    ZString s = ZStringLiteral("ze/imports");
    // The string starts out on a literal's static data, so inserting has to give it storage of its
    // own first.
    s.insert(0, ZStringLiteral("/"));
    EXPECT_EQ(s.toUtf8(), "/ze/imports");
    EXPECT_TRUE(s.startsWith(u"/ze"));
    EXPECT_FALSE(s.startsWith(u"/zf"));
    // A position beyond the end is clamped: 99 in a text of 7 characters appends, with no padding.
    EXPECT_EQ(ZStringLiteral("imports").insert(99, ZStringLiteral("/")).toUtf8(), "imports/");
}

TEST(ZStringTest, HashDependsOnTextAndSeed) {
    EXPECT_EQ(zHash(ZStringLiteral("Button.dek"), 7), zHash(ZString::fromUtf8("Button.dek"), 7));
    // Hashes may collide in general, so this check and the next hold for these inputs only; a
    // changed hash function could need other samples.
    EXPECT_NE(zHash(ZStringLiteral("Button.dek"), 7), zHash(ZStringLiteral("Button.dek"), 8));
    EXPECT_NE(zHash(ZStringLiteral("Button.dek"), 7), zHash(ZStringLiteral("Button.del"), 7));
}

TEST(ZUrlTest, SchemeAndDecodedPath) {
    // Malformed escapes such as "%zz" and "%4" stay as literal text, the query and fragment are
    // cut off, and an empty authority ("//" before "/ze") vanishes. A scheme cannot begin with a
    // digit, so "1zrc:/x" is all path.
    struct Row {
        const char *url;
        const char *scheme;
        const char *path;
    } rows[] = {
        {"zrc:/ze/a.dek", "zrc", "/ze/a.dek"},
        {"zrc:ze/a.dek", "zrc", "ze/a.dek"},
        {"zrc:///ze/a.dek", "zrc", "/ze/a.dek"},
        {"file:/tmp/x", "file", "/tmp/x"},
        {"zrc:/ze/B%75tton.dek", "zrc", "/ze/Button.dek"},
        {"zrc:/ze/%e2%82%ac", "zrc", "/ze/\xE2\x82\xAC"},
        {"zrc:/ze/%zz", "zrc", "/ze/%zz"},
        {"zrc:/ze/%4", "zrc", "/ze/%4"},
        {"zrc:/ze/a.dek?x#y", "zrc", "/ze/a.dek"},
        {"/plain/path", "", "/plain/path"},
        {"1zrc:/x", "", "1zrc:/x"},
    };
    for (const Row &row : rows) {
        ZUrl url = ZUrl::fromUtf8(row.url);
        EXPECT_EQ(url.scheme().toUtf8(), row.scheme) << row.url;
        EXPECT_EQ(url.path().toUtf8(), row.path) << row.url;
    }
}

TEST(ZDirTest, CleanPath) {
    // A ".." removes the segment before it if there is one: in "a/../../b" the first cancels "a"
    // and the second is kept, giving "../b". At the root there is nothing above, so "/../a"
    // becomes "/a".
    struct Row {
        const char *in;
        const char *out;
    } rows[] = {
        {"/a//b/./c", "/a/b/c"}, {"/a/b/../c", "/a/c"}, {"/../a", "/a"}, {"a/../../b", "../b"},
        {"/", "/"},              {"", ""},              {"./", "."},     {"/a/b/", "/a/b"},
    };
    for (const Row &row : rows) EXPECT_EQ(ZDir::cleanPath(ZString::fromUtf8(row.in)).toUtf8(), row.out) << row.in;
}

// Paths that need no cleaning come back as the same string (no copy); the others are rebuilt,
// and a path that only looks clean at a glance ("a/.", "..", trailing "/") is not taken as clean.
TEST(ZDirTest, CleanPathHandsBackCleanPathsUnchangedAndRebuildsTheRest) {
    struct Row {
        const char *in;
        const char *out;
        // Only true is checked; a false row says nothing about whether the result shares its data.
        bool same; // the very string handed in
    } rows[] = {
        {"/ze/Button.dek", "/ze/Button.dek", true},
        {"Button.dek", "Button.dek", true},
        {"/", "/", true},
        {"a/b.c/d..e/.f", "a/b.c/d..e/.f", true}, // dots inside names are not segments
        {".", ".", false},
        {"..", "..", false},
        {"a/.", "a", false},
        {"a/..", ".", false},
        {"/a/b/", "/a/b", false},
        {"//a", "/a", false},
        {"/a/./b", "/a/b", false},
        {"../../a", "../../a", false},
    };
    for (const Row &row : rows) {
        // Kept in a variable so that its data outlives the call and the address comparison below
        // means something.
        ZString in = ZString::fromUtf8(row.in);
        ZString out = ZDir::cleanPath(in);
        EXPECT_EQ(out.toUtf8(), row.out) << row.in;
        if (row.same) {
            EXPECT_EQ(out.data(), in.data()) << row.in << " was copied";
        }
        // Cleaning is idempotent: a cleaned path is clean.
        EXPECT_EQ(ZDir::cleanPath(out).toUtf8(), row.out) << row.in;
    }
}

// The decoded path of a URL without escapes is its stored path itself; an escaped one is decoded
// (including escapes of '/', '.' and '%'), and the encoded form stays as written.
TEST(ZUrlTest, DecodedPathIsSharedWithoutEscapesAndDecodedWithThem) {
    // Decoding does not clean: "%2e%2e" yields "/ze/../x" with the dots still in it. After
    // decoding, an escaped slash looks like any separator, so only the encoded form tells
    // "a%2Fb.dek" from two segments.
    struct Row {
        const char *url;
        const char *decoded;
        const char *encoded;
    } rows[] = {
        {"zrc:/ze/Button.dek", "/ze/Button.dek", "/ze/Button.dek"},
        {"zrc:/ze/a%2Fb.dek", "/ze/a/b.dek", "/ze/a%2Fb.dek"},
        {"zrc:/ze/%2e%2e/x", "/ze/../x", "/ze/%2e%2e/x"},
        {"zrc:/ze/100%25", "/ze/100%", "/ze/100%25"},
        {"zrc:/ze/%41", "/ze/A", "/ze/%41"},
        {"zrc:/ze/%", "/ze/%", "/ze/%"},
        {"zrc:/ze/%4", "/ze/%4", "/ze/%4"},
    };
    for (const Row &row : rows) {
        ZUrl url = ZUrl::fromUtf8(row.url);
        EXPECT_EQ(url.path().toUtf8(), row.decoded) << row.url;
        EXPECT_EQ(url.path(ZUrl::FullyEncoded).toUtf8(), row.encoded) << row.url;
    }
    ZUrl plain = ZUrl::fromUtf8("zrc:/ze/Button.dek");
    // Equal text would not be enough here: both forms must point at the same characters, which
    // holds only while neither call builds a new string.
    EXPECT_EQ(plain.path().data(), plain.path(ZUrl::FullyEncoded).data()) << "an unescaped path was copied";
}

} // namespace
