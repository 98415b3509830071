// Everything the library acquires at load, in one translation unit so that the order is the
// order of the definitions below (not the link order). Each object releases what it acquired in
// its destructor; exit runs them in the opposite order.
//
// Load order:
//   1. the image bundle, 2. the document-source bundle,
//   3. the binding-table releases, registered for exit in reverse document order,
//   4. the precompiled-unit registry, which registers the unit-cache hook,
//   5. the module-definition bundle,
//   6. the module-registration object.
#include "registration.h"

#include "ze/dek/zdekregistration.h"

namespace {
// 6. Ties the module URI to its registration function.
const ZDekModuleRegistration moduleRegistration(OstelModuleUri, &dek_register_types_ZeTavo_Controls_Ostel);
} // namespace
