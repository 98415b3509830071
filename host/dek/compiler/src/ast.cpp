/*
 * Out-of-line parts of the syntax tree: taking expressions apart, walking chains of binary
 * operators, operator spellings, and the questions a binding or document answers about itself.
 * Both the destructor and leftChain use loops, so a long run such as `a + b + c + ...` costs no
 * stack depth. The operator texts are expanded from operators.def, and the three path functions of
 * a binding are slices of one list of names.
 */
#include "ze/dek/compiler/ast.h"

#include "ze/dek/compiler/parser.h"

namespace ze::dek::compiler {

namespace {
// Joins names [from, to) with dots; `to` is clamped to the list, and an empty range gives an empty
// string.
std::string join(const std::vector<Name> &names, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < names.size(); ++i) {
        if (i > from) out += '.';
        out += names[i].text;
    }
    return out;
}
} // namespace

Expr::~Expr() {
    // Operands with operands of their own are taken apart here, one at a time, so that each
    // node is destroyed without children that need destroying.
    std::vector<ExprPtr> pending;
    auto detach = [&](Expr &e) {
        for (ExprPtr &op : e.operands)
            if (op && !op->operands.empty()) pending.push_back(std::move(op));
    };
    detach(*this);
    while (!pending.empty()) {
        // Moved into a local before the pop because detach may push to `pending`. When `e` goes
        // out of scope only leaf operands are left in it, so its own destructor finds nothing to
        // detach.
        ExprPtr e = std::move(pending.back());
        pending.pop_back();
        detach(*e);
    }
}

// Outermost operator first: `a + b + c` gives the `+ c` node, then the `+ b` node. Empty when `e`
// is not binary.
std::vector<const Expr *> leftChain(const Expr &e) {
    std::vector<const Expr *> chain;
    for (const Expr *link = &e; link->kind == ExprKind::Binary && !link->operands.empty();
         link = link->operands[0].get())
        chain.push_back(link);
    return chain;
}

const char *unaryOpText(UnaryOp op) {
    switch (op) {
#define UNARY_OPERATOR(name, text, token, instruction, operands, spelling) \
    case UnaryOp::name: return text;
#include "ze/dek/unit/operators.def"
    }
    return "?";
}

const char *binaryOpText(BinaryOp op) {
    switch (op) {
#define BINARY_OPERATOR(name, text, token, precedence, instruction, operands, spelling) \
    case BinaryOp::name: return text;
#define LOGICAL_OPERATOR(name, text, token, precedence, jump) \
    case BinaryOp::name: return text;
#include "ze/dek/unit/operators.def"
    }
    return "?";
}

// attachedPrefix counts the leading names that form the attached type. For `T.ScrollBar.vertical`
// with a prefix of 2, attachedTypeName is "T.ScrollBar" and propertyPath is "vertical". The prefix
// is tested first, so such a path is never taken for a group.
TargetKind Binding::targetKind() const {
    if (attachedPrefix > 0) return TargetKind::Attached;
    return path.size() > 1 ? TargetKind::Group : TargetKind::Plain;
}

std::string Binding::attachedTypeName() const { return join(path, 0, attachedPrefix); }
std::string Binding::propertyPath() const { return join(path, attachedPrefix, path.size()); }
std::string Binding::fullPath() const { return join(path, 0, path.size()); }

bool Document::isSingleton() const {
    for (const Pragma &p : pragmas)
        if (p.name == "Singleton") return true;
    return false;
}

bool Document::componentsBound() const {
    bool bound = false;
    for (const Pragma &p : pragmas) // the last one written wins
        if (p.name == "ComponentBehavior" && !p.values.empty()) bound = p.values.front() == "Bound";
    return bound;
}

std::string Diagnostic::format() const {
    std::string out;
    if (!file.empty()) out += file + ":";
    out += std::to_string(loc.line) + ":" + std::to_string(loc.column) + ": " + message;
    return out;
}

} // namespace ze::dek::compiler
