// Front end entry points: source text in, syntax tree or diagnostics out. Nothing here throws;
// every input, however malformed, ends in either a document or at least one diagnostic.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ze/dek/compiler/ast.h"

namespace ze::dek::compiler {

struct Diagnostic {
    std::string file;
    Location loc;
    std::string message;

    // "file:line:col: message" ("line:col: message" without a file name).
    std::string format() const;
};

// What a duplicate's diagnostic adds to name the first place: " (first <what> at line:column)".
inline std::string firstAt(const char *what, Location first) {
    return std::string(" (first ") + what + " at " + std::to_string(first.line) + ":" + std::to_string(first.column) + ")";
}

// Limits that keep hostile input from exhausting the stack or the address space.
inline constexpr unsigned kMaxNestingDepth = 256;
inline constexpr size_t kMaxSourceSize = size_t(64) << 20;

struct ParseResult {
    std::optional<Document> document;
    std::vector<Diagnostic> diagnostics;
    bool ok() const { return document.has_value(); }
};

struct ExpressionResult {
    ExprPtr expr;
    std::vector<Diagnostic> diagnostics;
    bool ok() const { return expr != nullptr; }
};

// Parses a whole document (UTF-8, an optional byte-order mark is skipped).
ParseResult parseDocument(std::string_view source, std::string_view fileName = {});

// Parses one expression that makes up the whole of `source` (tools and tests).
ExpressionResult parseExpression(std::string_view source, std::string_view fileName = {});

} // namespace ze::dek::compiler
