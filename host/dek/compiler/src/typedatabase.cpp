#include "ze/dek/compiler/typedatabase.h"

#include <map>
#include <set>

namespace ze::dek::compiler {

const TypeProperty *TypeDatabase::findProperty(const std::string &className, const std::string &property) const {
    std::set<std::string> seen; // a database from outside may describe a cycle of bases
    for (const TypeClass *c = findClass(className); c && seen.insert(c->name).second; c = findClass(c->base))
        for (const TypeProperty &p : c->properties)
            if (p.name == property) return &p;
    return nullptr;
}

const TypeClass *TypeDatabase::findEnumKey(const std::string &className, const std::string &key) const {
    std::set<std::string> seen;
    for (const TypeClass *c = findClass(className); c && seen.insert(c->name).second; c = findClass(c->base))
        for (const TypeEnum &e : c->enums)
            for (const std::string &k : e.keys)
                if (k == key) return c;
    return nullptr;
}

bool TypeDatabase::hasMethod(const std::string &className, const std::string &method) const {
    std::set<std::string> seen;
    for (const TypeClass *c = findClass(className); c && seen.insert(c->name).second; c = findClass(c->base))
        for (const std::string &m : c->methods)
            if (m == method) return true;
    return false;
}

bool TypeDatabase::hasSignal(const std::string &className, const std::string &signal) const {
    std::set<std::string> seen;
    for (const TypeClass *c = findClass(className); c && seen.insert(c->name).second; c = findClass(c->base))
        for (const std::string &s : c->signals)
            if (s == signal) return true;
    return false;
}

bool TypeDatabase::inherits(const std::string &derived, const std::string &base) const {
    std::set<std::string> seen;
    for (const TypeClass *c = findClass(derived); c && seen.insert(c->name).second; c = findClass(c->base))
        if (c->name == base) return true;
    return false;
}

// A module offers major.minor when it lists that major version with at least that minor.
bool versionListed(const std::vector<std::pair<int, int>> &listed, int major, int minor) {
    if (listed.empty()) return true;
    for (auto [ma, mi] : listed)
        if (ma == major && (minor < 0 || mi >= minor)) return true;
    return false;
}

bool TableTypeDatabase::moduleVersionKnown(const std::string &uri, int major, int minor) const {
    auto v = versions_.find(uri);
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

std::string declaredTypeName(const std::string &declared) {
    static const std::map<std::string, std::string> names = {
        {"real", "double"},   {"double", "double"}, {"int", "int"},     {"bool", "bool"},
        {"string", "ZString"}, {"url", "ZUrl"},      {"var", "ZVariant"}, {"color", "ZColor"},
        {"font", "ZFont"},    {"Component", "ZDekComponent*"}, {"component", "ZDekComponent*"}};
    auto n = names.find(declared);
    return n == names.end() ? declared : n->second;
}

} // namespace ze::dek::compiler
