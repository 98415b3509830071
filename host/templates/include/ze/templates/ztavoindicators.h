// The indicator, scrolling and container templates: busy and progress indicators, page
// indicators, scroll bars and indicators, the panes (Pane, Frame, Page, GroupBox, ToolBar,
// ScrollView), tool separators, tab bars and the swipe, stack and split views, with the attached
// objects `ScrollBar`, `ScrollIndicator` and `SplitHandle`. Each is declared as data in
// ztavoindicators.cpp; the few with behaviour of their own say so here.
#pragma once

#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavotemplateclasses.h"

// The rest are rows of ztavotemplateclasses.def; these two are constructed by hand.
ZE_DECLARE_HOST_CLASS(ZTavoPage, ZTavoPane)      // follows its header and footer items
ZE_DECLARE_HOST_CLASS(ZTavoGroupBox, ZTavoFrame) // follows its label item

namespace ZTavoTemplates {
// Registers ScrollBar, ScrollIndicator and SplitHandle, which carry attached objects; called with
// the module's elements.
void registerIndicatorElements();
} // namespace ZTavoTemplates
