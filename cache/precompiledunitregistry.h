// The registry of the module's precompiled documents and the unit-cache hook the engine asks.
#pragma once

#include "ze/dek/zdekaot.h"
#include "ze/zstring.h"
#include "ze/zurl.h"

#include <vector>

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
    // The documents by the hash of their path, fixed once built: a lookup hashes its path once
    // and compares a path only where the hashes agree (a hash map's bucket walk hashes the keys
    // it passes again).
    struct Entry {
        size_t hash;
        ZString path;
        const PrecompiledUnit *unit;
    };
    static size_t hashOf(const ZString &path) noexcept { return zHash(path, 0x5eed0571); }
    std::vector<Entry> units_;
};

// Binding-table release: drops the argument-type lists' shared headers, last element first.
void releaseBindingTable(const AOTBindingEntry *table);
