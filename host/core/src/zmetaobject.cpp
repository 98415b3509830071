/*
 * Answers questions about a class from its declarations: property indexes, enums, methods,
 * ancestry and which properties change together. Most lookups walk from the class toward the root,
 * so the nearest class wins. Property names go through an Index instead, which the first call to
 * index() builds and publishes through atomics; building it also checks the declarations and
 * aborts the process on a conflict. propertyAndDependents adds one list per property on demand,
 * for ZObject::notifyPropertyChanged to walk. The Index points into d_, so the declarations must
 * not change once it exists.
 */
#include "ze/zmetaobject.h"

#include "ze/zobject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

struct ZMetaObject::Index {
    std::vector<const ZMetaPropertyDecl *> properties; // by absolute index
    std::vector<const ZMetaObject *> owners;           // the declaring class, by absolute index
    Flat flat;                                         // views of the two above
    std::unordered_map<std::string_view, int> byName;  // the most derived declaration of each name
    std::vector<int> computed; // the properties whose getters name others (dependsOn), ascending
    // Filled per property on its first change; guarded by `mutex` (readers of a filled entry
    // find it through `ready`).
    std::vector<std::vector<int>> dependents;
    std::unique_ptr<std::atomic<bool>[]> ready;
    std::mutex mutex;
};

// Moves enum values away from their declared numbers when ZE_TEST_UNUSUAL_ENUM_VALUES is set,
// which is read once, on the first call. A plain 3 becomes 1003 and a flag 0x4 becomes 0x40. A
// flag with any of the top five bits set is kept, since the shift would leave the positive int
// range.
void zApplyTestEnumValues(std::vector<ZMetaEnumKey> &keys, bool isFlag) {
    static const bool unusual = std::getenv("ZE_TEST_UNUSUAL_ENUM_VALUES") != nullptr;
    if (!unusual) return;
    for (ZMetaEnumKey &k : keys) {
        if (!isFlag) k.value += 1000;
        else if ((unsigned(k.value) >> 27) == 0) k.value = int(unsigned(k.value) << 4);
    }
}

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
ZMetaObject::~ZMetaObject() = default;

namespace {
[[noreturn]] void refuse(const char *className, const char *what, const char *name) {
    std::fprintf(stderr, "ZMetaObject: class %s %s \"%s\"\n", className ? className : "?", what, name ? name : "");
    std::abort();
}
} // namespace

void ZClassDecl::checkUnique(const char *name) const {
    if (!name) return;
    auto same = [name](const ZMetaPropertyDecl &p) { return p.name && std::strcmp(p.name, name) == 0; };
    if (std::any_of(d_.properties.begin(), d_.properties.end(), same) ||
        std::any_of(d_.overrides.begin(), d_.overrides.end(), same))
        refuse(d_.className, "declares a second property named", name);
}

// Reads the declaration lists rather than the Index, so index() can call it on a base while
// building. Overrides are passed over: they share the index of the declaration they replace.
int ZMetaObject::declaredIndexOf(std::string_view name) const {
    for (const ZMetaObject *m = this; m; m = m->superClass())
        for (size_t i = 0; i < m->d_.properties.size(); ++i)
            if (m->d_.properties[i].name && name == m->d_.properties[i].name) return m->propertyOffset() + int(i);
    return -1;
}

const ZMetaObject::Index &ZMetaObject::index() const {
    if (const Index *ready = indexReady_.load(std::memory_order_acquire)) return *ready;
    std::call_once(indexOnce_, [this] {
        auto idx = std::make_unique<Index>();
        const int count = propertyCount();
        idx->properties.assign(size_t(count), nullptr);
        idx->owners.assign(size_t(count), nullptr);
        // From this class down to the root: the most derived computation of each index wins.
        for (const ZMetaObject *m = this; m; m = m->superClass()) {
            const ZMetaObject *base = m->superClass();
            for (const ZMetaPropertyDecl &o : m->d_.overrides) {
                // The search starts above m, so an override cannot match a property of its own
                // class.
                const int at = base ? base->declaredIndexOf(o.name) : -1;
                if (at < 0) refuse(m->className(), "overrides a property no base declares:", o.name);
                const ZMetaPropertyDecl *declared = base->property(at);
                // A base property of type ZVariant may be narrowed to any type; others must keep
                // theirs.
                if (declared->type != o.type && declared->type != ZMetaType::fromType<ZVariant>())
                    refuse(m->className(), "overrides with another type the property", o.name);
                // Filled only when empty, because the walk starts at the most derived class. If a
                // base declares width at 0 and this class overrides it, slot 0 takes the override
                // first and the base's own declaration later finds it taken; owners still records
                // the base.
                if (!idx->properties[size_t(at)]) idx->properties[size_t(at)] = &o;
            }
            for (size_t i = 0; i < m->d_.properties.size(); ++i) {
                const ZMetaPropertyDecl &p = m->d_.properties[i];
                if (p.name && base && base->declaredIndexOf(p.name) >= 0)
                    refuse(m->className(), "declares again (override it instead) the base property", p.name);
                const int absolute = m->propertyOffset() + int(i);
                if (absolute < count && !idx->properties[size_t(absolute)]) idx->properties[size_t(absolute)] = &p;
                if (absolute < count) idx->owners[size_t(absolute)] = m;
                // The key views the declaration's own characters, which must outlive the Index. An
                // unnamed property has a slot but cannot be found by name.
                if (p.name) idx->byName.emplace(p.name, absolute);
            }
        }
        // Tests the winning declaration, so an override's dependsOn replaces that of the property
        // it overrides.
        for (int i = 0; i < count; ++i)
            if (idx->properties[size_t(i)] && !idx->properties[size_t(i)]->dependsOn.empty()) idx->computed.push_back(i);
        idx->dependents.resize(size_t(count));
        idx->ready = std::make_unique<std::atomic<bool>[]>(size_t(count));
        idx->flat = Flat{idx->properties.data(), idx->owners.data(), unsigned(count)};
        index_ = std::move(idx);
        // Stored with release once the Index is complete, so a reader whose acquire load sees the
        // pointer also sees the filled vectors.
        indexReady_.store(index_.get(), std::memory_order_release);
        flat_.store(&index_->flat, std::memory_order_release);
    });
    return *index_;
}

// The list starts with the property itself. It is worked out once under the mutex and then left
// alone, so the returned reference stays good. An index out of range gives an empty list, which
// notifyPropertyChanged takes as the property alone.
const std::vector<int> &ZMetaObject::propertyAndDependents(int index) const {
    static const std::vector<int> none;
    const Index &idx = this->index();
    if (index < 0 || size_t(index) >= idx.properties.size()) return none;
    auto &ready = idx.ready[size_t(index)];
    auto &list = const_cast<Index &>(idx).dependents[size_t(index)];
    if (ready.load(std::memory_order_acquire)) return list;
    std::lock_guard lock(const_cast<Index &>(idx).mutex);
    if (ready.load(std::memory_order_relaxed)) return list;
    // Breadth first from the property: each property whose getter names one already reached.
    std::vector<int> changed{index};
    // The list grows while it is walked and doubles as the visited set, so a cycle of dependsOn
    // names ends. With first at 0, full at 1 naming first and label at 2 naming full, the pass for
    // 0 adds 1 and the pass for 1 adds 2.
    for (size_t k = 0; k < changed.size(); ++k) {
        const ZMetaPropertyDecl *source = idx.properties[size_t(changed[k])];
        if (!source || !source->name) continue;
        for (int i : idx.computed) {
            const ZMetaPropertyDecl *decl = idx.properties[size_t(i)];
            if (std::find(changed.begin(), changed.end(), i) != changed.end()) continue;
            for (const char *dep : decl->dependsOn)
                if (dep && std::strcmp(dep, source->name) == 0) {
                    changed.push_back(i);
                    break;
                }
        }
    }
    list = std::move(changed);
    ready.store(true, std::memory_order_release);
    return list;
}

// A negative value means not worked out yet. Threads that race here compute the same number, so
// relaxed order is enough.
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

const ZMetaObject::Flat &ZMetaObject::buildFlat() const { return index().flat; }

int ZMetaObject::indexOfProperty(std::string_view name) const {
    const Index &idx = this->index();
    auto it = idx.byName.find(name);
    return it == idx.byName.end() ? -1 : it->second;
}

const ZMetaEnum *ZMetaObject::findEnum(std::string_view name) const {
    for (const ZMetaObject *m = this; m; m = m->superClass())
        for (const ZMetaEnum &e : m->d_.enums)
            if (name == e.name) return &e;
    return nullptr;
}

// An enumName without a dot is looked up from the property's owner. One with dots splits at the
// last, so Text.Align asks the type registered as Text for its enum Align; an unknown type has no
// meta-object and gives null.
const ZMetaEnum *ZMetaObject::propertyEnum(int index) const {
    const ZMetaPropertyDecl *decl = property(index);
    if (!decl || !decl->enumName) return nullptr;
    std::string_view name = decl->enumName;
    size_t dot = name.rfind('.');
    const ZMetaObject *owner = dot == std::string_view::npos ? propertyOwner(index)
                                                             : ZMetaType::fromName(name.substr(0, dot)).metaObject();
    return owner ? owner->findEnum(dot == std::string_view::npos ? name : name.substr(dot + 1)) : nullptr;
}

const ZMetaMethodDecl *ZMetaObject::findMethod(std::string_view name) const {
    for (const ZMetaObject *m = this; m; m = m->superClass())
        for (const ZMetaMethodDecl &decl : m->d_.methods)
            if (name == decl.name) return &decl;
    return nullptr;
}

// A class inherits itself, and a null base gives false.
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
