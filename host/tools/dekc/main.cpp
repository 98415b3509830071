// dekc: the document compiler. Compiles one .dek document into its compiled unit and writes it
// as raw bytes, as the C++ source the plugin is built from, or as a readable listing.
//   dekc [--import-path DIR]... [--dump] [--ast] [--emit-unit FILE]
//        [--cpp FILE --name NAME --target-names FILE [--notes FILE]] FILE.dek
// With --cpp the source holds the native code of every binding that can be compiled and its
// binding table; --target-names names the file of the names it spells (the helpers it calls,
// the records and symbols it defines: key value lines), --notes the document's compile notes.
#include "ze/dek/compiler/astprinter.h"
#include "ze/dek/compiler/compile.h"
#include "ze/dek/compiler/nativegen.h"
#include "ze/dek/zdekhosttypes.h"
#include "ze/dek/unit/unitdump.h"
#include "ze/dek/unit/unitreader.h"
#include "ze/dek/zdekmodule.h"
#include "ze/zfile.h"

#include "cppwriter.h"
#include "regularfile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr char usageLine[] =
    "usage: dekc [--import-path DIR]... [--dump] [--ast] [--emit-unit FILE] [--cpp FILE --name NAME --target-names FILE [--notes FILE]] "
    "FILE.dek\n";

int usage(const char *why) {
    std::cerr << "dekc: " << why << "\n" << usageLine << "(dekc --help explains the options)\n";
    return 2;
}

int help() {
    std::cout << usageLine
              << "Compiles one document into its compiled unit; exit status 0, 1 when the document is refused\n"
                 "(the message gives file:line:column), 2 for a usage error.\n"
                 "  --import-path DIR  where imported modules are found (also ZE_IMPORT_PATH); repeatable\n"
                 "  --dump             print the compiled unit as a listing\n"
                 "  --ast              print the parsed document\n"
                 "  --emit-unit FILE   write the compiled unit's bytes\n"
                 "  --cpp FILE         write the C++ source of the unit, its native bindings and binding table\n"
                 "  --name NAME        the document's C++ name (with --cpp)\n"
                 "  --target-names FILE  the names the C++ source spells, as `key value` lines: helpersHeader,\n"
                 "                     helpers, arithmetic, typeByName, voidMetaType, componentPointerMetaType,\n"
                 "                     precompiledPrefix, releaseBindingTablePrefix (with --cpp)\n"
                 "  --notes FILE       the document's compile notes (with --cpp)\n"
                 "  --help             this text\n";
    return 0;
}

// Reads an input whole; refuses (exit status 1) anything but a regular file.
bool readInput(const std::string &path, std::string &out) {
    std::string why;
    std::optional<std::string> bytes = zReadFile(path, &why, ze::tools::kMaxInputFileSize);
    if (!bytes) {
        std::cerr << "dekc: cannot read " << path << ": " << why << "\n";
        return false;
    }
    out = std::move(*bytes);
    return true;
}

// Writes through a temporary file so that a failed run never leaves a half-written output
// that the build would take as up to date.
bool writeAll(const std::string &path, const void *data, size_t size) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(static_cast<const char *>(data), std::streamsize(size));
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool validName(const std::string &n) {
    if (n.empty() || !(std::isalpha(uint8_t(n[0])) || n[0] == '_')) return false;
    for (char c : n)
        if (!(std::isalnum(uint8_t(c)) || c == '_')) return false;
    return true;
}

} // namespace

int run(int argc, char **argv) {
    using namespace ze::dek::compiler;
    CompileOptions options;

    options.types = &zDekHostTypes();
    bool dump = false, ast = false;
    std::string emitUnit, cppFile, name, notesFile, namesFile, input;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string &into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            return help();
        } else if (a == "--import-path") {
            std::string dir;
            if (!value(dir)) return usage("--import-path needs a directory");
            options.importPaths.push_back(dir);
            zAddImportPath(dir); // where implementation modules are imported from
        } else if (a == "--dump") {
            dump = true;
        } else if (a == "--ast") {
            ast = true;
        } else if (a == "--emit-unit") {
            if (!value(emitUnit)) return usage("--emit-unit needs a file");
        } else if (a == "--cpp") {
            if (!value(cppFile)) return usage("--cpp needs a file");
        } else if (a == "--name") {
            if (!value(name)) return usage("--name needs a name");
        } else if (a == "--target-names") {
            if (!value(namesFile)) return usage("--target-names needs a file");
        } else if (a == "--notes") {
            if (!value(notesFile)) return usage("--notes needs a file");
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else if (input.empty()) {
            input = a;
        } else {
            return usage("more than one input file");
        }
    }
    if (input.empty()) return usage("no input file");
    if (!cppFile.empty() && !validName(name)) return usage("--cpp needs --name with a C++ identifier");
    if (!notesFile.empty() && cppFile.empty()) return usage("--notes needs --cpp");
    if (cppFile.empty() != namesFile.empty()) return usage("--cpp and --target-names go together");

    std::string source;
    if (!readInput(input, source)) return 1;
    if (ast) {
        ParseResult parsed = parseDocument(source, input);
        for (const Diagnostic &d : parsed.diagnostics) std::cerr << d.format() << "\n";
        if (!parsed.ok()) return 1;
        std::cout << printDocument(*parsed.document);
    }
    options.fileName = input;
    CompileResult result = compileDocument(source, options);
    for (const Diagnostic &d : result.diagnostics) std::cerr << d.format() << "\n";
    if (!result.ok()) return 1;
    const CompiledDocument &doc = *result.document;

    // Check our own output as the engine will: a unit the reader refuses is a compiler bug.
    std::vector<uint64_t> aligned((doc.unit.size() + 7) / 8 + 1);
    std::memcpy(aligned.data(), doc.unit.data(), doc.unit.size());
    std::string error;
    auto view = ZDekUnitView::open(reinterpret_cast<const uint8_t *>(aligned.data()), doc.unit.size(), &error);
    if (!view) {
        std::cerr << input << ": internal error: the compiled unit does not verify: " << error << "\n";
        return 1;
    }
    if (dump) std::cout << dekDumpUnit(*view);
    if (!emitUnit.empty() && !writeAll(emitUnit, doc.unit.data(), doc.unit.size())) {
        std::cerr << emitUnit << ": cannot write the unit\n";
        return 1;
    }
    if (!cppFile.empty()) {
        NativeOptions native;
        if (!notesFile.empty() && !readInput(notesFile, native.notes)) return 1;
        std::string namesText, why;
        if (!readInput(namesFile, namesText)) return 1;
        std::optional<TargetNames> names = parseTargetNames(namesText, &why);
        if (!names) {
            std::cerr << namesFile << ": " << why << "\n";
            return 1;
        }
        native.names = std::move(*names);
        NativeCode code = generateNativeCode(doc, native);
        // A note that says nothing clear is an error: the build must not quietly ignore it.
        for (const std::string &e : code.noteErrors) std::cerr << notesFile << ": " << e << "\n";
        if (!code.noteErrors.empty()) return 1;
        std::string text = dekcDocumentSource(name, doc, code, native.names);
        if (!writeAll(cppFile, text.data(), text.size())) {
            std::cerr << cppFile << ": cannot write the source\n";
            return 1;
        }
    }
    return 0;
}

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::cerr << "dekc: " << e.what() << "\n";
        return 1;
    }
}
