// The scene's table and tree views (elements `TableView` and `TreeView` of the module "ZeTavo")
// and the attached `TableView` object that a cell or its edit delegate reads. Declared as data in
// ztavotableview.cpp; all three are rows of ztavoclasses.def marked by hand.
#pragma once

#include "ze/dek/zdekmodels.h"
#include "ze/tavo/ztavoscene.h"

// A view of a model's cells. It makes one instance of its `delegate` per cell, giving each its
// `row`, `column`, `index` and `model` (the cell's roles), sizes it from its implicit size (a
// column as wide as its widest cell, a row as tall as its tallest), places the cells in rows and
// columns `rowSpacing` and `columnSpacing` apart and reports `rows`, `columns` and the content
// size (0 when empty). A number of rows or a list value gives one column; an item model its
// rows and columns. It makes its cells again when the model, the delegate or the model's row
// count changes, and frees the ones it made. A tree view shows the item model's rows with
// their children below them (every row expanded), its tree column only, and tells each row its
// `depth`, `hasChildren`, `expanded`, `isTreeNode` and `treeView`. `current` marks the cell at
// `currentRow` and `currentColumn`. A horizontal header view lays a plain model out as one row
// of columns (a vertical one as a column of rows); with a `syncView` a header's columns (rows)
// take the widths (heights) and spacing of the synchronised view's.
class ZTavoTableView : public ZTavoFlickable, private ZPropertyObserver, private ZDeferredUpdate::Client {
    ZE_OBJECT
public:
    explicit ZTavoTableView(ZObject *parent = nullptr);
    ~ZTavoTableView() override;
    static const ZMetaTypeInterface pointerMetaType;

    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }
    // The cell at `row` and `column`; null outside the cells.
    ZTavoItem *cellItem(int row, int column) const;
    // The model index of the cell (for a tree, of its shown row); invalid without an item model.
    ZDekModelIndex modelIndex(int row, int column) const;
    // A tree's shown row: how deep it lies and whether it has rows of its own.
    int rowDepth(int row) const;
    bool rowHasChildren(int row) const;
    // The width of a column and the height of a row as placed; 0 outside the cells.
    double columnWidth(int column) const;
    double rowHeight(int row) const;
    double contentWidth() const { return contentWidth_; }
    double contentHeight() const { return contentHeight_; }

    // Makes the cells again (once, after a batch of writes).
    void remake();
    // Sizes and places the cells again.
    void placeCells();
    // Follows the view named by `syncView`.
    void syncViewWritten();
    // Tells the cells which of them is current.
    void markCurrent();

    // Opens the cell's edit delegate (its attached `TableView.editDelegate`) over the cell, with
    // `row` and `column` as names its bindings read, and marks the cell `editing`. False when the
    // cell has none.
    bool edit(int row, int column);
    // The open editor; null when none is open.
    ZObject *editor() const { return editor_.data(); }
    // Emits "commit" on the editor's attached `TableView` object (which writes the edit back)
    // and closes the editor.
    void commit();
    // Closes the editor without committing.
    void closeEditor();

private:
    struct Cell {
        ZPointer<ZTavoItem> item;
        int row = 0, column = 0;
    };
    bool isTree() const;
    bool isHeader(const char *className) const { return const_cast<ZTavoTableView *>(this)->ze_metacast(className); }
    ZTavoTableView *syncView() const;
    void rebuild();
    void clearCells();
    void watchSource(ZObject *source);
    void setCount(const char *name, int value);
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;
    void deferredUpdate() override;
    const ZObject *updatedObject() const override { return this; } // it makes its cells

    std::vector<Cell> cells_;                  // row by row
    ZDekInstantiator instances_;               // what the view made for them
    std::vector<ZDekModelIndex> shownRows_;    // the item model's row of each view row
    ZPointer<ZObject> source_;                 // a model object whose "count" it follows
    ZPointer<ZObject> watchedSync_;            // the synchronised view whose content size it follows
    ZPointer<ZObject> editor_;
    std::vector<double> widths_, heights_;    // of the columns and rows as placed
    int rows_ = 0, columns_ = 0;
    int editRow_ = -1, editColumn_ = -1;
    double contentWidth_ = 0, contentHeight_ = 0;
    ZTavoLayoutRounds placeRounds_; // of placing the rows (cells), reported when they never settle
    bool rebuildPending_ = false, placePending_ = false, busy_ = false;
};
ZE_DECLARE_HOST_CLASS(ZTavoTreeView, ZTavoTableView)

// `TableView.view` (the table view the object's item lies in), `TableView.editDelegate` and the
// signal "commit", emitted when the view commits an edit of the cell.
ZE_DECLARE_HOST_CLASS(ZTavoTableViewAttached, ZObject)
