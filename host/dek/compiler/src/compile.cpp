// The back end: walks a parsed document, resolves its type names against the type database,
// lays out its declarative part and generates bytecode for every script binding.
//
// Instruction selection, which fixes what lands in the constant table:
// - a number loaded for immediate use (an operand on the right, a branch of ?:, a return value)
//   is an immediate when it is an int32 (and not -0); any other number is a double constant;
// - a number kept for later (the left operand of a binary operator, a call argument) always goes
//   to the constant table, in the integer form when it is an int32 and the double form otherwise;
// - number bindings are constants in the double form, registered while the objects are laid out,
//   so they precede every constant of the bytecode.
// Every occurrence of a name is a lookup of its own: the first name of a chain is a context
// lookup, every further name a member lookup, and a method's name is looked up after its
// arguments, marked as a call.
#include "ze/dek/compiler/compile.h"

#include "ze/dek/compiler/typedatabase.h"
#include "ze/dek/unit/unitbuilder.h"
#include "ze/zfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace ze::dek::compiler {
namespace {

using namespace ::dek::unit;

constexpr unsigned kMaxDocumentTypeDepth = 16;   // documents naming documents naming documents...
constexpr size_t kMaxDocumentTypeSource = size_t(4) << 20;

uint32_t loc(Location l) { return makeLocation(l.line, l.column); }

bool isInt32(double v) {
    return v >= -2147483648.0 && v <= 2147483647.0 && v == std::floor(v) && !(v == 0 && std::signbit(v));
}

std::string directoryOf(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string joinPath(const std::string &owner, const std::string &member) {
    return owner.empty() ? member : owner + "." + member;
}

bool isObjectType(const std::string &hostType) { return !hostType.empty() && hostType.back() == '*'; }

// Whether the engine can set a constant of `kind` on a property of `hostType` at load, as its
// conversions allow. Types those conversions do not name are left to the engine.
bool constantFits(ValueKind kind, const std::string &hostType, bool enumeration) {
    const bool number = kind == ValueKind::Number || kind == ValueKind::Boolean;
    if (hostType == "double" || hostType == "int" || enumeration) return number;
    if (hostType == "ZUrl" || hostType == "ZColor") return kind == ValueKind::String;
    return !isObjectType(hostType);
}

// A property a list value can be given to: one that holds any value, or lists.
bool holdsListValues(const std::string &hostType) { return hostType == "ZVariant" || hostType == "ZDekList"; }

// Whether a property of `hostType` can hold an object at all: not a plain value.
bool holdsObjects(const std::string &hostType, bool enumeration) {
    static const std::set<std::string> values = {"double", "int", "bool", "ZString", "ZUrl", "ZColor"};
    return !enumeration && !values.count(hostType);
}


// The document types of the module's own documents, by name, resolved by parsing their sources.
struct DocumentTypes {
    std::vector<std::string> directories;
    std::map<std::string, std::optional<TypeElement>> cache;
    // The properties each document's root declares, its own and those of the documents it derives from.
    std::map<std::string, std::set<std::string>> properties;
    std::set<std::string> inProgress;
};

class Generator {
public:
    Generator(const Document &doc, const CompileOptions &options, const TypeDatabase &types, DocumentTypes &docTypes,
              unsigned depth)
        : doc_(doc), options_(options), types_(types), docTypes_(docTypes), depth_(depth) {}

    std::vector<Diagnostic> diagnostics;

    // The element of the document's root object, for documents naming this one as a type.
    std::optional<TypeElement> rootElement() {
        if (!doc_.root) return std::nullopt;
        ResolvedType r = resolveType(doc_.root->typeName, doc_.root->loc, /*report=*/false);
        if (!r.found) return std::nullopt;
        return r.element;
    }

    // The properties the root declares, with those of the document it derives from.
    std::set<std::string> rootProperties();

    std::optional<CompiledDocument> run();

private:
    struct ObjectState {
        std::string className; // empty: not known to the type database (bindings not checked)
        std::string resolvedClass; // what the type name resolved to, described or not
        std::map<std::string, std::string> declaredTypes; // declared property -> host type
        std::string path; // see LaidOutObject::path
        std::vector<ZDekBinding> source; // source order
        std::set<std::string> declared;
        std::string document; // the module document it is an instance of, if any
        const std::set<std::string> *documentProperties = nullptr; // that document's
        std::map<std::string, uint32_t> groups;   // group name -> object
        std::map<std::string, uint32_t> attached; // attached type -> object
        std::map<std::string, Location> bound;    // property -> where it is bound
        // The object whose names a binding written here sees unqualified: itself, or for a
        // group or attached object the nearest object that is neither.
        uint32_t scope = 0;
        // The component the object belongs to: its root's index, or -1 for the document itself.
        int64_t component = -1;
    };
    struct PendingFunction {
        uint32_t object;
        size_t binding; // in the object's source order
        const Value *value;
        std::string propertyName;
        std::string resultType;
        Location loc;
    };
    struct LookupRecord {
        std::string name;
        LookupKind kind;
        bool call;
        std::string attachedClass;
        bool id = false;
    };
    struct FunctionState {
        ZDekFunctionBuilder *f = nullptr;
        uint32_t scopeObject = 0;
        std::vector<std::vector<std::pair<std::string, uint16_t>>> scopes;
        uint16_t nextLocal = 0;
        bool typed = true;
        std::string untypedWhy; // the first reason it is not typed
        std::vector<LookupRecord> lookups;
    };

    static void untyped(FunctionState &fs, std::string why) {
        if (fs.typed) fs.untypedWhy = std::move(why);
        fs.typed = false;
    }
    void error(Location l, std::string message) {
        diagnostics.push_back({options_.fileName, l, std::move(message)});
    }

    // ---- types ----
    ResolvedType resolveType(const std::string &name, Location where, bool report);
    std::optional<TypeElement> documentType(const std::string &name);
    // An inline component of the document: the element its root is built from, and the
    // properties it declares (with those of an inline component it derives from).
    struct InlineType {
        TypeElement element;
        std::map<std::string, std::string> declared;
    };
    const InlineType *inlineType(const std::string &name);
    void addInheritedDeclarations(uint32_t object, const std::string &typeName);
    const TypeProperty *property(uint32_t object, const std::string &name) {
        const std::string &cls = objects_[object].className;
        return cls.empty() ? nullptr : types_.findProperty(cls, name);
    }
    bool checkProperty(uint32_t object, const Name &name);
    // Refuses what the engine would refuse at load: a handler of a signal the object lacks, an
    // object the property cannot hold.
    void checkHandler(uint32_t object, const Name &name);
    void checkObjectValue(const Name &name, uint32_t child, const std::string &hostType, bool enumeration,
                          Location where);

    // ---- declarative part ----
    uint32_t walkObject(const Object &o, uint16_t flags, const ResolvedType &type, const std::string &path);
    uint32_t newObject(uint32_t typeName, Location l, uint16_t flags, std::string className, std::string path) {
        uint32_t i = b_.addObject(typeName, loc(l));
        b_.object(i).flags = flags;
        objects_.push_back({});
        objects_.back().scope = i;
        objects_.back().component = currentComponent_;
        objects_.back().resolvedClass = className;
        objects_.back().path = std::move(path);
        // A class the database does not describe cannot check the object's bindings.
        if (!className.empty() && types_.findClass(className)) objects_.back().className = std::move(className);
        return i;
    }
    // An instance of a module document has the properties that document declares.
    void adoptDocumentProperties(uint32_t object, const ResolvedType &type) {
        auto p = docTypes_.properties.find(type.document);
        if (type.document.empty() || p == docTypes_.properties.end()) return;
        objects_[object].document = type.document;
        objects_[object].documentProperties = &p->second;
    }
    uint32_t groupObject(uint32_t object, const Name &name, uint16_t flags);
    uint32_t attachedObject(uint32_t object, const Binding &binding, uint16_t flags);
    void walkMembers(uint32_t object, const std::vector<Member> &members, uint16_t flags);
    void walkBinding(uint32_t object, const Binding &binding, uint16_t flags);
    template <typename MakeOwner>
    void bindObjectFirst(const Binding &binding, const std::string &ownerName, const Name &member, uint16_t flags,
                         const std::string &memberType, const std::string &path, MakeOwner makeOwner);
    // Binds path[from..] of `binding` on `object`.
    void bindPath(uint32_t object, const Binding &binding, size_t from, uint16_t flags);
    void bindValue(uint32_t object, const Name &name, const Value &value, uint16_t bindingFlags, uint16_t objectFlags,
                   std::string resultType, bool handler);
    void addBinding(uint32_t object, ZDekBinding b) { objects_[object].source.push_back(b); }
    // A property is bound once in an object: false (and the error, naming both places) for a
    // second binding.
    bool claimBinding(uint32_t object, const Name &name) {
        auto [first, fresh] = objects_[object].bound.emplace(name.text, name.loc);
        if (!fresh) error(name.loc, "property '" + name.text + "' is bound twice" + firstAt("bound", first->second));
        return fresh;
    }

    // ---- bytecode ----
    CompiledFunction compileFunction(const PendingFunction &p, uint32_t index);
    void expr(FunctionState &fs, const Expr &e);
    void keptExpr(FunctionState &fs, const Expr &e); // a value kept for later: literals to constants
    void binaryStep(FunctionState &fs, const Expr &e);
    void loadNumber(FunctionState &fs, double v);
    void lookup(FunctionState &fs, LookupKind kind, const std::string &name, int argc = -1);
    void statement(FunctionState &fs, const Stmt &s, uint32_t &statementNumber);
    std::optional<uint16_t> findLocal(const FunctionState &fs, const std::string &name) const;
    bool nameIsTyped(const FunctionState &fs, const std::string &name);
    // Lays out an object given to a property of type `propertyType` (a component when it is one).
    uint32_t walkValueObject(const Object &value, uint16_t flags, const std::string &propertyType,
                             const std::string &path);
    // Whether `name` is an id that a binding of the function's scope sees.
    bool idVisible(const FunctionState &fs, const std::string &name) const;
    std::string ownTypeName() const; // the document's file name without ".dek"
    // A declared property's type as written, as the host names it ("real" -> "double",
    // "Item" -> "ZTavoItem*").
    std::string declaredHostType(const std::string &typeName);

    const Document &doc_;
    const CompileOptions &options_;
    const TypeDatabase &types_;
    DocumentTypes &docTypes_;
    unsigned depth_;
    ZDekUnitBuilder b_;
    std::vector<ObjectState> objects_;
    std::vector<PendingFunction> pending_;
    std::map<std::string, Location> ids_;
    std::map<std::string, uint32_t> idObjects_;
    // Components: the one whose objects are being laid out, and the component of each id.
    int64_t currentComponent_ = -1;
    std::map<std::string, int64_t> idComponents_;
    // The roots of inline components: a type of their own, whose code sees none of the ids
    // around it (its own names then resolve on its objects).
    std::set<int64_t> inlineComponents_;
    // The document's inline components by name, and what each resolves to (none while it is
    // being resolved: a component deriving from itself resolves to nothing).
    std::map<std::string, const InlineComponent *> inlineDecls_;
    std::map<std::string, std::optional<InlineType>> inlineTypes_;
};

// ---------------------------------------------------------------------------------------------
// Types

std::optional<TypeElement> Generator::documentType(const std::string &name) {
    auto cached = docTypes_.cache.find(name);
    if (cached != docTypes_.cache.end()) return cached->second;
    if (depth_ >= kMaxDocumentTypeDepth || docTypes_.inProgress.count(name)) return std::nullopt;
    std::optional<TypeElement> result;
    for (const std::string &dir : docTypes_.directories) {
        std::string path = (dir.empty() ? std::string() : dir + "/") + name + ".dek";
        std::optional<std::string> source = options_.readSource
                                                ? options_.readSource(path)
                                                : zReadFile(path, nullptr, kMaxDocumentTypeSource);
        if (source && source->size() > kMaxDocumentTypeSource) source.reset();
        if (!source) continue;
        ParseResult parsed = parseDocument(*source, path);
        if (parsed.ok()) {
            docTypes_.inProgress.insert(name);
            CompileOptions nested = options_;
            nested.fileName = path;
            Generator g(*parsed.document, nested, types_, docTypes_, depth_ + 1);
            result = g.rootElement();
            if (result) docTypes_.properties[name] = g.rootProperties();
            docTypes_.inProgress.erase(name);
        }
        break;
    }
    docTypes_.cache[name] = result;
    return result;
}

std::set<std::string> Generator::rootProperties() {
    std::set<std::string> names;
    if (!doc_.root) return names;
    for (const Member &m : doc_.root->members)
        if (auto *p = std::get_if<PropertyDecl>(&m)) names.insert(p->name.text);
    ResolvedType base = resolveType(doc_.root->typeName, doc_.root->loc, /*report=*/false);
    if (auto inherited = docTypes_.properties.find(base.document);
        !base.document.empty() && inherited != docTypes_.properties.end())
        names.insert(inherited->second.begin(), inherited->second.end());
    return names;
}

ResolvedType Generator::resolveType(const std::string &name, Location where, bool report) {
    ResolvedType r = resolveTypeName(
        doc_.imports, types_, name, [&](const std::string &n) { return documentType(n); },
        [&](const std::string &n) -> std::optional<TypeElement> {
            if (const InlineType *t = inlineType(n)) return t->element;
            return std::nullopt;
        });
    if (!r.found && report) error(where, r.error);
    return r;
}

const Generator::InlineType *Generator::inlineType(const std::string &name) {
    auto decl = inlineDecls_.find(name);
    if (decl == inlineDecls_.end()) return nullptr;
    if (auto known = inlineTypes_.find(name); known != inlineTypes_.end()) return known->second ? &*known->second : nullptr;
    inlineTypes_[name] = std::nullopt;
    const Object &root = *decl->second->root;
    ResolvedType base = resolveType(root.typeName, root.loc, /*report=*/false);
    if (!base.found || base.trusted) return nullptr;
    InlineType t{base.element, {}};
    if (const InlineType *inherited = inlineType(root.typeName)) t.declared = inherited->declared;
    for (const Member &m : root.members)
        if (auto *p = std::get_if<PropertyDecl>(&m))
            t.declared[p->name.text] = p->isList ? std::string() : declaredTypeName(p->typeName);
    inlineTypes_[name] = std::move(t);
    return &*inlineTypes_[name];
}

// An object of an inline component's type has the properties the component declares.
void Generator::addInheritedDeclarations(uint32_t object, const std::string &typeName) {
    const InlineType *t = inlineType(typeName);
    if (!t) return;
    for (const auto &[name, type] : t->declared) {
        objects_[object].declared.insert(name);
        objects_[object].declaredTypes.emplace(name, type);
    }
}

bool Generator::checkProperty(uint32_t object, const Name &name) {
    const ObjectState &o = objects_[object];
    if (o.className.empty() || o.declared.count(name.text) || property(object, name.text)) return true;
    if (o.documentProperties && o.documentProperties->count(name.text)) return true;
    if (const TypeClass *c = types_.findClass(o.className); c && c->bindsOtherObjects) return true;
    error(name.loc, "unknown property '" + name.text + "' of " + o.className);
    return false;
}

void Generator::checkHandler(uint32_t object, const Name &name) {
    const ObjectState &o = objects_[object];
    const std::string &n = name.text;
    if (o.className.empty() || n.size() < 3 || n[2] < 'A' || n[2] > 'Z' || property(object, n)) return;
    if (const TypeClass *c = types_.findClass(o.className); !c || c->bindsOtherObjects) return;
    const std::string signal = char(n[2] - 'A' + 'a') + n.substr(3);
    // `onWidthChanged`: the change of a property the object has.
    constexpr std::string_view kChanged = "Changed";
    if (signal.size() > kChanged.size() && signal.ends_with(kChanged)) {
        const std::string changed = signal.substr(0, signal.size() - kChanged.size());
        if (o.declared.count(changed) || property(object, changed) ||
            (o.documentProperties && o.documentProperties->count(changed)))
            return;
    }
    if (!types_.hasSignal(o.className, signal))
        error(name.loc, "no signal \"" + signal + "\" for " + n + " on " + o.className);
}

void Generator::checkObjectValue(const Name &name, uint32_t child, const std::string &hostType, bool enumeration,
                                 Location where) {
    const std::string &cls = objects_[child].className;
    bool fits = holdsObjects(hostType, enumeration);
    if (fits && isObjectType(hostType) && hostType != "ZDekComponent*" && !cls.empty()) {
        // An object pointer takes objects of its class and the classes derived from it.
        const std::string wanted = hostType.substr(0, hostType.size() - 1);
        fits = !types_.findClass(wanted) || types_.inherits(cls, wanted);
    }
    if (!fits)
        error(where, "cannot assign " + (cls.empty() ? std::string("an object") : cls) + " to " + name.text + " (" +
                         hostType + ")");
}

// ---------------------------------------------------------------------------------------------
// Declarative part

uint32_t Generator::walkObject(const Object &o, uint16_t flags, const ResolvedType &type, const std::string &path) {
    // Below the root, an object with an id is found by its id.
    uint32_t index = newObject(b_.string(o.typeName), o.loc, flags, type.className(), o.id && !path.empty() ? o.id->text : path);
    adoptDocumentProperties(index, type);
    if (o.id) {
        b_.object(index).id = b_.string(o.id->text);
        b_.object(index).idLocation = loc(o.id->loc);
        idComponents_[o.id->text] = currentComponent_;
        idObjects_[o.id->text] = index;
    }
    addInheritedDeclarations(index, o.typeName);
    walkMembers(index, o.members, flags);
    return index;
}

void Generator::walkMembers(uint32_t object, const std::vector<Member> &members, uint16_t flags) {
    // Declared properties count for every binding of the object, wherever they are written.
    for (const Member &m : members)
        if (auto *p = std::get_if<PropertyDecl>(&m)) {
            objects_[object].declared.insert(p->name.text);
            objects_[object].declaredTypes[p->name.text] = p->isList ? std::string() : declaredTypeName(p->typeName);
        }
    const PropertyDecl *defaultDecl = nullptr;
    for (const Member &m : members) {
        if (auto *p = std::get_if<PropertyDecl>(&m)) {
            if (p->isDefault && defaultDecl)
                error(p->loc, "a second default property '" + p->name.text + "': the default property is '" +
                                  defaultDecl->name.text + "'");
            if (p->isDefault) defaultDecl = p;
            // One property per name: the engine refuses a declaration of a name the type has.
            const ObjectState &o = objects_[object];
            if (o.documentProperties && o.documentProperties->count(p->name.text))
                error(p->name.loc, "property '" + p->name.text + "' is already declared by " + o.document);
            else if (property(object, p->name.text))
                error(p->name.loc, "property '" + p->name.text + "' is already declared by " + o.className);
            uint32_t name = b_.string(p->name.text);
            static const std::map<std::string, CommonType> common = {
                {"var", CommonType::Var}, {"int", CommonType::Int}, {"bool", CommonType::Bool},
                {"real", CommonType::Real}, {"string", CommonType::String}};
            uint32_t word;
            auto c = common.find(p->typeName);
            if (c != common.end()) {
                word = commonTypeWord(c->second);
            } else {
                static const std::set<std::string> valueTypes = {"color", "url", "font", "date", "point", "size",
                                                                 "rect", "double", "list", "component"};
                if (!valueTypes.count(p->typeName)) resolveType(p->typeName, p->typeLoc, true);
                word = namedTypeWord(b_.string(p->typeName));
            }
            if (p->isRequired) word |= kTypeRequired;
            if (p->isList) word |= kTypeList;
            if (p->isReadonly) word |= kTypeReadOnly;
            ZDekObject &rec = b_.object(object);
            if (p->isDefault) rec.defaultProperty = int32_t(rec.properties.size());
            b_.addProperty(object, name, word, loc(p->loc));
            if (p->initializer)
                bindValue(object, p->name, *p->initializer, p->isReadonly ? kBindingReadOnlyInitializer : 0, flags,
                          p->isList ? std::string() : declaredHostType(p->typeName), false);
        } else if (auto *c = std::get_if<Child>(&m)) {
            ResolvedType t = resolveType(c->object->typeName, c->object->loc, true);
            uint32_t child = walkObject(*c->object, flags, t, joinPath(objects_[object].path, c->object->typeName));
            addBinding(object, {0, BindingKind::Object, 0, child, 0, loc(c->object->loc), loc(c->object->loc)});
        } else if (auto *ic = std::get_if<InlineComponent>(&m)) {
            ResolvedType t = resolveType(ic->root->typeName, ic->root->loc, true);
            uint16_t icFlags = flags | kObjectInlineComponentRoot | kObjectInInlineComponent;
            int64_t outerComponent = currentComponent_;
            currentComponent_ = int64_t(b_.objectCount());
            inlineComponents_.insert(currentComponent_);
            uint32_t root = newObject(b_.string(ic->root->typeName), ic->root->loc, icFlags, t.className(), ic->name.text);
            adoptDocumentProperties(root, t);
            if (ic->root->id) {
                b_.object(root).id = b_.string(ic->root->id->text);
                b_.object(root).idLocation = loc(ic->root->id->loc);
                idObjects_[ic->root->id->text] = root;
            }
            addInheritedDeclarations(root, ic->root->typeName);
            if (ic->root->id) idComponents_[ic->root->id->text] = currentComponent_;
            walkMembers(root, ic->root->members, flags | kObjectInInlineComponent);
            currentComponent_ = outerComponent;
            b_.addInlineComponent(object, root, b_.string(ic->name.text), loc(ic->loc));
        } else if (auto *bd = std::get_if<Binding>(&m)) {
            walkBinding(object, *bd, flags);
        }
    }
}

uint32_t Generator::groupObject(uint32_t object, const Name &name, uint16_t flags) {
    auto found = objects_[object].groups.find(name.text);
    if (found != objects_[object].groups.end()) return found->second;
    std::string cls;
    if (const TypeProperty *p = property(object, name.text)) {
        cls = p->objectClass;
        if (cls.empty() && !isObjectType(p->typeName) && !objects_[object].declared.count(name.text))
            error(name.loc, "'" + name.text + "' (" + p->typeName + ") has no properties to bind");
    }
    uint32_t nameIndex = b_.string(name.text);
    uint32_t group = newObject(0, name.loc, flags, cls, joinPath(objects_[object].path, name.text));
    objects_[group].scope = objects_[object].scope;
    objects_[object].groups[name.text] = group;
    addBinding(object, {nameIndex, BindingKind::GroupProperty, 0, group, 0, loc(name.loc), loc(name.loc)});
    return group;
}

uint32_t Generator::attachedObject(uint32_t object, const Binding &binding, uint16_t flags) {
    std::string typeName = binding.attachedTypeName();
    auto found = objects_[object].attached.find(typeName);
    if (found != objects_[object].attached.end()) return found->second;
    ResolvedType t = resolveType(typeName, binding.path.front().loc, true);
    std::string cls;
    if (t.found && !t.trusted) {
        cls = t.element.attachedClassName;
        if (cls.empty()) error(binding.path.front().loc, "'" + typeName + "' has no attached properties");
    }
    uint32_t nameIndex = b_.string(typeName);
    uint32_t attached = newObject(nameIndex, binding.path.front().loc, flags, cls, joinPath(objects_[object].path, typeName));
    objects_[attached].scope = objects_[object].scope;
    objects_[object].attached[typeName] = attached;
    Location l = binding.path.front().loc;
    addBinding(object, {nameIndex, BindingKind::AttachedProperty, 0, attached, 0, loc(l), loc(l)});
    return attached;
}

// `owner.member: Type {}` where the group or attached object `owner` is met for the first time:
// the object is walked first and `makeOwner` numbers the owner after it. The strings are
// interned in the order the plain path interns them. `memberType` is what the member holds.
template <typename MakeOwner>
void Generator::bindObjectFirst(const Binding &binding, const std::string &ownerName, const Name &member,
                                uint16_t flags, const std::string &memberType, const std::string &path,
                                MakeOwner makeOwner) {
    b_.string(ownerName);
    uint32_t memberName = b_.string(member.text);
    const Object &value = *binding.value.object;
    uint32_t child = walkValueObject(value, flags, memberType, path);
    uint32_t owner = makeOwner();
    if (checkProperty(owner, member))
        if (const TypeProperty *p = property(owner, member.text); p && !binding.isOnAssignment)
            checkObjectValue(member, child, p->typeName, p->enumeration, value.loc);
    if (!binding.isOnAssignment && !claimBinding(owner, member)) return;
    addBinding(owner, {memberName, BindingKind::Object, uint16_t(binding.isOnAssignment ? kBindingOnAssignment : 0), child,
                       0, loc(member.loc), loc(value.loc)});
}

uint32_t Generator::walkValueObject(const Object &value, uint16_t flags, const std::string &propertyType,
                                    const std::string &path) {
    ResolvedType t = resolveType(value.typeName, value.loc, true);
    // An object given to a component-typed property (a delegate) is a component of its own.
    int64_t outerComponent = currentComponent_;
    if (propertyType == "ZDekComponent*") currentComponent_ = int64_t(b_.objectCount());
    uint32_t index = walkObject(value, flags, t, path);
    currentComponent_ = outerComponent;
    return index;
}

void Generator::walkBinding(uint32_t object, const Binding &binding, uint16_t flags) {
    if (binding.path.empty()) return;
    if (binding.attachedPrefix > 0) {
        if (binding.attachedPrefix >= binding.path.size()) {
            error(binding.path.front().loc, "expected a property after '" + binding.fullPath() + "'");
            return;
        }
        // An attached group first met with an object binding (`T.ScrollIndicator.vertical:
        // ScrollIndicator {}`) is numbered after that object, as a group is.
        if (binding.attachedPrefix + 1 == binding.path.size() && !binding.isSignalHandler &&
            binding.value.kind == ValueKind::Object && binding.value.object &&
            !objects_[object].attached.count(binding.attachedTypeName())) {
            // The attached class says what the member holds (a component: `TableView.editDelegate`).
            const Name &member = binding.path[binding.attachedPrefix];
            std::string memberType;
            ResolvedType at = resolveType(binding.attachedTypeName(), {}, /*report=*/false);
            if (at.found && !at.trusted && !at.element.attachedClassName.empty())
                if (const TypeProperty *p = types_.findProperty(at.element.attachedClassName, member.text))
                    memberType = p->typeName;
            bindObjectFirst(binding, binding.attachedTypeName(), member, flags, memberType,
                            joinPath(objects_[object].path, binding.fullPath()),
                            [&] { return attachedObject(object, binding, flags); });
            return;
        }
        uint32_t attached = attachedObject(object, binding, flags);
        bindPath(attached, binding, binding.attachedPrefix, flags);
        return;
    }
    bindPath(object, binding, 0, flags);
}

void Generator::bindPath(uint32_t object, const Binding &binding, size_t from, uint16_t flags) {
    const Name &name = binding.path[from];
    bool last = from + 1 == binding.path.size();
    bool handler = last && binding.isSignalHandler;
    if (!handler) checkProperty(object, name);
    else checkHandler(object, name);
    if (!last) {
        // A group first met with an object binding (`first.handle: Rectangle {}`) is numbered
        // after that object.
        const Name &member = binding.path[from + 1];
        if (from + 2 == binding.path.size() && !binding.isSignalHandler && binding.value.kind == ValueKind::Object &&
            binding.value.object && !objects_[object].groups.count(name.text)) {
            std::string memberType;
            if (const TypeProperty *g = property(object, name.text); g && !g->objectClass.empty())
                if (const TypeProperty *p = types_.findProperty(g->objectClass, member.text)) memberType = p->typeName;
            bindObjectFirst(binding, name.text, member, flags, memberType,
                            joinPath(objects_[object].path, name.text + "." + member.text),
                            [&] { return groupObject(object, name, flags); });
            return;
        }
        bindPath(groupObject(object, name, flags), binding, from + 1, flags);
        return;
    }
    if (binding.value.kind == ValueKind::Group && binding.value.object) {
        uint32_t group = groupObject(object, name, flags);
        walkMembers(group, binding.value.object->members, flags);
        return;
    }
    std::string resultType = handler ? "void" : "";
    if (!handler) {
        if (const TypeProperty *p = property(object, name.text)) resultType = p->typeName;
        // A property its inline component declares, as the declaration types it.
        else if (auto d = objects_[object].declaredTypes.find(name.text); d != objects_[object].declaredTypes.end())
            resultType = d->second.empty() ? std::string() : declaredHostType(d->second);
    }
    bindValue(object, name, binding.value, binding.isOnAssignment ? kBindingOnAssignment : 0, flags, resultType,
              handler);
}

void Generator::bindValue(uint32_t object, const Name &name, const Value &value, uint16_t bindingFlags,
                          uint16_t objectFlags, std::string resultType, bool handler) {
    uint32_t nameIndex = b_.string(name.text);
    if (value.kind != ValueKind::Group && !(bindingFlags & kBindingOnAssignment) && !claimBinding(object, name)) return;
    ZDekBinding rec{nameIndex, BindingKind::Invalid, bindingFlags, 0, 0, loc(name.loc), loc(value.loc)};
    const TypeProperty *described = handler ? nullptr : property(object, name.text);
    const bool enumeration = described && described->enumeration && described->typeName == resultType;
    if ((value.kind == ValueKind::Number || value.kind == ValueKind::Boolean || value.kind == ValueKind::String) &&
        !constantFits(value.kind, resultType, enumeration))
        error(value.loc, "cannot assign this value to " + name.text + " (" + resultType + ")");
    if (value.kind == ValueKind::Script && value.expr && value.expr->kind == ExprKind::Array && !resultType.empty() &&
        !holdsListValues(resultType))
        error(value.loc, "cannot assign a list to " + name.text + " (" + resultType + ")");
    switch (value.kind) {
    case ValueKind::Number:
        rec.kind = BindingKind::Number;
        rec.value = b_.constantDouble(value.number);
        break;
    case ValueKind::Boolean:
        rec.kind = BindingKind::Boolean;
        rec.value = value.boolean ? 1 : 0;
        break;
    case ValueKind::String:
        rec.kind = BindingKind::String;
        rec.stringIndex = b_.string(std::u16string_view(value.string16));
        break;
    case ValueKind::Script:
    case ValueKind::Block:
        if (value.kind == ValueKind::Script && !value.expr) {
            error(value.loc, "expected an expression");
            return;
        }
        rec.kind = BindingKind::Script;
        pending_.push_back({object, objects_[object].source.size(), &value, name.text, std::move(resultType),
                            name.loc});
        break;
    case ValueKind::Object: {
        if (!value.object) return;
        rec.kind = BindingKind::Object;
        rec.value = walkValueObject(*value.object, objectFlags, resultType, joinPath(objects_[object].path, name.text));
        rec.valueLocation = loc(value.object->loc);
        if (!(bindingFlags & kBindingOnAssignment))
            checkObjectValue(name, rec.value, resultType, enumeration, value.object->loc);
        break;
    }
    case ValueKind::Group:
        return; // handled by bindPath
    case ValueKind::List: {
        // `[]` given to a property that holds any value is an empty list value; otherwise it is
        // an empty list of objects, which makes no binding.
        if (value.items.empty() && value.expr && holdsListValues(resultType)) {
            rec.kind = BindingKind::Script;
            pending_.push_back({object, objects_[object].source.size(), &value, name.text, std::move(resultType),
                                name.loc});
            break;
        }
        // The items' objects are built from the last item to the first (the unit's object table
        // numbers them so) and stored in source order.
        std::vector<uint32_t> children(value.items.size());
        for (size_t i = value.items.size(); i-- > 0;) {
            const Object &item = *value.items[i].object;
            ResolvedType t = resolveType(item.typeName, item.loc, true);
            children[i] = walkObject(item, objectFlags, t,
                                     joinPath(objects_[object].path, name.text + "[" + std::to_string(i) + "]"));
        }
        // Every item sits at the list's location; only its value location is its own.
        for (size_t i = 0; i < value.items.size(); ++i)
            addBinding(object, {nameIndex, BindingKind::Object, uint16_t(bindingFlags | kBindingListItem), children[i],
                                0, loc(name.loc), loc(value.items[i].object->loc)});
        return;
    }
    }
    addBinding(object, rec);
}

// ---------------------------------------------------------------------------------------------
// Bytecode

void Generator::lookup(FunctionState &fs, LookupKind kind, const std::string &name, int argc) {
    if (kind == LookupKind::ContextName) fs.f->emitLoadContext(name);
    else if (argc >= 0) fs.f->emitCallMember(name, uint8_t(argc));
    else fs.f->emitGetMember(name);
    fs.lookups.push_back({name, kind, argc >= 0});
}

void Generator::loadNumber(FunctionState &fs, double v) {
    if (isInt32(v)) {
        if (v >= -128 && v <= 127) fs.f->emitLoadInt8(int8_t(v));
        else fs.f->emitLoadInt32(int32_t(v));
    } else {
        fs.f->emitLoadConst(b_.constantDouble(v));
    }
}

// A literal number, looking through parentheses and one folded minus.
std::optional<double> literalNumber(const Expr &e) {
    if (e.kind == ExprKind::Number) return e.number;
    if (e.kind == ExprKind::Paren && !e.operands.empty()) return literalNumber(*e.operands[0]);
    if (e.kind == ExprKind::Unary && e.unaryOp == UnaryOp::Minus && !e.operands.empty())
        if (auto v = literalNumber(*e.operands[0])) return -*v;
    return std::nullopt;
}

void Generator::keptExpr(FunctionState &fs, const Expr &e) {
    if (auto v = literalNumber(e)) {
        fs.f->emitLoadConst(isInt32(*v) ? b_.constantInteger(int32_t(*v)) : b_.constantDouble(*v));
        return;
    }
    expr(fs, e);
}

std::optional<uint16_t> Generator::findLocal(const FunctionState &fs, const std::string &name) const {
    for (auto s = fs.scopes.rbegin(); s != fs.scopes.rend(); ++s)
        for (auto &[n, slot] : *s)
            if (n == name) return slot;
    return std::nullopt;
}

bool Generator::idVisible(const FunctionState &fs, const std::string &name) const {
    if (!ids_.count(name)) return false;
    auto component = idComponents_.find(name);
    int64_t idComponent = component == idComponents_.end() ? -1 : component->second;
    int64_t scopeComponent = objects_[fs.scopeObject].component;
    return !inlineComponents_.count(scopeComponent) || idComponent == scopeComponent;
}

bool Generator::nameIsTyped(const FunctionState &fs, const std::string &name) {
    if (idVisible(fs, name)) {
        // From inside a component an id of the document around it is an object of another
        // context, whose type the component's code knows only when the document binds its
        // components to that context.
        auto component = idComponents_.find(name);
        int64_t idComponent = component == idComponents_.end() ? -1 : component->second;
        return doc_.componentsBound() || idComponent == objects_[fs.scopeObject].component;
    }
    if (name == "Math") return true;
    const ObjectState &scope = objects_[fs.scopeObject];
    if (scope.declared.count(name)) return true;
    if (!scope.className.empty() && types_.findProperty(scope.className, name)) return true;
    for (const Import &imp : doc_.imports) {
        if (imp.alias == name) return true;
        if (imp.alias.empty() && types_.moduleKnown(imp.uri) && types_.element(imp.uri, name)) return true;
    }
    // A document of the module (`Label.ElideRight`), and the document's own type, whose attached
    // properties are its root's.
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    return documentType(name).has_value() || (name == ownTypeName() && rootElement().has_value());
}

std::string Generator::ownTypeName() const {
    std::string file = options_.fileName.substr(options_.fileName.rfind('/') + 1);
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".dek") == 0 ? file.substr(0, file.size() - 4) : file;
}

std::string Generator::declaredHostType(const std::string &typeName) {
    std::string t = declaredTypeName(typeName);
    if (t != typeName || typeName.empty() || typeName[0] < 'A' || typeName[0] > 'Z') return t;
    // An object type (`property Item control`) is its class's pointer type.
    ResolvedType r = resolveType(typeName, {}, /*report=*/false);
    if (r.found && !r.trusted && !r.element.className.empty())
        return r.element.className + (r.element.valueType ? "" : "*");
    return t;
}

void Generator::expr(FunctionState &fs, const Expr &e) {
    ZDekFunctionBuilder &f = *fs.f;
    switch (e.kind) {
    case ExprKind::Number: loadNumber(fs, e.number); return;
    case ExprKind::String: f.emitLoadString(std::u16string_view(e.text16)); return;
    case ExprKind::Boolean: e.boolean ? f.emitLoadTrue() : f.emitLoadFalse(); return;
    case ExprKind::Null: f.emitLoadNull(); return;
    case ExprKind::Undefined: f.emitLoadUndefined(); return;
    case ExprKind::Identifier:
        if (auto slot = findLocal(fs, e.text)) {
            f.emitLoadLocal(*slot);
            return;
        }
        if (!nameIsTyped(fs, e.text)) untyped(fs, "name '" + e.text + "' cannot be typed");
        lookup(fs, LookupKind::ContextName, e.text);
        fs.lookups.back().id = idVisible(fs, e.text);
        return;
    case ExprKind::Member: {
        expr(fs, *e.operands[0]);
        // `control.ScrollBar`: the attached object of `control`, when the name is a type that
        // has attached properties.
        std::string attachedClass;
        const Expr &base = *e.operands[0];
        bool baseIsType = false; // `T.ScrollBar`, `ListView.Horizontal`: a type's member instead
        if (base.kind == ExprKind::Identifier && !ids_.count(base.text) && !findLocal(fs, base.text)) {
            for (const Import &imp : doc_.imports) baseIsType = baseIsType || imp.alias == base.text;
            baseIsType = baseIsType || resolveType(base.text, base.loc, false).found;
        }
        if (!baseIsType && !e.text.empty() && e.text[0] >= 'A' && e.text[0] <= 'Z') {
            ResolvedType t = resolveType(e.text, e.loc, false);
            if (t.found && !t.trusted) attachedClass = t.element.attachedClassName;
        }
        if (!attachedClass.empty()) {
            f.emitLoadAttached(e.text);
            fs.lookups.push_back({e.text, LookupKind::ContextName, false, attachedClass});
            return;
        }
        lookup(fs, LookupKind::GetProperty, e.text);
        return;
    }
    case ExprKind::Subscript:
        untyped(fs, "a subscript: the element type of an untyped value is not known");
        expr(fs, *e.operands[0]);
        expr(fs, *e.operands[1]);
        f.emitSubscript();
        return;
    case ExprKind::Call: {
        const Expr &callee = *e.operands[0];
        if (callee.kind != ExprKind::Member) {
            error(e.loc, "only methods can be called: write object.method(...)");
            f.emitLoadUndefined();
            return;
        }
        if (e.operands.size() - 1 > 255) {
            error(e.opLoc, "too many arguments");
            f.emitLoadUndefined();
            return;
        }
        expr(fs, *callee.operands[0]);
        for (size_t i = 1; i < e.operands.size(); ++i) keptExpr(fs, *e.operands[i]);
        lookup(fs, LookupKind::GetProperty, callee.text, int(e.operands.size() - 1));
        return;
    }
    case ExprKind::As: {
        ResolvedType t = resolveType(e.text, e.opLoc, true);
        if (t.trusted) untyped(fs, "'as " + e.text + "' names a type taken on trust");
        expr(fs, *e.operands[0]);
        // The type is read like any name (the instruction names it too, for the check).
        {
            size_t dot = e.text.find('.');
            lookup(fs, LookupKind::ContextName, e.text.substr(0, dot));
            while (dot != std::string::npos) {
                size_t next = e.text.find('.', dot + 1);
                lookup(fs, LookupKind::GetProperty, e.text.substr(dot + 1, next == std::string::npos ? next : next - dot - 1));
                dot = next;
            }
        }
        f.emitAsType(std::u16string_view(dekUtf16(e.text)));
        return;
    }
    case ExprKind::Unary:
        if (e.unaryOp == UnaryOp::Minus) {
            if (auto v = literalNumber(e)) {
                loadNumber(fs, *v);
                return;
            }
        }
        expr(fs, *e.operands[0]);
        switch (e.unaryOp) {
#define UNARY_OPERATOR(name, text, token, instruction, operands, spelling) \
    case UnaryOp::name: f.emit##instruction(); break;
#include "ze/dek/unit/operators.def"
        }
        return;
    case ExprKind::Binary: {
        // Along the chain, innermost first: its first operand, then each operator's right one.
        const std::vector<const Expr *> chain = leftChain(e);
        const Expr &innermost = *chain.back();
        const bool logical = innermost.binaryOp == BinaryOp::And || innermost.binaryOp == BinaryOp::Or;
        if (logical) expr(fs, *innermost.operands[0]);
        else keptExpr(fs, *innermost.operands[0]);
        for (auto link = chain.rbegin(); link != chain.rend(); ++link) binaryStep(fs, **link);
        return;
    }
    case ExprKind::Conditional: {
        ZDekLabel otherwise = f.newLabel(), end = f.newLabel();
        expr(fs, *e.operands[0]);
        f.emitJumpIfFalse(otherwise);
        expr(fs, *e.operands[1]);
        f.emitJump(end);
        f.bind(otherwise);
        expr(fs, *e.operands[2]);
        f.bind(end);
        return;
    }
    case ExprKind::Assign:
        error(e.opLoc, "assignments are not supported in bindings");
        f.emitLoadUndefined();
        return;
    case ExprKind::Paren: expr(fs, *e.operands[0]); return;
    case ExprKind::Array:
        untyped(fs, "a list literal: its list value is built by the interpreter");
        if (e.operands.size() > UINT16_MAX) {
            error(e.loc, "a list literal has more than " + std::to_string(UINT16_MAX) + " elements");
            f.emitLoadUndefined();
            return;
        }
        for (const ExprPtr &element : e.operands) expr(fs, *element);
        f.emitMakeList(uint16_t(e.operands.size()));
        return;
    }
}

// One operator of a chain whose left operand's value is already on the stack.
void Generator::binaryStep(FunctionState &fs, const Expr &e) {
    ZDekFunctionBuilder &f = *fs.f;
    // && and || jump over their right operand, keeping the left value, when it decides.
    switch (e.binaryOp) {
#define LOGICAL_OPERATOR(name, text, token, precedence, jump) \
    case BinaryOp::name: {                                  \
        ZDekLabel end = f.newLabel();                       \
        f.emit##jump(end);                                  \
        expr(fs, *e.operands[1]);                           \
        f.bind(end);                                        \
        return;                                             \
    }
#include "ze/dek/unit/operators.def"
    default: break;
    }
    expr(fs, *e.operands[1]);
    switch (e.binaryOp) {
#define BINARY_OPERATOR(name, text, token, precedence, instruction, operands, spelling) \
    case BinaryOp::name: f.emit##instruction(); break;
#include "ze/dek/unit/operators.def"
    default: break;
    }
}

void Generator::statement(FunctionState &fs, const Stmt &s, uint32_t &statementNumber) {
    ZDekFunctionBuilder &f = *fs.f;
    f.markLine(s.loc.line, statementNumber++);
    switch (s.kind) {
    case StmtKind::Let:
    case StmtKind::Const:
    case StmtKind::Var: {
        if (fs.nextLocal == UINT16_MAX) {
            error(s.loc, "too many local variables");
            return;
        }
        uint16_t slot = fs.nextLocal++;
        if (s.expr) expr(fs, *s.expr);
        else f.emitLoadUndefined();
        f.emitStoreLocal(slot);
        fs.scopes.back().push_back({s.name.text, slot});
        return;
    }
    case StmtKind::If: {
        ZDekLabel otherwise = f.newLabel(), end = f.newLabel();
        expr(fs, *s.expr);
        f.emitJumpIfFalse(otherwise);
        if (s.thenStmt) statement(fs, *s.thenStmt, statementNumber);
        f.emitJump(end);
        f.bind(otherwise);
        if (s.elseStmt) statement(fs, *s.elseStmt, statementNumber);
        f.bind(end);
        return;
    }
    case StmtKind::Return:
        if (s.expr) expr(fs, *s.expr);
        else f.emitLoadUndefined();
        f.emitReturn();
        return;
    case StmtKind::Expression:
        expr(fs, *s.expr);
        f.emitPop();
        return;
    case StmtKind::Block:
        fs.scopes.emplace_back();
        for (const StmtPtr &inner : s.body)
            if (inner) statement(fs, *inner, statementNumber);
        fs.scopes.pop_back();
        return;
    case StmtKind::Empty: return;
    }
}

CompiledFunction Generator::compileFunction(const PendingFunction &p, uint32_t index) {
    FunctionState fs;
    fs.f = &b_.function(index);
    fs.scopeObject = objects_[p.object].scope;
    fs.scopes.emplace_back();
    const Value &v = *p.value;
    if (v.kind == ValueKind::Block) {
        b_.addBlock();
        uint32_t statementNumber = 0;
        for (const StmtPtr &s : v.statements)
            if (s) statement(fs, *s, statementNumber);
        fs.f->markLine(v.loc.line, statementNumber);
        fs.f->emitLoadUndefined();
        fs.f->emitReturn();
    } else {
        fs.f->markLine(v.expr->loc.line);
        expr(fs, *v.expr);
        fs.f->emitReturn();
    }
    CompiledFunction cf;
    cf.index = index;
    cf.object = p.object;
    cf.propertyName = p.propertyName;
    cf.resultType = p.resultType;
    cf.typed = fs.typed && !p.resultType.empty();
    cf.untyped = !fs.typed ? fs.untypedWhy : p.resultType.empty() ? "the type of '" + p.propertyName + "' is not known" : "";
    cf.value = p.value;
    cf.loc = p.loc;
    for (const LookupRecord &l : fs.lookups)
        cf.lookups.push_back({0, l.name, uint32_t(l.kind), l.call, 0, l.attachedClass, l.id});
    return cf;
}

std::optional<CompiledDocument> Generator::run() {
    if (!doc_.root) {
        error({1, 1}, "the document has no root object");
        return std::nullopt;
    }
    b_.setSingleton(doc_.isSingleton());
    b_.setComponentsBound(doc_.componentsBound());
    CompiledDocument out;
    for (const Import &imp : doc_.imports) {
        uint32_t alias = imp.alias.empty() ? 0 : b_.string(imp.alias);
        out.imports.push_back({imp.uri, imp.alias, alias});
        uint32_t uri = b_.string(imp.uri);
        uint16_t version = kNoVersion;
        if (imp.version) version = uint16_t((imp.version->first & 0xFF) << 8 | (imp.version->second & 0xFF));
        b_.addImport(uri, alias, loc(imp.loc), version);
        if (imp.version && types_.moduleKnown(imp.uri) &&
            !types_.moduleVersionKnown(imp.uri, imp.version->first, imp.version->second))
            error(imp.loc, "module " + imp.uri + " has no version " + std::to_string(imp.version->first) + "." +
                               std::to_string(imp.version->second));
    }
    for (const Pragma &p : doc_.pragmas) {
        bool known = p.name == "Singleton" ||
                     (p.name == "ComponentBehavior" && p.values.size() == 1 &&
                      (p.values[0] == "Bound" || p.values[0] == "Unbound"));
        if (!known) error(p.loc, "unknown pragma '" + p.name + "'");
    }
    // Ids are known to every binding, wherever the object holding them is written. Objects are
    // visited in the order of the text, so that a duplicate names the earlier place.
    std::vector<const Object *> stack{doc_.root.get()};
    while (!stack.empty()) {
        const Object *o = stack.back();
        stack.pop_back();
        if (o->id) {
            auto [it, fresh] = ids_.emplace(o->id->text, o->id->loc);
            if (!fresh) error(o->id->loc, "id '" + o->id->text + "' is already used" + firstAt("used", it->second));
        }
        std::vector<const Object *> inner;
        for (const Member &m : o->members) {
            if (auto *c = std::get_if<Child>(&m)) inner.push_back(c->object.get());
            else if (auto *ic = std::get_if<InlineComponent>(&m)) {
                inner.push_back(ic->root.get());
                inlineDecls_.emplace(ic->name.text, ic);
            } else if (auto *bd = std::get_if<Binding>(&m)) {
                if (bd->value.object) inner.push_back(bd->value.object.get());
                for (const ListItem &item : bd->value.items)
                    if (item.object) inner.push_back(item.object.get());
            } else if (auto *pd = std::get_if<PropertyDecl>(&m)) {
                if (pd->initializer && pd->initializer->object) inner.push_back(pd->initializer->object.get());
            }
        }
        stack.insert(stack.end(), inner.rbegin(), inner.rend());
    }

    ResolvedType rootType = resolveType(doc_.root->typeName, doc_.root->loc, true);
    walkObject(*doc_.root, 0, rootType, "");
    if (!diagnostics.empty()) return std::nullopt;

    // Functions: object by object, and within an object in source order.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const PendingFunction &a, const PendingFunction &b) { return a.object < b.object; });
    for (const PendingFunction &p : pending_) {
        uint32_t index = b_.addFunction("expression for " + p.propertyName, loc(p.loc));
        objects_[p.object].source[p.binding].value = index;
        out.functions.push_back(compileFunction(p, index));
    }
    if (!diagnostics.empty()) return std::nullopt;
    for (uint32_t o = 0; o < objects_.size(); ++o) b_.object(o).bindings = dekStoredBindingOrder(objects_[o].source);

    ZDekBuildResult built = b_.build();
    if (!built.ok()) {
        error(doc_.root->loc, "cannot lay out the unit: " + built.error);
        return std::nullopt;
    }
    for (size_t f = 0; f < out.functions.size() && f < built.functions.size(); ++f) {
        auto &lookups = out.functions[f].lookups;
        const auto &sites = built.functions[f].sites;
        for (size_t i = 0; i < lookups.size() && i < sites.size(); ++i) {
            lookups[i].index = sites[i].lookup;
            lookups[i].offsetPast = sites[i].offsetPast;
        }
    }
    for (const ObjectState &o : objects_) {
        LaidOutObject &laid = out.objects.emplace_back();
        laid.className = o.resolvedClass;
        laid.scope = o.scope;
        laid.component = o.component;
        laid.declared.insert(o.declaredTypes.begin(), o.declaredTypes.end());
        laid.path = o.path;
    }
    for (const auto &[id, object] : idObjects_) out.objects[object].id = id;
    out.ids = idObjects_;
    out.fileName = options_.fileName;
    out.types = &types_;
    for (const auto &[name, type] : inlineTypes_)
        if (type) {
            out.inlineTypes[name] = type->element;
            out.inlineDeclared[name].insert(type->declared.begin(), type->declared.end());
        }
    for (const auto &[name, element] : docTypes_.cache)
        if (element) out.documentTypes[name] = *element;
    if (auto self = rootElement()) out.documentTypes.emplace(ownTypeName(), *self);
    out.unit = std::move(built.bytes);
    return out;
}

} // namespace

ResolvedType resolveTypeName(const std::vector<Import> &imports, const TypeDatabase &types, const std::string &name,
                             const std::function<std::optional<TypeElement>(const std::string &)> &documentType,
                             const std::function<std::optional<TypeElement>(const std::string &)> &inlineType) {
    ResolvedType r;
    size_t dot = name.rfind('.');
    // The document's own inline components come before every import.
    if (dot == std::string::npos && inlineType)
        if (auto e = inlineType(name)) {
            r.found = true;
            r.element = *e;
            return r;
        }
    if (dot != std::string::npos) {
        std::string qualifier = name.substr(0, dot), element = name.substr(dot + 1);
        for (const Import &imp : imports) {
            if (imp.alias != qualifier) continue;
            if (!types.moduleKnown(imp.uri)) {
                r.found = r.trusted = true;
                return r;
            }
            if (auto e = types.element(imp.uri, element)) {
                r.found = true;
                r.element = *e;
                return r;
            }
            r.error = "unknown type '" + name + "': module " + imp.uri + " has no type " + element;
            return r;
        }
        r.error = "unknown type '" + name + "': no import is named '" + qualifier + "'";
        return r;
    }
    bool anyUnknown = false;
    for (const Import &imp : imports) {
        if (!imp.alias.empty()) continue;
        if (!types.moduleKnown(imp.uri)) {
            anyUnknown = true;
            continue;
        }
        if (auto e = types.element(imp.uri, name)) {
            r.found = true;
            r.element = *e;
            return r;
        }
    }
    if (auto e = documentType ? documentType(name) : std::nullopt) {
        r.found = true;
        r.element = *e;
        r.document = name;
        return r;
    }
    if (anyUnknown) {
        r.found = r.trusted = true;
        return r;
    }
    r.error = "unknown type '" + name + "'";
    return r;
}

std::optional<TypeElement> CompiledDocument::typeElement(const std::string &name) const {
    if (!syntax || !types) return std::nullopt;
    auto in = [](const std::map<std::string, TypeElement> &table) {
        return [&table](const std::string &n) -> std::optional<TypeElement> {
            auto found = table.find(n);
            if (found == table.end()) return std::nullopt;
            return found->second;
        };
    };
    ResolvedType r = resolveTypeName(syntax->imports, *types, name, in(documentTypes), in(inlineTypes));
    if (!r.found || r.trusted) return std::nullopt;
    return r.element;
}

CompileResult compileDocument(std::string_view source, const CompileOptions &options) {
    CompileResult result;
    ParseResult parsed = parseDocument(source, options.fileName);
    if (!parsed.ok()) {
        result.diagnostics = std::move(parsed.diagnostics);
        if (result.diagnostics.empty()) result.diagnostics.push_back({options.fileName, {1, 1}, "cannot parse"});
        return result;
    }
    // The laid-out document's functions point into the syntax tree: it is kept with them.
    auto syntax = std::make_shared<const Document>(std::move(*parsed.document));
    if (!options.types) {
        result.diagnostics.push_back({options.fileName, {1, 1}, "no type database to compile against"});
        return result;
    }
    const TypeDatabase &types = *options.types;
    DocumentTypes docTypes;
    docTypes.directories.push_back(directoryOf(options.fileName));
    for (const std::string &dir : options.importPaths) docTypes.directories.push_back(dir);
    // The document itself names no type of its own name.
    std::string self = options.fileName.substr(options.fileName.rfind('/') + 1);
    if (self.size() > 4 && self.compare(self.size() - 4, 4, ".dek") == 0)
        docTypes.inProgress.insert(self.substr(0, self.size() - 4));
    Generator g(*syntax, options, types, docTypes, 0);
    result.document = g.run();
    result.diagnostics = std::move(g.diagnostics);
    if (result.document) result.document->syntax = std::move(syntax);
    if (!result.document && result.diagnostics.empty())
        result.diagnostics.push_back({options.fileName, {1, 1}, "cannot compile"});
    return result;
}

} // namespace ze::dek::compiler
