// Compiling a document: source text in, a compiled unit (and what native code generation needs
// to know about each function) or diagnostics out. Used by `dekc` at build time and by the
// engine for sources in the resources that come without a precompiled unit. Nothing here
// throws; every input ends in either a unit or at least one diagnostic.
#pragma once

#include "ze/dek/compiler/parser.h"
#include "ze/dek/compiler/typedatabase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ze::dek::compiler {

struct CompileOptions {
    std::string fileName; // used in diagnostics and stored as the unit's source name
    // Directories searched for modules and for the documents of the document's own module
    // (the document's own directory is always searched first).
    std::vector<std::string> importPaths;
    // The types the document may name (the engine's zDekHostTypes() for the host's own); none is
    // a diagnostic.
    const TypeDatabase *types = nullptr;
    // Reads the source of a document of the same module, by the path or URL of its file (the
    // document's own directory joined with the type name); empty: files on disk. The engine reads
    // the sources of a module's documents from the resources this way.
    std::function<std::optional<std::string>(const std::string &path)> readSource;
};

// One lookup of a function's run.
struct CompiledLookup {
    uint32_t index = 0;      // unit-wide lookup index
    std::string name;
    uint32_t kind = 0;       // dek::unit::LookupKind
    bool call = false;
    uint32_t offsetPast = 0; // bytecode offset just past the instruction that performs it
    std::string attachedClass; // an attached read of an object (`control.ScrollBar`): its class
    bool id = false;           // a name of the context that is an id the binding sees
};

// One function of the unit: the script binding it computes and the lookups it performs.
struct CompiledFunction {
    uint32_t index = 0;
    uint32_t object = 0;        // object index of the binding's owner
    std::string propertyName;   // as written, e.g. "implicitWidth", "border.color", "onCompleted"
    HostType resultType;        // the bound property's type; Void for a handler
    bool typed = false;         // every name it reads could be typed (a candidate for native code)
    std::string untyped;        // when not typed, why
    std::vector<CompiledLookup> lookups;
    // The binding's value in the document's syntax tree: a formula (value->expr) or a statement
    // block (value->statements).
    const Value *value = nullptr;
    Location loc;               // the bound property's name
};

// One import of the document, with the unit's string index of its alias: qualified singleton and
// attached reads name the alias by that index at run time.
struct CompiledImport {
    std::string uri;
    std::string alias;        // empty: not qualified
    uint32_t aliasString = 0; // string index of the alias; 0 when there is none
};

// An object of the unit as the back end laid it out, in unit order.
struct LaidOutObject {
    // The class the object's type name resolves to (an element of a known module, or the class a
    // document of the module derives from); empty when not known or taken on trust.
    std::string className;
    // The object whose names a binding written here sees unqualified: itself, or for a group or
    // attached object the nearest object that is neither.
    uint32_t scope = 0;
    // The component the object belongs to: its root's index, or -1 for the document itself.
    int64_t component = -1;
    std::string id; // empty: none
    // The properties it declares, by name, with their types (a list's is not known; a
    // document's own type is Named).
    std::map<std::string, HostType> declared;
    // How a reader finds it: the property path from the nearest object with an id or from the
    // root ("contentItem", "background.border", "T.ScrollBar.vertical"); the id itself.
    std::string path;
};

// How the document's type names resolve: its imports against the type database, then the
// module's documents. The back end resolves with it while it compiles; the native generator
// asks the same rules afterwards.
struct ResolvedType {
    bool found = false;
    bool trusted = false; // its module publishes no type information: taken on trust
    TypeElement element;
    std::string document; // the module's document it names, if it names one
    std::string error;    // why it was not found
    // The class the object's bindings are checked against: empty when taken on trust.
    std::string className() const { return trusted ? std::string() : element.className; }
};
// `inlineType` names the document's inline components, which come first; `documentType` the
// module's documents, after the imports.
ResolvedType resolveTypeName(const std::vector<Import> &imports, const TypeDatabase &types, const std::string &name,
                             const std::function<std::optional<TypeElement>(const std::string &)> &documentType,
                             const std::function<std::optional<TypeElement>(const std::string &)> &inlineType = {});

// The laid-out document: the unit, and everything the native generator needs to know about its
// objects and functions, numbered as the unit numbers them.
struct CompiledDocument {
    std::vector<uint8_t> unit;
    std::string fileName;
    std::shared_ptr<const Document> syntax; // the parsed source the functions point into
    const TypeDatabase *types = nullptr;
    std::vector<CompiledImport> imports; // in the order written
    std::vector<CompiledFunction> functions;
    std::vector<LaidOutObject> objects;  // in unit order
    std::map<std::string, uint32_t> ids; // id -> object
    // The module's documents named as types (and the document's own type, whose attached
    // properties are its root's), by name: the element each one's root is built from.
    std::map<std::string, TypeElement> documentTypes;
    // The document's inline components, by name: the element each one's root is built from, and
    // the properties each declares (with those of the component it derives from).
    std::map<std::string, TypeElement> inlineTypes;
    std::map<std::string, std::map<std::string, HostType>> inlineDeclared;

    // A type name as the document resolves it; none when unknown or taken on trust.
    std::optional<TypeElement> typeElement(const std::string &name) const;
};

struct CompileResult {
    std::optional<CompiledDocument> document;
    std::vector<Diagnostic> diagnostics;
    bool ok() const { return document.has_value(); }
};

CompileResult compileDocument(std::string_view source, const CompileOptions &options);

} // namespace ze::dek::compiler
