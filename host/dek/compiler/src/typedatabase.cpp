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
