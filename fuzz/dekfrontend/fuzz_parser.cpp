// Arbitrary bytes through the document front end: it must answer with a tree or a diagnostic,
// never crash, hang or read out of bounds. A tree is printed too, so the printer is exercised
// on every shape the parser accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ze/dek/compiler/astprinter.h"
#include "ze/dek/compiler/parser.h"

using namespace ze::dek::compiler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view source(reinterpret_cast<const char *>(data), size);
    const ParseResult doc = parseDocument(source, "fuzz.dek");
    if (doc.ok() == !doc.diagnostics.empty()) std::abort(); // exactly one of the two answers
    if (doc.ok()) (void)printDocument(*doc.document);
    const ExpressionResult expr = parseExpression(source);
    if (expr.ok() == !expr.diagnostics.empty()) std::abort();
    if (expr.ok()) (void)printExpression(*expr.expr);
    return 0;
}
