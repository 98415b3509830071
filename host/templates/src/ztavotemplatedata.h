// The declarations of the template classes, one builder per class. The meta-objects themselves
// are defined together in ztavometaobjects.cpp (in any order: a meta-object reads its base's
// property count when it is first used, not when it is built).
#pragma once

#include "ze/zmetaobject.h"

class ZTavoContentItems;

namespace ZTavoTemplates {
// `contentData`, the default property of a control that holds items: the items written to it
// join the control's content items (`of` finds them).
ZMetaPropertyDecl contentDataProperty(ZTavoContentItems &(*of)(ZObject *));
// `contentWidth` or `contentHeight` of a control that lays out content children: its own value
// once written, else the implicit size `childSize` of its one content child, else its content
// item's (`contentItemSize`: "implicitContentWidth").
ZMetaPropertyDecl contentSizeProperty(const char *name, const char *contentItemSize, const char *childSize);

ZMetaObject::Data controlData();
ZMetaObject::Data abstractButtonData();
ZMetaObject::Data buttonData();
ZMetaObject::Data roundButtonData();
ZMetaObject::Data toolButtonData();
ZMetaObject::Data tabButtonData();
ZMetaObject::Data delayButtonData();
ZMetaObject::Data indicatorButtonData();
ZMetaObject::Data checkBoxData();
ZMetaObject::Data radioButtonData();
ZMetaObject::Data switchData();
ZMetaObject::Data containerData();
ZMetaObject::Data applicationWindowData();
ZMetaObject::Data actionData();
ZMetaObject::Data actionGroupData();
ZMetaObject::Data buttonGroupData();
ZMetaObject::Data buttonGroupAttachedData();
ZMetaObject::Data itemDelegateData();
ZMetaObject::Data swipeData();
ZMetaObject::Data swipeDelegateData();
ZMetaObject::Data checkDelegateData();
ZMetaObject::Data radioDelegateData();
ZMetaObject::Data switchDelegateData();

// Parts that two kinds of control declare alike: a check box and a check delegate have the
// check state, a switch and a switch delegate the handle's position.
void declareCheckState(ZClassDecl &decl);
void declareSwitchPosition(ZClassDecl &decl);
ZMetaObject::Data busyIndicatorData();
ZMetaObject::Data progressBarData();
ZMetaObject::Data pageIndicatorData();
ZMetaObject::Data scrollBarData();
ZMetaObject::Data scrollIndicatorData();
ZMetaObject::Data paneData();
ZMetaObject::Data frameData();
ZMetaObject::Data toolBarData();
ZMetaObject::Data scrollViewData();
ZMetaObject::Data pageData();
ZMetaObject::Data groupBoxData();
ZMetaObject::Data toolSeparatorData();
ZMetaObject::Data tabBarData();
ZMetaObject::Data swipeViewData();
ZMetaObject::Data stackViewData();
ZMetaObject::Data splitViewData();
ZMetaObject::Data scrollBarAttachedData();
ZMetaObject::Data scrollIndicatorAttachedData();
ZMetaObject::Data splitHandleAttachedData();
ZMetaObject::Data sliderData();
ZMetaObject::Data rangeSliderNodeData();
ZMetaObject::Data rangeSliderData();
ZMetaObject::Data spinBoxData();
ZMetaObject::Data dialData();
ZMetaObject::Data tumblerData();
ZMetaObject::Data tumblerAttachedData();
ZMetaObject::Data labelData();
ZMetaObject::Data textEditorData();
ZMetaObject::Data textFieldData();
ZMetaObject::Data textAreaData();
ZMetaObject::Data comboBoxData();
ZMetaObject::Data popupData();
ZMetaObject::Data headerViewData();
ZMetaObject::Data horizontalHeaderViewData();
ZMetaObject::Data verticalHeaderViewData();
ZMetaObject::Data selectionRectangleData();
ZMetaObject::Data selectionRectangleAttachedData();
ZMetaObject::Data treeViewDelegateData();
ZMetaObject::Data calendarViewData();
ZMetaObject::Data calendarEntryData();
ZMetaObject::Data abstractDayOfWeekRowData();
ZMetaObject::Data abstractWeekNumberColumnData();
ZMetaObject::Data abstractMonthGridData();
ZMetaObject::Data calendarData();
ZMetaObject::Data calendarModelData();
ZMetaObject::Data dialogData();
ZMetaObject::Data dialogButtonBoxData();
ZMetaObject::Data drawerData();
ZMetaObject::Data toolTipData();
ZMetaObject::Data menuData();
ZMetaObject::Data menuItemData();
ZMetaObject::Data menuSeparatorData();
ZMetaObject::Data menuBarData();
ZMetaObject::Data menuBarItemData();
ZMetaObject::Data overlayAttachedData();
ZMetaObject::Data toolTipAttachedData();
} // namespace ZTavoTemplates
