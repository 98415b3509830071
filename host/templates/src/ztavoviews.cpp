#include "ze/templates/ztavoviews.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekmodels.h"
#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

#include <algorithm>
#include <string>

using namespace ZTavoTemplates;

namespace {
using F = ZMetaPropertyDecl;
using ZTavoDecl::nullPointer;
using ZTavoDecl::pointer;
ZMetaType component() { return pointer(ZDekComponent::pointerMetaType); }

// A handle component of the selection rectangle: writing it makes the handle.
ZMetaPropertyDecl handleProperty(const char *name, int index) {
    ZMetaPropertyDecl p;
    p.name = name;
    p.type = component();
    p.defaultValue = nullPointer(ZDekComponent::pointerMetaType);
    p.setter = [index](ZObject *o, const ZVariant &) { static_cast<ZTavoSelectionRectangle *>(o)->handleWritten(index); };
    return p;
}
// The tree view a row lies in; null outside one.
ZTavoTreeView *treeViewOf(const ZObject *row) {
    for (ZObject *o = row->parent(); o; o = o->parent())
        if (auto *view = ze_objectcast<ZTavoTreeView>(o)) return view;
    return nullptr;
}
// A row's place in the tree as its view tells it; the type's default outside a tree view.
template <typename T> ZMetaPropertyDecl treeState(const char *name, T (*state)(const ZTavoTreeView &, int)) {
    return ZTavoDecl::fallbackProperty(name, ZMetaType::fromType<T>(),
                                       [state](const ZObject *o) {
                                           const ZTavoTreeView *view = treeViewOf(o);
                                           return ZVariant::fromValue(view ? state(*view, o->property("row").value<int>(-1)) : T{});
                                       },
                                       {});
}

// The month and year a calendar view shows; writing either makes its source again.
ZClassDecl calendarMonth(ZClassDecl d) {
    auto refresh = [](ZObject *o, const ZVariant &) { static_cast<ZTavoCalendarView *>(o)->refresh(); };
    d.property<int>("month", 0);
    d.last().setter = refresh;
    d.property<int>("year", 1970);
    d.last().setter = refresh;
    return d;
}
} // namespace

namespace ZTavoTemplates {
ZMetaObject::Data headerViewData() {
    // The role whose data a cell shows.
    return ZClassDecl("ZTavoHeaderView", &ZTavoTableView::staticMetaObject)
        .property<ZString>("textRole", ZStringLiteral("display"))
        .data();
}
ZMetaObject::Data horizontalHeaderViewData() {
    return ZClassDecl("ZTavoHorizontalHeaderView", &ZTavoHeaderView::staticMetaObject).data();
}
ZMetaObject::Data verticalHeaderViewData() {
    return ZClassDecl("ZTavoVerticalHeaderView", &ZTavoHeaderView::staticMetaObject).data();
}

ZMetaObject::Data selectionRectangleData() {
    return ZClassDecl("ZTavoSelectionRectangle", &ZTavoControl::staticMetaObject)
        .property("target", pointer(ZTavoItem::pointerMetaType), nullPointer(ZTavoItem::pointerMetaType))
        .property<int>("selectionMode", 0)
        .raw(handleProperty("topLeftHandle", 0))
        .raw(handleProperty("bottomRightHandle", 1))
        // Set by the selection machinery while a selection is shown or dragged out.
        .property<bool>("active", false)
        .property<bool>("dragging", false)
        .enumeration("SelectionMode", {{"Drag", 0}, {"PressAndHold", 1}, {"Auto", 2}})
        .data();
}
ZMetaObject::Data selectionRectangleAttachedData() {
    // `control` is the selection rectangle that made the handle; `dragging` whether this handle
    // is being dragged.
    return ZClassDecl("ZTavoSelectionRectangleAttached", &ZObject::staticMetaObject)
        .property("control", pointer(ZTavoSelectionRectangle::pointerMetaType),
                  nullPointer(ZTavoSelectionRectangle::pointerMetaType))
        .property<bool>("dragging", false)
        .data();
}

ZMetaObject::Data treeViewDelegateData() {
    // What the tree view tells each row: where it is in the tree (found from the view the row lies
    // in and its `row`, until written), and its selection and edit state.
    return ZClassDecl("ZTavoTreeViewDelegate", &ZTavoAbstractButton::staticMetaObject)
        .raw(ZTavoDecl::fallbackProperty("treeView", pointer(ZTavoTreeView::pointerMetaType),
                                         [](const ZObject *o) {
                                             ZTavoTreeView *view = treeViewOf(o);
                                             return ZVariant(pointer(ZTavoTreeView::pointerMetaType), &view);
                                         },
                                         {}))
        .raw(treeState<bool>("isTreeNode", [](const ZTavoTreeView &view, int row) { return view.modelIndex(row, 0).isValid(); }))
        .raw(treeState<bool>("expanded", [](const ZTavoTreeView &view, int row) { return view.rowHasChildren(row); }))
        .raw(treeState<bool>("hasChildren", [](const ZTavoTreeView &view, int row) { return view.rowHasChildren(row); }))
        .raw(treeState<int>("depth", [](const ZTavoTreeView &view, int row) { return view.rowDepth(row); }))
        .property<double>("indentation", 0.0)
        .property<double>("leftMargin", 0.0)
        .property<double>("rightMargin", 0.0)
        .property<bool>("selected", false)
        .property<bool>("current", false)
        .property<bool>("editing", false)
        .property<bool>("highlighted", false)
        .data();
}

ZMetaObject::Data calendarViewData() {
    // The model the view repeats its delegate over, made by the view for its month and locale.
    return ZClassDecl("ZTavoCalendarView", &ZTavoControl::staticMetaObject)
        .property<ZVariant>("source", ZVariant(), F::ReadOnly)
        .property("delegate", component(), nullPointer(ZDekComponent::pointerMetaType))
        .data();
}
ZMetaObject::Data calendarEntryData() {
    return ZClassDecl("ZTavoCalendarEntry", &ZObject::staticMetaObject)
        .property<int>("day", 0)
        .property<int>("month", 0)
        .property<int>("year", 0)
        .property<int>("weekNumber", 0)
        .property<ZString>("shortName", ZString())
        .data();
}
ZMetaObject::Data abstractDayOfWeekRowData() {
    return ZClassDecl("ZTavoAbstractDayOfWeekRow", &ZTavoCalendarView::staticMetaObject).data();
}
ZMetaObject::Data abstractWeekNumberColumnData() {
    return calendarMonth(ZClassDecl("ZTavoAbstractWeekNumberColumn", &ZTavoCalendarView::staticMetaObject)).data();
}
ZMetaObject::Data abstractMonthGridData() {
    return calendarMonth(ZClassDecl("ZTavoAbstractMonthGrid", &ZTavoCalendarView::staticMetaObject))
        .property<ZString>("title", ZString())
        .data();
}
ZMetaObject::Data calendarData() {
    return ZClassDecl("ZTavoCalendar", &ZObject::staticMetaObject)
        .enumeration("Month", {{"January", 0},
                               {"February", 1},
                               {"March", 2},
                               {"April", 3},
                               {"May", 4},
                               {"June", 5},
                               {"July", 6},
                               {"August", 7},
                               {"September", 8},
                               {"October", 9},
                               {"November", 10},
                               {"December", 11}})
        .data();
}
ZMetaObject::Data calendarModelData() {
    return ZClassDecl("ZTavoCalendarModel", &ZObject::staticMetaObject)
        .property<ZVariant>("from", ZVariant())
        .property<ZVariant>("to", ZVariant())
        .property<int>("count", 0, F::ReadOnly)
        .data();
}
} // namespace ZTavoTemplates

namespace {
int localeIndex() {
    static const int index = ZTavoControl::staticMetaObject.indexOfProperty("locale");
    return index;
}
} // namespace

// The first day of the week is the locale's: a new locale makes the source again.
ZTavoCalendarView::ZTavoCalendarView(ZObject *parent) : ZTavoControl(parent) { addPropertyObserver(this, localeIndex()); }

ZTavoCalendarView::~ZTavoCalendarView() { removePropertyObserver(this); }

void ZTavoCalendarView::propertyChanged(ZObject *, int index) {
    if (index == localeIndex()) refresh();
}

// Each calendar view has its source from the start (a day-of-week row has nothing else to wait for).
ZTavoAbstractDayOfWeekRow::ZTavoAbstractDayOfWeekRow(ZObject *parent) : ZTavoCalendarView(parent) { refresh(); }
ZTavoAbstractWeekNumberColumn::ZTavoAbstractWeekNumberColumn(ZObject *parent) : ZTavoCalendarView(parent) { refresh(); }
ZTavoAbstractMonthGrid::ZTavoAbstractMonthGrid(ZObject *parent) : ZTavoCalendarView(parent) { refresh(); }

namespace {
// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (month from 1).
long long daysFromCivil(long long y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
struct Civil {
    long long year;
    int month, day; // month from 1
};
Civil civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}
// The day of the week, 0 for Sunday.
int weekday(long long days) { return int(((days % 7) + 11) % 7); } // 1970-01-01 was a Thursday
// The ISO week number of a day: the week (from Monday) that holds its Thursday, counted in
// that Thursday's year.
int isoWeek(long long days) {
    const long long thursday = days - (weekday(days) + 6) % 7 + 3;
    const long long jan1 = daysFromCivil(civilFromDays(thursday).year, 1, 1);
    return int((thursday - jan1) / 7 + 1);
}
// Where a week starts on Sunday rather than Monday, by the locale's region.
int firstDayOfWeek(const ZString &locale) {
    static const char *const sundayRegions[] = {"US", "CA", "JP", "BR", "IL", "MX", "PH", "KR", "TW", "ZA", "IN"};
    const std::string name = locale.toUtf8();
    const size_t separator = name.find_first_of("_-");
    const std::string region = separator == std::string::npos ? "" : name.substr(separator + 1, 2);
    for (const char *r : sundayRegions)
        if (region == r) return 0;
    return 1;
}
const char *const kShortNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
} // namespace

void ZTavoCalendarView::refresh() {
    const ZVariant localeValue = property("locale");
    const ZLocale *locale = localeValue.get<ZLocale>();
    const int first = firstDayOfWeek(locale ? locale->name : ZString());
    // A month out of range shows the nearest one; a year is kept within the calendar's reach.
    const int month = std::clamp(property("month").value<int>(0), 0, 11);
    const long long year = std::clamp(property("year").value<int>(1970), -9999, 9999);
    const long long firstOfMonth = daysFromCivil(year, month + 1, 1);
    const long long start = firstOfMonth - (weekday(firstOfMonth) - first + 7) % 7;
    const bool grid = ze_objectcast<ZTavoAbstractMonthGrid>(this), weeks = ze_objectcast<ZTavoAbstractWeekNumberColumn>(this);
    const int count = grid ? 42 : weeks ? 6 : 7;
    // The entries stay for the view's life and take their new values in place, so that nothing
    // made from them ever reads a freed one.
    while (int(entries_.size()) < count) entries_.emplace_back(new ZTavoCalendarEntry(this));
    // The entry's properties, resolved once.
    struct EntryIndexes {
        int day, month, year, weekNumber, shortName;
    };
    static const EntryIndexes entry = [] {
        const ZMetaObject &m = ZTavoCalendarEntry::staticMetaObject;
        return EntryIndexes{m.indexOfProperty("day"), m.indexOfProperty("month"), m.indexOfProperty("year"),
                            m.indexOfProperty("weekNumber"), m.indexOfProperty("shortName")};
    }();
    ZDekList source;
    source.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ZObject *e = entries_[size_t(i)].data();
        const long long days = weeks ? start + 7 * i : start + i;
        const Civil c = civilFromDays(days);
        e->writeProperty(entry.day, ZVariant::fromValue(c.day));
        e->writeProperty(entry.month, ZVariant::fromValue(c.month - 1));
        e->writeProperty(entry.year, ZVariant::fromValue(int(c.year)));
        e->writeProperty(entry.weekNumber, ZVariant::fromValue(isoWeek(days)));
        e->writeProperty(entry.shortName, ZVariant::fromValue(ZString::fromUtf8(kShortNames[weekday(days)])));
        source.push_back(ZVariant::fromValue(e));
    }
    const int index = metaObject()->indexOfProperty("source");
    setStoredValue(index, ZVariant::fromValue(source));
    notifyPropertyChanged(index);
}

ZTavoSelectionRectangle::ZTavoSelectionRectangle(ZObject *parent) : ZTavoControl(parent) {}

// Attached to a handle, which the selection rectangle makes as its child.
ZTavoSelectionRectangleAttached::ZTavoSelectionRectangleAttached(ZObject *handle) : ZObject(handle) {
    for (ZObject *o = handle ? handle->parent() : nullptr; o; o = o->parent())
        if (auto *rect = ze_objectcast<ZTavoSelectionRectangle>(o)) {
            setProperty("control", ZVariant(ZMetaType(&ZTavoSelectionRectangle::pointerMetaType), &rect));
            return;
        }
}

void ZTavoSelectionRectangle::handleWritten(int index) {
    static const char *const names[] = {"topLeftHandle", "bottomRightHandle"};
    if (ZObject *old = handles_[index].data()) delete old;
    ZVariant v = property(names[index]);
    auto *c = v.isValid() ? *static_cast<ZDekComponent *const *>(v.constData()) : nullptr;
    // The handle finds this rectangle through its attached object while it is being built.
    handles_[index] = c ? c->create(this) : nullptr;
}
