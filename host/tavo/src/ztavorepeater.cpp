// The repeater's behaviour: instances of its delegate, one per model item.
#include "ze/tavo/ztavoscene.h"

#include "ze/tavo/ztavoitemholder.h"
#include "ztavoviewsupport_p.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodels.h"
#include "ze/zdeferredupdate.h"


ZTavoRepeater::ZTavoRepeater(ZObject *parent) : ZTavoItem(parent), instances_("Repeater", this) {}

ZTavoRepeater::~ZTavoRepeater() {
    watchSource(nullptr);
    instances_.clear();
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
    return instances_.instance(index);
}

void ZTavoRepeater::modelWritten(const ZVariant &model) {
    if (rebuild_.modelWritten(this, metaObject()->indexOfProperty("model"), model)) regenerate();
}

void ZTavoRepeater::regenerate() {
    if (rebuild_.running()) return; // what its instances do waits for the next change
    ZDekRebuildGuard::Rebuild running(rebuild_, property("model"));
    {
        // The holder lays its children out once, when they are all made, not after each of them.
        ZDeferredUpdate::Batch batch;
        instances_.clear();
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
        for (ZTavoItem *item : ZTavoViewSupport::itemsGone(shownBefore, shown_))
            if (item->parentItem() == holder) item->setParentItem(nullptr);
        ZVariant d = property("delegate");
        auto *delegate = d.isValid() && (d.metaType().flags() & ZMetaType::PointerToZObject)
                             ? ze_objectcast<ZDekComponent>(*static_cast<ZObject *const *>(d.constData()))
                             : nullptr;
        // A model that holds items is shown, not instantiated.
        instances_.make(held ? nullptr : delegate, holder, ZDekModelEntries(model), [holder](ZObject *instance, int) {
            if (auto *item = ze_objectcast<ZTavoItem>(instance)) item->setParentItem(holder);
        });
    }
    int index = metaObject()->indexOfProperty("count");
    setStoredValue(index, ZVariant::fromValue(int(shown_.size()) + instances_.count()));
    notifyPropertyChanged(index);
}
