// The host's meta-objects as the document compiler's type database: the host libraries linked
// into the process, and implementation modules imported from the import paths on first use.
#pragma once

#include "ze/dek/compiler/typedatabase.h"

// One per process; what compileDocument() is given to compile against the host's own types.
const ze::dek::compiler::TypeDatabase &zDekHostTypes();
