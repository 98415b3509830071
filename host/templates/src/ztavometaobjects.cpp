// Every template class's meta-object and the module's element registrations. (The order of the
// definitions does not matter: a meta-object reads its base's property count on first use.)
#include "ze/dek/zdektypes.h"
#include "ze/templates/ztavobuttons.h"
#include "ze/templates/ztavocontainers.h"
#include "ze/templates/ztavodelegates.h"
#include "ze/templates/ztavoindicators.h"
#include "ze/templates/ztavononvisual.h"
#include "ze/templates/ztavovalueinputs.h"
#include "ze/templates/ztavotext.h"
#include "ze/templates/ztavocombobox.h"
#include "ze/templates/ztavoviews.h"
#include "ze/templates/ztavopopups.h"
#include "ztavotemplatedata.h"

using namespace ZTavoTemplates;

const ZMetaObject ZTavoControl::staticMetaObject(controlData());
const ZMetaObject ZTavoAbstractButton::staticMetaObject(abstractButtonData());
const ZMetaObject ZTavoButton::staticMetaObject(buttonData());
const ZMetaObject ZTavoRoundButton::staticMetaObject(roundButtonData());
const ZMetaObject ZTavoToolButton::staticMetaObject(toolButtonData());
const ZMetaObject ZTavoTabButton::staticMetaObject(tabButtonData());
const ZMetaObject ZTavoDelayButton::staticMetaObject(delayButtonData());
const ZMetaObject ZTavoIndicatorButton::staticMetaObject(indicatorButtonData());
const ZMetaObject ZTavoCheckBox::staticMetaObject(checkBoxData());
const ZMetaObject ZTavoRadioButton::staticMetaObject(radioButtonData());
const ZMetaObject ZTavoSwitch::staticMetaObject(switchData());
const ZMetaObject ZTavoContainer::staticMetaObject(containerData());
const ZMetaObject ZTavoApplicationWindow::staticMetaObject(applicationWindowData());
const ZMetaObject ZTavoAction::staticMetaObject(actionData());
const ZMetaObject ZTavoActionGroup::staticMetaObject(actionGroupData());
const ZMetaObject ZTavoButtonGroup::staticMetaObject(buttonGroupData());
const ZMetaObject ZTavoItemDelegate::staticMetaObject(itemDelegateData());
const ZMetaObject ZTavoSwipe::staticMetaObject(swipeData());
const ZMetaObject ZTavoSwipeDelegate::staticMetaObject(swipeDelegateData());
const ZMetaObject ZTavoCheckDelegate::staticMetaObject(checkDelegateData());
const ZMetaObject ZTavoRadioDelegate::staticMetaObject(radioDelegateData());
const ZMetaObject ZTavoSwitchDelegate::staticMetaObject(switchDelegateData());
const ZMetaObject ZTavoBusyIndicator::staticMetaObject(busyIndicatorData());
const ZMetaObject ZTavoProgressBar::staticMetaObject(progressBarData());
const ZMetaObject ZTavoPageIndicator::staticMetaObject(pageIndicatorData());
const ZMetaObject ZTavoScrollBar::staticMetaObject(scrollBarData());
const ZMetaObject ZTavoScrollIndicator::staticMetaObject(scrollIndicatorData());
const ZMetaObject ZTavoPane::staticMetaObject(paneData());
const ZMetaObject ZTavoFrame::staticMetaObject(frameData());
const ZMetaObject ZTavoToolBar::staticMetaObject(toolBarData());
const ZMetaObject ZTavoScrollView::staticMetaObject(scrollViewData());
const ZMetaObject ZTavoPage::staticMetaObject(pageData());
const ZMetaObject ZTavoGroupBox::staticMetaObject(groupBoxData());
const ZMetaObject ZTavoToolSeparator::staticMetaObject(toolSeparatorData());
const ZMetaObject ZTavoTabBar::staticMetaObject(tabBarData());
const ZMetaObject ZTavoSwipeView::staticMetaObject(swipeViewData());
const ZMetaObject ZTavoStackView::staticMetaObject(stackViewData());
const ZMetaObject ZTavoSplitView::staticMetaObject(splitViewData());
const ZMetaObject ZTavoScrollBarAttached::staticMetaObject(scrollBarAttachedData());
const ZMetaObject ZTavoScrollIndicatorAttached::staticMetaObject(scrollIndicatorAttachedData());
const ZMetaObject ZTavoSplitHandleAttached::staticMetaObject(splitHandleAttachedData());
const ZMetaObject ZTavoSlider::staticMetaObject(sliderData());
const ZMetaObject ZTavoRangeSliderNode::staticMetaObject(rangeSliderNodeData());
const ZMetaObject ZTavoRangeSlider::staticMetaObject(rangeSliderData());
const ZMetaObject ZTavoSpinBox::staticMetaObject(spinBoxData());
const ZMetaObject ZTavoDial::staticMetaObject(dialData());
const ZMetaObject ZTavoTumbler::staticMetaObject(tumblerData());
const ZMetaObject ZTavoTumblerAttached::staticMetaObject(tumblerAttachedData());
const ZMetaObject ZTavoLabel::staticMetaObject(labelData());
const ZMetaObject ZTavoTextEditor::staticMetaObject(textEditorData());
const ZMetaObject ZTavoTextField::staticMetaObject(textFieldData());
const ZMetaObject ZTavoTextArea::staticMetaObject(textAreaData());
const ZMetaObject ZTavoComboBox::staticMetaObject(comboBoxData());
const ZMetaObject ZTavoHeaderView::staticMetaObject(headerViewData());
const ZMetaObject ZTavoHorizontalHeaderView::staticMetaObject(horizontalHeaderViewData());
const ZMetaObject ZTavoVerticalHeaderView::staticMetaObject(verticalHeaderViewData());
const ZMetaObject ZTavoSelectionRectangle::staticMetaObject(selectionRectangleData());
const ZMetaObject ZTavoSelectionRectangleAttached::staticMetaObject(selectionRectangleAttachedData());
const ZMetaObject ZTavoTreeViewDelegate::staticMetaObject(treeViewDelegateData());
const ZMetaObject ZTavoCalendarView::staticMetaObject(calendarViewData());
const ZMetaObject ZTavoAbstractDayOfWeekRow::staticMetaObject(abstractDayOfWeekRowData());
const ZMetaObject ZTavoAbstractWeekNumberColumn::staticMetaObject(abstractWeekNumberColumnData());
const ZMetaObject ZTavoAbstractMonthGrid::staticMetaObject(abstractMonthGridData());
const ZMetaObject ZTavoCalendar::staticMetaObject(calendarData());
const ZMetaObject ZTavoCalendarModel::staticMetaObject(calendarModelData());

namespace {
template <typename T> ZObject *make(ZObject *parent) { return new T(parent); }

struct TemplateType {
    const char *elementName;
    const ZMetaTypeInterface *pointerType;
    const ZMetaObject *metaObject;
    ZObject *(*create)(ZObject *parent);
    // The element's attached object, when it has one (`Tumbler.displacement`).
    const ZMetaObject *attachedMetaObject = nullptr;
    ZObject *(*attachedCreate)(ZObject *attachee) = nullptr;
};

// The module's element names, their classes and pointer type records: the one list of them.
#define ZE_TEMPLATE(Name, Class) {Name, &Class::pointerMetaType, &Class::staticMetaObject, &make<Class>}
const TemplateType templateTypes[] = {
    ZE_TEMPLATE("Control", ZTavoControl),
    ZE_TEMPLATE("AbstractButton", ZTavoAbstractButton),
    ZE_TEMPLATE("Button", ZTavoButton),
    ZE_TEMPLATE("RoundButton", ZTavoRoundButton),
    ZE_TEMPLATE("ToolButton", ZTavoToolButton),
    ZE_TEMPLATE("TabButton", ZTavoTabButton),
    ZE_TEMPLATE("DelayButton", ZTavoDelayButton),
    ZE_TEMPLATE("CheckBox", ZTavoCheckBox),
    ZE_TEMPLATE("RadioButton", ZTavoRadioButton),
    ZE_TEMPLATE("Switch", ZTavoSwitch),
    ZE_TEMPLATE("Container", ZTavoContainer),
    ZE_TEMPLATE("ApplicationWindow", ZTavoApplicationWindow),
    ZE_TEMPLATE("Action", ZTavoAction),
    ZE_TEMPLATE("ActionGroup", ZTavoActionGroup),
    ZE_TEMPLATE("ButtonGroup", ZTavoButtonGroup),
    ZE_TEMPLATE("ItemDelegate", ZTavoItemDelegate),
    ZE_TEMPLATE("SwipeDelegate", ZTavoSwipeDelegate),
    ZE_TEMPLATE("CheckDelegate", ZTavoCheckDelegate),
    ZE_TEMPLATE("RadioDelegate", ZTavoRadioDelegate),
    ZE_TEMPLATE("SwitchDelegate", ZTavoSwitchDelegate),
    ZE_TEMPLATE("BusyIndicator", ZTavoBusyIndicator),
    ZE_TEMPLATE("ProgressBar", ZTavoProgressBar),
    ZE_TEMPLATE("PageIndicator", ZTavoPageIndicator),
    ZE_TEMPLATE("Pane", ZTavoPane),
    ZE_TEMPLATE("Frame", ZTavoFrame),
    ZE_TEMPLATE("ToolBar", ZTavoToolBar),
    ZE_TEMPLATE("ScrollView", ZTavoScrollView),
    ZE_TEMPLATE("Page", ZTavoPage),
    ZE_TEMPLATE("GroupBox", ZTavoGroupBox),
    ZE_TEMPLATE("ToolSeparator", ZTavoToolSeparator),
    ZE_TEMPLATE("TabBar", ZTavoTabBar),
    ZE_TEMPLATE("SwipeView", ZTavoSwipeView),
    ZE_TEMPLATE("StackView", ZTavoStackView),
    ZE_TEMPLATE("SplitView", ZTavoSplitView),
    ZE_TEMPLATE("Slider", ZTavoSlider),
    ZE_TEMPLATE("RangeSlider", ZTavoRangeSlider),
    ZE_TEMPLATE("SpinBox", ZTavoSpinBox),
    ZE_TEMPLATE("Dial", ZTavoDial),
    {"Tumbler", &ZTavoTumbler::pointerMetaType, &ZTavoTumbler::staticMetaObject, &make<ZTavoTumbler>,
     &ZTavoTumblerAttached::staticMetaObject, &make<ZTavoTumblerAttached>},
    ZE_TEMPLATE("Label", ZTavoLabel),
    ZE_TEMPLATE("TextField", ZTavoTextField),
    ZE_TEMPLATE("TextArea", ZTavoTextArea),
    ZE_TEMPLATE("Popup", ZTavoPopup),
    ZE_TEMPLATE("ComboBox", ZTavoComboBox),
    ZE_TEMPLATE("HorizontalHeaderView", ZTavoHorizontalHeaderView),
    ZE_TEMPLATE("VerticalHeaderView", ZTavoVerticalHeaderView),
    {"SelectionRectangle", &ZTavoSelectionRectangle::pointerMetaType, &ZTavoSelectionRectangle::staticMetaObject,
     &make<ZTavoSelectionRectangle>, &ZTavoSelectionRectangleAttached::staticMetaObject,
     &make<ZTavoSelectionRectangleAttached>},
    ZE_TEMPLATE("TreeViewDelegate", ZTavoTreeViewDelegate),
    ZE_TEMPLATE("AbstractDayOfWeekRow", ZTavoAbstractDayOfWeekRow),
    ZE_TEMPLATE("AbstractWeekNumberColumn", ZTavoAbstractWeekNumberColumn),
    ZE_TEMPLATE("AbstractMonthGrid", ZTavoAbstractMonthGrid),
    ZE_TEMPLATE("Calendar", ZTavoCalendar),
    ZE_TEMPLATE("CalendarModel", ZTavoCalendarModel),
    ZE_TEMPLATE("Dialog", ZTavoDialog),
    ZE_TEMPLATE("DialogButtonBox", ZTavoDialogButtonBox),
    ZE_TEMPLATE("Drawer", ZTavoDrawer),
    ZE_TEMPLATE("ToolTip", ZTavoToolTip),
    ZE_TEMPLATE("Menu", ZTavoMenu),
    ZE_TEMPLATE("MenuItem", ZTavoMenuItem),
    ZE_TEMPLATE("MenuSeparator", ZTavoMenuSeparator),
    ZE_TEMPLATE("MenuBar", ZTavoMenuBar),
    ZE_TEMPLATE("MenuBarItem", ZTavoMenuBarItem),
};
#undef ZE_TEMPLATE

const bool templatesRegistered = [] {
    // The indicator buttons' common base has a type record but no element of its own.
    ZMetaType::registerType(&ZTavoIndicatorButton::pointerMetaType);
    // The swipe group is reached through its delegate's `swipe`.
    ZMetaType::registerType(&ZTavoSwipe::pointerMetaType);
    // The range slider's handles and the tumbler's attached object have records but no elements.
    ZMetaType::registerType(&ZTavoRangeSliderNode::pointerMetaType);
    ZMetaType::registerType(&ZTavoTumblerAttached::pointerMetaType);
    ZMetaType::registerType(&ZTavoTextEditor::pointerMetaType);
    for (const ZMetaTypeInterface *t : {&ZTavoHeaderView::pointerMetaType, &ZTavoCalendarView::pointerMetaType,
                                        &ZTavoSelectionRectangleAttached::pointerMetaType})
        ZMetaType::registerType(t);
    for (const TemplateType &t : templateTypes) {
        ZMetaType::registerType(t.pointerType);
        dekRegisterElementType({.uri = "ZeTavo.Templates",
                                .elementName = t.elementName,
                                .metaObject = t.metaObject,
                                .create = t.create,
                                .attachedMetaObject = t.attachedMetaObject,
                                .attachedCreate = t.attachedCreate});
    }
    // Elements that carry attached objects as well (ScrollBar, ScrollIndicator, SplitHandle).
    registerIndicatorElements();
    return true;
}();
} // namespace
