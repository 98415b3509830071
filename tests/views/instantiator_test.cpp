// Every view and the repeater make their items the one way: the same context for each instance
// (index, row, column, modelData, model and the entry's roles as required properties), the same
// placing by the view and freeing when the model changes, and the same limit with the same
// warning. Scene documents in a window, natively and interpreted.
#include "viewfixture.h"

#include "ze/tavo/ztavoscene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace views;

namespace {
// Where each view stands in the window, its delegate written as PROBE.
struct View {
    const char *name;
    const char *source;
    bool placesRows; // its rows stand one under the other, 10 apart
};
const View kViews[] = {
    {"Repeater", "Column { Repeater { model: root.entries; delegate: PROBE } }", true},
    {"ListView", "ListView { width: 100; height: 100; model: root.entries; delegate: PROBE }", true},
    {"TableView", "TableView { width: 100; height: 100; model: root.entries; delegate: PROBE }", true},
    {"Tumbler", "Tumbler { model: root.entries; delegate: PROBE }", false},
    {"ComboBox", "ComboBox { model: root.entries; delegate: PROBE }", true},
};

// Declares every name of the context as a required property and shows what it was given.
const char kProbe[] = R"(Item {
        required property int index
        required property int row
        required property int column
        required property var modelData
        required property var model
        required property string display
        property bool probe: true
        property string seen: index + "/" + row + "/" + column + "/" + modelData + "/" + display + "/" + model.display
        width: 20
        height: 10
        implicitWidth: 20
        implicitHeight: 10
    })";

std::string document(const View &view) {
    std::string inner = view.source;
    inner.replace(inner.find("PROBE"), 5, kProbe);
    return "import ZeTavo\nimport ZeTavo.Controls.Ostel\nApplicationWindow {\n    id: root\n    width: 300\n"
           "    height: 400\n    property var entries: 3\n    " +
           inner + "\n}\n";
}

void collect(ZObject *from, std::vector<ZObject *> &out) {
    if (from->metaObject()->indexOfProperty("probe") >= 0) out.push_back(from);
    for (ZObject *child : from->children()) collect(child, out);
}
// The instances the view made, by their index.
std::vector<ZObject *> probes(ZObject *root) {
    std::vector<ZObject *> found;
    collect(root, found);
    std::sort(found.begin(), found.end(), [](ZObject *a, ZObject *b) { return integer(a, "index") < integer(b, "index"); });
    return found;
}
std::string text(const ZObject *o, const char *property) { return o->property(property).value<ZString>().toUtf8(); }
ZVariant list(std::initializer_list<const char *> items) {
    ZDekList l;
    for (const char *s : items) l.push_back(v(ZString::fromUtf8(s)));
    return v(l);
}
} // namespace

TEST(Instantiator, EveryViewGivesEachInstanceTheSameContextAndPlacesAndFreesIt) {
    struct Model {
        ZVariant value;
        std::vector<std::string> seen; // index/row/column/modelData/display/model.display
    } models[] = {
        {v(3), {"0/0/0/0/0/0", "1/1/0/1/1/1", "2/2/0/2/2/2"}},
        {list({"a", "b", "c"}), {"0/0/0/a/a/a", "1/1/0/b/b/b", "2/2/0/c/c/c"}},
        {list({"x", "y"}), {"0/0/0/x/x/x", "1/1/0/y/y/y"}},
        {list({}), {}},
    };
    for (const View &view : kViews)
        for (bool native : kModes) {
            SCOPED_TRACE(std::string(view.name) + ", " + modeName(native));
            App app(document(view), native);
            ASSERT_NE(app.root, nullptr) << app.error;
            std::vector<ZPointer<ZObject>> before;
            for (const Model &m : models) {
                SCOPED_TRACE(m.value.toDebugString());
                app.set(app.root.get(), "entries", m.value);
                for (const ZPointer<ZObject> &old : before) EXPECT_TRUE(old.isNull()) << "the model changed: freed";
                before.clear();
                const std::vector<ZObject *> made = probes(app.root.get());
                ASSERT_EQ(made.size(), m.seen.size());
                for (size_t i = 0; i < made.size(); ++i) {
                    EXPECT_EQ(text(made[i], "seen"), m.seen[i]);
                    auto *item = ze_objectcast<ZTavoItem>(made[i]);
                    ASSERT_NE(item, nullptr);
                    EXPECT_NE(item->parentItem(), nullptr) << "shown in the view";
                    if (view.placesRows) {
                        EXPECT_EQ(num(item, "y"), 10.0 * double(i));
                    }
                    before.emplace_back(made[i]);
                }
            }
            EXPECT_EQ(app.warnings(), "");
        }
}

// An entry's roles reach the required properties named after them, and nothing else: an item
// model's roles, an object element's properties.
TEST(Instantiator, AnEntrysRolesFillTheRequiredPropertiesNamedAfterThem) {
    ZDekItemModel items;
    const int display = ZDekItemModel::roleNumber(ZDekItemModel::DisplayRole);
    const int edit = ZDekItemModel::roleNumber(ZDekItemModel::EditRole);
    for (const char *name : {"Red", "Green"}) {
        const ZDekModelIndex row = items.appendRow();
        items.setData(row, v(ZString::fromUtf8(name)), display);
        items.setData(row, v(ZString::fromUtf8(std::string(name) + "!")), edit);
    }
    const char source[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
ApplicationWindow {
    width: 300
    height: 400
    property var entries
    ListView {
        model: entries
        delegate: Item {
            required property string display
            required property string edit
            property bool probe: true
            property int index: -1
            property string seen: display + "," + edit
            height: 10
        }
    }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        app.set(app.root.get(), "entries", ZVariant::fromValue(static_cast<ZObject *>(&items)));
        std::vector<ZObject *> made = probes(app.root.get());
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(text(made[0], "seen"), "Red,Red!");
        EXPECT_EQ(text(made[1], "seen"), "Green,Green!");
        EXPECT_EQ(app.warnings(), "");
    }
}

// One limit, one warning, whatever the view: a model past it makes nothing, and the view makes
// its items again for a model within it.
TEST(Instantiator, EveryViewRefusesAModelPastTheLimitWithTheOneWarning) {
    const int limit = ZDekInstantiator::kMaxItems;
    for (const View &view : kViews)
        for (bool native : kModes) {
            SCOPED_TRACE(std::string(view.name) + ", " + modeName(native));
            App app(document(view), native);
            ASSERT_NE(app.root, nullptr) << app.error;
            ASSERT_EQ(probes(app.root.get()).size(), 3u);
            app.warnings();
            app.set(app.root.get(), "entries", v(limit + 1));
            EXPECT_EQ(probes(app.root.get()).size(), 0u);
            EXPECT_EQ(app.warnings(), std::string(view.name) + ": a model of " + std::to_string(limit + 1) +
                                          " items is more than the " + std::to_string(limit) +
                                          " a view or repeater makes; it makes none\n");
            app.set(app.root.get(), "entries", v(2));
            EXPECT_EQ(probes(app.root.get()).size(), 2u);
            EXPECT_EQ(app.warnings(), "");
        }
}

// A tumbler shows a list of texts as it shows a number of entries: one delegate per entry, the
// entry's text, and the same opacity by distance from the current item, wrapping round.
TEST(Instantiator, ATumblerShowsAListOfTextsAsItShowsACount) {
    const char source[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
ApplicationWindow {
    width: 300
    height: 400
    property var entries: 10
    Tumbler { id: tumbler; model: entries }
}
)";
    ZDekList texts;
    for (int i = 0; i < 10; ++i) texts.push_back(v(ZString::fromUtf8("0" + std::to_string(i))));
    struct Case {
        ZVariant model;
        const char *firstText, *lastText;
    } cases[] = {{v(10), "0", "9"}, {v(texts), "00", "09"}};
    // Opacity by entry with 5 visible: 1 at the current item, 0.6 one away (the last entry one
    // before the first when wrapping), 0.2 two away, -1 five away.
    struct Step {
        int current;
        std::vector<std::pair<int, double>> opacities;
    } steps[] = {{0, {{0, 1.0}, {1, 0.6}, {9, 0.6}, {2, 0.2}, {5, -1.0}}}, {3, {{3, 1.0}, {2, 0.6}, {4, 0.6}, {0, -0.2}}}};
    for (const Case &c : cases)
        for (bool native : kModes) {
            SCOPED_TRACE(c.model.toDebugString() + ", " + modeName(native));
            App app(source, native);
            ASSERT_NE(app.root, nullptr) << app.error;
            app.set(app.root.get(), "entries", c.model);
            ZObject *tumbler = app.id("tumbler");
            EXPECT_EQ(integer(tumbler, "count"), 10);
            EXPECT_TRUE(tumbler->property("wrap").value<bool>()) << "more entries than it shows";
            auto *view = ze_objectcast<ZTavoItem>(objectOf(tumbler->property("contentItem")));
            ASSERT_NE(view, nullptr);
            const std::vector<ZTavoItem *> &delegates = view->childItems();
            ASSERT_EQ(delegates.size(), 10u);
            EXPECT_EQ(text(delegates[0], "text"), c.firstText);
            EXPECT_EQ(text(delegates[9], "text"), c.lastText);
            for (const Step &s : steps) {
                SCOPED_TRACE(s.current);
                app.set(tumbler, "currentIndex", v(s.current));
                for (auto [entry, opacity] : s.opacities)
                    EXPECT_NEAR(num(delegates[size_t(entry)], "opacity"), opacity, 1e-12) << entry;
            }
            EXPECT_EQ(app.warnings(), "");
        }
}
