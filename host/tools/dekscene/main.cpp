// dekscene: loads the module ZeTavo.Controls.Ostel from the import path (plugin loader, metadata,
// plugin instance, type registration), applies the style to the theme, instantiates one of its
// documents, applies the requested writes and prints the object tree with every property's
// value and how it was computed. Other commands show what the style and the module provide.
#include "scenetext.h"
#include "scenetree.h"
#include "sceneset.h"

#include "ze/controls/ztavostyleplugin.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/tavo/ztavotheme.h"
#include "ze/zcolor.h"
#include "ze/zconfig.h"
#include "ze/zresource.h"
#include "ze/zurl.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace dekscene;

namespace {
// Each command imports this module first, and the engine is asked for documents under the same
// URI. It also appears in the JSON and in the messages.
constexpr char moduleUri[] = "ZeTavo.Controls.Ostel";

// The raw string uses the delimiter HELP because the text itself holds a closing parenthesis
// followed by a double quote, which would end a plain raw string early. It is printed with fputs,
// so a percent sign in it needs no doubling.
constexpr char helpText[] = R"HELP(usage: dekscene NAME|FILE.dek|- [--set PATH=VALUE]... [--json] [--trace] [--interpret] [--import-path DIR]...
       dekscene --list [--json] [--import-path DIR]...
       dekscene --style [--json] [--import-path DIR]...
       dekscene --resources [--import-path DIR]...
       dekscene --cat zrc:/PATH [--import-path DIR]...
       dekscene --help

Loads the module ZeTavo.Controls.Ostel as an application does (import path, dekdir, plugin,
unit-cache hook, compiled unit, binding table), applies the style to the theme, instantiates
document NAME, applies each --set in order and prints the object tree: every object with how it
is reached, every property with its value and how it was computed.

A scene of your own: FILE.dek (any path ending in .dek or holding a /), or - for standard input,
is a document that imports ZeTavo.Controls.Ostel and composes its controls, with any item as root
(ApplicationWindow { width: 400; height: 400; ComboBox { model: 3 } }). The engine compiles it
from its source as an application's own document; the module's controls in it come from their
precompiled units. Other documents beside the file are not read: a scene composes the module's
controls and the host's types. Examples ship in host/tools/dekscene/examples/.

  --set PATH=VALUE   an application's write, made after the document is created, so that the
                     bindings that read the property are evaluated again; repeatable. PATH is a
                     property of the root (down), of an object below it (indicator.width,
                     background.color, palette.button, contentItem.text, indicator[0].color)
                     or a field of a value type (font.pixelSize, icon.name). VALUE by type:
                       double   6, -2.5, 1e3, inf, -inf, nan (also Infinity, NaN)
                       int      300, -1; an enumeration by key or by any integer, one it lacks
                                included (display=IconOnly, display=7); flags as keys joined
                                by | (AlignLeft|AlignTop)
                       bool     true, false
                       colour   #rrggbb, #aarrggbb; null: no colour (undefined)
                       string   as given (text=Hello); url as given
                       object   null (indicator=null), or @PATH: another object of the tree by
                                its path (header=@toolbar, contentItem=@[0], @ for the root)
                       value type, var   null: undefined (font=null); a value type of one
                                field takes that field's VALUE (locale=en_US)
                     A palette role set to null reads as undefined (palette.link=null);
                     palette=null makes the control's palette unreadable (its bindings' reads
                     of it fail, as for a control without one). Every --set is tried: a refused
                     one is reported, the others take effect and the tree is printed (status 2).
  --json             the same as JSON (schema below)
  --trace            also the names each binding read: by object and binding, one list per
                     evaluation, a read that failed marked (failed)
  --interpret        ignore the binding tables: every binding runs in the interpreter
  --list             the module's documents, their versions and whether each is present
  --style            the style's name, the module's versions, the theme palette, the Ostel colours
  --resources        what the module serves under its resource directory
  --cat zrc:/PATH    one file the module serves, as it is
  --import-path DIR  where modules are found (the build's import directory when none is given;
                     also ZE_IMPORT_PATH); repeatable
  --help             this text

Text output: one line per object, "LABEL: CLASS (id ID)", then one row per property: name,
value, source. Every object appears once: an item under its visual parent, the item it is
placed in (a list's rows and a box's buttons under the list that shows them), any other object
under its owner. Children are labelled with the property of the parent that holds them
(contentItem, background, indicator, popup, palette, border; never one that only points at an
object, such as currentItem), else their id, else [n], their position among the children no
property holds, so a path names the same object whatever the state; the same labels make the
paths of --set. An id is shown on the object it names in the document that declares it. An object a --set takes
out of the tree (indicator=null, header=@other) keeps its place in no path: it is printed after
the tree as "detached (was PATH)" and the paths of the others stay as they were. An object
another property comes to hold is labelled by that property.
Values: numbers in the shortest form that reads back to the same double, whole numbers below
10^21 with all their digits (100000, 2147483647), and NaN, Infinity, -Infinity, -0; an
enumeration's value with its key, "0 (IconOnly)", "33 (AlignLeft|AlignTop)"; strings in double
quotes with JSON escapes; colours #aarrggbb; objects as CLASS (PATH), with
"root" for the root; lists of objects as [CLASS (PATH), ...]; value types as {field: value,
...}; undefined; null.
Sources: constant, native, interpreted (a binding), assigned (--set), derived (computed by the
host from other properties), default.
Warnings given more than once are printed once, with "(N times)".

JSON output (--json), one object, its strings always valid UTF-8 (a byte that is not becomes U+FFFD):
  {"document": NAME, "set": [ASSIGNMENT...], "warnings": [MESSAGE...],
   "root": NODE, "detached": [{"was": PATH, "node": NODE}...], "trace": [TRACED...]}
  ("detached" only when a --set took an object out of the tree, "trace" only with --trace)
  NODE:    {"label": LABEL ("" for the root), "path": PATH ("" for the root), "type": CLASS,
            "id": ID (when it has one), "properties": [PROPERTY...], "children": [NODE...]}
  PROPERTY: {"name": NAME, "type": TYPE (double, int, bool, ZString, ZColor, ZTavoItem*, ...),
            "value": VALUE, "key": KEY (an enumeration's value that has one),
            "keys": {FIELD: KEY...} (a value type's fields that have one), "source": SOURCE}
  VALUE:   a number (-0 as -0.0, so that it reads back as a negative zero); "NaN",
           "Infinity" or "-Infinity" (strings) for the non-finite numbers;
           true/false; a string; a colour as "#aarrggbb"; an object as {"type": CLASS,
           "path": PATH} ("path" when the tree holds it); a list of objects as an array of
           those; a value type as {FIELD: VALUE, ...}; null for undefined, a null object and a
           colour that is not set
  TRACED:  {"where": "tree" | "detached" | "destroyed" | "elsewhere", "path": PATH (in the
            tree or, detached, where it was) or null, "type": CLASS,
            "bindings": [{"property": NAME ("font.pixelSize" for a field),
                          "evaluations": [[{"kind": KIND, "name": NAME, "failed": true (a read
                                            that failed only)}...]...]}...]}
           one list per evaluation; "destroyed": an object made and gone since, "elsewhere":
           one the engine made that the tree does not hold
           KIND: scope, id, member, singleton, enum, attached, call, type, context, as
--list --json: {"module": URI, "documents": [{"name": NAME, "file": FILE, "versions":
  ["2.0", "6.0"], "singleton": BOOL, "present": BOOL}...]}
--style --json: {"style": NAME, "module": URI, "directory": DIR, "versions": ["2.0", ...],
  "palette": {GROUP: {ROLE: {"color": "#aarrggbb", "set": BOOL}}}, "ostel": {NAME: "#aarrggbb"}}

Exit status: 0 on success, 1 when the module, the document or the scene file cannot be loaded,
2 for a usage error (an unknown option or document, a missing or misplaced argument, a --set
that is refused: the tree is still printed).
Messages go to standard error; warnings of bindings as "warning: ...".
)HELP";

// A usage error; `pointToHelp` for errors in the options themselves.
int usageError(const std::string &message, bool pointToHelp = true) {
    // The message is passed as an argument and not as the format, so a percent sign typed on the
    // command line is printed as it is.
    std::fprintf(stderr, "dekscene: %s\n%s", message.c_str(), pointToHelp ? "(dekscene --help explains the options)\n" : "");
    return 2;
}

// Returns the status so that a caller can report and leave in one statement. importStyleModule and
// readScene drop it and signal the failure with an empty result instead, which their callers turn
// into status 1.
int loadError(const std::string &message) {
    std::fprintf(stderr, "dekscene: %s\n", message.c_str());
    return 1;
}

// Scene is what runs when no command option is given. The others are each chosen by an option
// whose command set in optionTable is empty.
enum class Command { Scene, List, Style, Resources, Cat };

// Names a command the way the user asks for it, for messages such as "--trace applies to a
// document, not to --list".
const char *commandOption(Command c) {
    switch (c) {
    case Command::Scene: return "a document";
    case Command::List: return "--list";
    case Command::Style: return "--style";
    case Command::Resources: return "--resources";
    case Command::Cat: return "--cat";
    }
    // Reached only for a value outside the enumerators. Without it such a value would run off the
    // end of a function that must return something.
    return "";
}

// Filled once by parseArguments and then passed as const to the function that runs the command.
struct Options {
    Command command = Command::Scene;
    // Tells the default Scene from a command the user chose, so that a second command option can
    // be refused.
    bool commandGiven = false;
    // The name is the single positional argument, empty when there is none. The locator is the
    // text after --cat as typed; runResources resolves it once the module is loaded.
    std::string name, catLocator;
    // Both keep the order of the command line. For the sets this matters, since a later write may
    // depend on, or override, an earlier one.
    std::vector<std::string> importPaths, sets;
    bool json = false, trace = false, interpret = false;
};

// Each option, whether it takes a value, and the commands it applies to.
struct OptionInfo {
    // Must match the argument exactly; there are no abbreviations and no --option=value form.
    const char *name;
    bool takesValue;
    // An empty set marks an option that is itself a command. parseArguments tests for that, so an
    // ordinary option needs at least one command here.
    std::set<Command> commands;
};
// The parser's single source for which options exist, which take a value and where they apply;
// suggestions for a misspelt option are drawn from it too.
const std::vector<OptionInfo> &optionTable() {
    using C = Command;
    // Being static, the table is built on the first call and lives until exit, so the pointer to
    // an entry that parseArguments keeps stays valid.
    static const std::vector<OptionInfo> table = {
        {"--set", true, {C::Scene}},
        {"--json", false, {C::Scene, C::List, C::Style}},
        {"--trace", false, {C::Scene}},
        {"--interpret", false, {C::Scene}},
        {"--import-path", true, {C::Scene, C::List, C::Style, C::Resources, C::Cat}},
        {"--list", false, {}},
        {"--style", false, {}},
        {"--resources", false, {}},
        {"--cat", true, {}},
    };
    return table;
}

// Parses the command line; an exit status when it is not one to run (help, a usage error).
std::optional<int> parseArguments(int argc, char **argv, Options *o) {
    // The check waits until the whole line is read because the command may come last: in "--trace
    // --list" the parser does not yet know about --list when it meets --trace.
    std::vector<std::string> given; // options in the order given, checked against the command
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Acts as soon as it is reached, so an error in an earlier argument is reported instead of
        // the help. The 0 returned is an engaged optional, which makes main exit without running a
        // command.
        if (a == "--help" || a == "-h") {
            std::fputs(helpText, stdout);
            return 0;
        }
        // A lone "-" is a document name (standard input), not an option. An empty argument also
        // lands here and leaves the name empty, so a scene with nothing else named ends in the "no
        // document named" error.
        if (a.empty() || a[0] != '-' || a == "-") {
            if (!o->name.empty()) return usageError("more than one document named ('" + o->name + "' and '" + a + "')");
            o->name = a;
            continue;
        }
        const OptionInfo *info = nullptr;
        for (const OptionInfo &opt : optionTable())
            if (a == opt.name) info = &opt;
        if (!info) {
            std::vector<std::string> names;
            for (const OptionInfo &opt : optionTable()) names.push_back(opt.name);
            // Help is handled before the table is searched and has no row in it, so it is added by
            // hand to let a misspelling of it be suggested.
            names.push_back("--help");
            std::vector<std::string> close = closestNames(a, names);
            return usageError("unknown option '" + a + "'" + (close.empty() ? "" : "; did you mean " + listOr(close) + "?"));
        }
        std::string value;
        // The next argument is taken as the value whatever it looks like: in "--set --json" the
        // assignment is the text "--json", and JSON output is not switched on.
        if (info->takesValue) {
            if (i + 1 >= argc) {
                if (a == "--set") return usageError("--set needs PATH=VALUE, such as --set down=true");
                if (a == "--cat") return usageError("--cat needs a resource, such as --cat zrc:/ze/imports/ZeTavo/Controls/Ostel/dekdir");
                // Only --import-path is left among the options that take a value. Another such
                // option would need its own message before this line.
                return usageError(a + " needs a directory");
            }
            value = argv[++i];
        }
        // For an option that is not a command, c stays equal to the current command and is not
        // looked at again.
        Command c = o->command;
        // A new command option needs a branch in this chain as well as a row in the table. Without
        // the branch c would keep the current command, and the option would select nothing new.
        if (a == "--list") c = Command::List;
        else if (a == "--style") c = Command::Style;
        else if (a == "--resources") c = Command::Resources;
        else if (a == "--cat") c = Command::Cat, o->catLocator = value;
        // After "--list", a "--style" gives a c that differs from the stored command and is
        // refused as a combination. A second "--list" gives an equal c, passes that test and is
        // refused as a repetition.
        if (info->commands.empty()) {
            if (o->commandGiven && c != o->command)
                return usageError(a + " cannot be combined with " + commandOption(o->command));
            if (o->commandGiven) return usageError(a + " is given twice");
            o->command = c;
            o->commandGiven = true;
            continue;
        }
        given.push_back(a);
        if (a == "--set") o->sets.push_back(value);
        else if (a == "--import-path") o->importPaths.push_back(value);
        else if (a == "--json") o->json = true;
        else if (a == "--trace") o->trace = true;
        else if (a == "--interpret") o->interpret = true;
    }
    // Runs once the command is settled. For "--trace --list" the command is List, the row of
    // --trace holds only Scene, and the line is refused with status 2.
    for (const std::string &a : given)
        for (const OptionInfo &opt : optionTable())
            if (a == opt.name && !opt.commands.count(o->command))
                return usageError(a + " applies to a document, not to " + commandOption(o->command));
    // Scene is the default, so an empty command line ends here too.
    if (o->command == Command::Scene && o->name.empty())
        return usageError("no document named; dekscene --list shows the documents, such as dekscene Button");
    // The positional name was accepted before the command was known, so it can only be refused
    // now.
    if (o->command != Command::Scene && !o->name.empty())
        return usageError(std::string(commandOption(o->command)) + " takes no document name ('" + o->name + "')");
    // No status means the command line is good and main goes on to run the command.
    return std::nullopt;
}

// Imports the style module from the import path (the build's when none is given); null after
// printing why when it cannot be loaded.
const ZDekModule *importStyleModule(std::vector<std::string> importPaths) {
    // The build's directory is a fallback and not an addition: one --import-path is enough to
    // leave it out. The list is taken by value so that the fallback can be appended without
    // touching the options.
    if (importPaths.empty()) importPaths.push_back(ZE_DEFAULT_IMPORT_DIR);
    // The directories have to be registered before the import, which looks for the module in them.
    for (const std::string &p : importPaths) zAddImportPath(p);
    std::string error;
    const ZDekModule *module = zImportModule(moduleUri, &error);
    // The reason is printed here, so callers that get null only return 1 and add no message.
    if (!module) loadError(error);
    return module;
}

// The files the module serves from its resource directory.
std::set<std::string> presentFiles() {
    // Holds plain file names, without the directory, to be compared with the file named on a
    // dekdir line. If the directory cannot be listed the set stays empty and the documents show as
    // not present. Callers import the module before they ask.
    std::set<std::string> files;
    if (auto entries = zResourceList(ZE_OSTEL_RESOURCE_DIR))
        for (const ZResourceInfo &e : *entries)
            if (!e.isDirectory) files.insert(e.name);
    return files;
}

// The documents of the module by name, in the order of dekdir, with every version listed.
struct ListedDocument {
    // One entry stands for all the dekdir lines that share a name, with their versions gathered in
    // it.
    std::string name, file;
    std::vector<std::string> versions;
    bool singleton = false;
    bool present = false;
};
// Folds the type lines into one entry per name. It is used both to print the list and to check a
// name given for a scene, so the two agree on what exists and what is present.
std::vector<ListedDocument> listedDocuments(const ZDekModule &module) {
    std::vector<ListedDocument> out;
    // Maps a name to its position in the result. Positions stay right while the vector grows,
    // where pointers to its elements would not.
    std::map<std::string, size_t> index;
    std::set<std::string> files = presentFiles();
    for (const ZDekModuleDefinition::TypeLine &t : module.definition.types) {
        // The size of the result is the position the new entry is about to take; for a known name
        // emplace changes nothing and gives the old position. With lines Button 2.0, Slider 2.0,
        // Button 6.0 the third finds position 0, and Button ends with both versions.
        auto [it, added] = index.emplace(t.name, out.size());
        // The file, the singleton flag and the presence come from the first line of a name. Later
        // lines add only their version.
        if (added) out.push_back({t.name, t.file, {}, t.singleton, files.count(t.file) != 0});
        out[it->second].versions.push_back(std::to_string(t.major) + "." + std::to_string(t.minor));
    }
    // Oldest version first, whatever the order of the lines.
    auto older = [](const std::string &a, const std::string &b) {
        // Compares the parts as numbers, since text order would be wrong: "2.10" sorts before
        // "2.9" as a string, while here 10 is greater than 9 and it comes after.
        int am = 0, an = 0, bm = 0, bn = 0;
        std::sscanf(a.c_str(), "%d.%d", &am, &an);
        std::sscanf(b.c_str(), "%d.%d", &bm, &bn);
        return am != bm ? am < bm : an < bn;
    };
    for (ListedDocument &d : out) std::sort(d.versions.begin(), d.versions.end(), older);
    return out;
}

// Gives ["2.0", "6.0"] for two versions and [] for an empty list. Quoting and escaping are left to
// zJsonQuoted.
std::string jsonStringList(const std::vector<std::string> &list) {
    std::string s = "[";
    for (size_t i = 0; i < list.size(); ++i) s += (i ? ", " : "") + zJsonQuoted(list[i]);
    return s + "]";
}

// Reads only the definition and the resource listing. No engine is made and no document is
// created, so a document that is listed but not present can still be shown.
int runList(const Options &o) {
    const ZDekModule *module = importStyleModule(o.importPaths);
    if (!module) return 1;
    std::vector<ListedDocument> docs = listedDocuments(*module);
    if (o.json) {
        std::printf("{\"module\": %s, \"documents\": [", zJsonQuoted(moduleUri).c_str());
        for (size_t i = 0; i < docs.size(); ++i)
            std::printf("%s\n  {\"name\": %s, \"file\": %s, \"versions\": %s, \"singleton\": %s, \"present\": %s}", i ? "," : "",
                        zJsonQuoted(docs[i].name).c_str(), zJsonQuoted(docs[i].file).c_str(), jsonStringList(docs[i].versions).c_str(),
                        docs[i].singleton ? "true" : "false", docs[i].present ? "true" : "false");
        std::printf("]}\n");
        return 0;
    }
    std::printf("%s: %zu documents\n", moduleUri, docs.size());
    for (const ListedDocument &d : docs) {
        std::string versions;
        for (const std::string &v : d.versions) versions += (versions.empty() ? "" : " ") + v;
        // The widths are minimums: a longer name pushes its row to the right and is not cut.
        std::printf("  %-22s %-10s %-12s%s\n", d.name.c_str(), versions.c_str(), d.present ? "present" : "not present",
                    d.singleton ? "  singleton" : "");
    }
    return 0;
}

// The index is not checked. Callers loop from 0 to below ZPalette::NColorGroups, so the array
// needs one name for each group, in the order of the group values.
const char *groupName(int group) {
    static const char *names[] = {"active", "disabled", "inactive"};
    return names[group];
}

// Sets up the theme as a scene would, then reads the results back: the palette from the theme and
// the Ostel colours from the singleton object, through its metaobject.
int runStyle(const Options &o) {
    const ZDekModule *module = importStyleModule(o.importPaths);
    if (!module) return 1;
    // The cast gives null when the plugin is of another type. Here that is an error, because
    // without a style there is nothing to show.
    auto *style = ze_objectcast<ZTavoStylePlugin>(module->plugin);
    if (!style) return loadError(std::string("the plugin of ") + moduleUri + " is not a style plugin");
    ZTavoTheme *theme = ZTavoTheme::instance();
    // Has to come before the palette is read, so that the colours printed are those the style has
    // put in the theme.
    style->setUpTheme(theme);
    const ZPalette &palette = theme->palette(ZTavoTheme::System);
    std::vector<std::string> versions;
    for (ZTypeRevision v : ZDekPrivate::registeredModuleVersions(moduleUri))
        versions.push_back(std::to_string(v.majorVersion()) + "." + std::to_string(v.minorVersion()));
    ZDekEngine engine;
    // May be null, which both output forms handle: JSON prints null for "ostel", text prints "not
    // available", and the status stays 0. The object is used only while the engine above is alive.
    ZObject *ostel = engine.singletonInstance(moduleUri, "Ostel", 6, 6);
    // Dereferences the object without a test, so it may be called only after the null check; both
    // loops that use it come after one.
    auto ostelColor = [&](int i) {
        ZVariant value = ostel->readProperty(i);
        const ZColor *c = value.get<ZColor>();
        // An empty string stands for a value that is not a ZColor. It is printed as null in JSON
        // and as undefined in text.
        return c ? c->name() : std::string();
    };
    const std::string styleName = style->styleName().toUtf8();

    if (o.json) {
        std::printf("{\"style\": %s, \"module\": %s, \"directory\": %s, \"versions\": %s,\n \"palette\": {", zJsonQuoted(styleName).c_str(),
                    zJsonQuoted(moduleUri).c_str(), zJsonQuoted(module->directory).c_str(), jsonStringList(versions).c_str());
        for (int g = 0; g < ZPalette::NColorGroups; ++g) {
            std::printf("%s\n  %s: {", g ? "," : "", zJsonQuoted(groupName(g)).c_str());
            // A flag rather than an index decides the comma, because NoRole is skipped: if it came
            // first, an index test would put a comma before the first role printed.
            bool first = true;
            for (const ZPalette::RoleInfo &role : ZPalette::roles()) {
                if (role.role == ZPalette::NoRole) continue;
                auto group = ZPalette::ColorGroup(g);
                // The colour is printed whether or not the style set it; "set" tells the two cases
                // apart, as "(default)" does in the text form.
                std::printf("%s%s: {\"color\": %s, \"set\": %s}", first ? "" : ", ", zJsonQuoted(role.scriptName).c_str(),
                            zJsonQuoted(palette.color(group, role.role).name()).c_str(),
                            palette.isBrushSet(group, role.role) ? "true" : "false");
                first = false;
            }
            std::printf("}");
        }
        std::printf("},\n \"ostel\": ");
        if (!ostel) std::printf("null");
        else {
            const ZMetaObject *meta = ostel->metaObject();
            std::printf("{");
            // Starts at propertyOffset() and not at 0, so properties numbered below it are left
            // out. The comma test compares with the same offset for that reason; comparing with 0
            // could put a comma before the first entry.
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                std::string c = ostelColor(i);
                std::printf("%s\n  %s: %s", i > meta->propertyOffset() ? "," : "", zJsonQuoted(meta->property(i)->name).c_str(),
                            c.empty() ? "null" : zJsonQuoted(c).c_str());
            }
            std::printf("}");
        }
        std::printf("}\n");
        return 0;
    }

    std::printf("style: %s\n", styleName.c_str());
    std::printf("module %s from %s\n", moduleUri, module->directory.c_str());
    std::printf("versions:");
    for (const std::string &v : versions) std::printf(" %s", v.c_str());
    std::printf("\npalette:\n");
    for (int g = 0; g < ZPalette::NColorGroups; ++g) {
        std::printf("  %s:\n", groupName(g));
        for (const ZPalette::RoleInfo &role : ZPalette::roles()) {
            if (role.role == ZPalette::NoRole) continue;
            auto group = ZPalette::ColorGroup(g);
            std::printf("    %-16s %s%s\n", role.scriptName, palette.color(group, role.role).name().c_str(),
                        palette.isBrushSet(group, role.role) ? "" : "  (default)");
        }
    }
    if (!ostel) {
        std::printf("Ostel: not available\n");
        return 0;
    }
    const ZMetaObject *meta = ostel->metaObject();
    std::printf("Ostel (%s):\n", meta->className());
    // Covers the same index range as the JSON form, so both list the same properties.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        std::string c = ostelColor(i);
        std::printf("  %-30s %s\n", meta->property(i)->name, c.empty() ? "undefined" : c.c_str());
    }
    return 0;
}

// Lists a resource directory and everything below it.
void listResources(const std::string &path, int depth) {
    // A directory that cannot be listed is reported and left out. The walk goes on with its
    // siblings, and the exit status does not change.
    std::string error;
    auto entries = zResourceList(path, &error);
    if (!entries) {
        std::fprintf(stderr, "dekscene: %s\n", error.c_str());
        return;
    }
    for (const ZResourceInfo &e : *entries) {
        if (e.isDirectory) {
            // The empty string padded to depth * 2 makes the indentation: two spaces at depth 1,
            // where runResources starts under the directory's own line, and four at depth 2.
            std::printf("%*s%s/\n", depth * 2, "", e.name.c_str());
            listResources(path + "/" + e.name, depth + 1);
        } else {
            // The cast makes the argument match %llu whatever integer type the size has; printf
            // cannot convert it by itself.
            std::printf("%*s%-28s %8llu bytes%s\n", depth * 2, "", e.name.c_str(), static_cast<unsigned long long>(e.size),
                        e.compressed ? "  compressed" : "");
        }
    }
}

// --resources and --cat: what the loaded module serves.
int runResources(const Options &o) {
    // Only the effect of the import is wanted here: the resources listed or read below are those
    // served once the module is loaded.
    if (!importStyleModule(o.importPaths)) return 1;
    if (o.command == Command::Resources) {
        std::printf("%s/\n", ZE_OSTEL_RESOURCE_DIR);
        listResources(ZE_OSTEL_RESOURCE_DIR, 1);
        return 0;
    }
    // A text that is no resource locator is a usage error, status 2. A well-formed one that cannot
    // be read is a load error, status 1.
    auto path = zResourcePathFromLocator(o.catLocator);
    if (!path) return usageError("'" + o.catLocator + "' is not a resource path or zrc: URL");
    std::string error;
    auto bytes = zResourceRead(*path, &error);
    if (!bytes) return loadError(o.catLocator + ": " + error);
    // Written by length, so zero bytes in a binary file do not end the output, and nothing is
    // added around the contents.
    std::fwrite(bytes->data(), 1, bytes->size(), stdout);
    return 0;
}


// A singleton document is the engine's own, made on first use (the highest version listed).
ZObject *singletonOf(ZDekEngine &engine, const ListedDocument &doc, std::string *error) {
    // Starts from 0.0, which is also what is asked for if no listed version can be parsed.
    int major = 0, minor = 0;
    for (const std::string &v : doc.versions) {
        int a = 0, b = 0;
        // The major number decides first and the minor only between equal majors: from 2.15 and
        // 6.0 the choice is 6.0. Comparing numbers also puts 2.10 above 2.9.
        if (std::sscanf(v.c_str(), "%d.%d", &a, &b) == 2 && (a > major || (a == major && b > minor))) major = a, minor = b;
    }
    ZObject *object = engine.singletonInstance(moduleUri, doc.name, major, minor);
    if (!object) *error = doc.name + " is a singleton of " + moduleUri + " that could not be made";
    return object;
}

// The document with the required properties of its root given as a view would give them: the
// value of a `--set NAME=VALUE` of that name (a number, true/false or text), else undefined, else 0;
// each given value is told as a note. A value the property refuses is replaced by 0; the --set
// itself is applied again after creation, where it is refused with its reason.
ZObject *createWithRequired(ZDekEngine &engine, const std::function<ZObject *(const ZDekEngine::InitialProperties &, std::string *)> &create,
                            const Options &o, std::string *error, std::vector<std::string> *notes) {
    // These must match the wording of the engine's error, since the property's name is cut out
    // from between them. In "Required property model was not initialized" the marker is 18
    // characters long and the tail is found at 23, so the name is the 5 characters "model". With
    // other wording the function gives up and the engine's error stands.
    const std::string marker = "Required property ", tail = " was not initialized";
    // Grows by one property per failed attempt and is handed whole to the next, so creation is
    // retried with everything learnt so far.
    ZDekEngine::InitialProperties initial;
    std::set<std::string> zeroed;
    // Each failed attempt supplies or replaces one value. Two required properties whose values are
    // accepted take three attempts; a refused value costs one more. The bound ends the search when
    // a document keeps asking.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // What a refused attempt read and warned of is not the scene's.
        engine.takeLookupTrace();
        engine.takeWarnings();
        if (ZObject *root = create(initial, error)) return root;
        const size_t at = error->find(marker), end = error->find(tail);
        // Any failure that is not about a required property ends the retries, with the error left
        // for the caller to print.
        if (at == std::string::npos || end == std::string::npos || end < at) return nullptr;
        const std::string name = error->substr(at + marker.size(), end - at - marker.size());
        auto given = initial.find(name);
        // A name that is already in the map and is reported again means that the value offered was
        // not accepted, so it is replaced by 0, once.
        if (given != initial.end()) {
            if (!zeroed.insert(name).second) return nullptr; // 0 refused too: the error stands
            // Has to be read before the value is overwritten on the next line. It is false when
            // only undefined was offered, and it decides whether the note blames the given value
            // or suggests a --set.
            const bool wasGiven = given->second.isValid();
            given->second = ZVariant::fromValue(0);
            // Replaces the earlier note instead of adding one, so each property keeps a single
            // note that tells the final value. The prefix searched for has to stay in step with
            // the text pushed at the end of the loop.
            for (std::string &n : *notes)
                if (n.starts_with(name + " is required;"))
                    n = name + " is required; dekscene gave it 0 (" +
                        (wasGiven ? "the value given is refused" : "set it with --set " + name + "=...") + ")";
            continue;
        }
        ZVariant value;
        std::string shown = "undefined";
        // There is no early exit, so the last --set of the name wins, as it would when they are
        // applied in order. The "=" is part of the prefix, so for the property font neither
        // "font.bold=true" nor "fontSize=3" matches.
        for (const std::string &a : o.sets)
            if (a.rfind(name + "=", 0) == 0) {
                shown = a.substr(name.size() + 1);
                char *endp = nullptr;
                const double d = std::strtod(shown.c_str(), &endp);
                // The number must use up the whole text: "3" becomes the double 3, while "12px"
                // stops at "p" and is kept as a string. An empty value is a string too, though
                // strtod consumes all of it.
                if (!shown.empty() && endp && *endp == 0) value = ZVariant::fromValue(d);
                else if (shown == "true" || shown == "false") value = ZVariant::fromValue(shown == "true");
                else value = ZVariant::fromValue(ZString::fromUtf8(shown));
            }
        // Undefined is stored as well. The entry itself is what lets the next attempt see that
        // this property was already tried.
        initial[name] = value;
        notes->push_back(name + " is required; dekscene gave it " + shown + (value.isValid() ? "" : " (set it with --set " + name + "=...)"));
    }
    // The attempts are used up; the error is that of the last one.
    return nullptr;
}

// Up to this many bytes of a scene document are read.
constexpr size_t maxSceneSize = 16 << 20;

// Whether the name given is a scene document of the user's (a file, or - for standard input)
// rather than a document of the module.
bool isSceneFile(const std::string &name) { return name == "-" || name.ends_with(".dek") || name.find('/') != std::string::npos; }

// The scene document's text; nothing after printing why when it cannot be read.
std::optional<std::string> readScene(const std::string &name) {
    // Prints the reason and gives the empty result, so each failure below leaves in one statement.
    // An empty reason drops the colon as well.
    auto refuse = [&](const std::string &why) {
        loadError("cannot read " + name + (why.empty() ? "" : ": " + why));
        return std::nullopt;
    };
    std::FILE *in = stdin;
    if (name != "-") {
        std::error_code ec;
        // Tested before opening, because fopen on a FIFO would wait for a writer. The overloads
        // that take an error code report a failure as false instead of throwing.
        if (!std::filesystem::is_regular_file(name, ec))
            return refuse(std::filesystem::exists(name, ec) ? "not a regular file" : "no such file");
        in = std::fopen(name.c_str(), "rb");
        if (!in) return refuse(std::strerror(errno));
    }
    std::string text;
    char buffer[65536];
    size_t n = 0;
    while (text.size() <= maxSceneSize && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    // Has to be asked before the stream is closed. A short read alone does not tell an error from
    // the end of the file.
    const bool failed = std::ferror(in);
    // Standard input was not opened here, so it is left open.
    if (in != stdin) std::fclose(in);
    if (failed) return refuse("");
    // The loop above may run past the limit by part of a buffer, and that is how an oversized
    // input is noticed without reading all of it. Exactly 16777216 bytes are accepted and one more
    // is refused; the shift turns the limit back into 16 for the message.
    if (text.size() > maxSceneSize) return refuse("larger than " + std::to_string(maxSceneSize >> 20) + " MiB");
    return text;
}

// The URL a scene document is known by: its file's, or one for standard input. Only this URL is
// answered from the scene; every other document is read as the engine reads it, from the resources.
std::string sceneUrl(const std::string &name) {
    // A fixed name, since standard input has no path of its own to build a URL from.
    if (name == "-") return "file:///dev/stdin";
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(name, ec);
    // The path is tidied as text only, so "/a/b/../s.dek" becomes "/a/s.dek" and symbolic links
    // are not followed. Passing it through ZUrl and back gives the URL's own spelling, which
    // matters because the source reader in runScene compares the whole string. If no absolute path
    // can be made, the name is used as given.
    return ZUrl::fromUtf8("file://" + (ec ? std::filesystem::path(name) : path).lexically_normal().string()).toString().toUtf8();
}

// The module's document `name`, checked against what the module lists; an exit status when it
// cannot be shown.
std::optional<int> checkModuleDocument(const ZDekModule &module, const std::string &name, ListedDocument *found) {
    std::vector<ListedDocument> docs = listedDocuments(module);
    const ListedDocument *doc = nullptr;
    // Names are unique in this list, so at most one entry matches.
    for (const ListedDocument &d : docs)
        if (d.name == name) doc = &d;
    if (!doc) {
        // Suggestions are looked for among all the listed names, so a misspelt document that is
        // not present is still recognised. The list printed after them holds only those that can
        // be shown.
        std::vector<std::string> names, present;
        for (const ListedDocument &d : docs) {
            names.push_back(d.name);
            if (d.present) present.push_back(d.name);
        }
        std::vector<std::string> close = closestNames(name, names);
        std::sort(present.begin(), present.end());
        return usageError(std::string(moduleUri) + " has no document '" + name + "'" +
                              (close.empty() ? "" : "; did you mean " + listOr(close) + "?") +
                              "\ndocuments present: " + listAnd(present) + " (dekscene --list shows every listed one)",
                          false);
    }
    // The name is right but the build lacks its document, so this counts as a load failure (status
    // 1) and not as a usage error (status 2).
    if (!doc->present) {
        std::string versions;
        for (const std::string &v : doc->versions) versions += (versions.empty() ? "" : ", ") + v;
        return loadError(name + " is listed by " + moduleUri + " (" + versions + ") but its document " + doc->file +
                         " is not present in this build (dekscene --list shows which documents are)");
    }
    *found = *doc;
    return std::nullopt;
}

// Each warning once, with how many times it was given when more than once.
std::vector<std::string> counted(const std::vector<std::string> &warnings) {
    // Keeps the order of first appearance, which the map alone would lose: a, b, a gives "a (2
    // times)", then "b".
    std::vector<std::string> order;
    std::map<std::string, int> times;
    for (const std::string &w : warnings)
        if (times[w]++ == 0) order.push_back(w);
    // The count is looked up while w is still the original text. Once the suffix is added, w is no
    // longer a key of the map.
    for (std::string &w : order)
        if (int n = times[w]; n > 1) w += " (" + std::to_string(n) + " times)";
    return order;
}

// The order of the steps carries the result: theme, engine switches, creation, assignments, then
// warnings and trace, and the capture of the tree last.
int runScene(const Options &o) {
    const ZDekModule *module = importStyleModule(o.importPaths);
    if (!module) return 1;
    const bool fromFile = isSceneFile(o.name);
    ListedDocument doc;
    std::optional<std::string> source;
    if (fromFile) {
        // The scene is read before an engine exists, so an unreadable file ends the run early.
        // readScene has already printed the reason.
        if (!(source = readScene(o.name))) return 1;
    } else if (std::optional<int> status = checkModuleDocument(*module, o.name, &doc)) {
        return *status;
    }
    // Done before any document is created, so that bindings see the style's colours from their
    // first evaluation. Unlike in runStyle, a plugin that is not a style is no error here; the
    // scene is shown without this step.
    if (auto *style = ze_objectcast<ZTavoStylePlugin>(module->plugin)) style->setUpTheme(ZTavoTheme::instance());

    ZDekEngine engine;
    // This switch and the trace switch below are set before creation, so that the first evaluation
    // of the bindings already follows them.
    engine.setUseBindingTables(!o.interpret);
    engine.setLookupTrace(o.trace);
    std::string error;
    std::vector<std::string> notes;
    ZObject *root = nullptr;
    if (fromFile) {
        // The scene is the application's own document, compiled from its source by the engine; the
        // module's controls it composes come from their precompiled units.
        const std::string url = sceneUrl(o.name);
        // The URL and the text are captured by value, so the reader does not depend on locals of
        // this block, which ends while the engine lives on.
        engine.setSourceReader([url, text = *source](const std::string &asked, std::string *why) -> std::optional<std::string> {
            if (asked == url) return text;
            // Whatever is not the scene itself must be a resource. Another file beside the scene
            // is refused with "not a resource URL", while a resource that cannot be read gets its
            // reason from zResourceRead.
            std::optional<std::string> path = zResourcePathFromLocator(asked);
            std::optional<std::vector<uint8_t>> bytes = path ? zResourceRead(*path, why) : std::nullopt;
            if (!path && why) *why = "not a resource URL";
            if (!bytes) return std::nullopt;
            return std::string(bytes->begin(), bytes->end());
        });
        root = createWithRequired(
            engine, [&](const ZDekEngine::InitialProperties &initial, std::string *why) { return engine.create(ZUrl::fromUtf8(url), why, initial); },
            o, &error, &notes);
    } else if (doc.singleton) {
        // A singleton takes no initial properties, so the --set values reach it only through the
        // assignments below.
        root = singletonOf(engine, doc, &error);
    } else {
        root = createWithRequired(
            engine, [&](const ZDekEngine::InitialProperties &initial, std::string *why) { return engine.createType(moduleUri, o.name, why, initial); },
            o, &error, &notes);
    }
    if (!root) return loadError(error);
    // Every --set is tried: a refused one is reported and the others still take effect.
    DetachedList detached;
    bool refused = false;
    for (const std::string &s : o.sets)
        if (!applyAssignment(engine, root, s, &error, &detached)) {
            // The error is printed at once, before the next assignment can overwrite the string.
            std::fprintf(stderr, "dekscene: %s\n", error.c_str());
            refused = true;
        }

    // The notes on required properties come first. The engine's warnings are taken after the
    // assignments, so they include those of bindings evaluated again because of a --set.
    std::vector<std::string> warnings = notes;
    for (std::string &w : engine.takeWarnings()) warnings.push_back(std::move(w));
    warnings = counted(warnings);
    for (const std::string &w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
    std::vector<ZDekEngine::TraceEntry> trace;
    // Taken before the tree is captured, so what the capture itself reads is not in the trace.
    if (o.trace) trace = engine.takeLookupTrace();
    // A null trace means that none was asked for, which is different from one that is empty.
    Scene scene = captureScene(engine, root, o.trace ? &trace : nullptr, detached);
    // The name and the assignments are recorded as typed, including an assignment that was
    // refused.
    scene.document = o.name;
    scene.assignments = o.sets;
    scene.warnings = warnings;
    if (o.json) printJson(scene, stdout);
    else printText(scene, stdout);
    // The tree is printed either way; only the status tells a script that some --set did not take
    // effect.
    return refused ? 2 : 0;
}
} // namespace

int main(int argc, char **argv) {
    Options options;
    // An engaged status ends the program, also when it is 0 as after --help, so the test is for
    // presence and not for the value.
    if (std::optional<int> status = parseArguments(argc, argv, &options)) return *status;
    switch (options.command) {
    case Command::List: return runList(options);
    case Command::Style: return runStyle(options);
    case Command::Resources:
    case Command::Cat: return runResources(options);
    // Leaves the switch so that the scene runs from the last line, which gives main a return on
    // every path.
    case Command::Scene: break;
    }
    return runScene(options);
}
