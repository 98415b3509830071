#include "ze/zmetaobject.h"

#include "ze/zobject.h"

#include <cstring>

bool ZMetaEnum::keyToValue(std::string_view key, int *value) const {
    for (const ZMetaEnumKey &k : keys) {
        if (key == k.name) {
            if (value) *value = k.value;
            return true;
        }
    }
    return false;
}

ZMetaObject::ZMetaObject(Data data) : d_(std::move(data)) {}

int ZMetaObject::propertyOffset() const noexcept {
    int offset = offset_.load(std::memory_order_relaxed);
    if (offset < 0) {
        offset = d_.superClass ? d_.superClass->propertyCount() : 0;
        offset_.store(offset, std::memory_order_relaxed);
    }
    return offset;
}

const char *ZMetaObject::classInfoValue(std::string_view name) const {
    for (const ZMetaObject *m = this; m; m = m->superClass())
        for (const ZMetaClassInfo &info : m->d_.classInfos)
            if (name == info.name) return info.value;
    return nullptr;
}

const ZMetaPropertyDecl *ZMetaObject::property(int index) const {
    const ZMetaObject *owner = propertyOwner(index);
    return owner ? &owner->d_.properties[size_t(index - owner->propertyOffset())] : nullptr;
}

const ZMetaObject *ZMetaObject::propertyOwner(int index) const {
    if (index < 0) return nullptr;
    for (const ZMetaObject *m = this; m; m = m->superClass())
        if (index >= m->propertyOffset() && index < m->propertyCount()) return m;
    return nullptr;
}

int ZMetaObject::indexOfProperty(std::string_view name) const {
    // The most derived declaration wins, so a class may redeclare a base property.
    for (const ZMetaObject *m = this; m; m = m->superClass())
        for (size_t i = 0; i < m->d_.properties.size(); ++i)
            if (name == m->d_.properties[i].name) return m->propertyOffset() + int(i);
    return -1;
}

const ZMetaEnum *ZMetaObject::findEnum(std::string_view name) const {
    for (const ZMetaObject *m = this; m; m = m->superClass())
        for (const ZMetaEnum &e : m->d_.enums)
            if (name == e.name) return &e;
    return nullptr;
}

const ZMetaMethodDecl *ZMetaObject::findMethod(std::string_view name) const {
    for (const ZMetaObject *m = this; m; m = m->superClass())
        for (const ZMetaMethodDecl &decl : m->d_.methods)
            if (name == decl.name) return &decl;
    return nullptr;
}

bool ZMetaObject::inherits(const ZMetaObject *base) const noexcept {
    for (const ZMetaObject *m = this; m; m = m->superClass()) {
        if (m == base) return true;
        // Class names identify a class across libraries that carry their own copy of a record.
        if (base && m->className() && base->className() && std::strcmp(m->className(), base->className()) == 0)
            return true;
    }
    return false;
}

ZObject *ZMetaObject::cast(ZObject *object) const {
    return object && object->metaObject()->inherits(this) ? object : nullptr;
}

const ZObject *ZMetaObject::cast(const ZObject *object) const {
    return object && object->metaObject()->inherits(this) ? object : nullptr;
}
