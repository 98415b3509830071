// ZObjectList: a list of objects as a property value (an item's states and transitions, a
// transition's animations). It holds weak references: an object destroyed since is no longer listed.
#pragma once

#include "ze/zobject.h"

#include <vector>

class ZObjectList {
public:
    ZObjectList() = default;
    void append(ZObject *object) {
        if (object) items_.emplace_back(object);
    }
    // The objects still alive, in the order they were appended.
    std::vector<ZObject *> objects() const;
    size_t size() const { return objects().size(); }
    bool isEmpty() const { return size() == 0; }
    friend bool operator==(const ZObjectList &a, const ZObjectList &b) { return a.objects() == b.objects(); }

private:
    std::vector<ZPointer<ZObject>> items_;
};

namespace ZePrivate {
template <> struct ZMetaTypeInterfaceWrapper<ZObjectList> {
    static const ZMetaTypeInterface metaType; // "ZObjectList"
};
} // namespace ZePrivate
