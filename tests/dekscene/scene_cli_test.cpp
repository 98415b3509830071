// dekscene as a person and a script use it: each kind of error with its own message and exit
// status, each kind of value, dotted paths and null; the writes take effect through the scene
// (the bindings that read them follow); --help of every tool.
#include "toolrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace scenetest;
using json = nlohmann::ordered_json; // fields in the order the tool writes them

namespace {
struct CommandCase {
    std::vector<std::string> args;
    int status;
    std::string err; // a part of standard error ("" : standard error is empty)
    std::string out; // a part of standard output
};

void check(const CommandCase &c) {
    ToolResult r = runScene(c.args);
    std::string line;
    for (const std::string &a : c.args) line += " " + a;
    EXPECT_EQ(r.status, c.status) << line << "\n" << r.err;
    if (c.err.empty()) {
        EXPECT_EQ(r.err, "") << line;
    } else {
        EXPECT_NE(r.err.find(c.err), std::string::npos) << line << "\nstderr: " << r.err;
    }
    EXPECT_NE(r.out.find(c.out), std::string::npos) << line << "\nstdout: " << r.out.substr(0, 400);
}
} // namespace

TEST(SceneCommandLine, UsageErrors) {
    const CommandCase cases[] = {
        {{}, 2, "no document named; dekscene --list shows the documents", ""},
        {{"--set"}, 2, "--set needs PATH=VALUE, such as --set down=true", ""},
        {{"Button", "--set"}, 2, "--set needs PATH=VALUE", ""},
        {{"Button", "--import-path"}, 2, "--import-path needs a directory", ""},
        {{"--cat"}, 2, "--cat needs a resource", ""},
        {{"Button", "--stlye"}, 2, "unknown option '--stlye'; did you mean --style?", ""},
        {{"Button", "-x"}, 2, "unknown option '-x'", ""},
        {{"Button", "CheckBox"}, 2, "more than one document named ('Button' and 'CheckBox')", ""},
        {{"--style", "Button"}, 2, "--style takes no document name ('Button')", ""},
        {{"--list", "Button"}, 2, "--list takes no document name ('Button')", ""},
        {{"--style", "--list"}, 2, "--list cannot be combined with --style", ""},
        {{"--style", "--style"}, 2, "--style is given twice", ""},
        {{"--style", "--trace"}, 2, "--trace applies to a document, not to --style", ""},
        {{"--resources", "--json"}, 2, "--json applies to a document, not to --resources", ""},
        {{"--list", "--set", "down=true"}, 2, "--set applies to a document, not to --list", ""},
        {{"--cat", "nothing"}, 2, "'nothing' is not a resource path or zrc: URL", ""},
        {{"Buton"}, 2, "ZeTavo.Controls.Ostel has no document 'Buton'; did you mean Button?\ndocuments present: AbstractButton, ", ""},
        {{"Nothing"}, 2, "has no document 'Nothing'\ndocuments present: AbstractButton, Action, ", ""},
        {{"Nothing"}, 2, " (dekscene --list shows every listed one)", ""},
    };
    for (const CommandCase &c : cases) check(c);
}

// A singleton document is shown as the engine makes it; a document with required properties gets
// them as a view would give them, from --set where given, and says so.
TEST(SceneCommandLine, SingletonsAndRequiredProperties) {
    const CommandCase cases[] = {
        {{"Calendar"}, 0, "", "ZTavoCalendar"},
        {{"TreeViewDelegate", "--set", "row=3"}, 0, "warning: row is required; dekscene gave it 3", "row"},
        {{"TreeViewDelegate"}, 0, "warning: row is required; dekscene gave it 0 (set it with --set row=...)", ""},
        {{"TreeViewDelegate"}, 0, "warning: model is required; dekscene gave it undefined", ""},
    };
    for (const CommandCase &c : cases) check(c);
}

TEST(SceneCommandLine, RefusedAssignments) {
    const CommandCase cases[] = {
        // No such property or child, with the closest names.
        {{"Button", "--set", "foo=1"}, 2, "--set \"foo=1\": the root ZTavoButton has no property or child 'foo'; did you mean font?", ""},
        {{"Button", "--set", "palette.buton=#ffffff"}, 2, "palette (ZTavoPalette) has no property or child 'buton'; did you mean button?", ""},
        {{"Button", "--set", "checkState=1"}, 2, "has no property or child 'checkState'", ""},
        {{"CheckBox", "--set", "indicator[5].color=#ffffff"}, 2, "indicator (ZTavoRectangle) has no property or child '[5]'", ""},
        // Read-only, with what it follows.
        {{"Button", "--set", "availableWidth=5"}, 2,
         "'availableWidth' of the root ZTavoButton is read-only; it follows width, leftPadding and rightPadding", ""},
        // Not a value of the property's type, naming the type and an example.
        {{"Button", "--set", "down=1"}, 2, "cannot set 'down' of the root ZTavoButton: '1' is not a boolean (bool): write true or false", ""},
        {{"Button", "--set", "mirrored=TRUE"}, 2, "'TRUE' is not a boolean (bool)", ""},
        {{"Button", "--set", "padding=5px"}, 2, "'5px' is not a number (double): write a decimal such as 6, -2.5 or 1e3, or inf, -inf or nan", ""},
        {{"Button", "--set", "padding=0x10"}, 2, "'0x10' is not a number (double)", ""},
        {{"Button", "--set", "padding=1e400"}, 2, "'1e400' is beyond the range of a double", ""},
        {{"Button", "--set", "padding="}, 2, "'' is not a number (double)", ""},
        {{"Button", "--set", "autoRepeatDelay=2.5"}, 2, "'2.5' is not an integer (int): write a whole number such as 300 or -1", ""},
        {{"Button", "--set", "autoRepeatDelay=3000000000"}, 2, "'3000000000' is beyond the range of an int", ""},
        {{"Button", "--set", "background.color=red"}, 2, "'red' is not a colour (ZColor): write #rrggbb or #aarrggbb", ""},
        {{"Button", "--set", "background.color=#fff"}, 2, "'#fff' is not a colour (ZColor)", ""},
        // Enumerations: keys the enumeration does not have (any number is a value).
        {{"Button", "--set", "display=Icon"}, 2,
         "'Icon' is not a key of the enumeration Display (did you mean IconOnly?): write one of IconOnly (0), TextOnly (1), "
         "TextBesideIcon (2) or TextUnderIcon (3)", ""},
        {{"Button", "--set", "display=3000000000"}, 2, "'3000000000' is beyond the range of an int", ""},
        {{"Button", "--set", "contentItem.alignment=AlignLeft|Middle"}, 2, "'Middle' is not a key of the enumeration AlignmentFlag", ""},
        // Types that cannot be set whole, objects, null where no object is held.
        {{"Button", "--set", "font=20"}, 2,
         "'font' of the root ZTavoButton is a ZFont: set one of its fields, such as font.pixelSize=20 (fields: family, pixelSize", ""},
        {{"Button", "--set", "font.size=20"}, 2, "ZFont has no field 'size'", ""},
        {{"Button", "--set", "font.pixelsize=20"}, 2, "ZFont has no field 'pixelsize'; did you mean pixelSize?", ""},
        {{"Button", "--set", "font.pixelSize.x=1"}, 2, "'pixelSize' of 'font' is a field of a ZFont: it has no 'x'", ""},
        {{"Button", "--set", "font.pixelSize=big"}, 2, "cannot set 'font.pixelSize': 'big' is not an integer (int)", ""},
        {{"Button", "--set", "background=#ffffff"}, 2,
         "it holds an object (ZTavoItem*): write null, or @PATH for another object of the tree (@contentItem, @ for the root)", ""},
        {{"Button", "--set", "padding=null"}, 2, "null can only be set on a property that holds an object; this one is a double", ""},
        {{"Button", "--set", "padding.x=1"}, 2, "'padding' of the root ZTavoButton is a double: it has no 'x'", ""},
        {{"Button", "--set", "indicator.width=40"}, 2, "'indicator' of the root ZTavoButton is null: it has no 'width'", ""},
        {{"CheckBox", "--set", "indicator=null", "--set", "indicator.width=40"}, 2, "'indicator' of the root ZTavoCheckBox is null", ""},
        {{"CheckBox", "--set", "indicator[0]=null"}, 2, "indicator[0] is an object: set one of its properties, such as indicator[0].visible=false", ""},
        // The form of the assignment itself.
        {{"Button", "--set", "down"}, 2, "--set \"down\": expected PATH=VALUE, such as down=true or indicator.width=40", ""},
        {{"Button", "--set", "=true"}, 2, "'' is not a path", ""},
        {{"Button", "--set", "indicator..width=1"}, 2, "'indicator..width' is not a path", ""},
        {{"Button", "--set", "indicator[x].width=1"}, 2, "is not a path", ""},
    };
    for (const CommandCase &c : cases) check(c);
}

TEST(SceneCommandLine, AcceptedAssignmentsAndOtherCommands) {
    const CommandCase cases[] = {
        {{"Button", "--set", "down=true"}, 0, "", "  down                         true                           assigned"},
        {{"Button", "--set", "padding=-2.5"}, 0, "", "  padding                      -2.5 "},
        {{"Button", "--set", "padding=+3"}, 0, "", "  padding                      3 "},
        {{"Button", "--set", "padding=-0"}, 0, "", "  padding                      -0 "},
        {{"Button", "--set", "width=nan"}, 0, "", "  width                        NaN "},
        {{"Button", "--set", "width=Infinity"}, 0, "", "  width                        Infinity "},
        {{"Button", "--set", "width=-inf"}, 0, "", "  width                        -Infinity "},
        {{"Button", "--set", "display=IconOnly"}, 0, "", "  display                      0 "},
        {{"Button", "--set", "display=3"}, 0, "", "  display                      3 "},
        {{"Button", "--set", "text=a=b"}, 0, "", "  text                         \"a=b\" "},
        {{"Button", "--set", "text="}, 0, "", "  text                         \"\" "},
        {{"Button", "--set", "background.color=#80ff0000"}, 0, "", "#80ff0000"},
        {{"Button", "--set", "background.color=#00ff00"}, 0, "", "#ff00ff00"},
        {{"Button", "--set", "contentItem.alignment=AlignLeft|AlignTop"}, 0, "", "alignment"},
        {{"Button", "--set", "icon.source=zrc:/x.png"}, 0, "", "source: \"zrc:/x.png\""},
        // A value type of one field is set as that field; a calendar makes its days for it at once.
        {{"DayOfWeekRow", "--set", "locale=en_US"}, 0, "", "  locale                       {name: \"en_US\"}"},
        {{"DayOfWeekRow", "--set", "locale=en_US"}, 0, "",
         "    shortName                    \"Sun\"                          default\n  [1]: ZTavoCalendarEntry"},
        {{"CheckBox", "--set", "checkState=Checked"}, 0, "", "  checked                      true "},
        {{"CheckBox", "--set", "indicator[1].radius=3"}, 0, "", "radius                       3                              assigned"},
        {{"--help"}, 0, "", "usage: dekscene NAME"},
        {{"Button", "--help"}, 0, "", "JSON output (--json)"},
        {{"--list"}, 0, "", "  Button                 2.0 6.0    present"},
        {{"--list", "--json"}, 0, "", "{\"name\": \"Button\", \"file\": \"Button.dek\", \"versions\": [\"2.0\", \"6.0\"], \"singleton\": false, \"present\": true}"},
        {{"--style"}, 0, "", "style: Ostel"},
        {{"--style", "--json"}, 0, "", "{\"style\": \"Ostel\""},
        {{"--resources"}, 0, "", "Button.dek"},
        {{"--cat", "zrc:/ze/imports/ZeTavo/Controls/Ostel/dekdir"}, 0, "", "module ZeTavo.Controls.Ostel"},
    };
    for (const CommandCase &c : cases) check(c);
}

TEST(SceneCommandLine, ListedButAbsentDocument) {
    // A document the module lists that this build does not carry: which one, and where to look.
    ToolResult list = runScene({"--list", "--json"});
    ASSERT_EQ(list.status, 0);
    json documents = json::parse(list.out).at("documents");
    std::string absent;
    for (const json &d : documents)
        if (!d.at("present").get<bool>()) absent = d.at("name");
    if (absent.empty()) GTEST_SKIP() << "every listed document is present";
    ToolResult r = runScene({absent});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(absent + " is listed by ZeTavo.Controls.Ostel ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("is not present in this build"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no such resource"), std::string::npos) << r.err;
}

TEST(SceneCommandLine, ModuleThatCannotBeLoaded) {
    // Only the given import path is searched (ZE_IMPORT_PATH would add the build's).
    std::string saved = getenv("ZE_IMPORT_PATH") ? getenv("ZE_IMPORT_PATH") : "";
    unsetenv("ZE_IMPORT_PATH");
    ToolResult r = runScene({"Button", "--import-path", "/nonexistent"});
    if (!saved.empty()) setenv("ZE_IMPORT_PATH", saved.c_str(), 1);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("dekscene: "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// Writes through paths take effect in the scene: the bindings that read them follow.
TEST(SceneAssignments, BindingsFollowTheWrites) {
    struct Case {
        std::vector<std::string> args;
        std::string path, property;
        json expected;
    } cases[] = {
        // The label's padding follows the indicator's width, and is 0 without an indicator.
        {{"CheckBox", "--set", "text=Hello", "--set", "indicator.width=40"}, "contentItem", "leftPadding", 46},
        {{"CheckBox", "--set", "text=Hello", "--set", "indicator=null"}, "contentItem", "leftPadding", 0},
        {{"CheckBox", "--set", "indicator=null"}, "", "indicator", nullptr},
        {{"RadioButton", "--set", "mirrored=true", "--set", "indicator=null"}, "contentItem", "rightPadding", 0},
        // A palette role changed: the background's colour binding reads it.
        {{"Button", "--set", "palette.button=#ff0000"}, "background", "color", "#ffff0000"},
        {{"Button", "--set", "palette.button=#ff0000"}, "palette", "button", "#ffff0000"},
        // Value-type fields: the content item takes the control's font and icon.
        {{"Button", "--set", "font.pixelSize=20"}, "contentItem", "font", json{{"family", ""}, {"pixelSize", 20}}},
        {{"Button", "--set", "icon.name=edit"}, "contentItem", "icon", json{{"name", "edit"}}},
        // A field written keeps it against its binding (the icon colour follows `checked`
        // otherwise); the other fields keep their bindings.
        {{"Button", "--set", "icon.color=#ff0000", "--set", "checked=true"}, "", "icon", json{{"color", "#ffff0000"}}},
        {{"Button", "--set", "icon.name=edit", "--set", "checked=true"}, "", "icon", json{{"name", "edit"}, {"color", "#ffffffff"}}},
        // A field of the content item's font replaces its binding to the control's font.
        {{"Button", "--set", "contentItem.font.pixelSize=20", "--set", "font.pixelSize=30"}, "contentItem", "font",
         json{{"pixelSize", 20}}},
        // Enumerations by key: the content item shows only the icon.
        {{"Button", "--set", "display=IconOnly"}, "contentItem", "display", 0},
        // Later writes win; a state set after creation re-evaluates the pressed blend.
        {{"Button", "--set", "down=true", "--set", "down=false"}, "background", "color", "#ffe0e0e0"},
        // Non-finite and negative zero reach JSON in their documented form.
        {{"Button", "--set", "width=nan"}, "", "width", "NaN"},
        {{"Button", "--set", "x=-inf"}, "", "x", "-Infinity"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        ToolResult r = runScene(args);
        ASSERT_EQ(r.status, 0) << r.err;
        json scene = json::parse(r.out);
        const json &value = sceneValue(scene, c.path, c.property);
        if (c.expected.is_object()) {
            for (auto &[field, v] : c.expected.items()) EXPECT_EQ(value.at(field), v) << c.path << "." << c.property;
        } else {
            EXPECT_EQ(value, c.expected) << c.path << "." << c.property << " after " << args[2];
        }
    }
    // -0 keeps its sign.
    ToolResult r = runScene({"Button", "--set", "x=-0", "--json"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(std::signbit(sceneValue(json::parse(r.out), "", "x").get<double>()));
}

TEST(SceneTrace, GroupedByObjectAndBinding) {
    ToolResult r = runScene({"Button", "--set", "down=true", "--trace", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    json scene = json::parse(r.out);
    const json *background = nullptr;
    for (const json &o : scene.at("trace"))
        if (o.at("path") == "background") background = &o;
    ASSERT_TRUE(background);
    EXPECT_EQ(background->at("type"), "ZTavoRectangle");
    const json *color = nullptr;
    for (const json &b : background->at("bindings"))
        if (b.at("property") == "color") color = &b;
    ASSERT_TRUE(color);
    // Evaluated at creation and again when down was set; each evaluation reads `down`.
    ASSERT_EQ(color->at("evaluations").size(), 2u);
    for (const json &evaluation : color->at("evaluations")) {
        bool readDown = false;
        for (const json &read : evaluation) readDown |= read.at("kind") == "member" && read.at("name") == "down";
        EXPECT_TRUE(readDown) << evaluation.dump();
    }
    // Text and JSON report the trace on standard output alike.
    ToolResult text = runScene({"Button", "--trace"});
    EXPECT_NE(text.out.find("trace\n  background: ZTavoRectangle\n    color\n      1: "), std::string::npos);
    EXPECT_EQ(text.err, "");
}

TEST(ToolHelp, EveryToolExplainsItselfOnStandardOutput) {
    struct Case {
        std::string program, text;
    } cases[] = {
        {ZE_DEKSCENE, "usage: dekscene"},
        {ZE_DEKC, "usage: dekc"},
        {ZE_ZRCC, "usage: zrcc"},
        {ZE_ZEIMAGES, "usage: zeimages"},
    };
    for (const Case &c : cases) {
        ToolResult r = runTool(c.program, {"--help"});
        EXPECT_EQ(r.status, 0) << c.program;
        EXPECT_EQ(r.out.rfind(c.text, 0), 0u) << c.program << ": " << r.out;
        EXPECT_EQ(r.err, "") << c.program;
        ToolResult bad = runTool(c.program, {"--no-such-option"});
        EXPECT_EQ(bad.status, 2) << c.program;
        EXPECT_NE(bad.err, "") << c.program;
        EXPECT_EQ(bad.out, "") << c.program;
    }
}
