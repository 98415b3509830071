// The module definition file's reader: damaged files are refused with the line at fault.
#include "ze/dek/zdekmodule.h"

#include <gtest/gtest.h>

#include "casenames.h"

#include <string>

namespace {

struct DefinitionCase {
    // A std::string and not a C string, so that a text can contain a zero byte.
    std::string text;
    const char *error; // empty: the file is read
};

// Rows with a zero byte pass their length, since construction from a plain literal would stop
// there: "module A.B", the zero and the newline make 12. Lines count from 1, and blank or comment
// lines before the module line are accepted.
const DefinitionCase kDefinitions[] = {
    {"module A.B\nButton 2.0 Button.dek\n", ""},
    {"module A.B\r\n\tButton\t2.0\tButton.dek\r\n", ""},
    {"# comment\n\nmodule A.B\n", ""},
    {"Button 2.0 Button.dek\n", "line 1: no 'module' line"},
    {"module A.B\nmodule C.D\n", "line 2: a second 'module' line (the module is A.B)"},
    {"module A.B\nmodule A.B\n", "line 2: a second 'module' line (the module is A.B)"},
    {std::string("module A.B\nBut\0ton 2.0 Button.dek\n", 34), "line 2: control character 0x00 in the line"},
    {std::string("module A.B\0\n", 12), "line 1: control character 0x00 in the line"},
    {"module A.B\nButton 2.0 Button.dek\x1b[2J\n", "line 2: control character 0x1b in the line"},
    {"module A.B\nButton 2.0 ../Button.dek\n", "line 2: a type's file must be a plain file name"},
    {"module A.B\nButton 2 Button.dek\n", "line 2: bad version '2'"},
};

class ModuleDefinition : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(ModuleDefinition, IsReadOrRefusedWithItsLine) {
    std::string error;
    const auto def = zParseModuleDefinition(GetParam().text, &error);
    if (*GetParam().error == '\0') {
        // Stops here on a refusal, because the next check dereferences the result.
        ASSERT_TRUE(def) << error;
        EXPECT_EQ(def->module, "A.B");
    } else {
        EXPECT_FALSE(def);
        // The whole message is compared, so a wrong line number fails as well as a wrong reason.
        EXPECT_EQ(error, GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(Dekdir, ModuleDefinition, ::testing::ValuesIn(kDefinitions),
                         zetest::caseNames(kDefinitions, [](const DefinitionCase &c) {
                             return *c.error ? std::string(c.error) : "reads " + c.text;
                         }));

} // namespace
