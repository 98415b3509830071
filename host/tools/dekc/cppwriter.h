// The C++ source of one compiled document, as the plugin links it.
#pragma once

#include "ze/dek/compiler/compile.h"
#include "ze/dek/compiler/nativegen.h"

#include <string>

// Defines <precompiledPrefix><name> (unit bytes, binding table, null) and
// <releaseBindingTablePrefix><name>(), with the prefixes of `names`. The binding table holds one
// entry per function with native code, in ascending function index, then the terminator; the
// native bodies and thunks come from `native`.
std::string dekcDocumentSource(const std::string &name, const ze::dek::compiler::CompiledDocument &doc,
                               const ze::dek::compiler::NativeCode &native,
                               const ze::dek::compiler::TargetNames &names);
