#include "ze/templates/ztavoviews.h"

#include "ze/dek/zdekcomponent.h"
#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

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
ZMetaObject::Data abstractDayOfWeekRowData() {
    return ZClassDecl("ZTavoAbstractDayOfWeekRow", &ZTavoCalendarView::staticMetaObject).data();
}
ZMetaObject::Data abstractWeekNumberColumnData() {
    return ZClassDecl("ZTavoAbstractWeekNumberColumn", &ZTavoCalendarView::staticMetaObject)
        .property<int>("month", 0)
        .property<int>("year", 1970)
        .data();
}
ZMetaObject::Data abstractMonthGridData() {
    return ZClassDecl("ZTavoAbstractMonthGrid", &ZTavoCalendarView::staticMetaObject)
        .property<int>("month", 0)
        .property<int>("year", 1970)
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

// Pointer type records, meta-object members and constructors; the meta-objects themselves are in
// ztavometaobjects.cpp with the others, base classes first.
#define ZE_VIEW_CLASS(Class, Base)                                                                     \
    const ZMetaTypeInterface Class::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(Class, #Class "*");   \
    ZE_OBJECT_IMPL(Class, Base)
#define ZE_VIEW_SIMPLE(Class, Base)                                                                    \
    ZE_VIEW_CLASS(Class, Base)                                                                         \
    Class::Class(ZObject *parent) : Base(parent) {}
ZE_VIEW_SIMPLE(ZTavoHeaderView, ZTavoTableView)
ZE_VIEW_SIMPLE(ZTavoHorizontalHeaderView, ZTavoHeaderView)
ZE_VIEW_SIMPLE(ZTavoVerticalHeaderView, ZTavoHeaderView)
ZE_VIEW_SIMPLE(ZTavoTreeViewDelegate, ZTavoAbstractButton)
ZE_VIEW_SIMPLE(ZTavoCalendarView, ZTavoControl)
ZE_VIEW_SIMPLE(ZTavoAbstractDayOfWeekRow, ZTavoCalendarView)
ZE_VIEW_SIMPLE(ZTavoAbstractWeekNumberColumn, ZTavoCalendarView)
ZE_VIEW_SIMPLE(ZTavoAbstractMonthGrid, ZTavoCalendarView)
ZE_VIEW_SIMPLE(ZTavoCalendar, ZObject)
ZE_VIEW_SIMPLE(ZTavoCalendarModel, ZObject)
ZE_VIEW_CLASS(ZTavoSelectionRectangleAttached, ZObject)
ZE_VIEW_CLASS(ZTavoSelectionRectangle, ZTavoControl)
#undef ZE_VIEW_SIMPLE
#undef ZE_VIEW_CLASS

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
