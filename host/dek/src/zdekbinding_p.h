// Live bindings, the engine's bookkeeping of each object it watches, and an evaluation in progress.
// Private to libZe6Dek.
#pragma once

#include "zdekdocument_p.h"

#include "ze/dek/zdekengine.h"
#include "ze/zsmallvector.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// What every evaluation and every change of a watched property runs through: kept together in
// the library's hot text, so that a binding's run is not spread over the code of everything else.
#define ZDEK_HOT [[gnu::hot]]

namespace ZDekPrivate {

struct WatchedObject;

inline constexpr uint32_t kCauseNone = UINT32_MAX;

inline constexpr uint32_t kNoField = UINT32_MAX;

// Room for the engine's bookkeeping of one document instance (its bindings with their
// dependencies, the objects it watches), allocated at once and sized from what the
// last instance of the document made. Each piece made in it holds it, and so does its maker while
// the instance is built; the last of them to go frees it, whatever the order they go in.
class InstanceBlock {
public:
    static constexpr size_t kAlign = 8;
    // The farthest a piece may lie from the block's start (a binding keeps its offset in 24 bits).
    static constexpr size_t kMaxBytes = (size_t(1) << 24) * kAlign;
    static InstanceBlock *make(size_t bytes) {
        bytes = std::min(roundUp(bytes), kMaxBytes - sizeof(InstanceBlock));
        auto *block = new (::operator new(sizeof(InstanceBlock) + bytes)) InstanceBlock;
        block->size_ = bytes;
        return block;
    }
    // Memory for a piece of `bytes`: in `block` while it has room, else an allocation of its own.
    // `offset` says which, for release(): the piece's distance from the block's start in units
    // of kAlign, never 0 (the block's own data comes first), or 0 for an allocation of its own.
    static void *allocate(InstanceBlock *block, size_t bytes, uint32_t *offset) {
        if (void *room = block ? block->take(bytes) : nullptr) {
            *offset = uint32_t((static_cast<unsigned char *>(room) - reinterpret_cast<unsigned char *>(block)) / kAlign);
            return room;
        }
        *offset = 0;
        return ::operator new(bytes);
    }
    static void release(void *memory, uint32_t offset) noexcept {
        if (offset == 0) return ::operator delete(memory);
        reinterpret_cast<InstanceBlock *>(static_cast<unsigned char *>(memory) - size_t(offset) * kAlign)->release();
    }
    // What its maker holds goes.
    void release() noexcept {
        if (--holders_ == 0) {
            this->~InstanceBlock();
            ::operator delete(this);
        }
    }

private:
    InstanceBlock() = default;
    static size_t roundUp(size_t bytes) noexcept { return (bytes + kAlign - 1) / kAlign * kAlign; }
    void *take(size_t bytes) noexcept {
        bytes = roundUp(bytes);
        if (size_ - used_ < bytes) return nullptr;
        void *room = reinterpret_cast<unsigned char *>(this + 1) + used_;
        used_ += bytes;
        ++holders_;
        return room;
    }
    size_t holders_ = 1; // its maker
    size_t size_ = 0;    // bytes of room after it
    size_t used_ = 0;
};
static_assert(sizeof(InstanceBlock) % InstanceBlock::kAlign == 0);

// The room one instance's bookkeeping is made in while it is built: a block sized from what the
// document's last instance made (none when that made nothing), and the bytes made for this
// instance so far, which size the next one's. What is made in the block holds it on once the
// room goes.
class InstanceRoom {
public:
    explicit InstanceRoom(size_t bytes) : block_(bytes ? InstanceBlock::make(bytes) : nullptr) {}
    ~InstanceRoom() {
        if (block_) block_->release();
    }
    InstanceRoom(const InstanceRoom &) = delete;
    InstanceRoom &operator=(const InstanceRoom &) = delete;
    // Memory for a piece of `bytes` (InstanceBlock::allocate): in the room's block while it has
    // room, else an allocation of its own, as it always is without a room.
    static void *allocate(InstanceRoom *room, size_t bytes, uint32_t *offset) {
        if (!room) return InstanceBlock::allocate(nullptr, bytes, offset);
        room->used_ += bytes;
        return InstanceBlock::allocate(room->block_, bytes, offset);
    }
    size_t used() const noexcept { return used_; }

private:
    InstanceBlock *block_;
    size_t used_ = 0;
};

// One live binding. The hot fields are packed without padding; what every binding
// of a document instance shares (the document, its ids) is its context, held once.
struct Binding {
    // Unique among the bindings made (2^40 of them before a number comes back).
    uint64_t id : 40 = 0;
    // Where it was allocated (InstanceBlock::allocate).
    uint64_t block : 24 = 0;
    ZObject *target = nullptr;
    ZObject *scope = nullptr;
    ContextRef context; // its document is the context's
    // What the last evaluation read, each pair once, in the order it read them: the next
    // evaluation checks its reads against this sequence instead of searching. `watched` (and
    // `object`) are null once the object is gone; `link` is this dependency's place among the
    // readers of that watched object.
    struct Dep {
        ZObject *object = nullptr;
        WatchedObject *watched = nullptr;
        int property = -1;
        uint32_t link = 0; // index in the watched object's readers
    };
    // A pointer and two counts in the binding, where a vector would take three pointers; its
    // first room is allocated with the binding (make()).
    ZSmallVector<Dep> deps;
    int property = -1;
    uint32_t function = 0;
    uint32_t location = 0;
    uint32_t slot = 0;           // in the engine's table of live bindings
    uint32_t fieldName = kNoField; // the document's string naming a field of a value-type property (font.pixelSize)
    uint32_t depsVersion = 0;    // bumped on every change of deps
    // Its place in dependency order: above every binding of a property it read, so that the
    // bindings a change reaches run after what they read, each once. Only ever raised.
    uint32_t rank = 0;
    // Waiting in the engine's queue: `ticket` names its current entry there (others are stale),
    // and `causes` the evaluations whose writes put it there (the first of their links in the
    // engine's cause graph, kCauseNone when the application's did).
    uint32_t ticket = 0;
    uint32_t queueEntries = 0; // its entries in the queue, current or stale
    uint32_t causes = kCauseNone;
    uint32_t lastFlush = 0; // the engine's flush in which it last ran
    uint32_t running : 28 = 0; // evaluations of it in progress (nested evaluations are far fewer)
    uint32_t ranked : 1 = false; // it has been ranked after a first evaluation
    uint32_t queued : 1 = false;
    uint32_t dead : 1 = false;
    // Its property stores another value than the binding's last write put there (a store the
    // engine hears of before it is made, other than the binding's own write): announced, that
    // change is the application's write, which replaces the binding. Once set, it stays so until
    // the binding writes again.
    uint32_t overwritten : 1 = false;

    // A binding allocated together with room for `deps` dependencies (what its function read
    // the last time, in another instance), so that a binding and what it reads are one piece:
    // in the room of the instance being built while it has room, else an allocation of its own.
    static size_t bytesFor(uint32_t deps) noexcept { return sizeof(Binding) + size_t(deps) * sizeof(Dep); }
    static std::unique_ptr<Binding> make(uint32_t deps, InstanceRoom *room = nullptr) {
        uint32_t offset = 0;
        void *memory = InstanceRoom::allocate(room, bytesFor(deps), &offset);
        auto *binding = new (memory) Binding;
        binding->block = offset;
        Dep *first = reinterpret_cast<Dep *>(binding + 1);
        for (uint32_t i = 0; i < deps; ++i) new (first + i) Dep;
        binding->deps.adopt(first, deps);
        return std::unique_ptr<Binding>(binding);
    }
    // Only made by make(): its memory goes back to where make() took it from.
    static void operator delete(Binding *binding, std::destroying_delete_t) noexcept {
        const uint32_t offset = binding->block;
        binding->~Binding();
        InstanceBlock::release(binding, offset);
    }

    Document *document() const noexcept { return context->document.get(); }
    bool hasField() const noexcept { return fieldName != kNoField; }
    // The field it binds; empty for a binding of the whole value.
    const std::string &field() const {
        static const std::string none;
        return hasField() ? document()->str(fieldName) : none;
    }
};
static_assert(sizeof(Binding) <= 96, "the binding record grew: keep rarely used data out of it");
static_assert(alignof(Binding) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && alignof(Binding) >= alignof(Binding::Dep) &&
                  sizeof(Binding) % alignof(Binding::Dep) == 0,
              "dependencies follow the record in its allocation");

// Who reads which property of one object: one flat list (no list per property to allocate), and
// a mask of the properties read (by index modulo 64) so that a change nobody reads ends at once. A
// long list (a window palette read by every control, a root with hundreds of bindings) also chains
// the readers of each property, so that a change visits its own readers only.
class ReaderList {
public:
    struct Reader {
        Binding *binding;
        uint32_t dep; // index in binding->deps
        int property;
    };
    size_t size() const noexcept { return readers_.size(); }
    const Reader &operator[](size_t i) const noexcept { return readers_[i]; }
    const Reader *begin() const noexcept { return readers_.data(); }
    const Reader *end() const noexcept { return readers_.data() + readers_.size(); }
    bool mayBeRead(int property) const noexcept { return mask_ & maskBit(property); }

    // Room for `n` readers, so that a list whose length is known ahead grows at once.
    void reserve(size_t n) { readers_.reserve(n); }
    // Adds a reader at the end (index size() - 1).
    void add(Binding *binding, uint32_t dep, int property);
    // Removes the reader at `index`; the last one takes its place (its owner updates its link).
    void remove(uint32_t index);
    // Calls fn(reader) for every reader of `property`; fn must not change the list.
    template <typename F> void forEachOf(int property, F &&fn) const {
        if (!mayBeRead(property)) return;
        if (!chains_) {
            for (const Reader &r : readers_)
                if (r.property == property) fn(r);
            return;
        }
        if (property < 0 || size_t(property) >= chains_->heads.size()) return;
        for (uint32_t i = chains_->heads[size_t(property)]; i != kNone; i = chains_->links[i].next) fn(readers_[i]);
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr size_t kChainAt = 64; // the length from which each property's readers are chained
    static uint64_t maskBit(int property) { return uint64_t(1) << (unsigned(property) & 63u); }
    void chain(uint32_t index);
    void unchain(uint32_t index);
    std::vector<Reader> readers_;
    uint64_t mask_ = 0; // bits are set as readers come, never cleared: a hint, not a count
    struct Link {
        uint32_t prev, next;
    };
    struct Chains {
        std::vector<uint32_t> heads; // by property: its first reader
        std::vector<Link> links;     // beside readers_
    };
    std::unique_ptr<Chains> chains_; // null while the list is short
};

// The engine's bookkeeping of one object it watches, kept in the object's own data: its
// bindings, the bindings it is the scope of, who reads which of its properties, how each
// property got its value and its attached objects. Every lookup by object is O(1).
struct WatchedObject {
    ZObject *object = nullptr;
    const std::string *id = nullptr; // the id its document gave it (in the engine's idNames)
    std::vector<Binding *> bindings; // bindings whose target is this object
    ReaderList readers;
    uint32_t queuedBindings = 0;  // of `bindings`, those waiting in the engine's queue
    uint32_t block = 0;           // where it was allocated (InstanceBlock::allocate)
    // What few objects need (the scope of other objects' bindings, an attachee or an attached
    // object): made the first time, so that the other watched objects carry no empty lists.
    struct Links {
        std::vector<Binding *> scoped; // bindings of other targets whose scope is this object
        std::vector<std::pair<const ZDekElementType *, ZObject *>> attached;
        ZObject *attachedTo = nullptr; // for an attached object: its attachee
    };
    Links &links() {
        if (!links_) links_ = std::make_unique<Links>();
        return *links_;
    }
    Links *linksIfMade() const noexcept { return links_.get(); }

    static WatchedObject *make(InstanceRoom *room) {
        uint32_t offset = 0;
        auto *watched = new (InstanceRoom::allocate(room, sizeof(WatchedObject), &offset)) WatchedObject;
        watched->block = offset;
        return watched;
    }
    static void operator delete(WatchedObject *watched, std::destroying_delete_t) noexcept {
        const uint32_t offset = watched->block;
        watched->~WatchedObject();
        InstanceBlock::release(watched, offset);
    }

    void addBinding(Binding *binding);
    void removeBinding(const Binding *binding);
    Binding *binding(int property, const std::string &field) const {
        if (field.empty()) return plainBinding(property);
        for (Binding *b : bindings)
            if (b->property == property && b->field() == field) return b;
        return nullptr;
    }
    Binding *plainBinding(int property) const {
        if (plainByProperty_)
            return property >= 0 && size_t(property) < plainByProperty_->size() ? (*plainByProperty_)[size_t(property)]
                                                                               : nullptr;
        for (Binding *b : bindings)
            if (b->property == property && !b->hasField()) return b;
        return nullptr;
    }
    // Calls fn(binding) for each binding of `property`: of the whole value and of its fields.
    template <typename F> void forEachBindingOf(int property, F &&fn) const {
        if (!plainByProperty_ || fieldBindings_ > 0) {
            for (Binding *b : bindings)
                if (b->property == property) fn(b);
        } else if (Binding *b = plainBinding(property)) {
            fn(b);
        }
    }
    // How `property` got its value; its record is made in `room` when there is one.
    void setSource(int property, ZDekEngine::ValueSource value, InstanceRoom *room) {
        if (property < 0) return;
        if (sourceCount_ <= uint32_t(property)) {
            if (value == ZDekEngine::Default) return; // past the end reads Default already
            growSources(property, room);
        }
        sources_[property] = uint8_t(value);
    }
    void clearSource(int property) {
        if (property >= 0 && uint32_t(property) < sourceCount_) sources_[property] = uint8_t(ZDekEngine::Default);
    }
    ZDekEngine::ValueSource source(int property) const {
        return property >= 0 && uint32_t(property) < sourceCount_ ? ZDekEngine::ValueSource(sources_[property])
                                                                  : ZDekEngine::Default;
    }
    WatchedObject() = default;
    WatchedObject(const WatchedObject &) = delete;
    WatchedObject &operator=(const WatchedObject &) = delete;
    ~WatchedObject() {
        if (sources_) InstanceBlock::release(sources_, sourcesBlock_);
    }

private:
    // An object with many bindings (a root declaring hundreds of properties) also keeps its plain
    // bindings by property index, so that finding one does not search them all.
    static constexpr size_t kIndexAt = 32;
    std::unique_ptr<std::vector<Binding *>> plainByProperty_; // null while it has fewer
    std::unique_ptr<Links> links_;
    uint32_t fieldBindings_ = 0;

public:
    uint32_t slot = 0; // its place in the engine's list of watched objects (beside the counts: no padding)

private:
    // ZDekEngine::ValueSource by property index (Default past the end): one byte for every
    // property of the object, made at the first that is set rather than growing write by write.
    void growSources(int property, InstanceRoom *room);
    uint32_t sourcesBlock_ = 0; // where sources_ was allocated (InstanceBlock::allocate)
    uint32_t sourceCount_ = 0;
    uint8_t *sources_ = nullptr;
};

// One evaluation in progress: what it read, where it is.
struct Evaluation {
    Evaluation *outer = nullptr; // the evaluation this one runs inside
    uint64_t serial = 0;         // numbers its reads in the lookup trace
    Binding *binding = nullptr;
    Document *document = nullptr;
    Context *context = nullptr;
    ZObject *scope = nullptr;
    // What it read, each pair once, in first-read order: a binding reads a handful of properties,
    // so a short list beats a tree here, and the usual handful lives in the evaluation itself (an
    // evaluation allocates nothing for its reads unless it reads more).
    class Reads {
    public:
        // Plain data, so that the inline room is not cleared for every evaluation.
        struct Read {
            ZObject *object;
            int property;
            friend bool operator==(const Read &, const Read &) = default;
        };
        Reads() = default;
        Reads(const Reads &) = delete; // its list may point into the object itself
        Reads &operator=(const Reads &) = delete;
        // The reads, once written out (materialize()).
        const Read *begin() const noexcept { return list_.begin(); }
        const Read *end() const noexcept { return list_.end(); }
        size_t size() const noexcept { return list_.size(); }
        // The reads of the binding's last evaluation, in order: while this one reads the same
        // sequence, a read is only counted (nothing is noted: the binding's dependencies stand as
        // they are). `version` counts the changes of `previous`: a change while this evaluation
        // runs (a nested evaluation of the same binding, a destroyed object) ends the comparison,
        // and whoever changes it writes this evaluation's reads out first.
        void expect(const ZSmallVector<Binding::Dep> &previous, const uint32_t &version) noexcept {
            expected_ = &previous;
            version_ = &version;
            seenVersion_ = version;
            first_ = cursor_ = previous.begin();
            last_ = previous.end();
            following_ = true;
        }
        // Whether every read so far, and nothing else, matched the expected sequence.
        bool matchedExpected() const noexcept { return following_ && expecting() && cursor_ == last_; }
        // Writes the counted reads out: from here on every read is noted.
        void materialize() {
            if (!following_) return;
            following_ = false;
            const Binding::Dep *matched = cursor_;
            cursor_ = last_ = nullptr; // the inline check of note() fails from here on
            for (const Binding::Dep *d = first_; d != matched; ++d) append({d->object, d->property});
        }
        bool contains(ZObject *object, int property) const noexcept {
            const Read key{object, property};
            if (following_)
                for (const Binding::Dep *d = first_; d != cursor_; ++d)
                    if (d->object == object && d->property == property) return true;
            return std::find(begin(), end(), key) != end();
        }
        // An object read so far was destroyed: its reads go, and the expected order no longer holds.
        void forget(const ZObject *object) {
            materialize();
            list_.erase(std::remove_if(list_.begin(), list_.end(), [&](const Read &r) { return r.object == object; }),
                        list_.end());
            expected_ = nullptr;
        }
        // The usual read, the next one of the expected sequence, is only counted (inline): true
        // when it was that one.
        [[gnu::always_inline]] bool countExpected(ZObject *object, int property) noexcept {
            if (cursor_ == last_ || cursor_->object != object || cursor_->property != property) return false;
            ++cursor_;
            return true;
        }
        [[gnu::always_inline]] void note(ZObject *object, int property) {
            if (!countExpected(object, property)) noteOther(object, property);
        }
        // A read off the expected sequence: read again, or new (from here on every read is noted).
        [[gnu::noinline]] void noteOther(ZObject *object, int property) {
            if (following_) {
                if (contains(object, property)) return; // read again: still the same sequence
                materialize();
            }
            const Read key{object, property};
            if (std::find(begin(), end(), key) != end()) return;
            append(key);
        }

    private:
        bool expecting() const noexcept { return expected_ && *version_ == seenVersion_; }
        void append(const Read &key) { list_.push_back(key); }
        ZSmallVector<Read, 8> list_;
        const ZSmallVector<Binding::Dep> *expected_ = nullptr;
        const uint32_t *version_ = nullptr;
        uint32_t seenVersion_ = 0;
        // While following: the expected reads [first_, last_), those before cursor_ matched so far.
        // The list does not change meanwhile (whoever changes it calls materialize() first).
        const Binding::Dep *first_ = nullptr;
        const Binding::Dep *cursor_ = nullptr;
        const Binding::Dep *last_ = nullptr;
        bool following_ = false; // only counted so far (the reads are the expected ones)
    };
    Reads reads;
    void noteRead(ZObject *object, int property) { reads.note(object, property); }
    int instructionPointer = -1;
    bool undefinedResult = false;
    // The binding's value was undefined: its target goes back to its default.
    bool resetTarget = false;
};

} // namespace ZDekPrivate
