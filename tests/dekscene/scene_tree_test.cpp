// The scene tree as a script relies on it: each object once, an item under the item it is placed
// in; a path that names the same object whatever the state (labels from the properties that hold
// objects, never from those that point at one); an id only on the object it names; a placement the
// host refuses reported as refused.
#include "toolrun.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace scenetest;
using json = nlohmann::ordered_json; // fields in the order the tool writes them

namespace {
// Every node of a --json tree: its path and its type.
void collect(const json &node, std::map<std::string, std::string> *out) {
    (*out)[node.at("path")] = node.at("type");
    for (const json &child : node.at("children")) collect(child, out);
}

const json &property(const json &node, const std::string &name) {
    for (const json &p : node.at("properties"))
        if (p.at("name") == name) return p;
    throw std::runtime_error("no property '" + name + "' at '" + node.at("path").get<std::string>() + "'");
}

json scene(const std::vector<std::string> &args) {
    std::vector<std::string> withJson = args;
    withJson.push_back("--json");
    ToolResult r = runScene(withJson);
    EXPECT_EQ(r.status, 0) << args[0] << "\n" << r.err;
    return json::parse(r.out);
}

} // namespace

// The combo box's list points at its current row (currentItem) and the combo box at its
// highlighted one: moving them changes what those properties name, never a path.
TEST(SceneTreePaths, StayWhenTheCurrentRowChanges) {
    const std::string window = example("window-with-combobox.dek");
    std::map<std::string, std::string> first;
    collect(scene({window}).at("root"), &first);
    for (const char *write : {"choice.highlightedIndex=1", "choice.highlightedIndex=2", "choice.currentIndex=2"}) {
        SCOPED_TRACE(write);
        json now = scene({window, "--set", write});
        std::map<std::string, std::string> paths;
        collect(now.at("root"), &paths);
        EXPECT_EQ(paths, first);
        for (const auto &[path, type] : paths) EXPECT_EQ(path.find("currentItem"), std::string::npos) << path;
    }
    // The rows are the list's children by position, and currentItem names the one it points at.
    json highlighted = scene({window, "--set", "choice.highlightedIndex=1"});
    const json *list = findNode(highlighted.at("root"), "choice.popup.contentItem");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> rows;
    for (const json &child : list->at("children"))
        if (child.at("type").get<std::string>().starts_with("ZTavoItemDelegate")) rows.push_back(child.at("path"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(property(*list, "currentItem").at("value").at("path"), rows[1]);
    EXPECT_EQ(property(*list, "currentItem").at("source"), "derived");
}

// A box's buttons are placed in its list: shown there, once, and without the box's id, which the
// button's own document gives its root and which names the box here.
TEST(SceneTreePaths, ItemsUnderTheItemThatShowsThem) {
    json box = scene({"DialogButtonBox", "--set", "standardButtons=1024"});
    const json &root = box.at("root");
    EXPECT_EQ(root.value("id", ""), "control");
    for (const json &child : root.at("children"))
        EXPECT_EQ(child.at("type").get<std::string>().find("Button"), std::string::npos) << child.at("path");
    const json *list = findNode(root, "contentItem");
    ASSERT_NE(list, nullptr);
    std::vector<const json *> buttons;
    for (const json &child : list->at("children"))
        if (child.at("type").get<std::string>().find("Button") != std::string::npos) buttons.push_back(&child);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->at("label"), "[0]");
    EXPECT_FALSE(buttons[0]->contains("id"));
    std::map<std::string, std::string> paths;
    collect(root, &paths);
    size_t placed = 0;
    for (const auto &[path, type] : paths) placed += type == buttons[0]->at("type");
    EXPECT_EQ(placed, 1u);
    // The text form: the root carries its id, nothing else does.
    ToolResult text = runScene({"DialogButtonBox", "--set", "standardButtons=1024"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.find("(id control)"), text.out.rfind("(id control)"));
    EXPECT_NE(text.out.find("\n    [0]: " + buttons[0]->at("type").get<std::string>() + "\n"), std::string::npos);
}

// The ids of a scene's own document label its objects; the roots of the module's documents it
// makes carry only those.
TEST(SceneTreePaths, IdsOnlyOnTheObjectsTheyName) {
    json column = scene({example("column-of-controls.dek")});
    std::map<std::string, std::string> paths;
    collect(column.at("root"), &paths);
    std::function<void(const json &)> visit = [&](const json &node) {
        if (node.contains("id")) {
            EXPECT_NE(node.at("id"), "control") << node.at("path");
        }
        for (const json &child : node.at("children")) visit(child);
    };
    visit(column.at("root"));
    EXPECT_TRUE(paths.count("send")) << "a control labelled by the scene's id";
}

// An item given itself or one of its own children as parent, or a control given an item that holds
// it to show, stays where it is, and the write is reported as refused (status 2); a placement the
// host takes moves the item in the tree.
TEST(SceneTreePaths, PlacementsTheHostRefuses) {
    SceneFile file("import ZeTavo\nItem {\n    Item {\n        id: outer\n        Item { id: inner }\n    }\n}\n");
    SceneFile controls("import ZeTavo\nimport ZeTavo.Controls.Ostel\nPane {\n    Button { id: button }\n}\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::string innerPath; // where the inner item is shown afterwards
    } cases[] = {
        {{file.path, "--set", "outer.parent=@outer.inner"}, 2, "refused the write of 'parent'", "outer.inner"},
        {{file.path, "--set", "outer.parent=@outer"}, 2, "refused the write of 'parent'", "outer.inner"},
        {{file.path, "--set", "outer.inner.parent=@"}, 0, "", "inner"},
        {{"Button", "--set", "parent=@contentItem"}, 2, "the root ZTavoButton refused the write of 'parent'", ""},
        {{"Button", "--set", "contentItem.parent=@contentItem"}, 2, "refused the write of 'parent'", ""},
        // A control shows no item that holds it: itself, or the pane it is in.
        {{"Button", "--set", "background=@"}, 2,
         "the root ZTavoButton refused the write of 'background': it still holds ZTavoRectangle (an item cannot be placed in itself",
         ""},
        {{controls.path, "--set", "button.contentItem=@"}, 2,
         "button (ZTavoButton) refused the write of 'contentItem': it still holds ZTavoIconLabel (an item cannot", "button"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[2]);
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        ToolResult r = runScene(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.err.empty()) EXPECT_EQ(r.err, "");
        else EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        json tree = json::parse(r.out); // the tree is printed either way
        if (!c.innerPath.empty()) {
            EXPECT_NE(findNode(tree.at("root"), c.innerPath), nullptr) << r.out.substr(0, 300);
        }
        EXPECT_EQ(tree.at("set").size(), 1u);
    }
}
