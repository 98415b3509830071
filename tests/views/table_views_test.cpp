// Table and tree views that make their cells from their delegate: the style's tree rows over an
// item model (their depth, indentation and current row), their editor and its commit through the
// model, natively and interpreted.
#include "viewfixture.h"

#include "ze/dek/zdekmodels.h"
#include "ze/tavo/ztavotableview.h"

#include <gtest/gtest.h>

using namespace views;

namespace {
ZVariant text(const char *s) { return v(ZString::fromUtf8(s)); }
ZString str(const ZVariant &value) {
    const ZVariant *inner = value.get<ZVariant>();
    const ZString *s = (inner ? *inner : value).get<ZString>();
    return s ? *s : ZString();
}
const int kDisplay = ZDekItemModel::roleNumber(ZDekItemModel::DisplayRole);
const int kEdit = ZDekItemModel::roleNumber(ZDekItemModel::EditRole);

// "Fruit" > "Apple" > "Cox" (depths 0 to 2), then the leaf "Stone"; "Cox" has edit data.
struct Tree {
    ZDekItemModel model;
    Tree() {
        ZDekModelIndex fruit = model.appendRow();
        model.setData(fruit, text("Fruit"), kDisplay);
        ZDekModelIndex apple = model.appendRow(fruit);
        model.setData(apple, text("Apple"), kDisplay);
        ZDekModelIndex cox = model.appendRow(apple);
        model.setData(cox, text("Cox"), kDisplay);
        model.setData(cox, text("Cox's Orange"), kEdit);
        model.setData(model.appendRow(), text("Stone"), kDisplay);
    }
};

const char kTree[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
TreeView {
    id: view
    delegate: TreeViewDelegate {}
}
)";

ZObject *childWith(ZObject *from, const char *property) {
    for (ZObject *child : from->children())
        if (child->metaObject()->indexOfProperty(property) >= 0) return child;
    return nullptr;
}
} // namespace

// One row per model row, the children below their parent, each told where it lies in the tree;
// the row at depth 2 indents its indicator and its content as the row document computes it.
TEST(TreeView, RowsAtDepthZeroToTwo) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        Tree tree;
        App app(kTree, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *view = ze_objectcast<ZTavoTreeView>(app.root.get());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(num(view, "contentHeight"), 0);
        app.set(view, "model", ZVariant::fromValue(static_cast<ZObject *>(&tree.model)));
        ASSERT_EQ(view->rowCount(), 4);
        EXPECT_EQ(view->columnCount(), 1);
        EXPECT_EQ(integer(view, "rows"), 4);
        struct Row {
            const char *text;
            int depth;
            bool hasChildren;
        };
        const Row rows[] = {{"Fruit", 0, true}, {"Apple", 1, true}, {"Cox", 2, false}, {"Stone", 0, false}};
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(rows[r].text);
            ZTavoItem *row = view->cellItem(r, 0);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(integer(row, "row"), r);
            EXPECT_EQ(integer(row, "depth"), rows[r].depth);
            EXPECT_EQ(row->property("hasChildren").value<bool>(), rows[r].hasChildren);
            EXPECT_EQ(row->property("expanded").value<bool>(), rows[r].hasChildren);
            EXPECT_TRUE(row->property("isTreeNode").value<bool>());
            EXPECT_EQ(objectOf(row->property("treeView")), view);
            EXPECT_EQ(App::at(row, "contentItem")->property("text").value<ZString>().toUtf8(), rows[r].text);
            // The indicator area (40 high) and the factor 1.25 give rows 50 high, one below the other.
            EXPECT_EQ(num(row, "height"), 50);
            EXPECT_EQ(num(row, "y"), 50.0 * r);
        }
        EXPECT_EQ(num(view, "contentHeight"), 200);
        // Depth 2: indentation 20 (the indicator's width), content indent 2 x 20 + 20 + 4.
        ZTavoItem *cox = view->cellItem(2, 0);
        EXPECT_EQ(num(cox, "indentation"), 20);
        EXPECT_EQ(num(cox, "__contentIndent"), 64);
        EXPECT_EQ(num(cox, "leftPadding"), 68);
        EXPECT_EQ(num(App::at(cox, "indicator"), "x"), 44);
        // Every row is as wide as the widest one wants to be.
        double widest = 0;
        for (int r = 0; r < 4; ++r) widest = std::max(widest, num(view->cellItem(r, 0), "implicitWidth"));
        EXPECT_EQ(num(view->cellItem(3, 0), "width"), widest);
        EXPECT_EQ(num(view, "contentWidth"), widest);

        // The current row is highlighted, and only it.
        app.set(view, "currentRow", v(1));
        app.set(view, "currentColumn", v(0));
        EXPECT_TRUE(view->cellItem(1, 0)->property("current").value<bool>());
        EXPECT_TRUE(view->cellItem(1, 0)->property("highlighted").value<bool>());
        EXPECT_FALSE(view->cellItem(2, 0)->property("highlighted").value<bool>());
        app.set(view, "currentRow", v(2));
        EXPECT_FALSE(view->cellItem(1, 0)->property("highlighted").value<bool>());
        EXPECT_TRUE(view->cellItem(2, 0)->property("highlighted").value<bool>());

        // A row added to the model is shown under its parent; the rows below move down.
        tree.model.setData(tree.model.appendRow(tree.model.index(0, 0)), text("Pear"), kDisplay);
        ASSERT_EQ(view->rowCount(), 5);
        EXPECT_EQ(App::at(view->cellItem(3, 0), "contentItem")->property("text").value<ZString>().toUtf8(), "Pear");
        EXPECT_EQ(integer(view->cellItem(3, 0), "depth"), 1);
        EXPECT_EQ(num(view->cellItem(4, 0), "y"), 200);
        EXPECT_EQ(num(view, "contentHeight"), 250);
        EXPECT_EQ(app.warnings(), "");
    }
}

// The row's editor starts with the model's edit data where the model has it, else the display
// text, and a commit writes the editor's text back under that role.
TEST(TreeView, EditAndCommitThroughTheModel) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        Tree tree;
        App app(kTree, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *view = ze_objectcast<ZTavoTreeView>(app.root.get());
        app.set(view, "model", ZVariant::fromValue(static_cast<ZObject *>(&tree.model)));
        ASSERT_EQ(view->rowCount(), 4);
        EXPECT_FALSE(view->edit(9, 0)) << "no such row";

        struct Case {
            int row;
            const char *before;
            int role;
        };
        for (const Case &c : {Case{2, "Cox's Orange", kEdit}, Case{0, "Fruit", kDisplay}}) {
            SCOPED_TRACE(c.row);
            ZTavoItem *row = view->cellItem(c.row, 0);
            ASSERT_TRUE(view->edit(c.row, 0));
            ZObject *editor = view->editor();
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(integer(editor, "__role"), c.role);
            EXPECT_TRUE(row->property("editing").value<bool>());
            EXPECT_FALSE(App::at(row, "contentItem")->property("visible").value<bool>()) << "the label hides";
            EXPECT_EQ(num(editor, "width"), num(row, "width"));
            ZObject *field = childWith(editor, "placeholderText");
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->property("text").value<ZString>().toUtf8(), c.before);
            app.set(field, "text", text("Renamed"));
            const ZDekModelIndex index = view->modelIndex(c.row, 0);
            view->commit();
            EXPECT_EQ(view->editor(), nullptr);
            EXPECT_EQ(str(tree.model.data(index, c.role)).toUtf8(), "Renamed");
            EXPECT_FALSE(view->cellItem(c.row, 0)->property("editing").value<bool>());
        }
        // The display text of the row edited under the edit role stays.
        EXPECT_EQ(str(tree.model.data(view->modelIndex(2, 0), kDisplay)).toUtf8(), "Cox");
        EXPECT_EQ(app.warnings(), "");
    }
}

namespace {
// A table of 3 columns 80, 100 and 120 wide, and a header over it showing a list of names.
const char kHeaderOverTable[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
Item {
    TableView {
        id: table
        width: 300
        height: 200
        delegate: Rectangle {
            required property int column
            implicitWidth: 80 + 20 * column
            implicitHeight: 30
        }
    }
    HorizontalHeaderView {
        id: header
        syncView: table
    }
}
)";
} // namespace

// A table view makes rows x columns cells, each column as wide as its cells want; a header view
// makes one cell per entry showing its text, and lines its columns up with the synchronised view.
TEST(HeaderView, BeforeAndAfterItsFirstCellWithASyncView) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        ZDekItemModel model;
        model.setColumnCount(3);
        model.appendRow();
        model.appendRow();
        App app(kHeaderOverTable, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *table = ze_objectcast<ZTavoTableView>(app.id("table"));
        auto *header = ze_objectcast<ZTavoTableView>(app.id("header"));
        ASSERT_TRUE(table && header);
        // Before any cell: no content, the header 1 thick and as long as the table.
        EXPECT_EQ(num(header, "contentHeight"), 0);
        EXPECT_EQ(num(header, "implicitHeight"), 1);
        EXPECT_EQ(num(header, "implicitWidth"), 300);

        app.set(table, "model", ZVariant::fromValue(static_cast<ZObject *>(&model)));
        EXPECT_EQ(integer(table, "rows"), 2);
        EXPECT_EQ(integer(table, "columns"), 3);
        EXPECT_EQ(num(table->cellItem(1, 2), "x"), 180);
        EXPECT_EQ(num(table->cellItem(1, 2), "y"), 30);
        EXPECT_EQ(num(table, "contentWidth"), 300);
        EXPECT_EQ(num(table, "contentHeight"), 60);

        app.set(header, "model", ZVariant::fromValue(ZDekList{text("Name"), text("Size"), text("Kind")}));
        ASSERT_EQ(header->rowCount(), 1);
        ASSERT_EQ(header->columnCount(), 3);
        ZTavoItem *size = header->cellItem(0, 1);
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(App::at(size, "0")->property("text").value<ZString>().toUtf8(), "Size");
        // The cell is its text plus a padding of 8 around it high; the header as thick as its cells.
        const double textHeight = num(App::at(size, "0"), "implicitHeight");
        EXPECT_EQ(num(size, "implicitHeight"), textHeight + 16);
        EXPECT_EQ(num(header, "contentHeight"), textHeight + 16);
        EXPECT_EQ(num(header, "height"), textHeight + 16);
        EXPECT_EQ(num(size, "height"), textHeight + 16);
        // The columns are the table's, not the header texts' own widths.
        EXPECT_EQ(num(size, "x"), 80);
        EXPECT_EQ(num(size, "width"), 100);
        EXPECT_EQ(num(header, "contentWidth"), 300);
        EXPECT_EQ(num(App::at(size, "0"), "width"), 100) << "the text fills its cell";

        // The header follows the table's spacing and width.
        app.set(table, "columnSpacing", v(5.0));
        EXPECT_EQ(num(table, "contentWidth"), 310);
        EXPECT_EQ(num(size, "x"), 85);
        EXPECT_EQ(num(header->cellItem(0, 2), "x"), 190);
        EXPECT_EQ(num(header, "contentWidth"), 310);
        app.set(table, "width", v(400.0));
        EXPECT_EQ(num(header, "implicitWidth"), 400);

        // Without a model the header has no cells again.
        app.set(header, "model", ZVariant());
        EXPECT_EQ(header->columnCount(), 0);
        EXPECT_EQ(num(header, "contentHeight"), 0);
        EXPECT_EQ(num(header, "implicitHeight"), 1);
        EXPECT_EQ(app.warnings(), "");
    }
}

namespace {
// The items a calendar view's repeater made, in order (they sit in the view's content item).
std::vector<ZObject *> calendarCells(ZObject *view) {
    std::vector<ZObject *> cells;
    auto *content = ze_objectcast<ZTavoItem>(App::at(view, "contentItem"));
    if (content)
        for (ZTavoItem *child : content->childItems())
            if (!findByClass(child, "Repeater") || child->metaObject()->indexOfProperty("text") >= 0) cells.push_back(child);
    return cells;
}
std::string textOf(const ZObject *o) { return o->property("text").value<ZString>().toUtf8(); }
} // namespace

// A month grid shows the 6 weeks around its month, Monday first in the C locale: April 2021
// begins on a Thursday, so its grid runs from Monday 29 March to Sunday 9 May, the days of
// other months transparent; a new month takes the cells' new days.
TEST(Calendar, MonthGridOfAKnownMonth) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app("import ZeTavo\nimport ZeTavo.Controls.Ostel\nMonthGrid { month: 3; year: 2021 }\n", native);
        ASSERT_NE(app.root, nullptr) << app.error;
        std::vector<ZObject *> cells = calendarCells(app.root.get());
        ASSERT_EQ(cells.size(), 42u);
        EXPECT_EQ(textOf(cells[0]), "29");
        EXPECT_EQ(num(cells[0], "opacity"), 0) << "March";
        EXPECT_EQ(textOf(cells[3]), "1");
        EXPECT_EQ(num(cells[3], "opacity"), 1);
        EXPECT_EQ(textOf(cells[32]), "30");
        EXPECT_EQ(num(cells[32], "opacity"), 1);
        EXPECT_EQ(textOf(cells[33]), "1");
        EXPECT_EQ(num(cells[33], "opacity"), 0) << "May";
        EXPECT_EQ(textOf(cells[41]), "9");
        // 7 columns and 6 rows, 6 apart.
        EXPECT_EQ(num(cells[8], "x"), num(cells[1], "x"));
        EXPECT_EQ(num(cells[7], "y"), num(cells[0], "height") + 6);
        EXPECT_EQ(num(cells[1], "x"), num(cells[0], "width") + 6);

        // February 2021 begins on a Monday: its first cell is its first day.
        app.set(app.root.get(), "month", v(1));
        cells = calendarCells(app.root.get());
        ASSERT_EQ(cells.size(), 42u);
        EXPECT_EQ(textOf(cells[0]), "1");
        EXPECT_EQ(num(cells[0], "opacity"), 1);
        EXPECT_EQ(textOf(cells[27]), "28");
        EXPECT_EQ(num(cells[28], "opacity"), 0);
        EXPECT_EQ(app.warnings(), "");
    }
}

// The week numbers of the rows of a month, ISO-numbered: January 2021 starts in week 53 of
// 2020; February's third row is week 7, shown without a leading zero. The day names follow the
// locale's first day of the week.
TEST(Calendar, WeekNumbersAndDayNames) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(R"(import ZeTavo
import ZeTavo.Controls.Ostel
Item {
    WeekNumberColumn { id: weeks; month: 0; year: 2021 }
    DayOfWeekRow { id: days }
}
)",
                native);
        ASSERT_NE(app.root, nullptr) << app.error;
        std::vector<std::string> shown;
        for (ZObject *cell : calendarCells(app.id("weeks"))) shown.push_back(textOf(cell));
        EXPECT_EQ(shown, (std::vector<std::string>{"53", "1", "2", "3", "4", "5"}));
        app.set(app.id("weeks"), "month", v(1));
        shown.clear();
        for (ZObject *cell : calendarCells(app.id("weeks"))) shown.push_back(textOf(cell));
        EXPECT_EQ(shown, (std::vector<std::string>{"5", "6", "7", "8", "9", "10"}));
        shown.clear();
        for (ZObject *cell : calendarCells(app.id("days"))) shown.push_back(textOf(cell));
        EXPECT_EQ(shown, (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
        EXPECT_EQ(app.warnings(), "");
    }
}

namespace {
// A tree declared in the document, three levels deep, whose rows a handler edits and commits.
const char kDeclaredTree[] = R"(import ZeTavo
import ZeTavo.Controls.Ostel
ApplicationWindow {
    width: 400
    height: 400
    property bool editing: false
    property int editRow: 2
    onEditingChanged: editing ? tree.edit(editRow, 0) : tree.commit()
    TreeView {
        id: tree
        width: 300
        height: 300
        model: ItemModel {
            ItemRow {
                display: "Fruit"
                ItemRow {
                    display: "Apple"
                    ItemRow { id: cox; display: "Cox"; edit: "Cox's Orange" }
                }
            }
            ItemRow { id: stone; display: "Stone" }
        }
        delegate: TreeViewDelegate {}
    }
    Label { id: shown; text: cox.edit }
}
)";
std::string label(const ZTavoTableView *view, int row) {
    return App::at(view->cellItem(row, 0), "contentItem")->property("text").value<ZString>().toUtf8();
}
} // namespace

// The rows a document declares are the tree's rows at their depths, indented as the row document
// computes it; a declared role that changes changes the row; a handler opens the editor on a row
// (under the edit role where the row has one, else the display role) and commits it, through the
// model, back to the declared row.
TEST(TreeView, ADeclaredModelOfThreeLevelsEditedAndCommittedFromAHandler) {
    for (bool native : kModes) {
        SCOPED_TRACE(modeName(native));
        App app(kDeclaredTree, native);
        ASSERT_NE(app.root, nullptr) << app.error;
        auto *view = ze_objectcast<ZTavoTreeView>(app.id("tree"));
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->rowCount(), 4);
        struct Row {
            const char *text;
            int depth;
        };
        const Row rows[] = {{"Fruit", 0}, {"Apple", 1}, {"Cox", 2}, {"Stone", 0}};
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(rows[r].text);
            EXPECT_EQ(label(view, r), rows[r].text);
            EXPECT_EQ(integer(view->cellItem(r, 0), "depth"), rows[r].depth);
            // Margin 4, 20 per level, then the indicator (20) and the spacing (4).
            EXPECT_EQ(num(view->cellItem(r, 0), "leftPadding"), 4 + 20 * rows[r].depth + 24);
        }
        ZObject *stone = app.id("stone"), *cox = app.id("cox"), *shown = app.id("shown");
        app.set(stone, "display", text("Flint"));
        EXPECT_EQ(label(view, 3), "Flint") << "the row follows its declared role";

        struct Case {
            int row;
            const char *before, *after;
            int role;
            ZObject *declared;
            const char *property;
        } cases[] = {{2, "Cox's Orange", "Cox's Pippin", kEdit, cox, "edit"}, {3, "Flint", "Granite", kDisplay, stone, "display"}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.row);
            app.set(app.root.get(), "editRow", v(c.row));
            app.set(app.root.get(), "editing", v(true));
            ZObject *editor = view->editor();
            ASSERT_NE(editor, nullptr) << "the handler opened it";
            EXPECT_EQ(integer(editor, "__role"), c.role);
            ZObject *field = childWith(editor, "placeholderText");
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->property("text").value<ZString>().toUtf8(), c.before);
            app.set(field, "text", text(c.after));
            const ZDekModelIndex index = view->modelIndex(c.row, 0);
            app.set(app.root.get(), "editing", v(false));
            EXPECT_EQ(view->editor(), nullptr) << "the handler committed it";
            auto *model = ze_objectcast<ZDekItemModel>(objectOf(view->property("model")));
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(str(model->data(index, c.role)).toUtf8(), c.after);
            EXPECT_EQ(str(c.declared->property(c.property)).toUtf8(), c.after) << "the declared row shows it";
        }
        EXPECT_EQ(shown->property("text").value<ZString>().toUtf8(), "Cox's Pippin") << "what reads the row follows";
        EXPECT_EQ(label(view, 2), "Cox") << "an edit under the edit role leaves the display";
        EXPECT_EQ(label(view, 3), "Granite");
        EXPECT_EQ(app.warnings(), "");
    }
}
