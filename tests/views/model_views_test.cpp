// List values and the item model as models of views and combo boxes, and the item model's
// script interface (index, data, setData by role), natively and interpreted.
#include "viewfixture.h"

#include "ze/dek/zdekinstancemodel.h"
#include "ze/dek/zdekmodels.h"
#include "ze/tavo/ztavoscene.h"

#include <gtest/gtest.h>

#include <memory>

using namespace views;

namespace {
ZVariant listValue(std::initializer_list<ZVariant> items) { return ZVariant::fromValue(ZDekList(items)); }
ZVariant text(const char *s) { return v(ZString::fromUtf8(s)); }
ZVariant objectValue(ZObject *o) { return ZVariant::fromValue(o); }
// A number held as an integer or a double (the script computes `base + 1` as a double).
double numberIn(const ZVariant &value) {
    if (const int *i = value.get<int>()) return *i;
    const double *d = value.get<double>();
    return d ? *d : -1;
}
ZString str(const ZVariant &value) {
    const ZVariant *inner = value.get<ZVariant>();
    const ZString *s = (inner ? *inner : value).get<ZString>();
    return s ? *s : ZString();
}

const char kList[] = R"(import ZeTavo
ListView {
    delegate: Item {
        required property int index
        property var data: modelData
        property string shown: model.display
        height: 10
    }
}
)";
} // namespace

// A list value gives one row per element, the element as the row's data and its text as display.
TEST(ListValue, OneRowPerElement) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(kList, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *view = ze_objectcast<ZTavoItemView>(app.root.get());
        app.set(view, "model", listValue({text("Apple"), text("Banana")}));
        ASSERT_EQ(view->rowCount(), 2);
        EXPECT_EQ(str(view->rowItem(1)->property("data")).toUtf8(), "Banana");
        EXPECT_EQ(view->rowItem(0)->property("shown").value<ZString>().toUtf8(), "Apple");
        app.set(view, "model", listValue({v(1), v(2.5), v(3)}));
        ASSERT_EQ(view->rowCount(), 3);
        EXPECT_EQ(view->rowItem(1)->property("shown").value<ZString>().toUtf8(), "2.5");
        EXPECT_EQ(num(view, "contentHeight"), 30);
        app.set(view, "model", listValue({}));
        EXPECT_EQ(view->rowCount(), 0);
        EXPECT_EQ(num(view, "contentHeight"), 0);
        EXPECT_EQ(app.warnings(), "");
    }
}

// A combo box given a list of strings or an item model shows their texts under the role it names.
TEST(ListValue, ComboBoxShowsTheRowsInItsTextRole) {
    ZDekItemModel items;
    for (const char *name : {"Red", "Green", "Blue"})
        items.setData(items.appendRow(), text(name), ZDekItemModel::roleNumber(ZDekItemModel::DisplayRole));
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app("import ZeTavo\nimport ZeTavo.Controls.Ostel\nComboBox { textRole: \"display\" }\n", native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *combo = app.root.get();
        auto *list = ze_objectcast<ZTavoItemView>(App::at(combo, "popup/contentItem"));
        ASSERT_NE(list, nullptr);
        app.set(combo, "model", listValue({text("Apple"), text("Banana"), text("Cherry")}));
        EXPECT_EQ(integer(combo, "count"), 3);
        EXPECT_EQ(combo->property("currentText").value<ZString>().toUtf8(), "Apple");
        ASSERT_EQ(list->rowCount(), 3);
        EXPECT_EQ(list->rowItem(2)->property("text").value<ZString>().toUtf8(), "Cherry");

        app.set(combo, "model", objectValue(&items));
        ASSERT_EQ(list->rowCount(), 3);
        EXPECT_EQ(list->rowItem(1)->property("text").value<ZString>().toUtf8(), "Green");
        app.set(combo, "currentIndex", v(2));
        EXPECT_EQ(combo->property("displayText").value<ZString>().toUtf8(), "Blue");
        EXPECT_EQ(app.warnings(), "");
    }
}

// A list the document writes is a list value: a combo box in a window shows one row per element,
// a list view gives each row its element as `modelData`, and an element computed from another
// property follows it.
TEST(ListLiteral, TheDocumentWritesTheModel) {
    const char source[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
ApplicationWindow {
    width: 300
    height: 200
    property int base: 1
    ComboBox { id: combo; model: ["a", "b", "c"]; textRole: "display" }
    ListView {
        id: numbers
        model: [1, 2, 3]
        delegate: Item {
            property var data: modelData
            height: 10
        }
    }
    ListView {
        id: computed
        model: [base + 1, "x", []]
        delegate: Item { property var data: modelData }
    }
    ListView { id: empty; model: []; delegate: Item { } }
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *combo = app.id("combo");
        auto *popupList = ze_objectcast<ZTavoItemView>(App::at(combo, "popup/contentItem"));
        ASSERT_NE(popupList, nullptr);
        EXPECT_EQ(integer(combo, "count"), 3);
        EXPECT_EQ(combo->property("currentText").value<ZString>().toUtf8(), "a");
        ASSERT_EQ(popupList->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(popupList->rowItem(row)->property("text").value<ZString>().toUtf8(), std::string(1, char('a' + row)));

        auto *numbers = ze_objectcast<ZTavoItemView>(app.id("numbers"));
        ASSERT_EQ(numbers->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const ZVariant data = numbers->rowItem(row)->property("data");
            const ZVariant *inner = data.get<ZVariant>();
            EXPECT_EQ(numberIn(inner ? *inner : data), row + 1) << row;
        }
        EXPECT_EQ(num(numbers, "contentHeight"), 30);

        auto *computed = ze_objectcast<ZTavoItemView>(app.id("computed"));
        ASSERT_EQ(computed->rowCount(), 3);
        auto element = [&](int row) {
            const ZVariant data = computed->rowItem(row)->property("data");
            const ZVariant *inner = data.get<ZVariant>();
            return inner ? *inner : data;
        };
        EXPECT_EQ(numberIn(element(0)), 2);
        EXPECT_EQ(str(element(1)).toUtf8(), "x");
        const ZVariant third = element(2);
        const ZDekList *nested = third.get<ZDekList>();
        ASSERT_NE(nested, nullptr);
        EXPECT_TRUE(nested->empty());
        app.set(app.root.get(), "base", v(41));
        ASSERT_EQ(computed->rowCount(), 3);
        EXPECT_EQ(numberIn(element(0)), 42);

        auto *empty = ze_objectcast<ZTavoItemView>(app.id("empty"));
        EXPECT_EQ(empty->rowCount(), 0);
        EXPECT_EQ(num(empty, "contentHeight"), 0);
        EXPECT_EQ(app.warnings(), "");
    }
}

// A list read from the document and appended to is the reader's own: the document's list, the
// view that shows it and the copy read before stay as they were, and the model the new list is
// written into gives it to the row it came from.
TEST(ListValue, AppendingToACopyLeavesTheOthersAsTheyWere) {
    const char source[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
ApplicationWindow {
    width: 300
    height: 200
    property var names: ["a", "b"]
    ListView { id: shown; model: names; delegate: Item { height: 10 } }
    ListView {
        id: tagged
        model: ItemModel { ItemRow { id: row; display: "first"; property var tags: names } }
        delegate: Item { }
    }
}
)";
    auto sizeOf = [](const ZVariant &value) {
        const ZDekList *list = ZDekList::in(value);
        return list ? int(list->size()) : -1;
    };
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZDekItemModel *items = ZDekModelEntries(app.id("tagged")->property("model")).itemModel();
        ASSERT_NE(items, nullptr);
        const int tags = items->role("tags");
        ASSERT_GE(tags, 0);
        const ZDekModelIndex first = items->index(0, 0);
        const ZVariant before = items->data(first, tags);
        ASSERT_EQ(sizeOf(before), 2);

        ZDekList appended = *ZDekList::in(before);
        appended.push_back(text("c"));
        ASSERT_TRUE(items->setData(first, ZVariant::fromValue(appended), tags));
        EXPECT_EQ(sizeOf(before), 2) << "the copy read before";
        EXPECT_EQ(sizeOf(app.root->property("names")), 2) << "the document's list";
        EXPECT_EQ(ze_objectcast<ZTavoItemView>(app.id("shown"))->rowCount(), 2);
        EXPECT_EQ(sizeOf(items->data(first, tags)), 3);
        EXPECT_EQ(sizeOf(app.id("row")->property("tags")), 3) << "the row the data came from";
        EXPECT_EQ(app.warnings(), "");
    }
}

// A list value read by a script has its length and its elements by index, as an array has; a key
// that is no index of it names nothing; what reads an element follows the list and the index.
TEST(ListValue, ScriptsReadItsLengthAndElements) {
    struct Case {
        const char *expression;
        const char *before; // with last = 2
        const char *after;  // with last = 4
    };
    const Case cases[] = {
        {"items.length", "4", "4"},
        {"items[1]", "x", "x"},
        {"items[\"1\"]", "x", "x"},
        {"items[0][1]", "2", "2"},
        {"items[0].length", "2", "2"},
        {"items[2].length", "0", "0"},
        {"items[3]", "20", "40"},
        {"items[last - 1]", "x", "40"},
        {"items[last + 2]", "undefined", "undefined"},
        {"items[-1]", "undefined", "undefined"},
        {"items[0.5]", "undefined", "undefined"},
        {"items[\"01\"]", "undefined", "undefined"},
        {"items.first", "undefined", "undefined"},
        {"[].length", "0", "0"},
    };
    std::string source = "import ZeTavo\nItem {\n    property int last: 2\n    property var items: [[1, 2], \"x\", [], last * 10]\n";
    for (size_t k = 0; k < std::size(cases); ++k)
        source += "    property string c" + std::to_string(k) + ": \"\" + (" + cases[k].expression + ")\n";
    source += "}\n";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source.c_str(), native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto shown = [&](size_t k) { return app.root->property(("c" + std::to_string(k)).c_str()).value<ZString>().toUtf8(); };
        for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(shown(k), cases[k].before) << cases[k].expression;
        app.set(app.root.get(), "last", v(4));
        for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(shown(k), cases[k].after) << cases[k].expression;
        EXPECT_EQ(app.warnings(), "");
    }
}

// The item model's rows, columns, children and roles.
TEST(ItemModel, RowsColumnsChildrenAndRoles) {
    ZDekItemModel m;
    m.setColumnCount(2);
    const int display = ZDekItemModel::roleNumber(ZDekItemModel::DisplayRole);
    const int edit = ZDekItemModel::roleNumber(ZDekItemModel::EditRole);
    ZDekModelIndex top = m.appendRow();
    ZDekModelIndex child = m.appendRow(top);
    ZDekModelIndex grandchild = m.appendRow(child);
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.rowCount(top), 1);
    EXPECT_EQ(m.depth(top), 0);
    EXPECT_EQ(m.depth(grandchild), 2);
    EXPECT_EQ(m.parent(grandchild), child);
    EXPECT_FALSE(m.parent(top).isValid());
    EXPECT_TRUE(m.setData(m.index(0, 1), text("second"), display));
    EXPECT_EQ(str(m.data(m.index(0, 1), display)).toUtf8(), "second");
    EXPECT_FALSE(m.data(m.index(0, 1), edit).isValid()) << "a role the cell lacks";
    EXPECT_FALSE(m.index(0, 2).isValid()) << "no third column";
    EXPECT_FALSE(m.index(1, 0).isValid());
    EXPECT_FALSE(m.index(-1, 0).isValid());
    EXPECT_FALSE(m.setData({}, text("x"), display));
    EXPECT_EQ(m.role("display"), display);
    EXPECT_EQ(m.role("edit"), edit);
    EXPECT_EQ(m.role("nothing"), -1);
}

// An index of another model names nothing here, whether that model lives or is gone: every call
// answers as for an invalid index and never follows the other model's rows (freed, for one gone).
TEST(ItemModel, IndexOfAnotherModelNamesNothing) {
    const int display = ZDekItemModel::roleNumber(ZDekItemModel::DisplayRole);
    ZDekItemModel m;
    m.setData(m.appendRow(), text("mine"), display);
    ZDekItemModel other;
    const ZDekModelIndex live = other.appendRow(other.appendRow());
    ZDekModelIndex gone;
    {
        auto freed = std::make_unique<ZDekItemModel>();
        gone = freed->appendRow(freed->appendRow());
    }
    const struct {
        const char *name;
        ZDekModelIndex index;
    } cases[] = {{"another model's", live}, {"a destroyed model's", gone}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.index.isValid());
        EXPECT_EQ(m.rowCount(c.index), 0);
        EXPECT_FALSE(m.index(0, 0, c.index).isValid());
        EXPECT_FALSE(m.parent(c.index).isValid());
        EXPECT_EQ(m.depth(c.index), 0);
        EXPECT_FALSE(m.data(c.index, display).isValid());
        EXPECT_FALSE(m.setData(c.index, text("x"), display));
        EXPECT_FALSE(m.appendRow(c.index).isValid());
        EXPECT_EQ(m.rowCount(), 1);
    }
    EXPECT_EQ(str(m.data(m.index(0, 0), display)).toUtf8(), "mine");

    // The same through the script: a document handed an index of another model.
    const char source[] = R"(import ZeTavo
Item {
    property var model
    property var kept
    property var shown: model.data(kept, Ze.DisplayRole)
    onKeptChanged: model.setData(kept, "written", Ze.DisplayRole)
}
)";
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *item = app.root.get();
        app.warnings(); // no model yet
        app.set(item, "model", objectValue(&m));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            app.set(item, "kept", v(c.index));
            EXPECT_EQ(str(item->property("shown")).toUtf8(), "");
            EXPECT_EQ(str(m.data(m.index(0, 0), display)).toUtf8(), "mine");
        }
        app.set(item, "kept", v(m.index(0, 0)));
        EXPECT_EQ(str(item->property("shown")).toUtf8(), "mine");
        EXPECT_EQ(str(m.data(m.index(0, 0), display)).toUtf8(), "written");
        m.setData(m.index(0, 0), text("mine"), display);
        EXPECT_EQ(app.warnings(), "");
    }
}

// What the tree row's editor does through the script: the edit role when the model has edit
// data, else the display role, and the text written back under that role.
TEST(ItemModel, EditRoleAndCommitThroughTheScript) {
    const char source[] = R"(import ZeTavo
Item {
    property var model
    property int row: 0
    readonly property int role: {
        let index = model.index(row, 0)
        let initialText = model.data(index, Ze.EditRole)
        return initialText !== undefined ? Ze.EditRole : Ze.DisplayRole
    }
    property string shown: model.data(model.index(row, 0), role)
    property string editorText: "typed"
    TableView.onCommit: {
        let index = model.index(row, 0)
        model.setData(index, editorText, role)
    }
}
)";
    const int display = ZDekItemModel::roleNumber(ZDekItemModel::DisplayRole);
    const int edit = ZDekItemModel::roleNumber(ZDekItemModel::EditRole);
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        ZDekItemModel m;
        m.setData(m.appendRow(), text("plain"), display);
        ZDekModelIndex second = m.appendRow();
        m.setData(second, text("shown"), display);
        m.setData(second, text("edited"), edit);
        App app(source, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        ZObject *item = app.root.get();
        app.warnings(); // no model yet
        app.set(item, "model", objectValue(&m));
        EXPECT_EQ(integer(item, "role"), display);
        EXPECT_EQ(item->property("shown").value<ZString>().toUtf8(), "plain");
        app.set(item, "row", v(1));
        EXPECT_EQ(integer(item, "role"), edit);
        EXPECT_EQ(item->property("shown").value<ZString>().toUtf8(), "edited");

        // A commit writes the editor's text under the role it read: the edit role here, the
        // display role of the first row.
        ZObject *attached = findByClass(item, "TableViewAttached");
        ASSERT_NE(attached, nullptr);
        attached->emitSignal("commit");
        EXPECT_EQ(str(m.data(second, edit)).toUtf8(), "typed");
        EXPECT_EQ(str(m.data(second, display)).toUtf8(), "shown");
        app.set(item, "row", v(0));
        // (`shown` may run once before `role` follows the row: change propagation order.)
        app.warnings();
        EXPECT_EQ(item->property("shown").value<ZString>().toUtf8(), "plain");
        app.set(item, "editorText", text("renamed"));
        attached->emitSignal("commit");
        EXPECT_EQ(str(m.data(m.index(0, 0), display)).toUtf8(), "renamed");
        EXPECT_FALSE(m.data(m.index(0, 0), edit).isValid());
        EXPECT_EQ(app.warnings(), "");
    }
}

// A number written as text takes the script's form: plain decimals from 1e-6 up to 1e21 (no
// exponent for 30 or 100), an exponent beyond, as few digits as read back the same number.
TEST(NumberText, ThePlainFormUpTo1e21) {
    const struct {
        double number;
        const char *text;
    } cases[] = {{30, "30"},         {10, "10"},          {100, "100"},   {-120, "-120"},        {2.5, "2.5"},
                 {0.1, "0.1"},       {123.456, "123.456"}, {0.000001, "0.000001"}, {1e-7, "1e-7"},
                 {1e21, "1e+21"},    {1e20, "100000000000000000000"}, {1.5e22, "1.5e+22"}, {-0.5, "-0.5"},
                 {0, "0"}};
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app("import ZeTavo\nItem { property real n: 0; property string s: n }\n", native);
        ASSERT_NE(app.root, nullptr) << app.error;
        for (const auto &c : cases) {
            app.set(app.root.get(), "n", v(c.number));
            EXPECT_EQ(app.root->property("s").value<ZString>().toUtf8(), c.text) << c.number;
        }
    }
}
