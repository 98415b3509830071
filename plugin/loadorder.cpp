// Everything the library acquires at load, in one translation unit so that the order is the
// order of the definitions below (not the link order). Each object releases what it acquired in
// its destructor, or registers its release for exit; exit runs them in the opposite order.
//
// Load order:
//   1. the image bundle, 2. the document-source bundle,
//   3. the binding-table releases, registered for exit in reverse document order,
//   4. the precompiled-unit registry, which registers the unit-cache hook,
//   5. the module-definition bundle,
//   6. the module-registration object.
#include "registration.h"

#include "ostel_documents.h"
#include "precompiledunitregistry.h"

#include "DocumentSourceBundleResources.h"
#include "ImageBundleResources.h"
#include "ModuleDefinitionBundleResources.h"

#include "ze/dek/zdekregistration.h"

#include <cstdlib>

namespace {
// 1, 2.
const ImageBundleResources imageBundle;
const DocumentSourceBundleResources documentSourceBundle;

// 3. Reverse document order here makes the releases run in document order at exit.
struct BindingTableReleases {
    BindingTableReleases() {
        using Release = void (*)();
        static const Release releases[] = {
#define ZE_OSTEL_DOCUMENT(Name) &ZE_OSTEL_RELEASE_BINDING_TABLE(Name),
#include "ostel_documents.def"
#undef ZE_OSTEL_DOCUMENT
            nullptr,
        };
        for (size_t i = sizeof(releases) / sizeof(releases[0]) - 1; i-- > 0;) std::atexit(releases[i]);
    }
};
const BindingTableReleases bindingTableReleases;

// 4. Built now, before anything can ask the hook; destroyed (hook unregistered) at exit.
struct RegistryInitializer {
    RegistryInitializer() {
        if (PrecompiledUnitRegistry::state() != PrecompiledUnitRegistry::Destroyed) PrecompiledUnitRegistry::instance();
    }
};
const RegistryInitializer registryInitializer;

// 5.
const ModuleDefinitionBundleResources moduleDefinitionBundle;

// 6. Ties the module URI to its registration function.
const ZDekModuleRegistration moduleRegistration(OstelModuleUri, &dek_register_types_ZeTavo_Controls_Ostel);
} // namespace
