// Containers written with many children are filled in one pass: the container hears of its new
// items once, not once per child, so its size bindings run a few times whatever the number of
// children; a split view makes one handle per gap and a menu bar one entry per menu, never again.
#include "viewfixture.h"

#include "ze/tavo/ztavotheme.h"
#include "ze/templates/ztavocontainers.h"
#include "ze/templates/ztavoindicators.h"
#include "ze/templates/ztavopopups.h"

#include <gtest/gtest.h>

#include <set>

using namespace views;

namespace {
std::string containerOf(const char *type, int children, const std::string &extra = {}) {
    std::string s = std::string("import ZeTavo\nimport ZeTavo.Controls.Ostel\n") + type + " {\n    id: box\n" + extra;
    for (int i = 0; i < children; ++i) s += "    Item { implicitWidth: 1; implicitHeight: 1 }\n";
    return s + "}\n";
}
// How many times the binding of `property` on `object` ran.
size_t evaluations(const std::vector<ZDekEngine::TraceEntry> &trace, const ZObject *object, const char *property) {
    std::set<uint64_t> runs;
    for (const ZDekEngine::TraceEntry &e : trace)
        if (e.object == object && e.property == property) runs.insert(e.evaluation);
    return runs.size();
}
} // namespace

TEST(ManyChildren, AContainerHearsOfItsChildrenOnce) {
    struct Row {
        const char *type;
        int children;
    } rows[] = {{"TabBar", 1000},    {"Menu", 1000},      {"DialogButtonBox", 1000}, {"SwipeView", 1000},
                {"Container", 1000}, {"SplitView", 1000}, {"TabBar", 10000}};
    for (const auto &[type, children] : rows) {
            SCOPED_TRACE(std::string(type) + " of " + std::to_string(children));
            App app(containerOf(type, children), /*native=*/true, /*trace=*/true);
            ASSERT_NE(app.root, nullptr) << app.error;
            ZObject *box = app.id("box");
            EXPECT_EQ(integer(box, "count"), children);
            const auto trace = app.engine.takeLookupTrace();
            // Once as the tree is made, once when its items are announced, and once more at most
            // for what that changes (the view's content size).
            EXPECT_LE(evaluations(trace, box, "implicitWidth"), 4u);
            EXPECT_GE(evaluations(trace, box, "implicitWidth"), 1u);
            if (auto *split = ze_objectcast<ZTavoSplitView>(box)) {
                EXPECT_EQ(split->handleCount(), children - 1);
            }
            EXPECT_EQ(app.warnings(), "");
        }
}

// Each gap's handle is made once; an item that joins or leaves later adds or drops one handle and
// keeps the others.
TEST(ManyChildren, SplitViewKeepsItsHandles) {
    App app(containerOf("SplitView", 1000), /*native=*/true, /*trace=*/true);
    ASSERT_NE(app.root, nullptr) << app.error;
    auto *view = ze_objectcast<ZTavoSplitView>(app.id("box"));
    ASSERT_EQ(view->handleCount(), 999);
    for (const ZDekEngine::TraceEntry &e : app.engine.takeLookupTrace())
        ASSERT_EQ(e.destroyedClass, "") << "a handle made and freed again while the view was made";
    ZPointer<ZTavoItem> first(view->handleAt(0)), last(view->handleAt(998));
    auto *more = new ZTavoItem(view);
    more->setProperty("implicitWidth", v(1.0));
    view->addItem(more);
    EXPECT_EQ(view->handleCount(), 1000);
    delete more;
    EXPECT_EQ(view->handleCount(), 999);
    EXPECT_EQ(view->handleAt(0), first.data());
    EXPECT_EQ(view->handleAt(998), last.data());
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(app.warnings(), "");
}

// A menu bar of a thousand menus makes a thousand entries, one per menu, each once.
TEST(ManyChildren, MenuBarOfAThousandMenus) {
    std::string s = "import ZeTavo\nimport ZeTavo.Controls.Ostel\nMenuBar {\n    id: bar\n";
    for (int i = 0; i < 1000; ++i) s += "    Menu { title: \"M" + std::to_string(i) + "\" }\n";
    s += "}\n";
    App app(s, /*native=*/true, /*trace=*/true);
    ASSERT_NE(app.root, nullptr) << app.error;
    auto *bar = ze_objectcast<ZTavoMenuBar>(app.id("bar"));
    EXPECT_EQ(bar->menuCount(), 1000);
    EXPECT_EQ(bar->count(), 1000);
    std::set<const ZObject *> entries;
    for (const ZDekEngine::TraceEntry &e : app.engine.takeLookupTrace()) {
        EXPECT_EQ(e.destroyedClass.find("MenuBarItem"), std::string::npos) << "an entry made again";
        if (e.object && findByClass(const_cast<ZObject *>(e.object), "MenuBarItem") == e.object) entries.insert(e.object);
    }
    EXPECT_EQ(entries.size(), 1000u);
    EXPECT_EQ(bar->itemAt(999)->property("text").value<ZString>().toUtf8(), "M999");
    EXPECT_EQ(app.warnings(), "");
}

// A theme replaced under a window of nested panes, each with a button: every button's background
// colour runs as often however deep its pane. The first time a palette has no record of what it
// announced and announces every role, so the background runs once per role it reads (button, mid);
// after that once.
TEST(ManyChildren, AThemeChangeReachesEveryNestedButtonOnce) {
    constexpr int depth = 40;
    std::string s = "import ZeTavo\nimport ZeTavo.Controls.Ostel\nApplicationWindow {\n";
    for (int i = 0; i < depth; ++i) s += "Pane { Button { id: b" + std::to_string(i) + " }\n";
    s += std::string(depth, '}') + "\n}\n";
    App app(s, /*native=*/true, /*trace=*/true);
    ASSERT_NE(app.root, nullptr) << app.error;
    std::vector<ZObject *> backgrounds;
    for (int i = 0; i < depth; ++i) backgrounds.push_back(objectOf(app.id(("b" + std::to_string(i)).c_str())->property("background")));
    const ZPalette saved = ZTavoTheme::instance()->palette(ZTavoTheme::System);
    const struct {
        ZColor colour;
        size_t runs;
    } changes[] = {{ZColor(1, 2, 3), 2}, {ZColor(3, 2, 1), 1}};
    for (const auto &[colour, runs] : changes) {
        SCOPED_TRACE(colour.name());
        app.engine.takeLookupTrace();
        ZPalette replaced = saved;
        replaced.setColor(ZPalette::All, ZPalette::Button, colour);
        ZTavoTheme::instance()->setPalette(ZTavoTheme::System, replaced);
        const auto trace = app.engine.takeLookupTrace();
        for (int i = 0; i < depth; ++i) {
            EXPECT_EQ(evaluations(trace, backgrounds[i], "color"), runs) << i;
            EXPECT_EQ(backgrounds[i]->property("color").value<ZColor>(), colour) << i;
        }
    }
    ZTavoTheme::instance()->setPalette(ZTavoTheme::System, saved);
    EXPECT_EQ(app.warnings(), "");
}
