// The output of a few documents in given states, in text and JSON, against files kept in
// golden/ (numbers, escapes, labels, non-finite values, the trace). When the scene changes on
// purpose, regenerate them all with one command:
//     cmake --build --preset default --target update_scene_golden
// Each JSON output is also parsed back and checked against its text form, row by row.
#include "toolrun.h"

#include "ze/zfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace scenetest;
using json = nlohmann::ordered_json; // fields in the order the tool writes them

namespace {
struct GoldenCase {
    const char *name;
    std::vector<std::string> args;
};

const std::vector<GoldenCase> &goldenCases() {
    static const std::vector<GoldenCase> cases = {
        {"Button", {"Button"}},
        {"Button-pressed-trace", {"Button", "--set", "down=true", "--trace"}},
        // Escapes, a resized indicator, a value-type field, -0, a fraction and an infinite padding.
        {"CheckBox-edges",
         {"CheckBox", "--set", "text=say \"hi\"\n\tthere\\", "--set", "indicator.width=40", "--set", "font.pixelSize=20",
          "--set", "x=-0", "--set", "topPadding=0.1", "--set", "rightPadding=inf", "--set", "palette.windowText=#80102030"}},
        // No indicator, a not-a-number width, mirrored.
        {"Switch-no-indicator", {"Switch", "--set", "indicator=null", "--set", "width=nan", "--set", "mirrored=true"}},
        // A delegate reads its indicator's width without a test: the engine's error is a warning.
        {"CheckDelegate-no-indicator", {"CheckDelegate", "--set", "indicator=null", "--set", "display=IconOnly"}},
        // A focused, centred editor hides its placeholder and draws the 2-wide highlight frame.
        {"TextField-focused-centred",
         {"TextField", "--set", "placeholderText=Name", "--set", "activeFocus=true", "--set",
          "horizontalAlignment=AlignHCenter"}},
        // The example scenes: documents of their own composing the module's controls.
        {"scene-page-with-toolbar", {example("page-with-toolbar.dek")}},
        {"scene-split-view", {example("split-view.dek")}},
        {"scene-column-of-controls", {example("column-of-controls.dek")}},
        {"scene-window-with-combobox", {example("window-with-combobox.dek")}},
        // Another row highlighted and current: what currentItem names changes, no path does.
        {"scene-window-with-combobox-highlighted",
         {example("window-with-combobox.dek"), "--set", "choice.highlightedIndex=1"}},
        {"scene-objects-given-objects", {example("objects-given-objects.dek")}},
        {"scene-tree-with-declared-model", {example("tree-with-declared-model.dek")}},
        // An edit opened by the scene's handler, typed into and committed back to the declared row.
        {"scene-tree-edit-committed",
         {example("tree-with-declared-model.dek"), "--set", "editing=true", "--set", "tree[6][1].textField.text=Cox's Pippin",
          "--set", "editing=false"}},
        // Writes by path inside a scene: a field of a control in the column, an enumeration key.
        {"scene-column-edited",
         {example("column-of-controls.dek"), "--set", "send.down=true", "--set", "volume.orientation=Vertical", "--set",
          "name.text=Ada"}},
    };
    return cases;
}

std::string goldenPath(const GoldenCase &c, const char *extension) {
    return std::string(ZE_GOLDEN_DIR) + "/" + c.name + extension;
}

bool updating() {
    const char *v = std::getenv("ZE_UPDATE_GOLDEN");
    return v && *v && std::strcmp(v, "0") != 0;
}

// The first line where two texts differ, for a readable failure.
std::string firstDifference(const std::string &want, const std::string &got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
        if (ea && eb) return "(same lines, different line ends)";
        if (ea || eb || la != lb)
            return "line " + std::to_string(line) + ":\n  golden: " + (ea ? "<end>" : la) + "\n  now:    " + (eb ? "<end>" : lb);
    }
}

// The output of a scene names its file: the checkout's place is written $EXAMPLES.
std::string withoutSourceDirectory(std::string text) {
    const std::string dir = ZE_SCENE_EXAMPLES;
    for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at)) text.replace(at, dir.size(), "$EXAMPLES");
    return text;
}

std::vector<std::string> withJson(std::vector<std::string> args) {
    args.push_back("--json");
    return args;
}
} // namespace

TEST(SceneGolden, OutputMatchesTheGoldenFiles) {
    for (const GoldenCase &c : goldenCases()) {
        for (bool asJson : {false, true}) {
            ToolResult r = runScene(asJson ? withJson(c.args) : c.args);
            ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
            r.out = withoutSourceDirectory(r.out);
            std::string path = goldenPath(c, asJson ? ".json" : ".txt");
            if (updating()) {
                std::ofstream(path, std::ios::binary | std::ios::trunc) << r.out;
                continue;
            }
            std::string want = zReadFile(path).value_or("");
            EXPECT_EQ(want, r.out) << path << " differs at " << firstDifference(want, r.out)
                                   << "\n(regenerate with: cmake --build --preset default --target update_scene_golden)";
        }
    }
}

namespace {
// The text of an object value: CLASS (PATH), "root" for the root's path.
std::string objectText(const json &value) {
    std::string text = value.at("type").get<std::string>();
    if (value.contains("path")) {
        std::string path = value.at("path").get<std::string>();
        text += " (" + (path.empty() ? std::string("root") : path) + ")";
    }
    return text;
}

// Checks one text row's value against the JSON value of the same property (`key`: its
// enumeration key, which the text shows after the number).
void expectSameValue(const std::string &type, const json &value, std::string text, const std::string &where,
                     const std::string &key = {}) {
    SCOPED_TRACE(where + " = " + text);
    if (!key.empty()) {
        ASSERT_TRUE(text.ends_with(" (" + key + ")")) << text;
        text.resize(text.size() - key.size() - 3);
    }
    if (value.is_array()) {
        std::string want = "[";
        for (size_t i = 0; i < value.size(); ++i) want += (i ? ", " : "") + objectText(value[i]);
        EXPECT_EQ(text, want + "]");
    } else if (value.is_number()) {
        double want = value.get<double>();
        char *end = nullptr;
        double got = std::strtod(text.c_str(), &end);
        EXPECT_EQ(*end, '\0');
        EXPECT_EQ(got, want);
        EXPECT_EQ(std::signbit(got), std::signbit(want));
    } else if (value.is_boolean()) {
        EXPECT_EQ(text, value.get<bool>() ? "true" : "false");
    } else if (value.is_null()) {
        EXPECT_TRUE(text == "null" || text == "undefined");
    } else if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if (type == "ZString" || type == "ZUrl") {
            EXPECT_EQ(json::parse(text), value); // quoted with JSON's escapes
        } else {
            if (type == "double") {
                EXPECT_TRUE(s == "NaN" || s == "Infinity" || s == "-Infinity") << s;
            }
            EXPECT_TRUE(text == s || json::parse(text, nullptr, false) == value);
        }
    } else if (value.is_object() && value.contains("type") && value.size() <= 2 && !text.starts_with("{")) {
        // An object, held by a pointer or by a var.
        EXPECT_EQ(text, objectText(value));
    } else if (value.is_object()) {
        // A value type: its fields in order.
        ASSERT_TRUE(text.starts_with("{") && text.ends_with("}"));
        size_t at = 0;
        for (auto &[field, v] : value.items()) {
            size_t found = text.find(field + ": ", at);
            EXPECT_NE(found, std::string::npos) << field;
            at = found == std::string::npos ? at : found;
        }
    } else {
        ADD_FAILURE() << "unexpected JSON value " << value.dump();
    }
}

// Walks the JSON tree and the text lines in the same order.
void expectSameNode(const json &node, int depth, const std::vector<std::string> &lines, size_t *at) {
    const std::string pad(size_t(depth) * 2, ' ');
    std::string header = node.at("label").get<std::string>().empty()
                             ? node.at("type").get<std::string>()
                             : node.at("label").get<std::string>() + ": " + node.at("type").get<std::string>();
    if (node.contains("id")) header += " (id " + node.at("id").get<std::string>() + ")";
    ASSERT_LT(*at, lines.size());
    ASSERT_EQ(lines[*at], pad + header);
    ++*at;
    for (const json &p : node.at("properties")) {
        ASSERT_LT(*at, lines.size());
        const std::string &line = lines[*at];
        ++*at;
        const std::string name = p.at("name"), source = p.at("source");
        ASSERT_TRUE(line.starts_with(pad + "  " + name + " ")) << line;
        ASSERT_TRUE(line.ends_with(" " + source)) << line;
        std::string value = line.substr(pad.size() + 2 + name.size(), line.size() - pad.size() - 2 - name.size() - source.size());
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        expectSameValue(p.at("type"), p.at("value"), value, node.at("path").get<std::string>() + "." + name,
                        p.value("key", std::string()));
    }
    for (const json &child : node.at("children")) expectSameNode(child, depth + 1, lines, at);
}
} // namespace

TEST(SceneGolden, JsonReadsBackAsTheTextForm) {
    for (const GoldenCase &c : goldenCases()) {
        SCOPED_TRACE(c.name);
        ToolResult text = runScene(c.args), js = runScene(withJson(c.args));
        ASSERT_EQ(text.status, 0);
        ASSERT_EQ(js.status, 0);
        json scene = json::parse(js.out);
        EXPECT_EQ(scene.at("document"), c.args[0]);
        EXPECT_EQ(scene.at("set").size(), size_t(std::count(c.args.begin(), c.args.end(), "--set")));
        std::vector<std::string> lines;
        std::istringstream in(text.out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        size_t at = 0;
        expectSameNode(scene.at("root"), 0, lines, &at);
        // Detached objects follow the tree, each under the path it had.
        for (const json &d : scene.value("detached", json::array())) {
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at++], "detached (was " + d.at("was").get<std::string>() + ")");
            expectSameNode(d.at("node"), 1, lines, &at);
        }
        // The trace follows the tree in text; in JSON it is its own member.
        bool traced = std::find(c.args.begin(), c.args.end(), "--trace") != c.args.end();
        EXPECT_EQ(scene.contains("trace"), traced);
        if (traced) {
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at], "trace");
            size_t bindings = 0, rows = 0;
            for (const json &o : scene.at("trace"))
                for (const json &b : o.at("bindings")) bindings += 1, rows += b.at("evaluations").size();
            EXPECT_EQ(lines.size() - at - 1, scene.at("trace").size() + bindings + rows);
        } else {
            EXPECT_EQ(at, lines.size());
        }
    }
}
