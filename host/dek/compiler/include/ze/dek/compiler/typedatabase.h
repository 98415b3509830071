// What the compiler knows of the types a document names: element names per module, classes with
// their bases, properties, enumerations and methods. The engine's database reads all of it from the
// host's meta-objects (zDekHostTypes()); tests plug in a TableTypeDatabase of their own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ze::dek::compiler {

// A host type as the compiler refers to it: one of the kinds a binding computes with, or a type
// named by its class (an object pointer, a value type, a type a document declares). Made from the
// host's spelling ("double", "ZTavoItem*", "ZFont"), which is read here only: back ends ask the
// kind and the class, never the text.
struct HostType {
    enum Kind : uint8_t {
        Unknown,   // not known: an untyped property, a list
        Void,      // a signal handler's result
        Double,
        Int,
        Bool,
        String,    // ZString
        Url,       // ZUrl
        Color,     // ZColor
        Variant,   // ZVariant: any value
        List,      // ZDekList
        Component, // ZDekComponent*
        Object,    // a pointer to an object of `className`
        Named,     // any other type, by its name in `className`: a value type, a document's type
    };
    Kind kind = Unknown;
    std::string className; // Object and Named

    HostType() = default;
    // From the host's spelling; implicit, as the type tables spell their types so.
    HostType(std::string_view spelling);
    HostType(const char *spelling) : HostType(std::string_view(spelling)) {}
    HostType(const std::string &spelling) : HostType(std::string_view(spelling)) {}

    // The host's spelling ("double", "ZTavoItem*"); empty when not known.
    std::string spelling() const;
    bool known() const noexcept { return kind != Unknown; }
    friend bool operator==(const HostType &, const HostType &) = default;
    friend std::ostream &operator<<(std::ostream &out, const HostType &t) { return out << t.spelling(); }
};

struct TypeProperty {
    std::string name;
    std::string typeName;    // the host type's name: "double", "ZColor", "ZTavoPalette*"; see type()
    std::string objectClass; // class of the value when it is an object or value type (groups)
    bool readOnly = false;
    // Derived classes compute it their own way: read through a pointer it is a variant.
    bool overridable = false;
    bool enumeration = false; // holds an enumeration's values (numbers, not names)

    HostType type() const { return HostType(typeName); }
};

struct TypeEnum {
    std::string name;
    std::vector<std::string> keys;
};

struct TypeClass {
    std::string name;
    std::string base; // empty for the root class
    std::vector<TypeProperty> properties;
    std::vector<TypeEnum> enums;
    std::vector<std::string> methods;
    std::vector<std::string> signals; // what `onName` handlers of the class can follow
    // Bindings of names the class does not declare are changes of other objects' properties
    // (PropertyChanges): they are kept for the engine and not checked against this class. The
    // host's database sets it for the classes whose meta-object (or a base's) says so.
    bool bindsOtherObjects = false;
};

struct TypeElement {
    std::string className;         // empty for attached-only elements
    std::string attachedClassName; // empty when the element has no attached type
    bool valueType = false;
};

class TypeDatabase {
public:
    virtual ~TypeDatabase() = default;
    // False when the module cannot be found or publishes no type information: names from it
    // are then taken on trust and their bindings left untyped.
    virtual bool moduleKnown(const std::string &uri) const = 0;
    virtual std::optional<TypeElement> element(const std::string &uri, const std::string &name) const = 0;
    virtual const TypeClass *findClass(const std::string &className) const = 0;
    // Whether the module offers version major.minor (minor < 0: any minor); true for modules
    // that list no versions.
    virtual bool moduleVersionKnown(const std::string &uri, int major, int minor) const {
        (void)uri, (void)major, (void)minor;
        return true;
    }

    // Searches the class, then its bases.
    const TypeProperty *findProperty(const std::string &className, const std::string &property) const;
    // The class (this one or a base) declaring the enumeration that has `key`; null when none.
    const TypeClass *findEnumKey(const std::string &className, const std::string &key) const;
    bool hasMethod(const std::string &className, const std::string &method) const;
    bool hasSignal(const std::string &className, const std::string &signal) const;
    // Whether `derived` is `base` or derives from it.
    bool inherits(const std::string &derived, const std::string &base) const;
};

// A database held as plain tables.
class TableTypeDatabase : public TypeDatabase {
public:
    void addModule(const std::string &uri) { modules_[uri]; }
    void addElement(const std::string &uri, const std::string &name, TypeElement e) { modules_[uri][name] = std::move(e); }
    void addClass(TypeClass c) { std::string n = c.name; classes_[n] = std::move(c); }
    void addModuleVersion(const std::string &uri, int major, int minor) { versions_[uri].push_back({major, minor}); }

    bool moduleKnown(const std::string &uri) const override { return modules_.count(uri) != 0; }
    std::optional<TypeElement> element(const std::string &uri, const std::string &name) const override;
    const TypeClass *findClass(const std::string &className) const override;
    bool moduleVersionKnown(const std::string &uri, int major, int minor) const override;

private:
    std::map<std::string, std::vector<std::pair<int, int>>> versions_;
    std::map<std::string, std::map<std::string, TypeElement>> modules_;
    std::map<std::string, TypeClass> classes_;
};

// Whether `listed` (major, minor pairs) offers major.minor: a listed major with at least that
// minor (minor < 0: any). An empty list offers every version.
bool versionListed(const std::vector<std::pair<int, int>> &listed, int major, int minor);

// The host type name of a property declared in a document ("real" -> "double", "var" ->
// "ZVariant", "Component" -> "ZDekComponent*"); the name itself for other types.
std::string declaredTypeName(const std::string &declared);

} // namespace ze::dek::compiler
