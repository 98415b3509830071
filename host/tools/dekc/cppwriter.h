// The C++ source of one compiled document, as the plugin links it.
#pragma once

#include "ze/dek/compiler/compile.h"

#include <string>

// Defines ostelPrecompiled_<name> (unit bytes, binding table, null) and
// ostelReleaseBindingTable_<name>(). The binding table holds the entries of the functions with
// native code, then the terminator; native code generation plugs in at the marked seam.
std::string dekcDocumentSource(const std::string &name, const ze::dek::compiler::CompiledDocument &doc);
