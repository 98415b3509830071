// ZPropertyKey: a property named once in host code and read by index from then on.
#pragma once

#include "ze/zmetaobject.h"
#include "ze/zobject.h"

#include <atomic>
#include <cstring>

// A property named once and resolved on first use. The absolute index of a class's own and base
// properties is the same in every derived class, so a key resolved on the declaring class (or,
// without one, on the first object it is used with) serves every later object; getters then read
// by index instead of hashing a name. An object whose class has another property at that index
// (a key used beyond the classes it was meant for) is asked by name instead.
class ZPropertyKey {
public:
    explicit ZPropertyKey(const char *name, const ZMetaObject *declaringClass = nullptr)
        : name_(name), declaringClass_(declaringClass) {}
    const char *name() const noexcept { return name_; }
    int index(const ZObject *o) const {
        const ZMetaObject *meta = o->metaObject();
        int i = index_.load(std::memory_order_acquire);
        if (i == kUnresolved) {
            i = (declaringClass_ ? declaringClass_ : meta)->indexOfProperty(name_);
            if (i < 0) return meta->indexOfProperty(name_); // a miss is asked again
            // The declaration's own spelling of the name: the same pointer at that index in
            // another class means the same property, with no comparison of the text.
            if (const ZMetaPropertyDecl *found = (declaringClass_ ? declaringClass_ : meta)->property(i))
                declaredName_.store(found->name, std::memory_order_relaxed);
            index_.store(i, std::memory_order_release);
        }
        const ZMetaPropertyDecl *decl = meta->property(i);
        if (decl && decl->name &&
            (decl->name == declaredName_.load(std::memory_order_relaxed) || decl->name == name_ ||
             std::strcmp(decl->name, name_) == 0))
            return i;
        return meta->indexOfProperty(name_);
    }

private:
    static constexpr int kUnresolved = -2;
    const char *name_;
    const ZMetaObject *declaringClass_;
    mutable std::atomic<int> index_{kUnresolved};
    mutable std::atomic<const char *> declaredName_{nullptr};
};

// The property `key` names, read straight into a T (no variant copy of a font or an icon); T's
// default when the object has no such property of type T.
template <typename T> T zReadProperty(const ZObject *o, const ZPropertyKey &key) {
    T value{};
    const int index = key.index(o);
    const ZMetaPropertyDecl *decl = o->metaObject()->property(index);
    if (decl && decl->type == ZMetaType::fromType<T>() && !o->readProperty(index, &value)) value = T{};
    return value;
}
