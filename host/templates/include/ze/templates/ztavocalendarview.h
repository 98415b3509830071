// ZTavoCalendarView, the base of the calendar templates. Apart from ztavoviews.h because the class
// table declares the templates that are all declaration once their bases are declared.
#pragma once

#include "ze/templates/ztavocontrol.h"

#include <vector>

// What the three calendar templates share: the `source` they repeat their delegate over, made
// by the view: a list of ZTavoCalendarEntry objects, the 42 days of the 6 weeks that show the
// `month` of the `year` (a month grid), the 7 days of the week (a day-of-week row) or the 6
// weeks' numbers (a week-number column). Weeks start on the locale's first day of the week and
// are numbered as the ISO calendar numbers them. Made again when the month, year or locale
// changes.
class ZTavoCalendarView : public ZTavoControl, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoCalendarView(ZObject *parent = nullptr);
    ~ZTavoCalendarView() override;
    static const ZMetaTypeInterface pointerMetaType;
    void refresh();

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    std::vector<ZPointer<ZObject>> entries_;
};
