// What the list, table and tree views share about their models: the limits on what they make and
// how a model value is read, the model object whose row count they follow, and when they defer.
#pragma once

#include "ze/tavo/ztavoscene.h"
#include "ze/zdeferredupdate.h"
#include "ze/zobject.h"
#include "ze/zvariant.h"

#include <unordered_set>
#include <vector>

namespace ZTavoViewSupport {
inline constexpr int kMaxRows = kZTavoMaxModelItems;
// Bounds the rounds of a view whose rows keep changing their size while it places them.
inline constexpr int kMaxRounds = 8;

inline ZVariant unwrapped(const ZVariant &v) {
    const ZVariant *inner = v.get<ZVariant>();
    return inner ? *inner : v;
}
inline ZObject *objectIn(const ZVariant &v) {
    return v.isValid() && (v.metaType().flags() & ZMetaType::PointerToZObject) ? *static_cast<ZObject *const *>(v.constData())
                                                                                : nullptr;
}
// The "count" property a model object announces its row count by; -1 for none.
inline int countIndex(const ZObject *o) { return o->metaObject()->indexOfProperty("count"); }
// Moves the observation of a model object's row count from `followed` to `source`; false when
// `followed` already is `source`.
inline bool followRowCount(ZPropertyObserver *observer, ZPointer<ZObject> &followed, ZObject *source) {
    if (followed.data() == source) return false;
    if (ZObject *old = followed.data()) old->removePropertyObserver(observer);
    followed = source;
    if (source && countIndex(source) >= 0) source->addPropertyObserver(observer, countIndex(source));
    return true;
}
// Whether a view's rebuild or placing waits: while the view is at it already, or until the open
// batch of updates ends. `pending` then records that it is due.
inline bool deferred(bool busy, ZDeferredUpdate::Client *view, bool &pending) {
    if (!busy && !ZDeferredUpdate::defer(view)) return false;
    pending = true;
    return true;
}
// The items of `before` that still exist and are not among `now`, in their order: the items a
// model no longer holds. Linear in both, for the many rows a view may show.
inline std::vector<ZTavoItem *> itemsGone(const std::vector<ZPointer<ZTavoItem>> &before,
                                          const std::vector<ZPointer<ZTavoItem>> &now) {
    std::unordered_set<const ZTavoItem *> kept;
    kept.reserve(now.size());
    for (const ZPointer<ZTavoItem> &item : now) kept.insert(item.data());
    std::vector<ZTavoItem *> gone;
    for (const ZPointer<ZTavoItem> &item : before)
        if (ZTavoItem *i = item.data(); i && !kept.count(i)) gone.push_back(i);
    return gone;
}
} // namespace ZTavoViewSupport
