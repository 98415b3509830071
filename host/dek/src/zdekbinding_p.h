// Live bindings, the engine's record of each object it watches, and an evaluation in progress.
// Private to libZe6Dek.
#pragma once

#include "zdekdocument_p.h"

#include "ze/dek/zdekengine.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZDekPrivate {

struct WatchedObject;

struct Binding {
    uint64_t id = 0;
    ZObject *target = nullptr;
    int property = -1;
    std::string field; // a field of a value-type property (font.pixelSize)
    std::shared_ptr<Document> document;
    uint32_t function = 0;
    uint32_t location = 0;
    std::shared_ptr<Context> context;
    ZObject *scope = nullptr;
    // What the last evaluation read, each pair once, in the order it read them: the next
    // evaluation checks its reads against this sequence instead of searching. `record` (and
    // `object`) are null once the object is gone; `link` is this dependency's place among the
    // readers of that record.
    struct Dep {
        ZObject *object = nullptr;
        int property = -1;
        WatchedObject *record = nullptr;
        uint32_t link = 0; // index in the record's readers
    };
    std::vector<Dep> deps;
    uint32_t depsVersion = 0; // bumped on every change of deps
    ZVariant lastWritten;
    // Waiting in the engine's queue, and the bindings whose writes put it there (sorted ids).
    bool queued = false;
    std::vector<uint64_t> causes;
    bool dead = false;
};

// The engine's bookkeeping of one object it watches, kept in the object's own data: its
// bindings, the bindings it is the scope of, who reads which of its properties, how each
// property got its value and its attached objects. Every lookup by object is O(1).
struct WatchedObject {
    ZObject *object = nullptr;
    size_t slot = 0;                // its place in the engine's list of records
    std::vector<Binding *> bindings; // bindings whose target is this object
    std::vector<Binding *> scoped;   // bindings of other targets whose scope is this object
    // Who reads which property: one flat list (no list per property to allocate), and a mask
    // of the properties read (by index modulo 64) so that a change nobody reads ends at once.
    struct Reader {
        Binding *binding;
        uint32_t dep; // index in binding->deps
        int property;
    };
    std::vector<Reader> readers;
    uint64_t readMask = 0; // bits are set as readers come, never cleared: a hint, not a count
    static uint64_t maskBit(int property) { return uint64_t(1) << (unsigned(property) & 63u); }
    bool mayBeRead(int property) const { return readMask & maskBit(property); }
    std::vector<uint8_t> sources; // ZDekEngine::ValueSource by property index (Default past the end)
    std::vector<std::pair<const ZDekElementType *, ZObject *>> attached;
    ZObject *attachedTo = nullptr; // for an attached object: its attachee

    Binding *binding(int property, const std::string &field) const {
        for (Binding *b : bindings)
            if (b->property == property && b->field == field) return b;
        return nullptr;
    }
    Binding *plainBinding(int property) const {
        for (Binding *b : bindings)
            if (b->property == property && b->field.empty()) return b;
        return nullptr;
    }
    void setSource(int property, ZDekEngine::ValueSource value) {
        if (property < 0) return;
        if (sources.size() <= size_t(property)) {
            if (value == ZDekEngine::Default) return; // past the end reads Default already
            // Room for every property of the object at once (one byte each) rather than growing
            // write by write.
            const int count = object->metaObject()->propertyCount();
            sources.resize(std::max(size_t(property) + 1, size_t(std::max(count, 0))));
        }
        sources[size_t(property)] = uint8_t(value);
    }
    ZDekEngine::ValueSource source(int property) const {
        return property >= 0 && size_t(property) < sources.size() ? ZDekEngine::ValueSource(sources[size_t(property)])
                                                                   : ZDekEngine::Default;
    }
};

// One evaluation in progress: what it read, where it is.
struct Evaluation {
    Evaluation *outer = nullptr; // the evaluation this one runs inside
    Binding *binding = nullptr;
    Document *document = nullptr;
    Context *context = nullptr;
    ZObject *scope = nullptr;
    // What it read, each pair once, in first-read order: a binding reads a handful of properties,
    // so a short list beats a tree here, and the usual handful lives in the evaluation itself (an
    // evaluation allocates nothing for its reads unless it reads more).
    class Reads {
    public:
        using Read = std::pair<ZObject *, int>;
        Reads() = default;
        Reads(const Reads &) = delete; // data_ may point into the object itself
        Reads &operator=(const Reads &) = delete;
        const Read *begin() const noexcept { return data_; }
        const Read *end() const noexcept { return data_ + size_; }
        size_t size() const noexcept { return size_; }
        // The reads of the binding's last evaluation, in order: while this one reads the same
        // sequence, each read is known to be new without a search. `version` counts the changes
        // of `previous`: a change while this evaluation runs (a nested evaluation of the same
        // binding, a destroyed object) ends the comparison.
        void expect(const std::vector<Binding::Dep> &previous, const uint32_t &version) noexcept {
            expected_ = &previous;
            version_ = &version;
            seenVersion_ = version;
        }
        // Whether every read so far, and nothing else, matched the expected sequence.
        bool matchedExpected() const noexcept {
            return expecting() && matched_ == expected_->size() && size_ == matched_;
        }
        // An object read so far was destroyed: its reads go, and the expected order no longer holds.
        void forget(const ZObject *object) noexcept {
            size_ = size_t(std::remove_if(data_, data_ + size_, [&](const Read &r) { return r.first == object; }) - data_);
            expected_ = nullptr;
        }
        void note(ZObject *object, int property) {
            const Read key{object, property};
            if (matched_ == size_ && expecting() && size_ < expected_->size() && (*expected_)[size_].object == object &&
                (*expected_)[size_].property == property) {
                ++matched_;
                append(key);
                return;
            }
            if (std::find(begin(), end(), key) != end()) return;
            append(key);
        }

    private:
        bool expecting() const noexcept { return expected_ && *version_ == seenVersion_; }
        void append(const Read &key) {
            if (size_ == capacity_) grow();
            data_[size_++] = key;
        }
        // Past the inline room: double it on the heap.
        [[gnu::noinline]] void grow() {
            std::vector<Read> grown(capacity_ * 2);
            std::copy(begin(), end(), grown.begin());
            heap_ = std::move(grown);
            data_ = heap_.data();
            capacity_ = heap_.size();
        }
        static constexpr size_t kInline = 8;
        Read inline_[kInline];
        Read *data_ = inline_;
        size_t size_ = 0;
        size_t capacity_ = kInline;
        std::vector<Read> heap_;
        const std::vector<Binding::Dep> *expected_ = nullptr;
        const uint32_t *version_ = nullptr;
        uint32_t seenVersion_ = 0;
        size_t matched_ = 0; // leading reads equal to the expected ones
    };
    Reads reads;
    void noteRead(ZObject *object, int property) { reads.note(object, property); }
    int instructionPointer = -1;
    bool undefinedResult = false;
    // The binding's value was undefined: its target goes back to its default.
    bool resetTarget = false;
};

} // namespace ZDekPrivate
