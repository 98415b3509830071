#include "precompiledunitregistry.h"

#include "ostel_documents.h"

#include "ze/dek/zdekregistration.h"
#include "ze/zconfig.h"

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

PrecompiledUnitRegistry::PrecompiledUnitRegistry() : units_(0, KeyHash{size_t(0x5eed0571)}) {
    size_t count = 0;
    const DocumentEntry *entries = documentEntries(&count);
    for (size_t i = 0; i < count; ++i) units_.insert_or_assign(entries[i].path, entries[i].unit);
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
    auto it = units_.find(path);
    return it == units_.end() ? nullptr : it->second;
}

const PrecompiledUnit *findPrecompiledUnit(const ZUrl &url) {
    const ZString scheme = url.scheme();
    if (scheme.size() != 3 || !ZePrivate::equalStrings(scheme.view(), u"zrc")) return nullptr;
    ZString path = ZDir::cleanPath(url.path(ZUrl::FullyDecoded));
    if (path.isEmpty()) return nullptr;
    if (!path.startsWith(u"/")) path.insert(0, ZStringLiteral("/"));
    PrecompiledUnitRegistry *registry = PrecompiledUnitRegistry::instance();
    return registry ? registry->find(path) : nullptr;
}

void releaseBindingTable(const AOTBindingEntry *table) {
    size_t last = 0;
    while (table[last].functionPtr) ++last;
    for (size_t i = last + 1; i-- > 0;) {
        ZDekPrivate::ZArrayDataHeader *d = table[i].argumentTypes.d;
        if (d && d->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(d);
    }
}
