// What the list, table and tree views share about their models: the limits on what they make and
// how a model value is read.
#pragma once

#include "ze/zobject.h"
#include "ze/zvariant.h"

namespace ZTavoViewSupport {
// Far more rows or cells than any view shows are refused rather than made.
inline constexpr int kMaxRows = 100000;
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
} // namespace ZTavoViewSupport
