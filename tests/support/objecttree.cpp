/*
 * Walks an object tree for tests and reads enumeration values by name. objectAt takes a path one
 * step at a time, going through childItems for a number and through objectOf for a property name,
 * and a failed step turns the object null, which ends the walk. findByClass searches children()
 * instead, so it also reaches objects that are not visual items.
 */
#include "objecttree.h"

#include "ze/tavo/ztavoitem.h"
#include "ze/zmetaobject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace zetest {

// A variant stored inside another is unwrapped once only. The flag check comes before the cast
// because the stored bytes are read as a pointer.
ZObject *objectOf(const ZVariant &value) {
    const ZVariant *inner = value.get<ZVariant>();
    const ZVariant &v = inner ? *inner : value;
    if (!v.isValid() || !(v.metaType().flags() & ZMetaType::PointerToZObject)) return nullptr;
    return *static_cast<ZObject *const *>(v.constData());
}

ZObject *objectAt(ZObject *o, const std::string &path) {
    size_t begin = 0;
    while (o && begin < path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(begin, end - begin);
        // A leading digit alone makes a step an index: "0/1" takes child item 0, then that one's
        // child item 1. An index past the end gives null.
        if (!part.empty() && part[0] >= '0' && part[0] <= '9') {
            auto *item = ze_objectcast<ZTavoItem>(o);
            const size_t index = size_t(std::atoi(part.c_str()));
            o = item && index < item->childItems().size() ? item->childItems()[index] : nullptr;
        } else {
            o = objectOf(o->property(part));
        }
        begin = end + 1;
    }
    return o;
}

ZObject *findByClass(ZObject *from, const char *part) {
    if (!from) return nullptr;
    // The parent is tested before its children, so an outer match hides a deeper one.
    if (std::strstr(from->metaObject()->className(), part)) return from;
    for (ZObject *child : from->children())
        if (ZObject *found = findByClass(child, part)) return found;
    return nullptr;
}

int enumValue(const char *owner, const char *enumName, const char *key) {
    ZMetaType type = ZMetaType::fromName(owner);
    const ZMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    const ZMetaEnum *e = meta ? meta->findEnum(enumName) : nullptr;
    int value = 0;
    // The failure is non-fatal, and the caller goes on with 0.
    if (!e || !e->keyToValue(key, &value)) ADD_FAILURE() << owner << "::" << enumName << "::" << key << " unknown";
    return value;
}

} // namespace zetest
