#include "ze/dek/compiler/astprinter.h"

#include "ze/zutf.h"

#include <cstdio>

namespace ze::dek::compiler {

namespace {

std::string loc(Location l) { return "@" + std::to_string(l.line) + ":" + std::to_string(l.column); }

// Holds the text of one dump. The print functions below each make a new one, since `out` is only
// ever appended to.
class Printer {
public:
    explicit Printer(const PrintOptions &o) : opt_(o) {}

    std::string out;

    void document(const Document &doc) {
        line(0, "document");
        for (const Import &i : doc.imports) {
            std::string s = "import ";
            // The quotes tell a directory import from a module import in the dump.
            s += i.kind == Import::Kind::Directory ? zJsonQuoted(i.uri) : i.uri;
            if (i.version) s += " " + std::to_string(i.version->first) + "." + std::to_string(i.version->second);
            if (!i.alias.empty()) s += " as " + i.alias;
            line(1, s + at(i.loc));
        }
        for (const Pragma &p : doc.pragmas) {
            std::string s = "pragma " + p.name;
            for (size_t k = 0; k < p.values.size(); ++k) s += (k ? ", " : ": ") + p.values[k];
            line(1, s + at(p.loc));
        }
        if (doc.root) object(1, *doc.root, "");
    }

    // `prefix` is whatever belongs before the type name on the same line, such as "child " or a
    // whole "name: " head. An object without a type name prints as "group". Members go one level
    // deeper.
    void object(int depth, const Object &o, const std::string &prefix) {
        std::string s = prefix + (o.typeName.empty() ? "group" : o.typeName) + at(o.loc);
        if (o.id) s += " id " + o.id->text + at(o.id->loc);
        line(depth, s);
        for (const Member &m : o.members) member(depth + 1, m);
    }

    // Tags come between the path and the location. With locations on, `border.width: 1` at 3:5
    // prints as "border.width [group] @3:5: number 1 @3:19".
    void member(int depth, const Member &m) {
        if (const auto *b = std::get_if<Binding>(&m)) {
            std::string s = b->fullPath();
            switch (b->targetKind()) {
            case TargetKind::Plain: break;
            case TargetKind::Group: s += " [group]"; break;
            case TargetKind::Attached: s += " [attached " + b->attachedTypeName() + "]"; break;
            }
            if (b->isSignalHandler) s += " [handler]";
            if (b->isOnAssignment) s += " [on]";
            value(depth, s + at(b->loc()) + ": ", b->value);
        } else if (const auto *c = std::get_if<Child>(&m)) {
            object(depth, *c->object, "child ");
        } else if (const auto *p = std::get_if<PropertyDecl>(&m)) {
            std::string s;
            if (p->isDefault) s += "default ";
            if (p->isRequired) s += "required ";
            if (p->isReadonly) s += "readonly ";
            s += "property " + (p->isList ? "list<" + p->typeName + ">" : p->typeName) + " " +
                 p->name.text + at(p->loc);
            // Without an initializer nothing else would emit the line, so the head is written as
            // it stands.
            if (p->initializer) value(depth, s + ": ", *p->initializer);
            else line(depth, s);
        } else if (const auto *ic = std::get_if<InlineComponent>(&m)) {
            object(depth, *ic->root, "component " + ic->name.text + at(ic->loc) + ": ");
        }
    }

    // Finishes the line begun by `head`. Object and Group ignore `where`, because object() prints
    // the object's own location.
    void value(int depth, const std::string &head, const Value &v) {
        const std::string where = at(v.loc);
        switch (v.kind) {
        case ValueKind::Number:
            line(depth, head + "number " + v.numberText + (v.numberIsReal ? " real" : "") + where);
            return;
        case ValueKind::Boolean:
            line(depth, head + "bool " + (v.boolean ? "true" : "false") + where);
            return;
        case ValueKind::String:
            line(depth, head + "string " + zJsonQuoted(v.string) + where);
            return;
        case ValueKind::Script:
            line(depth, head + "script " + printExpression(*v.expr) + where);
            return;
        case ValueKind::Block: {
            std::string s = head + "block {";
            // The whole block stays on one line: "block {}" when empty, otherwise "block { a; b
            // }".
            for (size_t k = 0; k < v.statements.size(); ++k)
                s += (k ? "; " : " ") + printStatement(*v.statements[k]);
            line(depth, s + (v.statements.empty() ? "}" : " }") + where);
            return;
        }
        case ValueKind::Object:
            object(depth, *v.object, head + "object ");
            return;
        case ValueKind::Group:
            object(depth, *v.object, head);
            // No "object " here: the missing type name already makes object() write "group".
            return;
        case ValueKind::List:
            line(depth, head + "list" + where);
            // Items are indented one level below the "list" line, in source order.
            for (const ListItem &item : v.items) object(depth + 1, *item.object, "item ");
            return;
        }
    }

private:
    // Brings its own leading space, so callers append it directly and nothing is left behind when
    // locations are off.
    std::string at(Location l) const { return opt_.locations ? " " + loc(l) : ""; }
    void line(int depth, const std::string &s) {
        out.append(size_t(depth) * 2, ' ');
        out += s;
        out += '\n';
    }
    PrintOptions opt_;
};

} // namespace

// The result ends with a line break, as do those of printObject and printMember; the latter two
// start at depth 0.
std::string printDocument(const Document &doc, const PrintOptions &options) {
    Printer p(options);
    p.document(doc);
    return p.out;
}

std::string printObject(const Object &object, const PrintOptions &options) {
    Printer p(options);
    p.object(0, object, "");
    return p.out;
}

std::string printMember(const Member &member, const PrintOptions &options) {
    Printer p(options);
    p.member(0, member);
    return p.out;
}

std::string printExpression(const Expr &e) {
    // Puts a space before each operand, so callers add none after the operator: a call `f(x)`
    // becomes "(call f x)". Operands are dereferenced unchecked and must not be null.
    auto ops = [&](size_t from) {
        std::string s;
        for (size_t k = from; k < e.operands.size(); ++k) s += " " + printExpression(*e.operands[k]);
        return s;
    };
    switch (e.kind) {
    case ExprKind::Number: return e.text;
    case ExprKind::String: return zJsonQuoted(e.text);
    case ExprKind::Boolean: return e.boolean ? "true" : "false";
    case ExprKind::Null: return "null";
    case ExprKind::Undefined: return "undefined";
    case ExprKind::Identifier: return e.text;
    // The member name is text rather than an operand, so it is added after the object: `a.b`
    // prints as "(. a b)".
    case ExprKind::Member: return "(." + ops(0) + " " + e.text + ")";
    case ExprKind::Subscript: return "([]" + ops(0) + ")";
    case ExprKind::Call: return "(call" + ops(0) + ")";
    case ExprKind::As: return "(as" + ops(0) + " " + e.text + ")";
    case ExprKind::Unary: return std::string("(") + unaryOpText(e.unaryOp) + ops(0) + ")";
    case ExprKind::Binary: {
        // Along a chain rather than down it: "(+ (+ a b) c)" from the outermost operator in.
        const std::vector<const Expr *> chain = leftChain(e);
        std::string s;
        // For `a - b - c` this loop writes "(- (- ", the next line adds "a", and the reverse walk
        // closes from the inside with " b)" and " c)", giving "(- (- a b) c)". Only right operands
        // recurse with their nesting. The node must have both operands, as an operandless one
        // yields an empty chain.
        for (const Expr *link : chain) s += std::string("(") + binaryOpText(link->binaryOp) + " ";
        s += printExpression(*chain.back()->operands[0]);
        for (auto link = chain.rbegin(); link != chain.rend(); ++link)
            s += " " + printExpression(*(*link)->operands[1]) + ")";
        return s;
    }
    case ExprKind::Conditional: return "(?" + ops(0) + ")";
    case ExprKind::Assign: return "(=" + ops(0) + ")";
    // Brackets written in the source stay visible: `(a + b)` prints as "(paren (+ a b))".
    case ExprKind::Paren: return "(paren" + ops(0) + ")";
    case ExprKind::Array: return "(list" + ops(0) + ")";
    }
    return "?";
}

// Nested statements are printed recursively into the same string, with no trailing semicolon or
// line break.
std::string printStatement(const Stmt &s) {
    switch (s.kind) {
    case StmtKind::Let:
    case StmtKind::Const:
    case StmtKind::Var: {
        std::string out = s.kind == StmtKind::Let ? "let " : s.kind == StmtKind::Const ? "const " : "var ";
        out += s.name.text;
        // A declaration without a value ends after its name.
        if (s.expr) out += " = " + printExpression(*s.expr);
        return out;
    }
    case StmtKind::If: {
        std::string out = "if " + printExpression(*s.expr) + " then " + printStatement(*s.thenStmt);
        if (s.elseStmt) out += " else " + printStatement(*s.elseStmt);
        return out;
    }
    case StmtKind::Return: return s.expr ? "return " + printExpression(*s.expr) : "return";
    case StmtKind::Expression: return printExpression(*s.expr);
    case StmtKind::Block: {
        std::string out = "{";
        // Same layout as a block value in Printer::value, without the word "block".
        for (size_t k = 0; k < s.body.size(); ++k) out += (k ? "; " : " ") + printStatement(*s.body[k]);
        return out + (s.body.empty() ? "}" : " }");
    }
    case StmtKind::Empty: return ";";
    }
    return "?";
}

} // namespace ze::dek::compiler
