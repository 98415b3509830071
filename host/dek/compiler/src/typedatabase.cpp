#include "ze/dek/compiler/typedatabase.h"

#include <algorithm>
#include <map>
#include <set>

namespace ze::dek::compiler {

namespace {
// The class or the nearest base for which `match` holds, or null. A database from outside may
// describe a cycle of bases: each class is looked at once.
template <typename Match>
const TypeClass *findInBases(const TypeDatabase &db, const std::string &className, Match match) {
    std::set<std::string> seen;
    // The walk ends at a base name that findClass does not know. With A based on B and B on A, it
    // tests A, then B, then stops because A cannot be inserted again.
    for (const TypeClass *c = db.findClass(className); c && seen.insert(c->name).second; c = db.findClass(c->base))
        if (match(*c)) return c;
    return nullptr;
}

bool contains(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

const TypeProperty *TypeDatabase::findProperty(const std::string &className, const std::string &property) const {
    const TypeProperty *found = nullptr;
    // The walk yields only the class, so the lambda keeps the property itself. The nearest
    // declaration wins, and the pointer refers into the database's own class entry.
    findInBases(*this, className, [&](const TypeClass &c) {
        for (const TypeProperty &p : c.properties)
            if (p.name == property) {
                found = &p;
                return true;
            }
        return false;
    });
    return found;
}

const TypeClass *TypeDatabase::findEnumKey(const std::string &className, const std::string &key) const {
    return findInBases(*this, className, [&](const TypeClass &c) {
        return std::any_of(c.enums.begin(), c.enums.end(), [&](const TypeEnum &e) { return contains(e.keys, key); });
    });
}

bool TypeDatabase::hasMethod(const std::string &className, const std::string &method) const {
    return findInBases(*this, className, [&](const TypeClass &c) { return contains(c.methods, method); });
}

bool TypeDatabase::hasSignal(const std::string &className, const std::string &signal) const {
    return findInBases(*this, className, [&](const TypeClass &c) { return contains(c.signals, signal); });
}

bool TypeDatabase::inherits(const std::string &derived, const std::string &base) const {
    // A known class inherits itself; an unknown name inherits nothing, not even itself.
    return findInBases(*this, derived, [&](const TypeClass &c) { return c.name == base; });
}

// A module offers major.minor when it lists that major version with at least that minor.
bool versionListed(const std::vector<std::pair<int, int>> &listed, int major, int minor) {
    // An empty list places no restriction on the version.
    if (listed.empty()) return true;
    // With only 2.15 listed, 2.3 passes, while 2.16 and 3.0 fail. A negative minor asks about the
    // major version alone.
    for (auto [ma, mi] : listed)
        if (ma == major && (minor < 0 || mi >= minor)) return true;
    return false;
}

bool TableTypeDatabase::moduleVersionKnown(const std::string &uri, int major, int minor) const {
    auto v = versions_.find(uri);
    // An unlisted module also yields true, so this result does not prove that the module exists.
    return v == versions_.end() || versionListed(v->second, major, minor);
}

std::optional<TypeElement> TableTypeDatabase::element(const std::string &uri, const std::string &name) const {
    auto m = modules_.find(uri);
    if (m == modules_.end()) return std::nullopt;
    auto e = m->second.find(name);
    if (e == m->second.end()) return std::nullopt;
    return e->second;
}

const TypeClass *TableTypeDatabase::findClass(const std::string &className) const {
    auto c = classes_.find(className);
    return c == classes_.end() ? nullptr : &c->second;
}

namespace {
// Each kind's one spelling.
constexpr std::pair<HostType::Kind, std::string_view> kSpellings[] = {
    {HostType::Void, "void"},       {HostType::Double, "double"},   {HostType::Int, "int"},
    {HostType::Bool, "bool"},       {HostType::String, "ZString"},  {HostType::Url, "ZUrl"},
    {HostType::Color, "ZColor"},    {HostType::Variant, "ZVariant"}, {HostType::List, "ZDekList"},
    {HostType::Component, "ZDekComponent*"},
};
} // namespace

HostType::HostType(std::string_view spelling) {
    if (spelling.empty()) return;
    if (spelling == "real") spelling = "double"; // as a document may name it
    for (const auto &[k, text] : kSpellings)
        if (spelling == text) {
            kind = k;
            return;
        }
    const bool pointer = spelling.back() == '*';
    kind = pointer ? Object : Named;
    className = std::string(pointer ? spelling.substr(0, spelling.size() - 1) : spelling);
}

std::string HostType::spelling() const {
    switch (kind) {
    case Unknown: return {};
    case Object: return className + "*";
    case Named: return className;
    default:
        for (const auto &[k, text] : kSpellings)
            if (k == kind) return std::string(text);
        return {};
    }
}

std::string declaredTypeName(const std::string &declared) {
    static const std::map<std::string, std::string> names = {
        {"real", "double"},   {"double", "double"}, {"int", "int"},     {"bool", "bool"},
        {"string", "ZString"}, {"url", "ZUrl"},      {"var", "ZVariant"}, {"color", "ZColor"},
        {"font", "ZFont"},    {"Component", "ZDekComponent*"}, {"component", "ZDekComponent*"}};
    auto n = names.find(declared);
    // Names outside the table pass through unchanged, and matching is case-sensitive.
    return n == names.end() ? declared : n->second;
}

} // namespace ze::dek::compiler
