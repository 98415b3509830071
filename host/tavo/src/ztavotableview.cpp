// The table and tree views' behaviour: the cells they make from their delegate, their sizes and
// places, the current cell and the edit delegate.
#include "ze/tavo/ztavotableview.h"
#include "ztavoviewsupport_p.h"

#include "ztavoclassdata.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekinstancemodel.h"
#include "ze/dek/zdektypes.h"

#include <algorithm>
#include <cmath>

namespace {
using namespace ZTavoViewSupport;
using Keys = std::vector<ZMetaEnumKey>;

// One list feeds both the default of `selectionBehavior` and the enumeration, so the two cannot
// drift apart.
const Keys &selectionBehaviorKeys() {
    static const Keys k{{"SelectionDisabled", 0}, {"SelectCells", 1}, {"SelectRows", 2}, {"SelectColumns", 3}};
    return k;
}
using ZTavoDecl::keyValue;
using ZTavoDecl::nullPointer;
using ZTavoDecl::pointer;

// A size that is missing, NaN or negative counts as 0, so one odd cell can neither shrink its
// column nor spoil the running sums of the offsets.
double implicitSize(const ZTavoItem *item, const char *name) {
    const double v = item->property(name).value<double>(0.0);
    return std::isnan(v) || v < 0 ? 0.0 : v;
}
// Writes a property of the view's state into a cell that has it.
void tell(ZObject *cell, const char *name, const ZVariant &value) {
    // A delegate may leave out `current` or `editing`; its cells are then simply not told.
    if (cell->metaObject()->indexOfProperty(name) >= 0) cell->setProperty(name, value);
}
// An attached object is built as a direct child of its attachee, so the search goes one level
// deep. Null means that the cell or editor has no such object.
ZTavoTableViewAttached *attachedOf(ZObject *o) {
    for (ZObject *child : o->children())
        if (auto *a = ze_objectcast<ZTavoTableViewAttached>(child)) return a;
    return nullptr;
}

// The extent of the cells the view has made; 0 without cells, until something writes its own.
ZMetaPropertyDecl cellExtent(const char *name, double (ZTavoTableView::*extent)() const) {
    // The getter casts without a check, so this declaration fits only classes derived from
    // ZTavoTableView.
    return ZTavoDecl::fallbackProperty(
        name, ZMetaType::fromType<double>(),
        [extent](const ZObject *o) { return ZVariant::fromValue((static_cast<const ZTavoTableView *>(o)->*extent)()); }, {});
}
} // namespace

// Defined with the module's other classes in ztavoscene.cpp.
ZMetaObject::Data ZTavoClassData::tableViewData() {
    // Three strengths of reaction: `remake` for what decides which cells exist, `place` for what
    // only moves them, `current` for what only changes their marking. A new property should take
    // the weakest that covers it, since a remake destroys the cells and any open editor.
    auto remake = [](ZObject *o, const ZVariant &) { static_cast<ZTavoTableView *>(o)->remake(); };
    auto place = [](ZObject *o, const ZVariant &) { static_cast<ZTavoTableView *>(o)->placeCells(); };
    auto current = [](ZObject *o, const ZVariant &) { static_cast<ZTavoTableView *>(o)->markCurrent(); };
    const ZMetaType index = ZMetaType::fromType<ZDekModelIndex>(), integer = ZMetaType::fromType<int>();
    ZClassDecl d("ZTavoTableView", &ZTavoFlickable::staticMetaObject);
    d.override(cellExtent("contentWidth", &ZTavoTableView::contentWidth))
        .override(cellExtent("contentHeight", &ZTavoTableView::contentHeight))
        .property<ZVariant>("model", ZVariant());
    // last() is the property declared just before, so a setter line has to stay directly below its
    // property.
    d.last().setter = remake;
    d.property("delegate", pointer(ZDekComponent::pointerMetaType), nullPointer(ZDekComponent::pointerMetaType));
    d.last().setter = remake;
    d.property<double>("rowSpacing", 0.0);
    d.last().setter = place;
    d.property<double>("columnSpacing", 0.0);
    d.last().setter = place;
    // Read-only to scenes; rebuild() writes both through setCount().
    d.property<int>("rows", 0, ZMetaPropertyDecl::ReadOnly)
        .property<int>("columns", 0, ZMetaPropertyDecl::ReadOnly)
        .property<int>("currentRow", -1);
    d.last().setter = current;
    d.property<int>("currentColumn", -1);
    d.last().setter = current;
    d.property<int>("selectionBehavior", keyValue(selectionBehaviorKeys(), "SelectCells"))
        .property<bool>("alternatingRows", false)
        .property("syncView", pointer(ZTavoTableView::pointerMetaType), nullPointer(ZTavoTableView::pointerMetaType));
    d.last().setter = [](ZObject *o, const ZVariant &) { static_cast<ZTavoTableView *>(o)->syncViewWritten(); };
    // In the invokers below, a[0] is the place for the result and a[1] and a[2] point to the
    // arguments in declared order. The casts must match the types in the declaration.
    return d
        // The model index of a cell, for the model's data and setData.
        .method(ZMetaMethodDecl{"index", index, {integer, integer}, [](ZObject *o, void **a) {
                                    *static_cast<ZDekModelIndex *>(a[0]) = static_cast<ZTavoTableView *>(o)->modelIndex(
                                        *static_cast<int *>(a[1]), *static_cast<int *>(a[2]));
                                    return true;
                                }})
        // A scene's handlers open a cell's editor and commit it, as a user's keys would.
        .method(ZMetaMethodDecl{"edit", ZMetaType::fromType<bool>(), {integer, integer}, [](ZObject *o, void **a) {
                                    *static_cast<bool *>(a[0]) = static_cast<ZTavoTableView *>(o)->edit(
                                        *static_cast<int *>(a[1]), *static_cast<int *>(a[2]));
                                    return true;
                                }})
        .method(ZMetaMethodDecl{"commit", ZMetaType::fromType<void>(), {}, [](ZObject *o, void **) {
                                    static_cast<ZTavoTableView *>(o)->commit();
                                    return true;
                                }})
        .method(ZMetaMethodDecl{"closeEditor", ZMetaType::fromType<void>(), {}, [](ZObject *o, void **) {
                                    static_cast<ZTavoTableView *>(o)->closeEditor();
                                    return true;
                                }})
        .enumeration("SelectionBehavior", selectionBehaviorKeys())
        .data();
}
ZMetaObject::Data ZTavoClassData::treeViewData() {
    // A tree adds no properties of its own. What sets it apart is its class, which isTree() tests.
    return ZClassDecl("ZTavoTreeView", &ZTavoTableView::staticMetaObject).data();
}
ZMetaObject::Data ZTavoClassData::tableViewAttachedData() {
    // A cell sets `editDelegate` on its attached object for edit() to read; an editor handles
    // `commit` on its own, where commit() emits it.
    return ZClassDecl("ZTavoTableViewAttached", &ZObject::staticMetaObject)
        .property("view", pointer(ZTavoTableView::pointerMetaType), nullPointer(ZTavoTableView::pointerMetaType))
        .property("editDelegate", pointer(ZDekComponent::pointerMetaType), nullPointer(ZDekComponent::pointerMetaType))
        .method(zSignalDecl("commit"))
        .data();
}

ZTavoTreeView::ZTavoTreeView(ZObject *parent) : ZTavoTableView(parent) {}

// Attached to a cell or an editor: `view` is the table view it lies in, found while it is built.
ZTavoTableViewAttached::ZTavoTableViewAttached(ZObject *attachee) : ZObject(attachee) {
    // The walk starts above the attachee and stops at the first table, so with nested tables the
    // innermost wins. Outside a table `view` stays null.
    for (ZObject *o = attachee ? attachee->parent() : nullptr; o; o = o->parent())
        if (auto *view = ze_objectcast<ZTavoTableView>(o)) {
            setProperty("view", ZVariant(ZMetaType(&ZTavoTableView::pointerMetaType), &view));
            return;
        }
}

ZTavoTableView::ZTavoTableView(ZObject *parent) : ZTavoFlickable(parent), instances_("TableView", this) {}

// Observers are taken off while the members they rely on still exist; clearCells() then closes the
// editor and destroys the cells.
ZTavoTableView::~ZTavoTableView() {
    watchSource(nullptr);
    if (ZObject *sync = watchedSync_.data()) sync->removePropertyObserver(this);
    clearCells();
}

// The cast only serves the type test, which takes a non-const pointer; nothing is changed through
// it.
bool ZTavoTableView::isTree() const { return ze_objectcast<ZTavoTreeView>(const_cast<ZTavoTableView *>(this)) != nullptr; }

ZTavoItem *ZTavoTableView::cellItem(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
    // Cells lie row by row: with 3 columns, row 2 and column 1 give 2 * 3 + 1 = 7. The size check
    // below is needed because clearCells() empties `cells_` but leaves `rows_` and `columns_` at
    // their old values until rebuild() sets them.
    const size_t at = size_t(row) * size_t(columns_) + size_t(column);
    return at < cells_.size() ? cells_[at].item.data() : nullptr;
}

ZDekModelIndex ZTavoTableView::modelIndex(int row, int column) const {
    auto *model = ze_objectcast<ZDekItemModel>(source_.data());
    if (!model || row < 0 || row >= int(shownRows_.size())) return {};
    // A row of the view is not always the row number in the model. In a tree with A, its child A1,
    // and then B, view row 2 is B, which is row 1 under the root. So the model's row and parent
    // come from the stored index, and only the column from the caller.
    const ZDekModelIndex &shown = shownRows_[size_t(row)];
    return model->index(shown.row, column, model->parent(shown));
}

// Gives 0 when the view shows no item model or has no such row.
int ZTavoTableView::rowDepth(int row) const {
    auto *model = ze_objectcast<ZDekItemModel>(source_.data());
    const ZDekModelIndex index = modelIndex(row, 0);
    return model && index.isValid() ? model->depth(index) : 0;
}

bool ZTavoTableView::rowHasChildren(int row) const {
    auto *model = ze_objectcast<ZDekItemModel>(source_.data());
    const ZDekModelIndex index = modelIndex(row, 0);
    return model && index.isValid() && model->rowCount(index) > 0;
}

// The width from the latest placing, not a fresh measurement; 0 for a column out of range. Headers
// read it through their `syncView`.
double ZTavoTableView::columnWidth(int column) const {
    return column >= 0 && column < int(widths_.size()) ? widths_[size_t(column)] : 0.0;
}
double ZTavoTableView::rowHeight(int row) const {
    return row >= 0 && row < int(heights_.size()) ? heights_[size_t(row)] : 0.0;
}

ZTavoTableView *ZTavoTableView::syncView() const {
    auto *sync = ze_objectcast<ZTavoTableView>(objectIn(property("syncView")));
    // A view named as its own `syncView` counts as having none, so it never observes itself.
    return sync != this ? sync : nullptr;
}

void ZTavoTableView::syncViewWritten() {
    ZTavoTableView *sync = syncView();
    // The observer moves only when the view really changes, so writing the same one twice does not
    // register it twice.
    if (watchedSync_.data() != sync) {
        if (ZObject *old = watchedSync_.data()) old->removePropertyObserver(this);
        watchedSync_ = sync;
        // The synchronised view announces these two once its new column widths and row heights are
        // stored, so a header that hears of them can read the sizes at once.
        if (sync)
            for (const char *name : {"contentWidth", "contentHeight"})
                sync->addPropertyObserver(this, sync->metaObject()->indexOfProperty(name));
    }
    placeCells();
}

void ZTavoTableView::remake() {
    // While the view is busy the request is only noted in `rebuildPending_`, and deferredUpdate()
    // picks it up later. Cells are thus not destroyed in the middle of being made or placed.
    if (!deferred(busy_, this, rebuildPending_)) rebuild();
}

void ZTavoTableView::clearCells() {
    // The editor goes first: closing it looks up its cell in `cells_` to take back `editing`.
    closeEditor();
    for (Cell &cell : cells_)
        if (ZTavoItem *item = cell.item.data()) item->removePropertyObserver(this);
    // The list is emptied before the instances are destroyed, so cellItem() hands out no cell that
    // is on its way out.
    cells_.clear();
    shownRows_.clear();
    instances_.clear();
}

void ZTavoTableView::watchSource(ZObject *source) {
    if (!followRowCount(this, source_, source)) return;
    // An item model also announces rows added below others and new data; the handler outlives
    // neither check: it does nothing once the view is gone or shows another model.
    if (auto *items = ze_objectcast<ZDekItemModel>(source))
        items->connectSignal("dataChanged", [view = ZPointer<ZObject>(this), items] {
            auto *self = static_cast<ZTavoTableView *>(view.data());
            if (!self || self->source_.data() != items) return;
            ZDeferredUpdate::Batch batch; // one remake however often the handler is connected
            // Each cell's entry was filled from the model when the cell was made, so new data is
            // shown by making the cells again.
            self->remake();
        });
}

void ZTavoTableView::setCount(const char *name, int value) {
    const int index = metaObject()->indexOfProperty(name);
    // An unchanged count announces nothing. A new one is stored before the notification, so
    // observers already read the new number.
    if (storedValue(index).value<int>(-1) == value) return;
    setStoredValue(index, ZVariant::fromValue(value));
    notifyPropertyChanged(index);
}

namespace {
// The rows of a tree, each followed by its children (every row expanded), at most `limit`;
// without recursion, so that a deep tree cannot exhaust the stack.
void treeRows(const ZDekItemModel &model, std::vector<ZDekModelIndex> &out, size_t limit) {
    std::vector<ZDekModelIndex> pending; // the rows still to show, the next one last
    // Pushed from last to first, because the back of the vector is taken next.
    for (int r = model.rowCount() - 1; r >= 0; --r) pending.push_back(model.index(r, 0));
    while (!pending.empty() && out.size() < limit) {
        const ZDekModelIndex row = pending.back();
        pending.pop_back();
        out.push_back(row);
        // Children go on top of the remaining siblings and so come out before them. With A
        // (children A1, A2) and B, `pending` is B, A, then B, A2, A1, and the result is A, A1, A2,
        // B.
        for (int r = model.rowCount(row) - 1; r >= 0; --r) pending.push_back(model.index(r, 0, row));
    }
}
// How many rows a tree shows (every row expanded), counted without listing them.
double treeSize(const ZDekItemModel &model) {
    // A double, so that a huge model cannot overflow the sum.
    double size = 0;
    // The invalid index stands for the root, whose row count is the number of top-level rows.
    std::vector<ZDekModelIndex> pending{ZDekModelIndex{}};
    while (!pending.empty()) {
        const ZDekModelIndex parent = pending.back();
        pending.pop_back();
        const int rows = model.rowCount(parent);
        // A parent counts all its rows at once, and only rows with children are pushed below. For
        // A with two children and B with none: 2 for the root, 2 for A, 4 in total.
        size += rows;
        for (int r = 0; r < rows; ++r)
            if (model.rowCount(model.index(r, 0, parent)) > 0) pending.push_back(model.index(r, 0, parent));
    }
    return size;
}
} // namespace

void ZTavoTableView::rebuild() {
    // The new cells' bindings run before they are placed, not in the middle of the placing.
    ZDeferredUpdate::Batch batch;
    // From here on, requests to remake or place that come from the new cells are put off rather
    // than run inside this one.
    busy_ = true;
    // Reset before the work starts, so a request that arrives during it is kept.
    rebuildPending_ = false;
    clearCells();
    const ZVariant model = unwrapped(property("model"));
    ZObject *source = objectIn(model);
    // Has to come before the cells are made: modelIndex() reads the model from `source_`.
    watchSource(source);
    auto *delegate = ze_objectcast<ZDekComponent>(objectIn(property("delegate")));
    auto *items = ze_objectcast<ZDekItemModel>(source);
    const bool tree = isTree();
    int rows = 0, columns = 0;
    // A number of rows or a list value: one entry per row of one column.
    const ZDekModelEntries plain(items ? ZVariant() : model);
    double entries = 0;
    if (items) {
        // Rows past the limit are counted, not listed: such a model is refused.
        if (tree) treeRows(*items, shownRows_, size_t(kMaxRows) + 1);
        else
            for (int r = 0; r < items->rowCount() && r <= kMaxRows; ++r) shownRows_.push_back(items->index(r, 0));
        rows = int(shownRows_.size());
        columns = tree ? 1 : std::max(items->columnCount(), 0);
        // Multiplied as doubles, so rows times columns cannot overflow an int. A tree's full size
        // is counted here, even where `shownRows_` stopped at the limit.
        entries = (tree ? treeSize(*items) : double(items->rowCount())) * columns;
    } else {
        entries = plain.count();
        // Past the limit no rows are laid out, but `entries` keeps the true number for make() to
        // judge.
        rows = entries > kMaxRows ? 0 : int(entries);
        columns = rows > 0 ? 1 : 0;
        // A horizontal header's entries are its columns.
        if (isHeader("ZTavoHorizontalHeaderView")) std::swap(rows, columns);
    }
    const int display = ZDekItemModel::roleNumber(ZDekItemModel::DisplayRole);
    auto cell = [&](int number) {
        // The reverse of the sum in cellItem(): with 3 columns, number 7 is row 2, column 1. The
        // test for 0 columns avoids a division by zero.
        const int r = columns ? number / columns : 0, c = columns ? number % columns : 0;
        ZDekInstanceEntry entry;
        if (items) {
            const ZDekModelIndex index = modelIndex(r, c);
            entry.modelData = items->data(index, display);
            entry.display = zDekDisplayText(entry.modelData);
            for (const auto &[role, name] : items->roleNames()) entry.roles[name] = items->data(index, role);
        } else {
            entry = ZDekInstantiator::listEntry(plain, std::max(r, c)); // one of the two is 0
        }
        entry.index = number;
        entry.row = r;
        entry.column = c;
        return entry;
    };
    instances_.setOwner(isHeader("ZTavoHorizontalHeaderView") ? "HorizontalHeaderView"
                        : isHeader("ZTavoVerticalHeaderView") ? "VerticalHeaderView"
                        : tree                                 ? "TreeView"
                                                               : "TableView");
    // Cells are appended in the order of their numbers, which cellItem() relies on. An instance
    // that is not an item is not appended, and the check below notices the gap.
    const bool made = instances_.make(delegate, this, entries, cell, [&](ZObject *instance, int number) {
        if (auto *item = ze_objectcast<ZTavoItem>(instance)) {
            if (item->parentItem() != this) item->setParentItem(this);
            cells_.push_back({ZPointer<ZTavoItem>(item), number / columns, number % columns});
        }
    });
    // Nothing half made stays: a cell that failed, a delegate that is not an item, a model
    // past the limit.
    const double cellCount = double(rows) * double(columns);
    // A table of 2 rows and 3 columns needs 6 instances and 6 items. If the delegate makes 6
    // objects that are not items, `cells_` holds 0, so everything is cleared and the view shows 0
    // rows and 0 columns.
    if (!made || instances_.count() != cellCount || double(cells_.size()) != cellCount) {
        clearCells();
        rows = columns = 0;
    }
    rows_ = rows;
    columns_ = columns;
    // Observed only once all cells stand, so sizes they take while being made start no placing of
    // their own; the placing at the end reads them.
    for (Cell &cell : cells_) cell.item->addPropertyObserver(this, -1);
    markCurrent();
    setCount("rows", rows);
    setCount("columns", columns);
    // Must be cleared before placeCells(), which would otherwise only put itself off.
    busy_ = false;
    placeCells();
}

void ZTavoTableView::markCurrent() {
    const int row = property("currentRow").value<int>(-1), column = property("currentColumn").value<int>(-1);
    // Row and column must both match, so the default of -1 for either marks no cell. Every cell is
    // told, which also takes the mark from the former current one.
    for (Cell &cell : cells_)
        if (ZTavoItem *item = cell.item.data()) tell(item, "current", ZVariant::fromValue(cell.row == row && cell.column == column));
}

void ZTavoTableView::placeCells() {
    if (deferred(busy_, this, placePending_)) return;
    busy_ = true;
    // Giving a cell its size can change its implicit size, for instance when text wraps. That
    // change comes back through propertyChanged() to placeCells(), which, being busy, only sets
    // `placePending_`, and another round follows, up to kMaxRounds.
    for (int round = 0; round < kMaxRounds; ++round) {
        placeRounds_.beginRound();
        placePending_ = false;
        std::vector<double> widths(size_t(columns_), 0.0), heights(size_t(rows_), 0.0);
        for (const Cell &cell : cells_)
            if (const ZTavoItem *item = cell.item.data()) {
                // A column is as wide as its widest cell and a row as high as its highest:
                // implicit widths of 40, 65 and 50 make all three cells 65 wide.
                widths[size_t(cell.column)] = std::max(widths[size_t(cell.column)], implicitSize(item, "implicitWidth"));
                heights[size_t(cell.row)] = std::max(heights[size_t(cell.row)], implicitSize(item, "implicitHeight"));
            }
        double rowSpacing = property("rowSpacing").value<double>(0.0);
        double columnSpacing = property("columnSpacing").value<double>(0.0);
        // A header's cells line up with the synchronised view's columns (rows).
        if (const ZTavoTableView *sync = syncView()) {
            if (isHeader("ZTavoHorizontalHeaderView")) {
                // Columns beyond those of the synchronised view keep the width of the header's own
                // cells.
                for (int c = 0; c < columns_ && c < sync->columnCount(); ++c) widths[size_t(c)] = sync->columnWidth(c);
                // The spacing is taken over as well; with equal widths but another gap, each
                // further column would drift.
                columnSpacing = sync->property("columnSpacing").value<double>(0.0);
            } else if (isHeader("ZTavoVerticalHeaderView")) {
                for (int r = 0; r < rows_ && r < sync->rowCount(); ++r) heights[size_t(r)] = sync->rowHeight(r);
                rowSpacing = sync->property("rowSpacing").value<double>(0.0);
            }
        }
        auto offsets = [](const std::vector<double> &sizes, double spacing) {
            std::vector<double> at(sizes.size() + 1, 0.0);
            // The result has one entry more than there are sizes, the last being the total extent,
            // with no spacing after the final one. Sizes 40, 65, 50 with spacing 4 give 0, 44,
            // 113, 163. Without sizes it is a single 0, so back() below is valid for an empty
            // view.
            for (size_t i = 0; i < sizes.size(); ++i) at[i + 1] = at[i] + sizes[i] + (i + 1 < sizes.size() ? spacing : 0.0);
            return at;
        };
        const std::vector<double> xs = offsets(widths, columnSpacing), ys = offsets(heights, rowSpacing);
        for (const Cell &cell : cells_)
            if (ZTavoItem *item = cell.item.data())
                item->setLaidOutGeometry(ZTavoItem::Geometry{xs[size_t(cell.column)], ys[size_t(cell.row)],
                                                             widths[size_t(cell.column)], heights[size_t(cell.row)]});
        // Stored before the extents are announced, because a header that observes this view asks
        // for columnWidth() and rowHeight() as soon as it hears of them.
        widths_ = std::move(widths);
        heights_ = std::move(heights);
        // Compared before the old extents are overwritten. If either differs, both are announced.
        const bool changed = xs.back() != contentWidth_ || ys.back() != contentHeight_;
        contentWidth_ = xs.back();
        contentHeight_ = ys.back();
        if (changed)
            for (const char *name : {"contentWidth", "contentHeight"}) notifyPropertyChanged(metaObject()->indexOfProperty(name));
        // Nothing asked for another placing during this round, so the layout has settled.
        if (!placePending_) break;
    }
    // The rounds ran out with a cell still changing: the cells follow what their placing changes.
    placeRounds_.end(!placePending_, "through the layout of a view");
    busy_ = false;
}

bool ZTavoTableView::edit(int row, int column) {
    // An open editor is closed without a commit, even if the new cell turns out to have no edit
    // delegate and this returns false.
    closeEditor();
    ZTavoItem *cell = cellItem(row, column);
    ZTavoTableViewAttached *attached = cell ? attachedOf(cell) : nullptr;
    auto *component = attached ? ze_objectcast<ZDekComponent>(objectIn(attached->property("editDelegate"))) : nullptr;
    if (!component) return false;
    // The editor is created under its cell, so an attached object built for it finds the table by
    // walking up its parents. `row` and `column` are handed over as initial properties.
    ZObject *editor = component->create(cell, {{"row", ZVariant::fromValue(row)}, {"column", ZVariant::fromValue(column)}});
    if (!editor) return false; // the engine holds the error
    if (auto *item = ze_objectcast<ZTavoItem>(editor)) item->setParentItem(cell);
    // Remembered together, because closeEditor() needs the position to find the cell again.
    editor_ = editor;
    editRow_ = row;
    editColumn_ = column;
    tell(cell, "editing", ZVariant::fromValue(true));
    return true;
}

void ZTavoTableView::commit() {
    ZObject *editor = editor_.data();
    if (!editor) return;
    {
        // What the commit changes in the model is made again once the handler has run, not
        // while the editor it runs in still stands.
        ZDeferredUpdate::Batch batch;
        // The signal goes out on the editor's own attached object, not the cell's. An editor
        // without one is just closed.
        if (ZTavoTableViewAttached *attached = attachedOf(editor)) attached->emitSignal("commit");
        closeEditor();
    }
}

void ZTavoTableView::closeEditor() {
    ZObject *editor = editor_.data();
    // Forgotten before the cell is told: telling it can run bindings, and a nested call then finds
    // no editor and cannot delete it twice. Without an editor the position is -1, no cell is found
    // and deleting null does nothing, so this may be called at any time.
    editor_ = nullptr;
    if (ZTavoItem *cell = cellItem(editRow_, editColumn_)) tell(cell, "editing", ZVariant::fromValue(false));
    editRow_ = editColumn_ = -1;
    delete editor;
}

void ZTavoTableView::propertyChanged(ZObject *object, int index) {
    // The sender decides the cost: the model leads to new cells, the synchronised view only to a
    // new placing. What remains are the view's cells, of which just the two implicit sizes matter
    // here.
    if (object == source_.data()) {
        remake();
        return;
    }
    if (object == watchedSync_.data()) {
        placeCells();
        return;
    }
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    if (index == item.implicitWidth || index == item.implicitHeight) {
        // Noted first, so that the change is on record before the placing it causes.
        placeRounds_.note(object, index, true);
        placeCells();
    }
}

void ZTavoTableView::objectDestroyed(ZObject *object) {
    // Both pointers are compared later with the senders of notifications, so neither may keep
    // naming a destroyed object.
    if (object == source_.data()) source_ = nullptr;
    if (object == watchedSync_.data()) watchedSync_ = nullptr;
}

void ZTavoTableView::deferredUpdate() {
    // A rebuild ends by placing the cells, so a pending placing needs no call of its own after it.
    if (rebuildPending_) rebuild();
    else if (placePending_) placeCells();
}

namespace {
// The constant exists so that its initialiser runs at start-up and makes the element types known
// before a scene asks for them.
const bool tableViewsRegistered = [] {
    for (const ZMetaTypeInterface *t : {&ZTavoTableView::pointerMetaType, &ZTavoTreeView::pointerMetaType,
                                        &ZTavoTableViewAttached::pointerMetaType})
        ZMetaType::registerType(t);
    auto attached = [](ZObject *attachee) -> ZObject * { return new ZTavoTableViewAttached(attachee); };
    dekRegisterElementType({.uri = "ZeTavo",
                            .elementName = "TableView",
                            .metaObject = &ZTavoTableView::staticMetaObject,
                            .create = [](ZObject *parent) -> ZObject * { return new ZTavoTableView(parent); },
                            .attachedMetaObject = &ZTavoTableViewAttached::staticMetaObject,
                            .attachedCreate = attached});
    // The attached type is registered with TableView alone. It serves cells in a tree too, since
    // its search for the view accepts any ZTavoTableView and a tree is one.
    dekRegisterElementType({.uri = "ZeTavo",
                            .elementName = "TreeView",
                            .metaObject = &ZTavoTreeView::staticMetaObject,
                            .create = [](ZObject *parent) -> ZObject * { return new ZTavoTreeView(parent); }});
    return true;
}();
} // namespace
