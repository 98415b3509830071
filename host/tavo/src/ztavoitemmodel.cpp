/*
 * Fills a tree of model rows from declared row objects and keeps the two in step. rebuild()
 * empties the model and add() walks the "rows" lists depth first, turning each row's properties
 * into roles and observing the row. Later changes of a row arrive through propertyChanged(), while
 * setData() carries edits of the model back to the row. declared_ leads from a row to its index
 * and rowOfNode_ from an index's node to its row; syncing_ keeps a change going one way from being
 * sent back the other.
 */
#include "ze/tavo/ztavoitemmodel.h"

#include "ze/dek/zdektypes.h"
#include "ze/zmetaobject.h"
#include "ze/zobjectlist.h"

namespace {
// The rows written inside an ItemModel or an ItemRow.
ZMetaPropertyDecl rowsProperty() {
    ZMetaPropertyDecl p;
    p.name = "rows";
    p.type = ZMetaType::fromType<ZObjectList>();
    p.flags = ZMetaPropertyDecl::Default;
    p.defaultValue = ZVariant::fromValue(ZObjectList());
    return p;
}
ZMetaObject::Data rowData() {
    return ZClassDecl("ZTavoItemRow", &ZObject::staticMetaObject)
        .property<ZVariant>("display", ZVariant())
        .property<ZVariant>("decoration", ZVariant())
        .property<ZVariant>("edit", ZVariant())
        .property<ZVariant>("toolTip", ZVariant())
        .raw(rowsProperty())
        .classInfo("DefaultProperty", "rows")
        .data();
}
ZMetaObject::Data modelData() {
    ZMetaPropertyDecl rows = rowsProperty();
    // The written value is ignored here because rebuild() reads "rows" back from the property.
    rows.setter = [](ZObject *o, const ZVariant &) { static_cast<ZTavoItemModel *>(o)->rebuild(); };
    return ZClassDecl("ZTavoItemModel", &ZDekItemModel::staticMetaObject)
        .raw(rows)
        .classInfo("DefaultProperty", "rows")
        .data();
}
// Strips every level of variant held in a variant. The inner value is copied before v is assigned,
// since inner points into v.
ZVariant unwrapped(ZVariant v) {
    while (const ZVariant *inner = v.get<ZVariant>()) v = ZVariant(*inner);
    return v;
}
} // namespace

const ZMetaTypeInterface ZTavoItemRow::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(ZTavoItemRow, "ZTavoItemRow*");
const ZMetaObject ZTavoItemRow::staticMetaObject(rowData());
ZE_OBJECT_IMPL(ZTavoItemRow, ZObject)
ZTavoItemRow::ZTavoItemRow(ZObject *parent) : ZObject(parent) {}

const ZMetaTypeInterface ZTavoItemModel::pointerMetaType =
    ZE_OBJECT_POINTER_METATYPE(ZTavoItemModel, "ZTavoItemModel*");
const ZMetaObject ZTavoItemModel::staticMetaObject(modelData());
ZE_OBJECT_IMPL(ZTavoItemModel, ZDekItemModel)
ZTavoItemModel::ZTavoItemModel(ZObject *parent) : ZDekItemModel(parent) {}
ZTavoItemModel::~ZTavoItemModel() { unwatch(); }

void ZTavoItemModel::unwatch() {
    for (auto &[element, d] : declared_)
        if (ZObject *row = d.row.data()) row->removePropertyObserver(this);
    declared_.clear();
    rowOfNode_.clear();
}

// Gives the role for a row's property, or -1 for those inherited from ZObject and for "rows",
// which holds children rather than data. An unknown name is registered as a side effect: if the
// highest role so far is UserRole + 2, it gets UserRole + 3.
int ZTavoItemModel::roleOf(ZObject *row, int property) {
    const ZMetaPropertyDecl *decl = row->metaObject()->property(property);
    if (!decl || property < ZObject::staticMetaObject.propertyCount() || std::string_view(decl->name) == "rows") return -1;
    int role = this->role(decl->name);
    if (role < 0) { // a role the row declares: the next free user role
        role = roleNumber(UserRole);
        for (const auto &[r, name] : roleNames()) role = std::max(role, r + 1);
        addRole(role, decl->name);
    }
    return role;
}

void ZTavoItemModel::add(ZObject *row, const ZDekModelIndex &parent) {
    if (!ze_objectcast<ZTavoItemRow>(row) || declared_.count(row)) return; // a row shows once
    const ZDekModelIndex index = appendRow(parent);
    // Recorded before the children are visited, so a row that lists itself, directly or further
    // down, ends the recursion at the check above.
    declared_[row] = {ZPointer<ZObject>(row), index};
    rowOfNode_[index.node] = row;
    const ZMetaObject *meta = row->metaObject();
    for (int p = ZObject::staticMetaObject.propertyCount(); p < meta->propertyCount(); ++p)
        if (const int role = roleOf(row, p); role >= 0)
            if (ZVariant value = unwrapped(row->readProperty(p)); value.isValid()) ZDekItemModel::setData(index, value, role);
    row->addPropertyObserver(this, -1);
    for (ZObject *child : row->property("rows").value<ZObjectList>().objects()) add(child, index);
}

void ZTavoItemModel::rebuild() {
    // Must come before clear(): both maps refer to nodes of the model that is about to be emptied.
    unwatch();
    clear();
    for (ZObject *row : property("rows").value<ZObjectList>().objects()) add(row, {});
}

bool ZTavoItemModel::setData(const ZDekModelIndex &index, const ZVariant &value, int role) {
    if (!ZDekItemModel::setData(index, value, role)) return false;
    auto found = index.isValid() ? rowOfNode_.find(index.node) : rowOfNode_.end();
    // An index without a declared row still counts as written, because the model itself has taken
    // the value.
    if (found == rowOfNode_.end() || syncing_) return true;
    // The row the data came from shows what was written, under the role's name.
    for (const auto &[r, name] : roleNames())
        if (r == role) {
            // Setting the property notifies this model, and propertyChanged() returns early while
            // the flag is set.
            syncing_ = true;
            found->second->setProperty(name, value);
            syncing_ = false;
        }
    return true;
}

void ZTavoItemModel::propertyChanged(ZObject *object, int propertyIndex) {
    if (syncing_) return;
    auto found = declared_.find(object);
    if (found == declared_.end()) return;
    if (propertyIndex == object->metaObject()->indexOfProperty("rows")) {
        // Even a nested row's "rows" refills the whole model. That clears declared_ and so
        // invalidates found, hence the return straight after.
        rebuild();
        return;
    }
    if (const int role = roleOf(object, propertyIndex); role >= 0) {
        syncing_ = true;
        // Unlike in add(), an invalid value is passed on too, so that the role does not keep its
        // former data.
        ZDekItemModel::setData(found->second.index, unwrapped(object->readProperty(propertyIndex)), role);
        syncing_ = false;
    }
}

namespace {
const bool itemModelRegistered = [] {
    ZMetaType::registerType(&ZTavoItemRow::pointerMetaType);
    ZMetaType::registerType(&ZTavoItemModel::pointerMetaType);
    dekRegisterElementType({.uri = "ZeTavo",
                            .elementName = "ItemModel",
                            .metaObject = &ZTavoItemModel::staticMetaObject,
                            .create = [](ZObject *parent) -> ZObject * { return new ZTavoItemModel(parent); }});
    dekRegisterElementType({.uri = "ZeTavo",
                            .elementName = "ItemRow",
                            .metaObject = &ZTavoItemRow::staticMetaObject,
                            .create = [](ZObject *parent) -> ZObject * { return new ZTavoItemRow(parent); }});
    return true;
}();
} // namespace
