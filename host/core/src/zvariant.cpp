#include "ze/zvariant.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Heap room for a value too large for the inline buffer. The plain allocation is already
// aligned for every ordinary type (and cheaper than an aligned one); only over-aligned types
// ask for more.
constexpr size_t kPlainAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
void *allocate(ZMetaType type) {
    if (type.alignOf() <= kPlainAlignment) return ::operator new(type.sizeOf());
    return ::operator new(type.sizeOf(), std::align_val_t(type.alignOf()));
}
void deallocate(ZMetaType type, void *p) noexcept {
    if (type.alignOf() <= kPlainAlignment) ::operator delete(p);
    else ::operator delete(p, std::align_val_t(type.alignOf()));
}
} // namespace

ZVariant::ZVariant(ZMetaType type, const void *copy) : type_(type) {
    if (!type_.isValid() || type_.sizeOf() == 0) {
        heap_ = false;
        if (type_.isValid() && type_.sizeOf() == 0) type_ = ZMetaType(); // void holds nothing
        return;
    }
    heap_ = type_.sizeOf() > sizeof(buf_) || type_.alignOf() > alignof(std::max_align_t);
    if (heap_) ptr_ = allocate(type_);
    type_.construct(data(), copy);
}

ZVariant::ZVariant(const ZVariant &other) : ZVariant(other.type_, other.isValid() ? other.constData() : nullptr) {}

ZVariant::ZVariant(ZVariant &&other) noexcept { takeFrom(other); }

ZVariant &ZVariant::operator=(const ZVariant &other) {
    if (this != &other) {
        ZVariant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ZVariant &ZVariant::operator=(ZVariant &&other) noexcept {
    if (this == &other) return *this;
    clear();
    takeFrom(other);
    return *this;
}

void ZVariant::takeFrom(ZVariant &other) noexcept {
    if (!other.type_.isValid()) return;
    type_ = other.type_;
    heap_ = other.heap_;
    if (heap_) {
        ptr_ = other.ptr_;
        other.heap_ = false;
    } else if (type_.flags() & ZMetaType::RelocatableType) {
        // Moving such a value and destroying the source is copying its bytes: the common case
        // (numbers, flags, pointers, strings, colours) without two calls through the type record.
        // The whole buffer, a fixed size, is cheaper to copy than the value's own size.
        std::memcpy(buf_, other.buf_, sizeof(buf_));
    } else if (type_.iface()->moveCtr) {
        type_.iface()->moveCtr(type_.iface(), buf_, other.buf_);
        type_.destruct(other.buf_);
    } else {
        type_.construct(buf_, other.buf_);
        type_.destruct(other.buf_);
    }
    other.type_ = ZMetaType();
}

ZVariant::~ZVariant() { clear(); }

void ZVariant::clear() noexcept {
    if (type_.isValid()) {
        if (type_.flags() & ZMetaType::NeedsDestruction) type_.destruct(data());
        if (heap_) deallocate(type_, ptr_);
    }
    type_ = ZMetaType();
    heap_ = false;
}

bool operator==(const ZVariant &a, const ZVariant &b) {
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
    if (a.type_ != b.type_) return false;
    return a.type_.equals(a.constData(), b.constData());
}

std::string ZVariant::toDebugString() const {
    if (!isValid()) return "undefined";
    return type_.debugString(constData());
}
