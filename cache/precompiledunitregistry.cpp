#include "precompiledunitregistry.h"

#include "ostel_documents.h"

#include "ze/dek/zdekregistration.h"
#include "ze/zconfig.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> registryState{PrecompiledUnitRegistry::NotBuilt};

// One entry per document, in document order: the static path key and the record.
struct DocumentEntry {
    ZString path;
    const PrecompiledUnit *unit;
};

#define ZE_OSTEL_DOCUMENT(Name) {ZStringLiteral(ZE_OSTEL_RESOURCE_DIR "/" #Name ".dek"), &ZE_OSTEL_PRECOMPILED(Name)},
const DocumentEntry *documentEntries(size_t *count) {
    static const DocumentEntry entries[] = {
#include "ostel_documents.def"
        {ZString(), nullptr}, // keeps the array non-empty while no document is compiled
    };
    *count = sizeof(entries) / sizeof(entries[0]) - 1;
    return entries;
}
#undef ZE_OSTEL_DOCUMENT
} // namespace

PrecompiledUnitRegistry::PrecompiledUnitRegistry() {
    size_t count = 0;
    const DocumentEntry *entries = documentEntries(&count);
    units_.reserve(count);
    for (size_t i = 0; i < count; ++i) units_.push_back({hashOf(entries[i].path), entries[i].path, entries[i].unit});
    // Stable: of a path given twice, find() answers the later record.
    std::stable_sort(units_.begin(), units_.end(), [](const Entry &a, const Entry &b) { return a.hash < b.hash; });
    // The hook goes in only once every document is in the map.
    ZDekPrivate::RegisterUnitCacheHook hook{0, &findPrecompiledUnit};
    ZDekPrivate::dekregister(ZDekPrivate::CompilationUnitCacheHookRegistration, &hook);
    registryState.store(Built);
}

PrecompiledUnitRegistry::~PrecompiledUnitRegistry() {
    ZDekPrivate::dekunregister(ZDekPrivate::CompilationUnitCacheHookRegistration,
                               reinterpret_cast<void *>(&findPrecompiledUnit));
    units_.clear();
    registryState.store(Destroyed);
}

PrecompiledUnitRegistry *PrecompiledUnitRegistry::instance() {
    if (registryState.load() == Destroyed) return nullptr;
    static PrecompiledUnitRegistry registry; // destruction registered for exit when built
    return registryState.load() == Destroyed ? nullptr : &registry;
}

PrecompiledUnitRegistry::State PrecompiledUnitRegistry::state() { return State(registryState.load()); }

const PrecompiledUnit *PrecompiledUnitRegistry::find(const ZString &path) const {
    if (units_.empty()) return nullptr;
    const size_t hash = hashOf(path);
    auto it = std::lower_bound(units_.begin(), units_.end(), hash,
                               [](const Entry &e, size_t h) { return e.hash < h; });
    const PrecompiledUnit *found = nullptr;
    for (; it != units_.end() && it->hash == hash; ++it)
        if (it->path == path) found = it->unit;
    return found;
}

const PrecompiledUnit *findPrecompiledUnit(const ZUrl &url) {
    const ZString scheme = url.scheme();
    if (scheme.size() != 3 || !ZePrivate::equalStrings(scheme.view(), u"zrc")) return nullptr;
    PrecompiledUnitRegistry *registry = PrecompiledUnitRegistry::instance();
    if (!registry) return nullptr;
    // Every key is an absolute, clean path without escapes: a URL that names a document just so
    // (as the engine's do) is found without decoding or cleaning, which would change nothing.
    const ZString encoded = url.path(ZUrl::FullyEncoded);
    if (const PrecompiledUnit *unit = registry->find(encoded)) return unit;
    ZString path = ZDir::cleanPath(url.path(ZUrl::FullyDecoded));
    if (path.isEmpty()) return nullptr;
    if (!path.startsWith(u"/")) path.insert(0, ZStringLiteral("/"));
    // Decoding and cleaning hand the same string back when they change nothing: the miss stands.
    if (path.data() == encoded.data() && path.size() == encoded.size()) return nullptr;
    return registry->find(path);
}

void releaseBindingTable(const AOTBindingEntry *table) {
    size_t last = 0;
    while (table[last].functionPtr) ++last;
    for (size_t i = last + 1; i-- > 0;) {
        ZDekPrivate::ZArrayDataHeader *d = table[i].argumentTypes.d;
        if (d && d->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(d);
    }
}
