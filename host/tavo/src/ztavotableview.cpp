#include "ze/tavo/ztavotableview.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdektypes.h"

namespace {
using Keys = std::vector<ZMetaEnumKey>;

const Keys &selectionBehaviorKeys() {
    static const Keys k{{"SelectionDisabled", 0}, {"SelectCells", 1}, {"SelectRows", 2}, {"SelectColumns", 3}};
    return k;
}
using ZTavoDecl::keyValue;
using ZTavoDecl::nullPointer;
using ZTavoDecl::pointer;

// The extent of the cells the view has made; it makes none yet, so 0 until something writes it.
ZMetaPropertyDecl cellExtent(const char *name) {
    return ZTavoDecl::fallbackProperty(name, ZMetaType::fromType<double>(),
                                       [](const ZObject *) { return ZVariant::fromValue(0.0); }, {});
}

ZMetaObject::Data tableViewData() {
    return ZClassDecl("ZTavoTableView", &ZTavoFlickable::staticMetaObject)
        .override(cellExtent("contentWidth"))
        .override(cellExtent("contentHeight"))
        .property<ZVariant>("model", ZVariant())
        .property("delegate", pointer(ZDekComponent::pointerMetaType), nullPointer(ZDekComponent::pointerMetaType))
        .property<double>("rowSpacing", 0.0)
        .property<double>("columnSpacing", 0.0)
        .property<int>("rows", 0, ZMetaPropertyDecl::ReadOnly)
        .property<int>("columns", 0, ZMetaPropertyDecl::ReadOnly)
        .property<int>("currentRow", -1)
        .property<int>("currentColumn", -1)
        .property<int>("selectionBehavior", keyValue(selectionBehaviorKeys(), "SelectCells"))
        .property<bool>("alternatingRows", false)
        .property("syncView", pointer(ZTavoTableView::pointerMetaType), nullPointer(ZTavoTableView::pointerMetaType))
        .enumeration("SelectionBehavior", selectionBehaviorKeys())
        .data();
}
ZMetaObject::Data treeViewData() { return ZClassDecl("ZTavoTreeView", &ZTavoTableView::staticMetaObject).data(); }
ZMetaObject::Data tableViewAttachedData() {
    return ZClassDecl("ZTavoTableViewAttached", &ZObject::staticMetaObject)
        .property("view", pointer(ZTavoTableView::pointerMetaType), nullPointer(ZTavoTableView::pointerMetaType))
        .property("editDelegate", pointer(ZDekComponent::pointerMetaType), nullPointer(ZDekComponent::pointerMetaType))
        .method(zSignalDecl("commit"))
        .data();
}
} // namespace

#define ZE_TABLE_DEFINE(Class, Base, dataFn)                                                           \
    const ZMetaTypeInterface Class::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(Class, #Class "*");   \
    const ZMetaObject Class::staticMetaObject(dataFn());                                               \
    ZE_OBJECT_IMPL(Class, Base)                                                                        \
    Class::Class(ZObject *parent) : Base(parent) {}
ZE_TABLE_DEFINE(ZTavoTableView, ZTavoFlickable, tableViewData)
ZE_TABLE_DEFINE(ZTavoTreeView, ZTavoTableView, treeViewData)
ZE_TABLE_DEFINE(ZTavoTableViewAttached, ZObject, tableViewAttachedData)
#undef ZE_TABLE_DEFINE

namespace {
const bool tableViewsRegistered = [] {
    for (const ZMetaTypeInterface *t : {&ZTavoTableView::pointerMetaType, &ZTavoTreeView::pointerMetaType,
                                        &ZTavoTableViewAttached::pointerMetaType})
        ZMetaType::registerType(t);
    auto attached = [](ZObject *attachee) -> ZObject * { return new ZTavoTableViewAttached(attachee); };
    dekRegisterElementType({.uri = "ZeTavo",
                            .elementName = "TableView",
                            .metaObject = &ZTavoTableView::staticMetaObject,
                            .create = [](ZObject *parent) -> ZObject * { return new ZTavoTableView(parent); },
                            .attachedMetaObject = &ZTavoTableViewAttached::staticMetaObject,
                            .attachedCreate = attached});
    dekRegisterElementType({.uri = "ZeTavo",
                            .elementName = "TreeView",
                            .metaObject = &ZTavoTreeView::staticMetaObject,
                            .create = [](ZObject *parent) -> ZObject * { return new ZTavoTreeView(parent); }});
    return true;
}();
} // namespace
