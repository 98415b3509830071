// The templates of the table, tree and calendar views: the header views of a table view, the
// selection rectangle with its two handles, the tree view's row delegate, the calendar headers and
// month grid, and the non-visual Calendar and CalendarModel. Declared as data in ztavoviews.cpp;
// the classes with behaviour say so here.
#pragma once

#include "ze/templates/ztavotemplateclasses.h"

// The calendar views' templates make their source from the start (the rest are rows of
// ztavotemplateclasses.def; their base ZTavoCalendarView is in ztavocalendarview.h).
ZE_DECLARE_HOST_CLASS(ZTavoAbstractDayOfWeekRow, ZTavoCalendarView)
ZE_DECLARE_HOST_CLASS(ZTavoAbstractWeekNumberColumn, ZTavoCalendarView)
ZE_DECLARE_HOST_CLASS(ZTavoAbstractMonthGrid, ZTavoCalendarView)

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

ZE_DECLARE_HOST_CLASS(ZTavoSelectionRectangleAttached, ZObject)
