// Readable dump of a syntax tree, for tests and `dekc --ast`. Expressions print fully
// parenthesised in prefix form, e.g. `a + b * c` as `(+ a (* b c))`.
#pragma once

#include <string>

#include "ze/dek/compiler/ast.h"

namespace ze::dek::compiler {

struct PrintOptions {
    bool locations = true; // append "@line:col" to documents, objects, members and values
};

std::string printDocument(const Document &doc, const PrintOptions &options = {});
std::string printObject(const Object &object, const PrintOptions &options = {});
std::string printMember(const Member &member, const PrintOptions &options = {});
std::string printExpression(const Expr &expr);
std::string printStatement(const Stmt &stmt);

} // namespace ze::dek::compiler
