#include "ze/tavo/ztavotableview.h"

#include "ztavoclassdata.h"

#include "ze/dek/zdekcomponent.h"

namespace {
using Keys = std::vector<ZMetaEnumKey>;

const Keys &selectionBehaviorKeys() {
    static const Keys k{{"SelectionDisabled", 0}, {"SelectCells", 1}, {"SelectRows", 2}, {"SelectColumns", 3}};
    return k;
}
using ZTavoDecl::keyValue;
using ZTavoDecl::nullPointer;
using ZTavoDecl::pointer;
} // namespace

namespace {
// The extent of the cells the view has made; it makes none yet, so 0 until something writes it.
ZMetaPropertyDecl cellExtent(const char *name) {
    return ZTavoDecl::fallbackProperty(name, ZMetaType::fromType<double>(),
                                       [](const ZObject *) { return ZVariant::fromValue(0.0); }, {});
}
} // namespace

// Defined with the module's other classes in ztavoscene.cpp.
ZMetaObject::Data ZTavoClassData::tableViewData() {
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
ZMetaObject::Data ZTavoClassData::treeViewData() {
    return ZClassDecl("ZTavoTreeView", &ZTavoTableView::staticMetaObject).data();
}
ZMetaObject::Data ZTavoClassData::tableViewAttachedData() {
    return ZClassDecl("ZTavoTableViewAttached", &ZObject::staticMetaObject)
        .property("view", pointer(ZTavoTableView::pointerMetaType), nullPointer(ZTavoTableView::pointerMetaType))
        .property("editDelegate", pointer(ZDekComponent::pointerMetaType), nullPointer(ZDekComponent::pointerMetaType))
        .method(zSignalDecl("commit"))
        .data();
}
