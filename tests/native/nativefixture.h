// A document compiled for the native tests: its unit, the binding table generated for it and
// the functions left to the interpreter, with the reasons.
#pragma once

#include "ze/dek/zdekaot.h"

#include <cstddef>

struct NativeFixture {
    const char *name;
    const unsigned char *unit;
    size_t size;
    const ZDekPrivate::AOTBindingEntry *table;
    const char *interpreted;
};
