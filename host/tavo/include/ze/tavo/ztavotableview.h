// The scene's table and tree views (elements `TableView` and `TreeView` of the module "ZeTavo")
// and the attached `TableView` object that a cell or its edit delegate reads. Declared as data in
// ztavotableview.cpp; the views hold a model, a delegate, the current cell, the selection
// behaviour and alternating rows. (The host has no item models: nothing answers model indexes.)
#pragma once

#include "ze/tavo/ztavoscene.h"

ZE_TAVO_CLASS(ZTavoTableView, ZTavoFlickable)
ZE_TAVO_CLASS(ZTavoTreeView, ZTavoTableView)

// `TableView.view`, `TableView.editDelegate` and the signal "commit", emitted when the view
// commits an edit of the cell.
ZE_TAVO_CLASS(ZTavoTableViewAttached, ZObject)
