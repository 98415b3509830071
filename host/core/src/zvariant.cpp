#include "ze/zvariant.h"

#include "ze/zobject.h"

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

// Held object pointers are guarded by the object's weak-reference block (a pointer, beside the
// object pointer in the inline buffer): the block outlives the object and says whether it lives,
// so a variant never hands out a pointer to a destroyed object, wherever it was kept meanwhile.
using Guard = ZeSharedPointer::ExternalRefCountData;
constexpr size_t kGuardOffset = sizeof(void *);
bool isGuardedType(ZMetaType type) {
    return (type.flags() & ZMetaType::PointerToZObject) && type.sizeOf() == sizeof(void *);
}
// What a pointer to a destroyed object reads as: null, of any pointer type.
alignas(16) constexpr unsigned char kNoObject[sizeof(void *)] = {};
} // namespace

void ZVariant::guard() noexcept {
    ZObject *object = nullptr;
    std::memcpy(&object, buf_, sizeof object);
    if (!object) return;
    Guard *block = Guard::getAndRef(object);
    std::memcpy(buf_ + kGuardOffset, &block, sizeof block);
    weak_ = true;
}

const void *ZVariant::guardedData() const noexcept {
    Guard *block = nullptr;
    std::memcpy(&block, buf_ + kGuardOffset, sizeof block);
    return block->strongref.load(std::memory_order_acquire) == 0 ? static_cast<const void *>(kNoObject) : buf_;
}

void ZVariant::dropGuard() noexcept {
    Guard *block = nullptr;
    std::memcpy(&block, buf_ + kGuardOffset, sizeof block);
    if (block->strongref.load(std::memory_order_acquire) == 0) std::memset(buf_, 0, sizeof(void *));
    Guard::release(block);
    weak_ = false;
}

ZVariant::ZVariant(ZMetaType type, const void *copy) : type_(type) {
    if (!type_.isValid() || type_.sizeOf() == 0) {
        heap_ = false;
        if (type_.isValid() && type_.sizeOf() == 0) type_ = ZMetaType(); // void holds nothing
        return;
    }
    heap_ = type_.sizeOf() > sizeof(buf_) || type_.alignOf() > alignof(std::max_align_t);
    if (heap_) ptr_ = allocate(type_);
    type_.construct(data(), copy);
    if (isGuardedType(type_)) guard();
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
        weak_ = other.weak_;
        other.weak_ = false;
        // A pointer written in place through data() gets its guard where it is kept.
        if (!weak_ && isGuardedType(type_)) guard();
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
    if (weak_) dropGuard();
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
