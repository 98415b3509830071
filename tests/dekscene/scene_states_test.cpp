// The states a document meets in use, reached from the command line: enumeration keys and values
// the enumeration lacks, objects of the tree by path, resets to undefined, refusals that still
// show the scene; the trace as one list per evaluation in the order the binding's source reads;
// scenes written as documents; JSON that stays JSON whatever the arguments hold.
#include "toolrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace scenetest;
using json = nlohmann::ordered_json; // fields in the order the tool writes them

namespace {
// The PROPERTY record of `name` at `path` of a --json scene; throws when it is missing.
const json &sceneProperty(const json &scene, const std::string &path, const std::string &name) {
    const json *node = findNode(scene.at("root"), path);
    if (!node) throw std::runtime_error("no node at '" + path + "'");
    for (const json &p : node->at("properties"))
        if (p.at("name") == name) return p;
    throw std::runtime_error("no property '" + name + "' at '" + path + "'");
}
} // namespace

// Each write that a control's edge cases need, and what the scene shows after it: the value, with the
// enumeration key when there is one.
TEST(SceneStates, EveryStateFromTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::string path, property;
        json value;
        std::string key; // "" : the property shows no key
    } cases[] = {
        // Enumeration keys on properties whose class (or the Ze namespace) declares the enumeration.
        {{"Slider", "--set", "orientation=Vertical"}, "", "orientation", 2, "Vertical"},
        {{"Drawer", "--set", "edge=LeftEdge"}, "", "edge", 2, "LeftEdge"},
        {{"Popup", "--set", "closePolicy=CloseOnEscape|CloseOnPressOutside"}, "", "closePolicy", 17,
         "CloseOnPressOutside|CloseOnEscape"},
        {{"DialogButtonBox", "--set", "alignment=AlignRight|AlignVCenter"}, "", "alignment", 130, "AlignRight|AlignVCenter"},
        {{"Button", "--set", "display=IconOnly"}, "", "display", 0, "IconOnly"},
        // Values the enumeration lacks are plain integers, and the documents meet them.
        {{"ItemDelegate", "--set", "display=7"}, "", "display", 7, ""},
        {{"ItemDelegate", "--set", "display=7"}, "contentItem", "display", 7, ""},
        {{"SwipeView", "--set", "orientation=3"}, "", "orientation", 3, ""},
        {{"SwipeView", "--set", "orientation=3"}, "contentItem", "orientation", 3, ""},
        {{"CheckBox", "--set", "checkState=-1"}, "", "checkState", -1, ""},
        // Another object of the tree by its path.
        {{example("page-with-toolbar.dek"), "--set", "footer=@empty"}, "", "footer", json{{"type", "ZTavoLabel"}, {"path", "footer"}}, ""},
        // An item another control comes to show is shown there: the page places its footer.
        {{example("page-with-toolbar.dek"), "--set", "footer=@header[0].back"}, "", "footer",
         json{{"type", "ZTavoToolButton"}, {"path", "footer"}}, ""},
        {{"Button", "--set", "contentItem=@background"}, "", "contentItem",
         json{{"type", "ZTavoRectangle"}, {"path", "contentItem"}}, ""},
        // Resets to undefined: a palette role reads as no colour, and the binding that reads it
        // gives no colour either (not black).
        {{"Label", "--set", "palette.link=null"}, "palette", "link", nullptr, ""},
        {{"Label", "--set", "palette.link=null"}, "", "linkColor", nullptr, ""},
        // The palette made unreadable: the bindings reading it fail and leave no colour.
        {{"Button", "--set", "palette=null"}, "", "palette", nullptr, ""},
        {{"Button", "--set", "palette=null"}, "background", "color", nullptr, ""},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        ToolResult r = runScene(args);
        std::string line;
        for (const std::string &a : c.args) line += " " + a;
        ASSERT_EQ(r.status, 0) << line << "\n" << r.err;
        json scene = json::parse(r.out);
        const json &p = sceneProperty(scene, c.path, c.property);
        if (c.value.is_object() && !c.value.contains("type")) {
            for (auto &[field, v] : c.value.items()) EXPECT_EQ(p.at("value").at(field), v) << line;
        } else {
            EXPECT_EQ(p.at("value"), c.value) << line << " " << c.path << "." << c.property;
        }
        EXPECT_EQ(p.value("key", std::string()), c.key) << line;
    }
}

// A field of a value type shows its key beside the field; a reset field's binding is replaced.
TEST(SceneStates, ValueTypeFieldsAndResets) {
    ToolResult r = runScene({"Button", "--set", "font.weight=DemiBold", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    json scene = json::parse(r.out);
    EXPECT_EQ(sceneProperty(scene, "", "font").at("value").at("weight"), 600);
    EXPECT_EQ(sceneProperty(scene, "", "font").at("keys").at("weight"), "DemiBold");
    // The content item's font binding follows the control's.
    EXPECT_EQ(sceneProperty(scene, "contentItem", "font").at("keys").at("weight"), "DemiBold");
    ToolResult text = runScene({"Button", "--set", "font.weight=DemiBold"});
    EXPECT_NE(text.out.find("weight: 600 (DemiBold)"), std::string::npos);
    ToolResult reset = runScene({"Button", "--set", "font=null", "--json"});
    ASSERT_EQ(reset.status, 0) << reset.err;
    EXPECT_EQ(sceneProperty(json::parse(reset.out), "", "font").at("source"), "assigned");
}

// A refused --set is reported with its reason, the others take effect, the tree is printed and
// the status is 2.
TEST(SceneStates, RefusedWritesStillShowTheScene) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"Button", "--set", "contentItem=@nothing", "--set", "down=true"},
         "--set \"contentItem=@nothing\": cannot set 'contentItem' of the root ZTavoButton: @nothing: the root ZTavoButton has no property or child 'nothing'"},
        {{"Button", "--set", "contentItem=@palette", "--set", "down=true"}, "'@palette' is a ZTavoPalette, not a ZTavoItem"},
        {{"Button", "--set", "contentItem=@background.border.x", "--set", "down=true"}, "has no property or child 'x'"},
        {{"Button", "--set", "down=maybe", "--set", "down=true"}, "'maybe' is not a boolean (bool)"},
        {{"Button", "--set", "padding=null", "--set", "down=true"}, "null can only be set on a property that holds an object"},
        {{"Button", "--set", "availableWidth=null", "--set", "down=true"}, "'availableWidth' of the root ZTavoButton is read-only"},
        {{"Button", "--set", "display=Icon", "--set", "down=true"}, "'Icon' is not a key of the enumeration Display"},
        // A required property given a value it refuses: 0 instead, and the refusal as for any --set.
        {{"TreeViewDelegate", "--set", "row=abc", "--set", "down=true"},
         "--set \"row=abc\": cannot set 'row' of the root ZTavoTreeViewDelegate"},
    };
    for (const Case &c : cases) {
        ToolResult r = runScene(c.args);
        EXPECT_EQ(r.status, 2) << c.args[2] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("\n  down                         true                           assigned\n"), std::string::npos)
            << c.args[2] << ": the other write is not in the tree";
    }
    ToolResult required = runScene({"TreeViewDelegate", "--set", "row=abc"});
    EXPECT_NE(required.err.find("warning: row is required; dekscene gave it 0 (the value given is refused)"), std::string::npos)
        << required.err;
    ToolResult js = runScene({"Button", "--set", "down=maybe", "--set", "text=x", "--json"});
    EXPECT_EQ(js.status, 2);
    EXPECT_EQ(sceneProperty(json::parse(js.out), "", "text").at("value"), "x");
}

// A detached object leaves the tree: the paths of the others stay, it is shown apart under the
// path it had, and writes by those paths still reach the objects of the tree.
TEST(SceneStates, DetachedObjectsKeepThePathsOfTheOthers) {
    ToolResult before = runScene({"CheckBox", "--json"});
    ToolResult after = runScene({"CheckBox", "--set", "indicator=null", "--set", "contentItem.text=x", "--json"});
    ASSERT_EQ(before.status, 0);
    ASSERT_EQ(after.status, 0) << after.err;
    json a = json::parse(before.out), b = json::parse(after.out);
    EXPECT_EQ(findNode(b.at("root"), "indicator"), nullptr);
    ASSERT_EQ(b.at("detached").size(), 1u);
    EXPECT_EQ(b.at("detached")[0].at("was"), "indicator");
    EXPECT_EQ(b.at("detached")[0].at("node").at("type"), "ZTavoRectangle");
    EXPECT_FALSE(a.contains("detached"));
    for (const json &child : a.at("root").at("children")) {
        const std::string path = child.at("path");
        if (path == "indicator") continue;
        const json *same = findNode(b.at("root"), path);
        ASSERT_NE(same, nullptr) << path;
        EXPECT_EQ(same->at("type"), child.at("type")) << path;
    }
    EXPECT_EQ(sceneProperty(b, "contentItem", "text").at("value"), "x");
    // The text form prints it after the tree.
    ToolResult text = runScene({"Switch", "--set", "indicator=null"});
    EXPECT_NE(text.out.find("\ndetached (was indicator)\n  ZTavoPaddedRectangle\n"), std::string::npos);
    // An object another property comes to hold is no longer apart: it is labelled by that property.
    ToolResult moved = runScene({"Button", "--set", "contentItem=null", "--set", "contentItem=@background", "--json"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    json m = json::parse(moved.out);
    ASSERT_EQ(m.at("detached").size(), 1u);
    EXPECT_EQ(m.at("detached")[0].at("node").at("type"), "ZTavoIconLabel");
}

TEST(SceneStates, RepeatedWarningsOnceWithACount) {
    // With a text role the rows do not have, each of the three rows warns that its text is undefined.
    SceneFile scene("import ZeTavo\nimport ZeTavo.Controls.Ostel\n"
                    "ApplicationWindow { width: 400; height: 400; ComboBox { model: [\"a\", \"b\", \"c\"]; textRole: \"missing\" } }\n");
    ToolResult r = runScene({scene.path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(" times)\n"), std::string::npos) << r.err;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(r.err.substr(at, end - at));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end()) << r.err;
}

// Whole numbers print with all their digits, in text and as JSON integers.
TEST(SceneStates, WholeNumbersWithAllTheirDigits) {
    struct Case {
        const char *property;
        const char *value;
        long long expected;
    } cases[] = {
        {"to", "2147483647", 2147483647LL},
        {"from", "-2147483648", -2147483648LL},
        {"value", "100000", 100000},
        {"stepSize", "1000000000", 1000000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        // Wide enough bounds that the value is kept as given.
        std::vector<std::string> args = {"SpinBox", "--set", "from=-2147483648", "--set", "to=2147483647",
                                         "--set", std::string(c.property) + "=" + c.value};
        ToolResult text = runScene(args);
        ASSERT_EQ(text.status, 0) << text.err;
        const std::string name = c.property;
        const std::string row = "\n  " + name + std::string(28 - name.size(), ' ') + " " + c.value + " ";
        EXPECT_NE(text.out.find(row), std::string::npos) << row;
        args.push_back("--json");
        ToolResult js = runScene(args);
        ASSERT_EQ(js.status, 0) << js.err;
        EXPECT_NE(js.out.find("\"value\": " + std::string(c.value) + ","), std::string::npos);
        const json parsed = json::parse(js.out);
        const json &value = sceneProperty(parsed, "", c.property).at("value");
        EXPECT_TRUE(value.is_number_integer()) << value;
        EXPECT_EQ(value.get<long long>(), c.expected);
    }
}

// A combo box shows each entry of a count, a list of texts or a list of numbers as its row's
// text without a text role, and without a warning; a text role that names a role selects it.
TEST(SceneStates, ComboBoxRowsWithoutATextRole) {
    struct Case {
        const char *comboBox;
        std::vector<std::string> texts;
    } cases[] = {
        {"ComboBox { model: 3 }", {"0", "1", "2"}}, // the example of --help
        {"ComboBox { model: [\"a\", \"b\", \"c\"] }", {"a", "b", "c"}},
        {"ComboBox { model: [1.5, 2, -3] }", {"1.5", "2", "-3"}},
        {"ComboBox { model: [\"a\", \"b\"]; textRole: \"display\" }", {"a", "b"}},
        {"ComboBox { model: [\"a\", \"b\"]; textRole: \"index\" }", {"0", "1"}},
    };
    for (const Case &c : cases)
        for (bool interpret : {false, true}) {
            SCOPED_TRACE(std::string(c.comboBox) + (interpret ? " (interpreted)" : ""));
            SceneFile file("import ZeTavo\nimport ZeTavo.Controls.Ostel\n"
                           "ApplicationWindow { width: 400; height: 400; " + std::string(c.comboBox) + " }\n");
            std::vector<std::string> args = {file.path, "--json"};
            if (interpret) args.push_back("--interpret");
            ToolResult r = runScene(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            json scene = json::parse(r.out);
            std::vector<std::string> texts;
            std::string displayText;
            std::function<void(const json &)> visit = [&](const json &node) {
                const std::string type = node.at("type");
                for (const json &p : node.at("properties")) {
                    if (type.starts_with("ZTavoItemDelegate") && p.at("name") == "text") texts.push_back(p.at("value"));
                    if (type == "ZTavoComboBox" && p.at("name") == "displayText") displayText = p.at("value");
                }
                for (const json &child : node.at("children")) visit(child);
            };
            visit(scene.at("root"));
            EXPECT_EQ(texts, c.texts);
            EXPECT_EQ(displayText, c.texts[0]);
        }
}

// One list per evaluation, attributed to the object and binding that ran it, each list the reads
// the binding's source makes, in its order (up to a read that failed, marked so).
TEST(SceneTrace, OneListPerEvaluationInTheSourcesOrder) {
    using Reads = std::vector<std::string>; // "kind name"
    struct Case {
        std::vector<std::string> args;
        std::string path, property;
        Reads reads;
        size_t evaluations; // 0: at least one
        bool lastOnly = false;
    } cases[] = {
        // preferredHighlightEnd: width - 40; at creation and after each width change.
        {{"TabBar", "--set", "width=200"}, "contentItem", "preferredHighlightEnd", {"scope width"}, 0},
        // maximumFlickVelocity: 4 * (control.orientation === Ze.Horizontal ? width : height)
        {{"SwipeView"}, "contentItem", "maximumFlickVelocity",
         {"id control", "member orientation", "enum Horizontal", "scope width"}, 0},
        {{"SwipeView", "--set", "orientation=Vertical"}, "contentItem", "maximumFlickVelocity",
         {"id control", "member orientation", "enum Horizontal", "scope height"}, 0, true},
        // implicitWidth: Math.max(background ? background.implicitWidth : 0,
        //                         contentItem.implicitWidth + leftPadding + rightPadding)
        // Twice: at creation, and when the row's delegates give it its width.
        {{"DayOfWeekRow"}, "", "implicitWidth",
         {"scope background", "scope contentItem", "member implicitWidth", "scope leftPadding", "scope rightPadding"}, 2},
        {{"WeekNumberColumn"}, "", "implicitWidth",
         {"scope background", "scope contentItem", "member implicitWidth", "scope leftPadding", "scope rightPadding"}, 0},
        // The indicator's own bindings are the indicator's, not the background's.
        {{"TreeViewDelegate"}, "indicator", "__indicatorIndent",
         {"id control", "member leftMargin", "id control", "member depth", "id control", "member indentation"}, 0},
        {{"TreeViewDelegate"}, "indicator", "y", {"id control", "member height", "scope height"}, 0},
        // A read that fails ends the list, marked: the tree view of a lone delegate is null.
        {{"TreeViewDelegate"}, "background", "color",
         {"id control", "member highlighted", "id control", "member treeView", "member alternatingRows (failed)"}, 0},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--trace", "--json"});
        ToolResult r = runScene(args);
        ASSERT_EQ(r.status, 0) << r.err;
        json scene = json::parse(r.out);
        const json *binding = nullptr;
        for (const json &o : scene.at("trace")) {
            EXPECT_NE(o.at("where"), "destroyed") << c.args[0] << ": reads of an object made and gone: " << o.dump();
            if (o.at("where") == "tree" && o.at("path") == c.path)
                for (const json &b : o.at("bindings"))
                    if (b.at("property") == c.property) binding = &b;
        }
        ASSERT_NE(binding, nullptr) << c.args[0] << " " << c.path << "." << c.property;
        const json &evaluations = binding->at("evaluations");
        if (c.evaluations) {
            EXPECT_EQ(evaluations.size(), c.evaluations) << c.args[0] << " " << c.property;
        }
        for (size_t i = 0; i < evaluations.size(); ++i) {
            Reads got;
            for (const json &read : evaluations[i])
                got.push_back(read.at("kind").get<std::string>() + " " + read.at("name").get<std::string>() +
                              (read.value("failed", false) ? " (failed)" : ""));
            // After a --set the last evaluation is the one the case describes (the earlier ones
            // took the other branch, with as many reads).
            if (!c.lastOnly || i + 1 == evaluations.size()) {
                EXPECT_EQ(got, c.reads) << c.args[0] << " " << c.path << "." << c.property << " evaluation " << i + 1;
            } else {
                EXPECT_EQ(got.size(), c.reads.size()) << c.args[0] << " " << c.property;
            }
        }
    }
    // Interpreted, the same read fails and is marked the same way (the interpreter's other reads,
    // of Math and of the type before a key, are its own).
    ToolResult interpreted = runScene({"TreeViewDelegate", "--trace", "--interpret"});
    EXPECT_NE(interpreted.out.find("      1: id control, member highlighted, id control, member treeView, member alternatingRows (failed)\n"),
              std::string::npos);
    // The text form numbers the evaluations and marks the failed read.
    ToolResult text = runScene({"TreeViewDelegate", "--trace"});
    EXPECT_NE(text.out.find("      1: id control, member highlighted, id control, member treeView, member alternatingRows (failed)\n"),
              std::string::npos);
    EXPECT_EQ(text.out.find("(outside the tree)"), std::string::npos);
    EXPECT_EQ(text.out.find("(destroyed)"), std::string::npos);
}

// A document of the user's: from a file or standard input, compiled from source, its module
// controls from their units; --set reaches into it by the paths it prints.
TEST(SceneFiles, DocumentsOfTheUsersOwn) {
    const std::string source = "import ZeTavo\nimport ZeTavo.Controls.Ostel\n\n"
                               "Column {\n    Button { id: ok; text: \"OK\" }\n    Label { id: note; text: ok.text + \"!\" }\n}\n";
    SceneFile file(source);
    for (bool fromInput : {false, true}) {
        SCOPED_TRACE(fromInput ? "standard input" : "file");
        ToolResult r = fromInput ? runScene({"-", "--set", "ok.text=Go", "--json"}, file.path)
                                 : runScene({file.path, "--set", "ok.text=Go", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        json scene = json::parse(r.out);
        EXPECT_EQ(scene.at("document"), fromInput ? "-" : file.path);
        EXPECT_EQ(scene.at("root").at("type"), "ZTavoColumn");
        // The label's binding follows the button's text.
        EXPECT_EQ(sceneProperty(scene, "note", "text").at("value"), "Go!");
        EXPECT_EQ(sceneProperty(scene, "note", "text").at("source"), "interpreted");
        // The button is the module's control, its bindings from its precompiled unit.
        EXPECT_EQ(sceneProperty(scene, "ok.background", "color").at("source"), "native");
    }
}

TEST(SceneFiles, ScenesThatCannotBeLoaded) {
    SceneFile broken("import ZeTavo.Controls.Ostel\nButton { text: }\n");
    SceneFile unknownModule("import No.Such.Module\nItem {}\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"/nonexistent/scene.dek"}, 1, "dekscene: cannot read /nonexistent/scene.dek: no such file"},
        {{"/tmp/"}, 1, "dekscene: cannot read /tmp/: not a regular file"},
        {{broken.path}, 1, broken.path + ":2:"},
        {{unknownModule.path}, 1, "module \"No.Such.Module\" is not installed"},
        {{"/dev/null/x.dek"}, 1, "cannot read /dev/null/x.dek"},
    };
    for (const Case &c : cases) {
        ToolResult r = runScene(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.args[0];
    }
}

// Whatever bytes an argument holds, --json writes JSON: a byte that starts no UTF-8 sequence
// becomes U+FFFD, in "set" and in the values.
TEST(SceneJson, InvalidUtf8ArgumentsStayValidJson) {
    const std::string bad = "text=a\xff\xfe" "b\xc3(\xed\xa0\x80";
    ToolResult r = runScene({"Button", "--set", bad, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    json scene = json::parse(r.out); // throws on invalid UTF-8
    const std::string replacement = "\xef\xbf\xbd";
    EXPECT_EQ(scene.at("set")[0], "text=a" + replacement + replacement + "b" + replacement + "(" + replacement + replacement + replacement);
    EXPECT_EQ(sceneValue(scene, "", "text").get<std::string>().find('\xff'), std::string::npos);
    // A refused one too, and the document name.
    ToolResult refused = runScene({"Button", "--set", "down=\xff", "--json"});
    EXPECT_EQ(refused.status, 2);
    json parsed;
    EXPECT_NO_THROW(parsed = json::parse(refused.out));
}
