// The repeater's behaviour: instances of its delegate, one per model item.
#include "ze/tavo/ztavoscene.h"

#include "ze/tavo/ztavoitemholder.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodels.h"
#include "ze/zdeferredupdate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The number of items a model stands for: a count (a fraction cut off); none for anything else.
double itemCount(const ZVariant &model) {
    const ZVariant *inner = model.get<ZVariant>();
    const ZVariant &m = inner ? *inner : model;
    if (const int *n = m.get<int>()) return *n > 0 ? *n : 0;
    if (const double *d = m.get<double>()) return std::isfinite(*d) && *d >= 1 ? std::floor(*d) : 0;
    if (const ZDekList *list = m.get<ZDekList>()) return double(list->size());
    return 0;
}
const ZDekList *listIn(const ZVariant &model) {
    const ZVariant *inner = model.get<ZVariant>();
    return (inner ? *inner : model).get<ZDekList>();
}
// What an instance is given for item `i`: its number and data, and for an element that is an
// object that object as `model` and each of its own properties (its roles) by name.
std::map<std::string, ZVariant> contextOf(const ZVariant &model, int i) {
    const ZDekList *list = listIn(model);
    if (!list) return {{"index", ZVariant::fromValue(i)}, {"modelData", ZVariant::fromValue(i)}};
    const ZVariant &element = (*list)[size_t(i)];
    std::map<std::string, ZVariant> context{{"index", ZVariant::fromValue(i)}, {"modelData", element}};
    if (element.isValid() && (element.metaType().flags() & ZMetaType::PointerToZObject)) {
        const ZObject *o = *static_cast<ZObject *const *>(element.constData());
        context["model"] = element;
        const ZMetaObject *meta = o ? o->metaObject() : nullptr;
        for (int p = meta ? ZObject::staticMetaObject.propertyCount() : 0; meta && p < meta->propertyCount(); ++p)
            context[meta->property(p)->name] = o->readProperty(p);
    }
    return context;
}
} // namespace

ZTavoRepeater::ZTavoRepeater(ZObject *parent) : ZTavoItem(parent) {}

ZTavoRepeater::~ZTavoRepeater() {
    watchSource(nullptr);
    dropInstances();
}

void ZTavoRepeater::watchSource(ZObject *source) {
    if (source_.data() == source) return;
    if (ZObject *old = source_.data()) old->removePropertyObserver(this);
    source_ = source;
    const int count = source ? source->metaObject()->indexOfProperty("count") : -1;
    if (count >= 0) source->addPropertyObserver(this, count);
}

ZObject *ZTavoRepeater::itemAt(int index) const {
    if (index >= 0 && size_t(index) < shown_.size()) return shown_[size_t(index)].data();
    return index >= 0 && size_t(index) < instances_.size() ? instances_[size_t(index)].data() : nullptr;
}

void ZTavoRepeater::dropInstances() {
    // Newest first: each leaves the end of its holder's child lists, a step of its own.
    for (auto instance = instances_.rbegin(); instance != instances_.rend(); ++instance) delete instance->data();
    instances_.clear();
}

void ZTavoRepeater::regenerate() {
    if (regenerating_) return; // an instance that writes the model back waits for the next change
    regenerating_ = true;
    {
        // The holder lays its children out once, when they are all made, not after each of them.
        ZDeferredUpdate::Batch batch;
        dropInstances();
        ZVariant model = property("model");
        // The instances sit beside the repeater, in the item that holds it (a row lays them out).
        ZTavoItem *holder = parentItem() ? parentItem() : this;
        const ZVariant *innerModel = model.get<ZVariant>();
        const ZVariant &m = innerModel ? *innerModel : model;
        ZObject *source = m.isValid() && (m.metaType().flags() & ZMetaType::PointerToZObject)
                              ? *static_cast<ZObject *const *>(m.constData())
                              : nullptr;
        auto *held = dynamic_cast<ZTavoItemHolder *>(source);
        watchSource(held ? source : nullptr);
        std::vector<ZPointer<ZTavoItem>> shownBefore = std::move(shown_);
        shown_.clear();
        for (int i = 0; held && i < held->heldItemCount(); ++i)
            if (ZTavoItem *item = held->heldItem(i)) {
                if (item->parentItem() != holder) item->setParentItem(holder);
                shown_.emplace_back(item);
            }
        // Items the model no longer holds leave the place they were shown in.
        for (ZPointer<ZTavoItem> &old : shownBefore)
            if (ZTavoItem *item = old.data(); item && item->parentItem() == holder &&
                std::none_of(shown_.begin(), shown_.end(), [&](const ZPointer<ZTavoItem> &s) { return s.data() == item; }))
                item->setParentItem(nullptr);
        ZVariant d = property("delegate");
        auto *delegate = d.isValid() && (d.metaType().flags() & ZMetaType::PointerToZObject)
                             ? ze_objectcast<ZDekComponent>(*static_cast<ZObject *const *>(d.constData()))
                             : nullptr;
        const double items = delegate ? itemCount(model) : 0;
        if (items > kMaxCount && delegate->engine()) {
            char message[160];
            std::snprintf(message, sizeof message,
                          "Repeater: a model of %.15g items is more than the %d a repeater makes; it makes none", items,
                          kMaxCount);
            delegate->engine()->addWarning(message);
        }
        const int count = items > kMaxCount ? 0 : int(items);
        instances_.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            ZObject *instance = delegate->create(holder, contextOf(model, i));
            if (!instance) break; // the engine holds the error
            if (auto *item = ze_objectcast<ZTavoItem>(instance)) item->setParentItem(holder);
            instances_.push_back(ZPointer<ZObject>(instance));
        }
    }
    int index = metaObject()->indexOfProperty("count");
    setStoredValue(index, ZVariant::fromValue(int(shown_.size() + instances_.size())));
    notifyPropertyChanged(index);
    regenerating_ = false;
}
