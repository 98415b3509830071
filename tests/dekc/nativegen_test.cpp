// The native generator on the laid-out document: what the generated source says about each
// binding, with a fixture type database.
#include "ze/dek/compiler/compile.h"
#include "ze/dek/compiler/nativegen.h"
#include "ze/dek/compiler/typedatabase.h"

#include <gtest/gtest.h>

using namespace ze::dek::compiler;

namespace {

const TableTypeDatabase &types() {
    static const TableTypeDatabase db = [] {
        TableTypeDatabase t;
        t.addElement("ZeTavo", "Box", {.className = "FxBox"});
        t.addClass({.name = "FxBox",
                    .properties = {{"width", "double"}, {"border", "ZBorder", "FxBorder"}, {"child", "FxBox*", "FxBox"}}});
        t.addClass({.name = "FxBorder", .properties = {{"width", "double"}}});
        return t;
    }();
    return db;
}

NativeCode generate(const std::string &source, const std::string &file) {
    CompileOptions o;
    o.fileName = file;
    o.types = &types();
    CompileResult r = compileDocument(source, o);
    EXPECT_TRUE(r.ok()) << (r.diagnostics.empty() ? "" : r.diagnostics.front().format());
    return r.ok() ? generateNativeCode(*r.document) : NativeCode{};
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
    NativeCode code = generate("import ZeTavo\nBox {\n    property var items: [width + 1, \"x\"]\n}\n", "Doc.dek");
    ASSERT_EQ(code.interpreted.size(), 1u);
    EXPECT_NE(code.interpreted[0].find("items (Doc.dek:3): a list literal"), std::string::npos) << code.interpreted[0];
}

// A file name is outside input: in a comment it can neither end the line nor splice the next.
TEST(DekcNative, AFileNameCannotBreakOutOfItsComment) {
    NativeCode code = generate("import ZeTavo\nBox {\n    width: 1 + 2\n}\n", "dir/odd\nname\\.dek");
    EXPECT_NE(code.definitions.find("// width (odd?name?.dek:3)\n"), std::string::npos) << code.definitions;
    for (const std::string &row : code.tableEntries) EXPECT_EQ(row.find('\n'), std::string::npos) << row;
}

} // namespace
