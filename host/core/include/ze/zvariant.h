// ZVariant: a value of any registered type, held inline when small. A pointer to an object is
// held weakly: it reads as null once the object is destroyed (see `weak_`).
#pragma once

#include "ze/zmetatype.h"

#include <new>
#include <utility>

class ZVariant {
public:
    ZVariant() noexcept {} // user-provided, so that const default-constructed variants are allowed
    // A value of `type`: a copy of `copy`, or the type's default value.
    explicit ZVariant(ZMetaType type, const void *copy = nullptr);
    ZVariant(const ZVariant &other);
    ZVariant(ZVariant &&other) noexcept;
    ZVariant &operator=(const ZVariant &other);
    ZVariant &operator=(ZVariant &&other) noexcept;
    ~ZVariant();

    template <typename T> static ZVariant fromValue(const T &value) {
        return ZVariant(ZMetaType::fromType<T>(), &value);
    }

    bool isValid() const noexcept { return type_.isValid(); }
    ZMetaType metaType() const noexcept { return type_; }
    int typeId() const { return type_.isValid() ? type_.id() : 0; }
    // A caller may write through data(): a pointer it writes is not guarded until the variant
    // is next copied or moved (which is how every held value gets where it is kept).
    void *data() noexcept {
        if (weak_) dropGuard();
        return heap_ ? ptr_ : static_cast<void *>(buf_);
    }
    const void *constData() const noexcept {
        if (weak_) return guardedData();
        return heap_ ? ptr_ : static_cast<const void *>(buf_);
    }
    const void *data() const noexcept { return constData(); }

    // The value when the variant holds exactly T, else nullptr.
    template <typename T> const T *get() const {
        return type_.isValid() && type_ == ZMetaType::fromType<T>() ? static_cast<const T *>(constData())
                                                                    : nullptr;
    }
    template <typename T> T value(T fallback = T()) const {
        const T *v = get<T>();
        return v ? *v : fallback;
    }
    friend bool operator==(const ZVariant &a, const ZVariant &b);
    std::string toDebugString() const;

private:
    void clear() noexcept;
    // Takes what `other` holds, leaving it empty; this variant is empty.
    void takeFrom(ZVariant &other) noexcept;
    // The guard of a held object pointer: the object's weak-reference block, kept in the buffer
    // after the pointer. guardedData() answers null storage once the block says the object is
    // gone; dropGuard() nulls a dead pointer in place and forgets the block.
    void guard() noexcept;
    void dropGuard() noexcept;
    const void *guardedData() const noexcept;
    ZMetaType type_;
    bool heap_ = false;
    bool weak_ = false; // an object pointer held with its guard
    union {
        alignas(16) unsigned char buf_[32];
        void *ptr_;
    };
};
