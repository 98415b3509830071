/*
 * Turns a model value into numbered row objects and, for each row, an instance built by the
 * delegate inside the container. A changed delegate, model or container leads to rebuild(), which
 * makes instances only when both delegate and container are set. Rows are remade only by
 * setModel(), so a new delegate or container reuses them. Rows, instances and row text are then
 * read by index.
 */
#include "ze/dek/zdekinstancemodel.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekmodels.h"

#include <string>

namespace {
ZMetaObject::Data rowData() {
    return ZClassDecl("ZDekModelRow", &ZObject::staticMetaObject)
        .property<int>("index", -1, ZMetaPropertyDecl::ReadOnly)
        .property<ZVariant>("modelData", ZVariant(), ZMetaPropertyDecl::ReadOnly)
        .property<ZString>("display", ZString(), ZMetaPropertyDecl::ReadOnly)
        .data();
}
ZMetaObject::Data instanceModelData() {
    // `count` is computed, with no stored value whose write could announce a change, so rebuild()
    // has to notify for it.
    return ZClassDecl("ZDekInstanceModel", &ZObject::staticMetaObject)
        .computed<int>("count", [](const ZObject *o) { return static_cast<const ZDekInstanceModel *>(o)->count(); })
        .data();
}
} // namespace

const ZMetaTypeInterface ZDekModelRow::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(ZDekModelRow, "ZDekModelRow*");
const ZMetaObject ZDekModelRow::staticMetaObject(rowData());
ZE_OBJECT_IMPL(ZDekModelRow, ZObject)
ZDekModelRow::ZDekModelRow(ZObject *parent) : ZObject(parent) {}
ZDekModelRow::ZDekModelRow(ZObject *parent, int index, const ZVariant &modelData, const ZString &display)
    : ZObject(parent) {
    const ZMetaObject *m = metaObject();
    // The names looked up here must match those declared in rowData().
    setStoredValue(m->indexOfProperty("index"), ZVariant::fromValue(index));
    setStoredValue(m->indexOfProperty("modelData"), modelData);
    setStoredValue(m->indexOfProperty("display"), ZVariant::fromValue(display));
}

const ZMetaTypeInterface ZDekInstanceModel::pointerMetaType =
    ZE_OBJECT_POINTER_METATYPE(ZDekInstanceModel, "ZDekInstanceModel*");
const ZMetaObject ZDekInstanceModel::staticMetaObject(instanceModelData());
ZE_OBJECT_IMPL(ZDekInstanceModel, ZObject)

namespace {
const bool instanceModelRegistered = [] {
    ZMetaType::registerType(&ZDekModelRow::pointerMetaType);
    ZMetaType::registerType(&ZDekInstanceModel::pointerMetaType);
    return true;
}();
} // namespace

ZDekInstanceModel::ZDekInstanceModel(ZObject *parent) : ZObject(parent) {}
// Instances are created under the container, not under this model, so they have to be deleted here
// explicitly.
ZDekInstanceModel::~ZDekInstanceModel() { clearInstances(); }

void ZDekInstanceModel::setDelegate(ZDekComponent *delegate) {
    if (delegate_.data() == delegate) return;
    delegate_ = delegate;
    rebuild();
}

void ZDekInstanceModel::setModel(const ZVariant &model) {
    // Far more rows than any list shows are refused rather than made.
    constexpr int kMaxRows = 100000;
    const int *n = model.get<int>();
    const double *d = model.get<double>();
    // The double is range-checked before the cast: 2.7 counts as 2, while -1.0, NaN and 200000.0
    // count as 0. The result only decides the early return; zDekModelRows() reads the model
    // itself.
    if (n || d) {
        // A number of rows: the same number keeps the rows and their instances.
        int rows = n ? *n : *d >= 0 && *d <= kMaxRows ? int(*d) : 0;
        if (rows < 0 || rows > kMaxRows) rows = 0;
        if (rows == count()) return;
    }
    // Instances go before the rows, because each was given a pointer to its row as `model`.
    clearInstances();
    for (ZDekModelRow *r : rows_) delete r;
    rows_.clear();
    int i = 0;
    for (ZDekModelRowData &row : zDekModelRows(model, kMaxRows))
        rows_.push_back(new ZDekModelRow(this, i++, row.modelData, row.display));
    rebuild();
}

void ZDekInstanceModel::setContainer(ZObject *container) {
    if (container_.data() == container) return;
    container_ = container;
    rebuild();
}

ZObject *ZDekInstanceModel::row(int index) const {
    return index >= 0 && index < count() ? rows_[size_t(index)] : nullptr;
}

// Null also for a valid row when no instance was made, its creation failed, or it has since been
// deleted elsewhere.
ZObject *ZDekInstanceModel::object(int index) const {
    return index >= 0 && size_t(index) < instances_.size() ? instances_[size_t(index)].data() : nullptr;
}

ZString ZDekInstanceModel::text(int index, const ZString &role) const {
    ZObject *r = row(index);
    if (!r) return {};
    // An empty role reads `modelData`. Only strings and ints become text (7 gives "7"); a value of
    // another type gives an empty string.
    ZVariant v = r->property(role.isEmpty() ? "modelData" : role.toUtf8());
    if (const ZString *s = v.get<ZString>()) return *s;
    if (const int *i = v.get<int>()) return ZString::fromUtf8(std::to_string(*i));
    return {};
}

void ZDekInstanceModel::clearInstances() {
    // The list is emptied before the deletes, so code run by a destructor finds no half-deleted
    // entries through object().
    std::vector<ZPointer<ZObject>> old = std::move(instances_);
    instances_.clear();
    for (auto &p : old) delete p.data();
}

void ZDekInstanceModel::rebuild() {
    clearInstances();
    // Instances are made for the view that shows them; until there is one, none.
    ZDekComponent *delegate = delegate_.data();
    ZObject *parent = container_.data();
    for (int i = 0; delegate && parent && i < count(); ++i) {
        ZObject *r = rows_[size_t(i)];
        // The row and its number are the instance's context; its required `model` and `index`
        // take them.
        ZObject *instance =
            delegate->create(parent, {{"model", ZVariant(ZMetaType::fromType<ZObject *>(), &r)}, {"index", ZVariant::fromValue(i)}});
        // A failed create() still adds its null, which keeps instance positions equal to row
        // numbers.
        instances_.push_back(instance);
    }
    // A view that shows the instances makes its rows again.
    notifyPropertyChanged(metaObject()->indexOfProperty("count"));
}
