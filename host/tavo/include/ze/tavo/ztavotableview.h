// The scene's table and tree views (elements `TableView` and `TreeView` of the module "ZeTavo")
// and the attached `TableView` object that a cell or its edit delegate reads. Declared as data in
// ztavotableview.cpp; the views hold a model, a delegate, the current cell, the selection
// behaviour and alternating rows. (The host has no item models: nothing answers model indexes.)
#pragma once

#include "ze/tavo/ztavoscene.h"

// The classes are rows of ztavoclasses.def, declared in ztavoscene.h. `TableView.view`,
// `TableView.editDelegate` and the signal "commit", emitted when the view commits an edit of the
// cell, are ZTavoTableViewAttached's.
