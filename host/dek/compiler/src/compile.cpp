#include "ze/dek/compiler/compile.h"

namespace ze::dek::compiler {

CompileResult compileDocument(std::string_view, const CompileOptions &options) {
    CompileResult r;
    r.diagnostics.push_back({options.fileName, {1, 1}, "the document compiler is not available yet"});
    return r;
}

} // namespace ze::dek::compiler
