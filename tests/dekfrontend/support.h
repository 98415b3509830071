// Helpers shared by the front-end tests.
#pragma once

#include <string>

#include "casenames.h"

#include "ze/dek/compiler/astprinter.h"
#include "ze/dek/compiler/parser.h"

namespace ze::dek::compiler::test {

// Parses `members` as the body of an `Item` root and prints the root's members without
// locations, or the first diagnostic prefixed with "error ".
inline std::string printMembers(const std::string &members, const std::string &header = "") {
    const ParseResult r = parseDocument(header + "Item {\n" + members + "\n}\n");
    if (!r.ok()) return "error " + r.diagnostics.front().format();
    std::string out = printObject(*r.document->root, PrintOptions{false});
    out.erase(0, out.find('\n') + 1); // the root's own line
    std::string trimmed; // members are indented by one level under the root
    size_t pos = 0;
    while (pos < out.size()) {
        size_t nl = out.find('\n', pos);
        std::string line = out.substr(pos, nl - pos);
        trimmed += line.substr(line.compare(0, 2, "  ") == 0 ? 2 : 0) + "\n";
        pos = nl + 1;
    }
    return trimmed;
}

// The first diagnostic as "line:col: message", or "ok".
inline std::string firstError(const std::string &source) {
    const ParseResult r = parseDocument(source);
    if (r.ok()) return "ok";
    return r.diagnostics.front().format();
}

} // namespace ze::dek::compiler::test
