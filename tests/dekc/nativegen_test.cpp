// The native generator on the laid-out document: what the generated source says about each
// binding, with a fixture type database.
#include "ze/dek/compiler/compile.h"
#include "ze/dek/compiler/nativegen.h"
#include "ze/dek/compiler/typedatabase.h"
#include "ze/zfile.h"

#include <gtest/gtest.h>

using namespace ze::dek::compiler;

namespace {

// Compiles small documents against a fixture type database and searches the generated C++ text for
// the fragments each test depends on. Most tests go through generate(), which compiles with
// types() and, if that succeeds, hands the document to the native generator with targetNames().
// Both tables are built on first use and shared by the tests after that. The result comes back as
// separate texts: includes, function bodies, table rows and the bindings left to the interpreter.
// Names files and type spellings are tested directly, without compiling a document.
const TableTypeDatabase &types() {
    // Static because callers keep its address: CompileOptions::types is a pointer, and the compile
    // result is still in use after generate() has filled its options.
    static const TableTypeDatabase db = [] {
        TableTypeDatabase t;
        t.addElement("ZeTavo", "Box", {.className = "FxBox"});
        // In a property's braces the second string is the C++ type and the third the class in
        // which its own members are looked up. So border.width finds width in FxBorder, and
        // child.width finds it in FxBox although the property's type is the pointer FxBox*.
        t.addClass({.name = "FxBox",
                    .properties = {{"width", "double"}, {"border", "ZBorder", "FxBorder"}, {"child", "FxBox*", "FxBox"}}});
        t.addClass({.name = "FxBorder", .properties = {{"width", "double"}}});
        return t;
    }();
    return db;
}

// The names the plugin's build gives the generator.
const TargetNames &targetNames() {
    static const TargetNames names = [] {
        std::optional<std::string> text = zReadFile(ZE_OSTEL_AOT_NAMES);
        std::string why;
        // If the file cannot be read the parser is not called, so why stays empty and the failure
        // message ends after the path.
        std::optional<TargetNames> parsed = text ? parseTargetNames(*text, &why) : std::nullopt;
        // EXPECT, because ASSERT cannot be used in a function that returns a value. The
        // initialiser runs once, so a bad names file is reported only by the test that gets here
        // first; later ones work with the default TargetNames.
        EXPECT_TRUE(parsed) << ZE_OSTEL_AOT_NAMES << ": " << why;
        return parsed.value_or(TargetNames{});
    }();
    return names;
}

NativeCode generate(const std::string &source, const std::string &file) {
    CompileOptions o;
    o.fileName = file;
    o.types = &types();
    CompileResult r = compileDocument(source, o);
    EXPECT_TRUE(r.ok()) << (r.diagnostics.empty() ? "" : r.diagnostics.front().format());
    // A failed compile gives an empty NativeCode, so r.document is not dereferenced and the
    // caller's own expectations fail as well.
    return r.ok() ? generateNativeCode(*r.document, NativeOptions{.names = targetNames()}) : NativeCode{};
}

// Each body and row names the object path, the property and the line; a binding left to the
// interpreter says why.
TEST(DekcNative, BodiesRowsAndReasonsSayWhereTheBindingIs) {
    NativeCode code = generate("import ZeTavo\nBox {\n    width: 1 + 2\n    child: Box {\n        border.width: width * 2\n"
                               "        width: nothing\n    }\n}\n",
                               "dir/Doc.dek");
    EXPECT_NE(code.definitions.find("// width (Doc.dek:3)\nbool body0("), std::string::npos) << code.definitions;
    EXPECT_NE(code.definitions.find("// child.border.width (Doc.dek:5)\nbool body"), std::string::npos)
        << code.definitions;
    // Two bindings get native bodies and the third row ends the table. The binding to 'nothing'
    // adds no row and appears in interpreted instead. ASSERT, since the lines below index the
    // rows.
    ASSERT_EQ(code.tableEntries.size(), 3u);
    EXPECT_NE(code.tableEntries[0].find("{.functionIndex = 0, "), std::string::npos);
    EXPECT_NE(code.tableEntries[0].find(", .argumentTypes = {nullptr, nullptr, 0}, .functionPtr = "), std::string::npos);
    EXPECT_NE(code.tableEntries[0].find("}, // width (Doc.dek:3)"), std::string::npos) << code.tableEntries[0];
    EXPECT_NE(code.tableEntries[2].find(".functionPtr = nullptr}, // the end of the table"), std::string::npos);
    ASSERT_EQ(code.interpreted.size(), 1u);
    EXPECT_NE(code.interpreted[0].find("child.width (Doc.dek:6): name 'nothing' cannot be typed"), std::string::npos)
        << code.interpreted[0];
}

// A list literal is left to the interpreter, which builds its list value.
TEST(DekcNative, ListLiteralsAreInterpreted) {
    // The element width + 1 is plain arithmetic, yet the whole binding is left to the interpreter
    // because of the list around it.
    NativeCode code = generate("import ZeTavo\nBox {\n    property var items: [width + 1, \"x\"]\n}\n", "Doc.dek");
    ASSERT_EQ(code.interpreted.size(), 1u);
    EXPECT_NE(code.interpreted[0].find("items (Doc.dek:3): a list literal"), std::string::npos) << code.interpreted[0];
}

// A file name is outside input: in a comment it can neither end the line nor splice the next.
TEST(DekcNative, AFileNameCannotBreakOutOfItsComment) {
    // The name holds a real newline and one backslash, and each comes out as '?'. A newline would
    // turn the rest of the name into code, and a backslash at the end of a // comment would pull
    // the next line into it.
    NativeCode code = generate("import ZeTavo\nBox {\n    width: 1 + 2\n}\n", "dir/odd\nname\\.dek");
    EXPECT_NE(code.definitions.find("// width (odd?name?.dek:3)\n"), std::string::npos) << code.definitions;
    // A row ends in a // comment, so it has to stay on a single line.
    for (const std::string &row : code.tableEntries) EXPECT_EQ(row.find('\n'), std::string::npos) << row;
}

// The generator spells every helper, record and header as its caller names them.
TEST(DekcNative, TheCallersNamesAreSpelled) {
    CompileOptions o;
    o.fileName = "Doc.dek";
    o.types = &types();
    // Reading width through child makes the generator look up the pointer type by name, which is
    // what puts MY_TYPE("FxBox*") into the definitions.
    CompileResult r = compileDocument("import ZeTavo\nBox {\n    width: child.width * 2\n    child: Box {}\n}\n", o);
    ASSERT_TRUE(r.ok());
    // These values differ from the ones in the build's names file, so a spelling fixed inside the
    // generator would show up. generate() cannot be used here because it passes targetNames().
    const TargetNames names{.helpersHeader = "my/helpers.h",
                            .helpers = "My::H::",
                            .arithmetic = "My::A::",
                            .typeByName = "MY_TYPE",
                            .voidMetaType = "myVoid",
                            .componentPointerMetaType = "myComponent"};
    NativeCode code = generateNativeCode(*r.document, NativeOptions{.names = names});
    EXPECT_NE(code.includes.find("#include \"my/helpers.h\""), std::string::npos) << code.includes;
    EXPECT_NE(code.definitions.find("(const My::H::Context *c, double &result)"), std::string::npos)
        << code.definitions;
    EXPECT_NE(code.definitions.find("MY_TYPE(\"FxBox*\")"), std::string::npos) << code.definitions;
    EXPECT_NE(code.tableEntries.back().find("ZMetaType(&myVoid)"), std::string::npos) << code.tableEntries.back();
    for (const std::string &text : {code.includes, code.definitions})
        EXPECT_EQ(text.find(targetNames().helpers), std::string::npos) << text;
}

// A names file is outside input: every fault is named, none is taken half-read.
TEST(DekcNative, TargetNamesAreReadWhole) {
    const std::string complete = "helpersHeader h.h\nhelpers H::\narithmetic A::\ntypeByName T\nvoidMetaType v\n"
                                 "componentPointerMetaType c\nprecompiledPrefix p_\nreleaseBindingTablePrefix r_\n";
    struct Case {
        std::string text;
        const char *error; // null: read
    } cases[] = {
        {complete, nullptr},
        {"# comment\n\n" + complete + "   # trailing\n", nullptr},
        {complete + "helpers X::\n", "line 9: 'helpers' given twice"},
        {complete + "colour red\n", "line 9: unknown name 'colour'"},
        {complete + "helpers\n", "line 9: expected 'key value'"},
        {complete + "helpers a b\n", "line 9: expected 'key value'"},
        {complete.substr(complete.find('\n') + 1), "no 'helpersHeader' given"},
        {"", "no 'helpersHeader' given"},
    };
    for (const Case &c : cases) {
        std::string why;
        std::optional<TargetNames> names = parseTargetNames(c.text, &why);
        if (!c.error) {
            ASSERT_TRUE(names) << c.text << ": " << why;
            EXPECT_EQ(names->helpers, "H::");
            EXPECT_EQ(names->releaseBindingTablePrefix, "r_");
        } else {
            EXPECT_FALSE(names) << c.text;
            EXPECT_EQ(why, c.error) << c.text;
        }
    }
}

// Every spelling the type tables use reads as its kind and class, and spells itself back.
TEST(DekcNative, HostTypesAreReadFromTheirSpelling) {
    // spelledBack differs from spelling only for "real", which reads as Double and comes back as
    // "double". For an object pointer className drops the star: "ZTavoItem*" gives "ZTavoItem".
    struct Case {
        const char *spelling;
        HostType::Kind kind;
        const char *className;
        const char *spelledBack;
    } cases[] = {
        {"", HostType::Unknown, "", ""},
        {"void", HostType::Void, "", "void"},
        {"double", HostType::Double, "", "double"},
        {"real", HostType::Double, "", "double"},
        {"int", HostType::Int, "", "int"},
        {"bool", HostType::Bool, "", "bool"},
        {"ZString", HostType::String, "", "ZString"},
        {"ZUrl", HostType::Url, "", "ZUrl"},
        {"ZColor", HostType::Color, "", "ZColor"},
        {"ZVariant", HostType::Variant, "", "ZVariant"},
        {"ZDekList", HostType::List, "", "ZDekList"},
        {"ZDekComponent*", HostType::Component, "", "ZDekComponent*"},
        {"ZTavoItem*", HostType::Object, "ZTavoItem", "ZTavoItem*"},
        {"ZFont", HostType::Named, "ZFont", "ZFont"},
        {"FxBox::Mode", HostType::Named, "FxBox::Mode", "FxBox::Mode"},
    };
    for (const Case &c : cases) {
        const HostType t(c.spelling);
        EXPECT_EQ(t.kind, c.kind) << c.spelling;
        EXPECT_EQ(t.className, c.className) << c.spelling;
        EXPECT_EQ(t.spelling(), c.spelledBack) << c.spelling;
        // Compares with the type read from the original spelling, so the alias "real" must also
        // equal its normal form.
        EXPECT_EQ(HostType(t.spelling()), t) << c.spelling;
    }
}

} // namespace
