// Native code generation: for every script binding of a compiled document whose names can all be
// typed through the type database, C++ that computes the binding through the engine's binding
// context (a body performing exactly the reads of the formula, in script evaluation order, with
// the bytecode's lookup indices and offsets) and the binding table that names it. Bindings it
// cannot type stay interpreted and get no table entry.
#pragma once

#include "ze/dek/compiler/compile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ze::dek::compiler {

// The names the generated code spells, given by whoever builds the generated sources against
// them: the header and namespaces of the helpers the bodies call, the macro that finds a host type
// by name, the type records the binding tables name, and the prefixes of what each document's
// source defines. The generator knows none of them itself.
struct TargetNames {
    std::string helpersHeader;             // included by every generated source
    std::string helpers;                   // the helpers' namespace, with its trailing "::"
    std::string arithmetic;                // the script arithmetic's namespace, with its trailing "::"
    std::string typeByName;                // a macro: the host type of that name, found once per use site
    std::string voidMetaType;              // the record of a handler's (void) result
    std::string componentPointerMetaType;  // the record of a component pointer result
    std::string precompiledPrefix;         // + the document's name: its precompiled unit
    std::string releaseBindingTablePrefix; // + the document's name: the release of its binding table
};

// Reads target names from lines of `key value` ('#' starts a comment, keys as the fields of
// TargetNames are spelled); none, with *error saying why, when a key is unknown, given twice or
// missing, or a line has no value.
std::optional<TargetNames> parseTargetNames(std::string_view text, std::string *error);

struct NativeOptions {
    TargetNames names;
    // The document's compile notes (documents/<group>/<Name>.notes), one declaration a line:
    //     interpret <function index>   the binding stays interpreted
    // '#' starts a comment. Unknown declarations are reported and ignored.
    std::string notes;
};

struct NativeFunction {
    uint32_t index = 0;
    std::string returnType; // double, int, bool, ZString, ZUrl, ZObject*, ZDekComponent*, ZVariant
};

struct NativeCode {
    // The #include lines the definitions need: the binding context's header and the helpers.
    std::string includes;
    // Bodies and thunks, to be placed in an unnamed namespace of the document's source.
    std::string definitions;
    // The binding table's rows (initialiser, comma and a comment saying where the binding is
    // written), in ascending function index, terminator last; constant expressions only, so that
    // the table needs no code at load time.
    std::vector<std::string> tableEntries;
    std::vector<NativeFunction> functions;
    // Why each function without native code stays interpreted
    // ("function 3 contentItem.color (Button.dek:30): ...").
    std::vector<std::string> interpreted;
    // Problems with the notes.
    std::vector<std::string> noteErrors;
};

// The native code of a laid-out document, as compileDocument made it.
NativeCode generateNativeCode(const CompiledDocument &document, const NativeOptions &native = {});

// The binding table's definition: `const ZDekPrivate::AOTBindingEntry <name>[] = {...};`
std::string nativeBindingTable(const NativeCode &code, const std::string &name);

} // namespace ze::dek::compiler
