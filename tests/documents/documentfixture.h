// One instance of a style document, loaded the way an application loads it: the module imported
// from the import path, the type resolved through dekdir, the unit and its binding table from the
// plugin's unit-cache hook. Every palette role of the root gets a colour of its own, so a colour
// read back names the role it came from.
#pragma once

#include "ze/dek/zdekengine.h"
#include "ze/tavo/ztavoitem.h"
#include "ze/zcolor.h"
#include "ze/zpalette.h"
#include "ze/zvariant.h"

#include "objecttree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docs {

inline constexpr char kModule[] = "ZeTavo.Controls.Ostel";

// The palette role whose colour `v` holds ("invalid" for an invalid or untyped value, "?" for a
// colour that is no role's).
std::string roleOf(const ZVariant &v);
ZColor roleColor(const char *role);
// Color.blend of two roles by `factor`, computed by the implementation module's own singleton.
ZColor blendOf(ZDekEngine &engine, const char *a, const char *b, double factor);
using zetest::enumValue;
using zetest::findByClass;
using zetest::objectOf;

struct Doc {
    ZDekEngine engine;
    ZObject *root = nullptr;
    std::string error;
    bool native;

    // `initial`: the root's required properties, as a view gives them.
    Doc(const char *type, bool native, const ZDekEngine::InitialProperties &initial = {});
    ~Doc();
    Doc(const Doc &) = delete;
    Doc &operator=(const Doc &) = delete;

    // A path of property names and child indexes: "background", "indicator/0", "contentItem/1".
    ZObject *at(const std::string &path) const;
    ZVariant get(const std::string &path, const char *property) const;
    double num(const std::string &path, const char *property) const;
    bool flag(const std::string &path, const char *property) const;
    std::string role(const std::string &path, const char *property) const { return roleOf(get(path, property)); }
    ZColor color(const std::string &path, const char *property) const;
    // An application's write to the root or to the object at `path`.
    void set(const char *property, const ZVariant &value) { set("", property, value); }
    void set(const std::string &path, const char *property, const ZVariant &value);
    // Member names read while the bindings of the object at `path` run once more.
    std::vector<std::string> membersRead(const std::string &path) { return membersRead(at(path)); }
    std::vector<std::string> membersRead(ZObject *object);
    // The same for names read by `kind` reads ("scope", "id", "member", ...).
    std::vector<std::string> namesRead(ZObject *object, const char *kind);
};

template <typename T> ZVariant v(const T &value) { return ZVariant::fromValue(value); }
inline ZVariant text(const char16_t *s) { return ZVariant::fromValue(ZString(std::u16string_view(s))); }
// A plain item owned by `owner` whose implicit size stands for a content or background term.
ZTavoItem *sizedItem(ZObject *owner, double width, double height);
ZVariant itemValue(ZTavoItem *item);
// Expectations of numbers as the script has them: not-a-number equals not-a-number, anything else
// exactly; the second also tells +0 from -0.
void expectSameNumber(double got, double want, const std::string &what = {});
void expectSameNumberAndSign(double got, double want, const std::string &what = {});

// Every document test runs twice: natively (with the binding tables) and interpreted (without
// them). A suite declared with ZE_DOCUMENT_SUITE(Suite) holds TEST_P(Suite, Name) tests that read
// their mode from `native`; each test's name ends in /Native or /Interpreted.
class DocumentModes : public ::testing::TestWithParam<bool> {
protected:
    const bool native = GetParam();
};
std::string modeName(const ::testing::TestParamInfo<bool> &info);

} // namespace docs

#define ZE_DOCUMENT_SUITE(Suite)                                                                       \
    using Suite = ::docs::DocumentModes;                                                               \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(true, false), ::docs::modeName)
