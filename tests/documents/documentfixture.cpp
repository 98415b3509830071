/*
 * Builds one control document per test and gives the tests ways to read, set and trace it.
 * Constructing a Doc imports the module, creates the root and repaints its palette with one known
 * colour per role, so that a colour read back later can be turned into a role name. The accessors
 * resolve a path from the root and record a test failure instead of crashing when an object is
 * missing or a value has the wrong type.
 */
#include "documentfixture.h"

#include "ze/dek/zdekmodule.h"
#include "ze/tavo/ztavopalette.h"
#include "ze/zmetaobject.h"
#include "ze/zmetatype.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace docs {
namespace {
struct RoleRow {
    ZPalette::ColorRole role;
    const char *name;
};
// The palette's definition list is expanded here, so each role is paired with its script name as a
// string.
const RoleRow roleRows[] = {
#define ZE_PALETTE_ROLE(Enum, script, value, def) {ZPalette::Enum, #script},
#include "ze/zpalette_roles.def"
#undef ZE_PALETTE_ROLE
};

// Far from every default colour and from each other, so that no role is mistaken for another.
ZColor distinctColor(ZPalette::ColorRole role) {
    // Role value 3 gives (43, 185, 61). All three channels stay within 0 to 255 up to role value
    // 26; at 27 red would be 259.
    int r = int(role);
    return ZColor(16 + r * 9, 200 - r * 5, 40 + r * 7);
}

void importModule() {
    // The static initialiser runs once per process, and since it returns true even after a failed
    // import, the import is not retried and only the first Doc reports it.
    static bool imported = [] {
        zAddImportPath(ZE_TEST_IMPORT_DIR);
        std::string error;
        EXPECT_NE(zImportModule(kModule, &error), nullptr) << error;
        return true;
    }();
    (void)imported;
}
} // namespace

ZColor roleColor(const char *role) {
    for (const RoleRow &r : roleRows)
        if (std::strcmp(r.name, role) == 0) return distinctColor(r.role);
    ADD_FAILURE() << "no palette role " << role;
    return {};
}

std::string roleOf(const ZVariant &value) {
    const ZColor *c = value.get<ZColor>();
    if (!c || !c->isValid()) return "invalid";
    for (const RoleRow &r : roleRows)
        if (*c == distinctColor(r.role)) return r.name;
    // The question mark keeps a colour that belongs to no role from equalling a role name, and
    // shows it in the failure message.
    return "?" + c->name();
}

// Calls the engine's own blend on the two role colours, so expected values follow that
// implementation instead of repeating its formula.
ZColor blendOf(ZDekEngine &engine, const char *a, const char *b, double factor) {
    ZObject *color = engine.singletonInstance("ZeTavo.Controls.impl", "Color", 6, 0);
    if (!color) {
        ADD_FAILURE() << "no Color singleton";
        return {};
    }
    const ZMetaMethodDecl *blend = color->metaObject()->findMethod("blend");
    if (!blend) {
        ADD_FAILURE() << "Color has no blend";
        return {};
    }
    ZColor result, first = roleColor(a), second = roleColor(b);
    // Slot 0 receives the result and the arguments follow in order, each passed by address.
    void *args[] = {&result, &first, &second, &factor};
    EXPECT_TRUE(blend->invoke(color, args));
    return result;
}

ZTavoItem *sizedItem(ZObject *owner, double width, double height) {
    auto *item = new ZTavoItem(owner);
    item->setProperty("implicitWidth", ZVariant::fromValue(width));
    item->setProperty("implicitHeight", ZVariant::fromValue(height));
    return item;
}

// The metatype describes a pointer, so the data passed is the address of the pointer, not the
// item.
ZVariant itemValue(ZTavoItem *item) { return ZVariant(ZMetaType(&ZTavoItem::pointerMetaType), &item); }

Doc::Doc(const char *type, bool nativeBindings, const ZDekEngine::InitialProperties &initial) : native(nativeBindings) {
    importModule();
    // Chosen before the root is created, so that its bindings are set up in the requested mode.
    engine.setUseBindingTables(native);
    root = engine.createType(kModule, type, &error, initial);
    if (!root) return;
    if (auto *palette = dynamic_cast<ZTavoPalette *>(objectOf(root->property("palette"))))
        for (const RoleRow &r : roleRows) palette->setColor(ZPalette::All, r.role, distinctColor(r.role));
    // Drops warnings from creation and repainting, so that a test sees only those it causes
    // itself.
    engine.takeWarnings();
}

// The destructor body runs before the members are destroyed, so the root goes while the engine
// still exists.
Doc::~Doc() { delete root; }

ZObject *Doc::at(const std::string &path) const {
    ZObject *o = zetest::objectAt(root, path);
    if (!o) ADD_FAILURE() << "no object at '" << path << "'";
    return o;
}

ZVariant Doc::get(const std::string &path, const char *property) const {
    ZObject *o = at(path);
    if (!o) return {};
    if (o->metaObject()->indexOfProperty(property) < 0) ADD_FAILURE() << path << " has no " << property;
    return o->property(property);
}

double Doc::num(const std::string &path, const char *property) const {
    ZVariant value = get(path, property);
    if (const double *d = value.get<double>()) return *d;
    // Integers are accepted too, which lets enumeration values be compared as numbers.
    if (const int *i = value.get<int>()) return *i;
    ADD_FAILURE() << path << "." << property << " is not a number: " << value.toDebugString();
    return 0;
}

bool Doc::flag(const std::string &path, const char *property) const {
    ZVariant value = get(path, property);
    const bool *b = value.get<bool>();
    if (!b) ADD_FAILURE() << path << "." << property << " is not a boolean: " << value.toDebugString();
    return b && *b;
}

ZColor Doc::color(const std::string &path, const char *property) const {
    return get(path, property).value<ZColor>();
}

void Doc::set(const std::string &path, const char *property, const ZVariant &value) {
    ZObject *o = at(path);
    if (o) {
        EXPECT_TRUE(engine.setPropertyValue(o, property, value)) << path << "." << property;
    }
}

std::vector<std::string> Doc::namesRead(ZObject *o, const char *kind) {
    std::vector<std::string> names;
    if (!o) return names;
    // Discards entries left by earlier lookups before recording starts.
    engine.takeLookupTrace();
    engine.setLookupTrace(true);
    engine.reevaluateBindings(o);
    engine.setLookupTrace(false);
    for (const ZDekEngine::TraceEntry &e : engine.takeLookupTrace())
        if (e.kind == kind) names.push_back(e.name);
    return names;
}

std::vector<std::string> Doc::membersRead(ZObject *o) { return namesRead(o, "member"); }

void expectSameNumber(double got, double want, const std::string &what) {
    // NaN compares unequal even to itself, so it needs its own branch.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << what << " is " << got;
    } else {
        EXPECT_EQ(got, want) << what;
    }
}

void expectSameNumberAndSign(double got, double want, const std::string &what) {
    expectSameNumber(got, want, what);
    if (!std::isnan(want)) {
        // 0.0 and -0.0 compare equal, so only the sign bit tells them apart; the sign of a NaN is
        // ignored.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << what << ": sign of " << got;
    }
}

std::string modeName(const ::testing::TestParamInfo<bool> &info) { return info.param ? "Native" : "Interpreted"; }

} // namespace docs
