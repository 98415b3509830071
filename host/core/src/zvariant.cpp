#include "ze/zvariant.h"

#include <cstdlib>

ZVariant::ZVariant(ZMetaType type, const void *copy) : type_(type) {
    if (!type_.isValid() || type_.sizeOf() == 0) {
        heap_ = false;
        if (type_.isValid() && type_.sizeOf() == 0) type_ = ZMetaType(); // void holds nothing
        return;
    }
    heap_ = type_.sizeOf() > sizeof(buf_) || type_.alignOf() > alignof(std::max_align_t);
    if (heap_) ptr_ = ::operator new(type_.sizeOf(), std::align_val_t(16));
    type_.construct(data(), copy);
}

ZVariant::ZVariant(const ZVariant &other) : ZVariant(other.type_, other.isValid() ? other.constData() : nullptr) {}

ZVariant::ZVariant(ZVariant &&other) noexcept : ZVariant() { *this = std::move(other); }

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
    if (!other.type_.isValid()) return *this;
    type_ = other.type_;
    heap_ = other.heap_;
    if (heap_) {
        ptr_ = other.ptr_;
        other.heap_ = false;
    } else if (type_.iface()->moveCtr) {
        type_.iface()->moveCtr(type_.iface(), buf_, other.buf_);
        type_.destruct(other.buf_);
    } else {
        type_.construct(buf_, other.buf_);
        type_.destruct(other.buf_);
    }
    other.type_ = ZMetaType();
    return *this;
}

ZVariant::~ZVariant() { clear(); }

void ZVariant::clear() noexcept {
    if (type_.isValid()) {
        type_.destruct(data());
        if (heap_) ::operator delete(ptr_, std::align_val_t(16));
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
