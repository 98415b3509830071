// Imports the style module with tracing on, then exits normally: the trace shows what the library
// registered at load and, in order, what its exit-time destructors released.
#include "ze/dek/zdekmodule.h"
#include "ze/zconfig.h"
#include "ze/zresource.h"
#include "ze/ztrace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
void printTrace(const char *category, const char *event, const char *detail) {
    std::printf("%s %s %s\n", category, event, detail);
    std::fflush(stdout);
}
// Runs after the library's exit-time destructors (registered before the library loads).
void afterLibraryExit() {
    std::printf("after exit: dekdir %s, Control.dek %s, images %s\n",
                zResourceExists(ZE_OSTEL_RESOURCE_DIR "/dekdir") ? "served" : "gone",
                zResourceExists(ZE_OSTEL_RESOURCE_DIR "/Control.dek") ? "served" : "gone",
                zResourceExists(ZE_OSTEL_RESOURCE_DIR "/images/check.png") ? "served" : "gone");
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    zSetTraceHook(&printTrace);
    std::atexit(&afterLibraryExit);
    zAddImportPath(argv[1]);
    std::string error;
    if (!zImportModule("ZeTavo.Controls.Ostel", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("loaded\n");
    return 0;
}
