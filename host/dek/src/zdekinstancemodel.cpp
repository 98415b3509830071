#include "ze/dek/zdekinstancemodel.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekmodels.h"

#include <string>

namespace {
ZMetaObject::Data instanceModelData() {
    return ZClassDecl("ZDekInstanceModel", &ZObject::staticMetaObject)
        .computed<int>("count", [](const ZObject *o) { return static_cast<const ZDekInstanceModel *>(o)->count(); })
        .data();
}
} // namespace

const ZMetaTypeInterface ZDekInstanceModel::pointerMetaType =
    ZE_OBJECT_POINTER_METATYPE(ZDekInstanceModel, "ZDekInstanceModel*");
const ZMetaObject ZDekInstanceModel::staticMetaObject(instanceModelData());
ZE_OBJECT_IMPL(ZDekInstanceModel, ZObject)

namespace {
const bool instanceModelRegistered = [] {
    ZMetaType::registerType(&ZDekInstanceModel::pointerMetaType);
    return true;
}();
} // namespace

// The owner is a combo box, the one element that offers an instance model.
ZDekInstanceModel::ZDekInstanceModel(ZObject *parent) : ZObject(parent), instances_("ComboBox", this) {}
ZDekInstanceModel::~ZDekInstanceModel() { instances_.clear(); }

void ZDekInstanceModel::setDelegate(ZDekComponent *delegate) {
    if (delegate_.data() == delegate) return;
    delegate_ = delegate;
    rebuild();
}

void ZDekInstanceModel::setModel(const ZVariant &model) {
    const ZDekModelEntries entries(model);
    auto counted = [](const ZVariant &m) { return m.get<int>() || m.get<double>(); };
    // A number of rows for a number of rows: the same number keeps the rows and their instances.
    if (counted(model) && counted(model_) && entries.count() == entries_) return;
    instances_.clear();
    for (auto r = rows_.rbegin(); r != rows_.rend(); ++r) delete *r; // newest first: each from the end of the children
    rows_.clear();
    model_ = model;
    entries_ = entries.count();
    const int rows = entries_ > ZDekInstantiator::kMaxItems ? 0 : int(entries_);
    rows_.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const ZVariant data = entries.data(i);
        rows_.push_back(new ZDekModelRow(this, i, data, zDekDisplayText(data)));
    }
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

ZObject *ZDekInstanceModel::object(int index) const { return instances_.instance(index); }

ZString ZDekInstanceModel::text(int index, const ZString &role) const {
    ZObject *r = row(index);
    if (!r) return {};
    // The text a row shows: a list of numbers reads as its numbers.
    return zDekDisplayText(r->property(role.isEmpty() ? "modelData" : role.toUtf8()));
}

void ZDekInstanceModel::rebuild() {
    // Instances are made for the view that shows them; until there is one, none.
    ZDekComponent *delegate = container_.data() ? delegate_.data() : nullptr;
    const ZDekModelEntries entries(model_);
    const double count = entries_ > ZDekInstantiator::kMaxItems ? entries_ : double(rows_.size());
    instances_.make(delegate, container_.data(), count, [&](int i) {
        ZDekInstanceEntry entry = ZDekInstantiator::listEntry(entries, i);
        ZDekModelRow *row = rows_[size_t(i)];
        entry.modelData = row->property("modelData");
        entry.model = row;
        return entry;
    });
    // A view that shows the instances makes its rows again.
    notifyPropertyChanged(metaObject()->indexOfProperty("count"));
}
