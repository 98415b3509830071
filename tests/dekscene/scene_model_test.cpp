// The scene model in process: every document present, every object reached by its label, and
// every property that names an enumeration finds it and holds one of its values.
#include "sceneset.h"
#include "scenetree.h"

#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/tavo/ztavoitem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace dekscene;

namespace {
constexpr char kModule[] = "ZeTavo.Controls.Ostel";

// The import runs once per process, on the first call, and its result is kept even when it is
// null. The EXPECT therefore fails only in the test that calls first; the others notice a failed
// import through their own ASSERT_TRUE.
const ZDekModule *styleModule() {
    static const ZDekModule *module = [] {
        // The search path has to be registered before the import below, which looks the module up
        // by name.
        zAddImportPath(ZE_TEST_IMPORT_DIR);
        std::string error;
        const ZDekModule *m = zImportModule(kModule, &error);
        EXPECT_NE(m, nullptr) << error;
        return m;
    }();
    return module;
}

// The documents present in this build, each once.
std::vector<std::string> presentDocuments(ZDekEngine &engine) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const ZDekModuleDefinition::TypeLine &t : styleModule()->definition.types) {
        // insert() reports false for a name already seen, so a type listed on several lines is
        // tried once.
        if (!seen.insert(t.name).second) continue;
        std::string error;
        // Creating the type is the test of presence: a name that cannot be created is left out,
        // and its error text is dropped without failing the test.
        if (engine.createType(kModule, t.name, &error)) out.push_back(t.name);
    }
    return out;
}

// Pre-order: an object is visited before its children, and each child's path is its parent's path
// joined with its own label.
void walkTree(const SceneTree &tree, ZObject *o, const std::string &path,
              const std::function<void(ZObject *, const std::string &)> &visit) {
    visit(o, path);
    for (const LabelledChild &c : tree.children(o)) walkTree(tree, c.object, joinPath(path, c.label), visit);
}
void walk(const ZDekEngine &engine, ZObject *o, const std::string &path,
          const std::function<void(ZObject *, const std::string &)> &visit) {
    // The temporary SceneTree lives until the end of this full expression, so it outlasts the
    // whole recursion that refers to it.
    walkTree(SceneTree(engine, o), o, path, visit);
}
} // namespace

TEST(SceneModel, EnumerationPropertiesFindTheirEnumerationAndHoldItsValues) {
    ASSERT_TRUE(styleModule());
    ZDekEngine engine;
    std::vector<std::string> documents = presentDocuments(engine);
    ASSERT_FALSE(documents.empty());
    int checked = 0;
    for (const std::string &name : documents) {
        ZObject *root = engine.createType(kModule, name);
        ASSERT_TRUE(root) << name;
        // An ASSERT inside this lambda returns from the lambda only: the rest of that object's
        // properties are skipped, and the walk goes on to the next object.
        walk(engine, root, "", [&](ZObject *o, const std::string &path) {
            const ZMetaObject *m = o->metaObject();
            for (int i = 0; i < m->propertyCount(); ++i) {
                if (!m->property(i)->enumName) continue;
                const ZMetaEnum *e = m->propertyEnum(i);
                ASSERT_TRUE(e) << name << " " << path << "." << m->property(i)->name << ": " << m->property(i)->enumName;
                int value = o->readProperty(i).value<int>();
                // A flag enumeration accepts any value, because a combination need not equal a
                // single key: with keys 1 and 2, the value 3 matches neither. Other enumerations
                // need an exact match.
                bool known = e->isFlag;
                for (const ZMetaEnumKey &k : e->keys) known |= k.value == value;
                EXPECT_TRUE(known) << name << " " << path << "." << m->property(i)->name << " = " << value;
                ++checked;
            }
        });
    }
    // Without this the test would pass if no property named an enumeration.
    EXPECT_GT(checked, 0);
}

TEST(SceneModel, EveryLabelIsAPathThatReachesItsObject) {
    ASSERT_TRUE(styleModule());
    ZDekEngine engine;
    for (const std::string &name : presentDocuments(engine)) {
        ZObject *root = engine.createType(kModule, name);
        ASSERT_TRUE(root) << name;
        std::vector<std::pair<ZObject *, std::string>> objects;
        // The whole tree is listed before the first write, so the paths are those of the scene as
        // created, whatever the writes change later.
        walk(engine, root, "", [&](ZObject *o, const std::string &path) { objects.push_back({o, path}); });
        std::set<std::string> paths;
        for (auto &[object, path] : objects) {
            EXPECT_TRUE(paths.insert(path).second) << name << ": two objects at '" << path << "'";
            // Write the object's first writable boolean through its path and read it back from
            // the object the label names.
            if (path.empty()) continue;
            const ZMetaObject *m = object->metaObject();
            for (int i = 0; i < m->propertyCount(); ++i) {
                const ZMetaPropertyDecl *p = m->property(i);
                if (p->type != ZMetaType::fromType<bool>() || !(p->flags & ZMetaPropertyDecl::Writable)) continue;
                // Writing the opposite of the current value means the read-back cannot succeed on
                // a write that did nothing. For a true `visible` at `contentItem`, the assignment
                // is `contentItem.visible=false`.
                bool flipped = !object->readProperty(i).value<bool>();
                std::string error;
                ASSERT_TRUE(applyAssignment(engine, root, path + "." + p->name + "=" + (flipped ? "true" : "false"), &error))
                    << name << ": " << error;
                EXPECT_EQ(object->readProperty(i).value<bool>(), flipped) << name << " " << path << "." << p->name;
                // One boolean per object is enough; an object without a writable one is checked
                // only for a unique path.
                break;
            }
        }
    }
}

// Each object of every document once in the tree: an item under the item it is placed in when the
// tree holds that item, any other object under its owner, and every object the root owns there.
TEST(SceneModel, EveryObjectOnceWhereItIsShown) {
    ASSERT_TRUE(styleModule());
    ZDekEngine engine;
    for (const std::string &name : presentDocuments(engine)) {
        ZObject *root = engine.createType(kModule, name);
        ASSERT_TRUE(root) << name;
        const SceneTree tree(engine, root);
        // Maps each object to the one it is listed under. The root is entered first, so a tree
        // that listed it again as a child would fail the emplace below.
        std::map<const ZObject *, const ZObject *> shownUnder{{root, nullptr}};
        std::function<void(const ZObject *)> visit = [&](const ZObject *o) {
            for (const LabelledChild &c : tree.children(o)) {
                EXPECT_TRUE(shownUnder.emplace(c.object, o).second) << name << ": " << c.label << " twice";
                visit(c.object);
            }
        };
        visit(root);
        // The opposite direction: this follows ownership rather than the tree, to find objects the
        // tree leaves out.
        std::function<void(const ZObject *)> owned = [&](const ZObject *o) {
            EXPECT_TRUE(shownUnder.count(o)) << name << ": a " << o->metaObject()->className() << " is not shown";
            for (const ZObject *child : o->children()) owned(child);
        };
        owned(root);
        for (const auto &[object, parent] : shownUnder) {
            const ZTavoItem *item = ze_objectcast<ZTavoItem>(object);
            const ZObject *visual = item ? item->parentItem() : nullptr;
            if (object == root) continue;
            // An item owned by A but placed in B is expected under B; if B is not in the tree, it
            // is expected under A. For a non-item `visual` is null, which leaves the owner.
            EXPECT_EQ(parent, visual && shownUnder.count(visual) ? visual : object->parent())
                << name << ": a " << object->metaObject()->className();
        }
    }
}
