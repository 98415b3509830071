/*
 * Makes one delegate instance for each entry of a model and frees them again. An entry that brings
 * no object to act as its model gets a row object carrying its index, value and display text.
 * make() first empties the lists through clear(), then fills rows_ and instances_ in index order;
 * the destructor also goes through clear(). A run keeps each instance it made or, when one
 * creation fails, none of them.
 */
#include "ze/dek/zdekinstantiator.h"

#include "ze/dek/zdekengine.h"

#include <cstdio>

namespace {
ZMetaObject::Data rowData() {
    return ZClassDecl("ZDekModelRow", &ZObject::staticMetaObject)
        .property<int>("index", -1, ZMetaPropertyDecl::ReadOnly)
        .property<ZVariant>("modelData", ZVariant(), ZMetaPropertyDecl::ReadOnly)
        .property<ZString>("display", ZString(), ZMetaPropertyDecl::ReadOnly)
        .data();
}
} // namespace

const ZMetaTypeInterface ZDekModelRow::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(ZDekModelRow, "ZDekModelRow*");
const ZMetaObject ZDekModelRow::staticMetaObject(rowData());
ZE_OBJECT_IMPL(ZDekModelRow, ZObject)

namespace {
// The constant is there for its initializer, which registers the pointer type during static
// initialization.
const bool modelRowRegistered = [] {
    ZMetaType::registerType(&ZDekModelRow::pointerMetaType);
    return true;
}();
} // namespace

ZDekModelRow::ZDekModelRow(ZObject *parent) : ZObject(parent) {}
ZDekModelRow::ZDekModelRow(ZObject *parent, int index, const ZVariant &modelData, const ZString &display)
    : ZObject(parent) {
    // The properties are declared read-only, so their values are stored directly by index; the
    // names must match those in rowData().
    const ZMetaObject *m = metaObject();
    setStoredValue(m->indexOfProperty("index"), ZVariant::fromValue(index));
    setStoredValue(m->indexOfProperty("modelData"), modelData);
    setStoredValue(m->indexOfProperty("display"), ZVariant::fromValue(display));
}

ZDekInstantiator::ZDekInstantiator(std::string owner, ZObject *rowParent)
    : owner_(std::move(owner)), rowParent_(rowParent) {}

ZDekInstantiator::~ZDekInstantiator() { clear(); }

ZObject *ZDekInstantiator::instance(int i) const {
    return i >= 0 && i < count() ? instances_[size_t(i)].data() : nullptr;
}

void ZDekInstantiator::clear() {
    // Newest first, as they were made (each instance just after its row, when it has one): each
    // leaves the end of its parent's child lists, a step of its own. Freeing every instance before
    // any row would make each instance search past the rows made after it, N squared steps where
    // the rows share the instances' parent.
    std::vector<ZPointer<ZObject>> instances = std::move(instances_), rows = std::move(rows_);
    // The members are empty before the first delete, so code that runs in a destructor and comes
    // back to this object finds no half-freed list.
    instances_.clear();
    rows_.clear();
    // When each entry needed a row, row i goes with instance i. If the third creation fails there
    // are three rows and two instances: the instances then go first, the rows after.
    const bool paired = rows.size() == instances.size();
    for (size_t i = instances.size(); i-- > 0;) {
        delete instances[i].data();
        if (paired) delete rows[i].data();
    }
    if (!paired)
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) delete it->data();
}

ZDekInstanceEntry ZDekInstantiator::listEntry(const ZDekModelEntries &model, int i) {
    ZDekInstanceEntry entry;
    entry.index = entry.row = i;
    entry.modelData = model.data(i);
    entry.model = model.object(i);
    entry.display = zDekDisplayText(entry.modelData);
    entry.roles = model.roles(i);
    return entry;
}

bool ZDekInstantiator::make(ZDekComponent *delegate, ZObject *parent, const ZDekModelEntries &model, const Made &made) {
    return make(delegate, parent, model.count(), [&model](int i) { return listEntry(model, i); }, made);
}

bool ZDekInstantiator::make(ZDekComponent *delegate, ZObject *parent, double count, const EntryAt &entryAt,
                            const Made &made) {
    clear();
    // Written as !(count > 0) so that NaN ends here along with zero and negatives. Nothing to make
    // counts as success.
    if (!delegate || !(count > 0)) return true;
    // Compared as a double before the conversion to int below, which is undefined for values an
    // int cannot hold.
    if (count > kMaxItems) {
        if (ZDekEngine *engine = delegate->engine()) {
            char message[200];
            std::snprintf(message, sizeof message,
                          "%s: a model of %.15g items is more than the %d a view or repeater makes; it makes none",
                          owner_.c_str(), count, kMaxItems);
            engine->addWarning(message);
        }
        return true;
    }
    const int n = int(count);
    instances_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        ZDekInstanceEntry entry = entryAt(i);
        ZObject *model = entry.model;
        if (!model) {
            model = new ZDekModelRow(rowParent_.data(), entry.index, entry.modelData, entry.display);
            // Recorded before the creation, so that clear() after a failure frees this row as
            // well.
            rows_.emplace_back(model);
        }
        ZObject *instance = delegate->create(parent, {{"index", ZVariant::fromValue(entry.index)},
                                                      {"row", ZVariant::fromValue(entry.row)},
                                                      {"column", ZVariant::fromValue(entry.column)},
                                                      {"modelData", entry.modelData},
                                                      {"model", ZVariant::fromValue<ZObject *>(model)}},
                                             entry.roles);
        // A failure at i = 3 also frees instances 0 to 2, for which `made` has already been
        // called.
        if (!instance) { // the engine holds the error
            clear();
            return false;
        }
        instances_.emplace_back(instance);
        if (made) made(instance, i);
    }
    return true;
}
