// The templates of the table, tree and calendar views: the header views of a table view, the
// selection rectangle with its two handles, the tree view's row delegate, the calendar headers and
// month grid, and the non-visual Calendar and CalendarModel. Declared as data in ztavoviews.cpp;
// the classes with behaviour say so here.
#pragma once

#include "ze/tavo/ztavotableview.h"
#include "ze/templates/ztavobuttons.h"

// Data-only templates: their meta-object and pointer type record "Class*".
ZE_TAVO_CLASS(ZTavoHeaderView, ZTavoTableView)
ZE_TAVO_CLASS(ZTavoHorizontalHeaderView, ZTavoHeaderView)
ZE_TAVO_CLASS(ZTavoVerticalHeaderView, ZTavoHeaderView)
ZE_TAVO_CLASS(ZTavoTreeViewDelegate, ZTavoAbstractButton)
// What the three calendar templates share: the `source` they repeat their delegate over, made
// by the view: a list of ZTavoCalendarEntry objects, the 42 days of the 6 weeks that show the
// `month` of the `year` (a month grid), the 7 days of the week (a day-of-week row) or the 6
// weeks' numbers (a week-number column). Weeks start on the locale's first day of the week and
// are numbered as the ISO calendar numbers them. Made again when the month or year changes.
class ZTavoCalendarView : public ZTavoControl {
    ZE_OBJECT
public:
    explicit ZTavoCalendarView(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType;
    void refresh();

private:
    std::vector<ZPointer<ZObject>> entries_;
};
// One entry of a calendar view's source: a day (its `day` of the month, `month` from 0, `year`,
// the ISO `weekNumber` of its week and its `shortName`) or, for a week-number column, a week.
ZE_TAVO_CLASS(ZTavoCalendarEntry, ZObject)
ZE_TAVO_CLASS(ZTavoAbstractDayOfWeekRow, ZTavoCalendarView)
ZE_TAVO_CLASS(ZTavoAbstractWeekNumberColumn, ZTavoCalendarView)
ZE_TAVO_CLASS(ZTavoAbstractMonthGrid, ZTavoCalendarView)
ZE_TAVO_CLASS(ZTavoCalendar, ZObject)
ZE_TAVO_CLASS(ZTavoCalendarModel, ZObject)

// The selection rectangle makes one handle from each of its handle components, as a child of
// itself; each handle's attached `SelectionRectangle` object names the rectangle as `control`.
class ZTavoSelectionRectangle : public ZTavoControl {
    ZE_OBJECT
public:
    explicit ZTavoSelectionRectangle(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoSelectionRectangle*"
    // The handles made from `topLeftHandle` and `bottomRightHandle`; null before.
    ZObject *topLeftHandleItem() const { return handles_[0].data(); }
    ZObject *bottomRightHandleItem() const { return handles_[1].data(); }
    // For the declaration's setter hook: handle component `index` (0 top left) was written.
    void handleWritten(int index);

private:
    ZPointer<ZObject> handles_[2];
};

ZE_TAVO_CLASS(ZTavoSelectionRectangleAttached, ZObject)
