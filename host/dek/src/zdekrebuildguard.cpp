#include "ze/dek/zdekrebuildguard.h"

#include "zdekenginedata_p.h"

#include "ze/dek/zdekmodels.h"

#include <algorithm>

namespace {
ZVariant plain(const ZVariant &v) {
    const ZVariant *inner = v.get<ZVariant>();
    return inner ? *inner : v;
}
// Whether the model is or holds an object: the same object may stand for other entries now (a
// calendar's entries take new values in place), so it is never the same model again.
bool holdsObject(const ZVariant &v) {
    if (v.metaType().flags() & ZMetaType::PointerToZObject) return true;
    const ZDekList *list = v.get<ZDekList>();
    return list && std::any_of(list->begin(), list->end(), [](const ZVariant &e) { return holdsObject(plain(e)); });
}
// The engine that watches `object`; null when none does.
ZDekPrivate::BindingGraph *watchingGraph(ZObject *object) {
    return object ? dynamic_cast<ZDekPrivate::BindingGraph *>(object->objectData()->watcher) : nullptr;
}
} // namespace

bool ZDekRebuildGuard::modelWritten(ZObject *object, int modelProperty, const ZVariant &model) {
    const ZVariant value = plain(model);
    const bool same = hasBuilt_ && !holdsObject(value) && value == built_;
    if (!running_) return !same;
    if (!same && !reported_) {
        reported_ = true;
        // The engine that watches the object reports it, at the model's binding when it has one.
        reportLoop(object, modelProperty, std::string("through ") + instances_);
    }
    return false;
}

void ZDekRebuildGuard::reportLoop(ZObject *object, int property, const std::string &through) {
    if (auto *engine = watchingGraph(object)) engine->reportLoop(object, property, through);
}

bool ZDekRebuildGuard::writtenByBinding(ZObject *object, ZObject **target, int *property) {
    auto *engine = watchingGraph(object);
    const ZDekPrivate::Binding *b = engine ? engine->writingBinding() : nullptr;
    if (!b || !b->target || b->hasField()) return false;
    *target = b->target;
    *property = b->property;
    return true;
}

ZDekRebuildGuard::Rebuild::Rebuild(ZDekRebuildGuard &guard, const ZVariant &model) : guard_(guard) {
    guard_.running_ = true;
    guard_.reported_ = false;
    guard_.built_ = plain(model);
    guard_.hasBuilt_ = true;
}

ZDekRebuildGuard::Rebuild::~Rebuild() { guard_.running_ = false; }
