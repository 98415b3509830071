// Writes a small valid unit (a Box with constant and script bindings) as the fuzz seed.
#include "ze/dek/unit/unitbuilder.h"

#include <cstdio>

// Builds a one-object unit in memory and opens the output path only once the build succeeded, so a
// failed build leaves an existing file untouched.
int main(int argc, char **argv) {
    if (argc != 2) return 2;
    ZDekUnitBuilder b;
    b.addImport(b.string("Test"), 0, dek::unit::makeLocation(1, 1));
    uint32_t root = b.addObject(b.string("Box"), dek::unit::makeLocation(2, 1));
    b.addNumber(root, b.string("padding"), 4, 0, 0);
    // `Math.max(padding, 2)`: with the padding of 4 above it gives 4.
    uint32_t f = b.addFunction("width", dek::unit::makeLocation(3, 1));
    b.function(f).emitLoadContext("Math");
    b.function(f).emitLoadContext("padding");
    b.function(f).emitLoadInt8(2);
    b.function(f).emitCallMember("max", 2);
    b.function(f).emitReturn();
    b.addScript(root, b.string("width"), f, 0, 0);
    ZDekBuildResult r = b.build();
    if (!r.ok()) return 1;
    FILE *out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    std::fwrite(r.bytes.data(), 1, r.bytes.size(), out);
    // Closing flushes buffered bytes, so a failure there must reach the exit status.
    return std::fclose(out) == 0 ? 0 : 1;
}
