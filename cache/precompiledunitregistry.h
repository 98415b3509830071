// The registry of the module's precompiled documents and the unit-cache hook the engine asks.
#pragma once

#include "ze/dek/zdekaot.h"
#include "ze/zstring.h"
#include "ze/zurl.h"

#include <unordered_map>

using ZDekPrivate::AOTBindingEntry;
using ZDekPrivate::PrecompiledUnit;

// The unit-cache hook: the record of the document at `url` ("zrc:" + the module's resource
// directory + the file name), or null for every other URL.
const PrecompiledUnit *findPrecompiledUnit(const ZUrl &url);

class PrecompiledUnitRegistry {
public:
    enum State : int { NotBuilt = 0, Built = -1, Destroyed = -2 };

    // The registry, built on first use (under the one-time guard); null once it was destroyed.
    static PrecompiledUnitRegistry *instance();
    static State state();

    const PrecompiledUnit *find(const ZString &path) const;
    bool isEmpty() const { return units_.empty(); }
    size_t size() const { return units_.size(); }

    ~PrecompiledUnitRegistry();
    PrecompiledUnitRegistry(const PrecompiledUnitRegistry &) = delete;
    PrecompiledUnitRegistry &operator=(const PrecompiledUnitRegistry &) = delete;

private:
    PrecompiledUnitRegistry();
    struct KeyHash {
        size_t seed;
        size_t operator()(const ZString &key) const noexcept { return zHash(key, seed); }
    };
    std::unordered_map<ZString, const PrecompiledUnit *, KeyHash> units_;
};

// Binding-table release: drops the argument-type lists' shared headers, last element first.
void releaseBindingTable(const AOTBindingEntry *table);
