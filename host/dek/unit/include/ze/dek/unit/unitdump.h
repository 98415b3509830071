// A readable listing of a verified unit, for `dekc --dump`, tests and debugging.
#pragma once

#include "ze/dek/unit/unitreader.h"

#include <string>

// Header, tables, imports, objects with their properties and bindings, every function.
std::string dekDumpUnit(const ZDekUnitView &unit);
// One function: its record, line table and bytecode, one instruction per line with its
// offset, operands and the names its lookups resolve.
std::string dekDisassembleFunction(const ZDekUnitView &unit, uint32_t function);
