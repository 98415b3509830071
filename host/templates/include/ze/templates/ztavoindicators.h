// The indicator, scrolling and container templates: busy and progress indicators, page
// indicators, scroll bars and indicators, the panes (Pane, Frame, Page, GroupBox, ToolBar,
// ScrollView), tool separators, tab bars and the swipe, stack and split views, with the attached
// objects `ScrollBar`, `ScrollIndicator` and `SplitHandle`. Each is declared as data in
// ztavoindicators.cpp; the few with behaviour of their own say so here.
#pragma once

#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavocontainers.h"

// Data-only templates (ZE_DECLARE_HOST_CLASS: the class, its meta-object and its record "Class*").
ZE_DECLARE_HOST_CLASS(ZTavoBusyIndicator, ZTavoControl)
ZE_DECLARE_HOST_CLASS(ZTavoProgressBar, ZTavoControl)
ZE_DECLARE_HOST_CLASS(ZTavoPageIndicator, ZTavoControl)
ZE_DECLARE_HOST_CLASS(ZTavoScrollBar, ZTavoControl)
ZE_DECLARE_HOST_CLASS(ZTavoScrollIndicator, ZTavoControl)
ZE_DECLARE_HOST_CLASS(ZTavoPane, ZTavoControl)
ZE_DECLARE_HOST_CLASS(ZTavoFrame, ZTavoPane)
ZE_DECLARE_HOST_CLASS(ZTavoToolBar, ZTavoPane)
ZE_DECLARE_HOST_CLASS(ZTavoScrollView, ZTavoPane)
ZE_DECLARE_HOST_CLASS(ZTavoPage, ZTavoPane)         // follows its header and footer items
ZE_DECLARE_HOST_CLASS(ZTavoGroupBox, ZTavoFrame)    // follows its label item
ZE_DECLARE_HOST_CLASS(ZTavoToolSeparator, ZTavoControl)
ZE_DECLARE_HOST_CLASS(ZTavoTabBar, ZTavoContainer)
ZE_DECLARE_HOST_CLASS(ZTavoSwipeView, ZTavoContainer)
ZE_DECLARE_HOST_CLASS(ZTavoStackView, ZTavoControl)
ZE_DECLARE_HOST_CLASS(ZTavoSplitView, ZTavoContainer)

// Attached objects. `ScrollBar.vertical` / `.horizontal` (and the same of `ScrollIndicator`)
// hold the bars of a flickable or scroll view; a bar placed there takes that orientation.
// `SplitHandle.pressed` / `.hovered` tell a split view's handle about the pointer.
ZE_DECLARE_HOST_CLASS(ZTavoScrollBarAttached, ZObject)
ZE_DECLARE_HOST_CLASS(ZTavoScrollIndicatorAttached, ZObject)
ZE_DECLARE_HOST_CLASS(ZTavoSplitHandleAttached, ZObject)

namespace ZTavoTemplates {
// Registers the elements above that carry attached objects; called with the module's elements.
void registerIndicatorElements();
} // namespace ZTavoTemplates
