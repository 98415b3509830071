// Syntax tree of a .dek document, as the front end hands it to the resolver and the code
// generator. Everything is kept in source order and every node keeps its location, because the
// compiled unit numbers objects, bindings, functions and strings by the order of the text and
// stores line/column words for objects, bindings and functions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ze::dek::compiler {

// Line and column, both counted from 1. Columns count UTF-16 code units (the engine's character
// unit), a tab counts as one. {0, 0} means "no location".
struct Location {
    uint32_t line = 0;
    uint32_t column = 0;
    friend bool operator==(const Location &, const Location &) = default;
};

// A name as written, with where it was written.
struct Name {
    std::string text;
    Location loc;
};

// ---------------------------------------------------------------------------------------------
// Expressions

enum class ExprKind {
    Number,      // text = literal as written, number = its value
    String,      // text = decoded value (UTF-8), text16 = the same in UTF-16
    Boolean,     // boolean
    Null,
    Undefined,
    Identifier,  // text = name
    Member,      // operands[0] . text            (opLoc = location of the name)
    Subscript,   // operands[0] [ operands[1] ]   (opLoc = '[')
    Call,        // operands[0] ( operands[1..] ) (opLoc = '(')
    As,          // operands[0] as text           (opLoc = 'as'; text = qualified type name)
    Unary,       // unaryOp operands[0]
    Binary,      // operands[0] binaryOp operands[1] (opLoc = the operator)
    Conditional, // operands[0] ? operands[1] : operands[2] (opLoc = '?')
    Assign,      // operands[0] = operands[1]    (opLoc = '=')
    Paren,       // ( operands[0] ) — kept so that later stages see the text's own grouping
    Array,       // [ operands... ]               (a list value of the elements, in order)
};

// The operators, as operators.def states them (with their precedence, instruction and native form).
enum class UnaryOp {
#define UNARY_OPERATOR(name, text, token, instruction, operands, spelling) name,
#include "ze/dek/unit/operators.def"
};

enum class BinaryOp {
#define BINARY_OPERATOR(name, text, token, precedence, instruction, operands, spelling) name,
#define LOGICAL_OPERATOR(name, text, token, precedence, jump) name,
#include "ze/dek/unit/operators.def"
};

const char *unaryOpText(UnaryOp op);
const char *binaryOpText(BinaryOp op);

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    Expr() = default;
    ~Expr(); // frees a long operator chain without recursing along it
    Expr(const Expr &) = delete;
    Expr &operator=(const Expr &) = delete;

    ExprKind kind = ExprKind::Undefined;
    Location loc;          // first token of the expression
    Location opLoc;        // see ExprKind
    uint32_t begin = 0;    // byte range [begin, end) of the expression in the source
    uint32_t end = 0;
    std::string text;
    std::u16string text16;
    double number = 0;
    bool numberIsReal = false; // written with a fraction part or an exponent
    bool boolean = false;
    // Nesting of this subtree (a left-associative chain counts once, see leftChain); the
    // parser refuses more than kMaxNestingDepth.
    uint32_t depth = 1;
    UnaryOp unaryOp = UnaryOp::Minus;
    BinaryOp binaryOp = BinaryOp::Add;
    std::vector<ExprPtr> operands;
};

// The binary operators of the left-associative chain that `e` ends (`a + b - c` is
// `(a + b) - c`), from `e` down to the innermost, whose left operand starts the chain. A flat
// chain is as long as the text, so a walker goes along it with this instead of recursing.
std::vector<const Expr *> leftChain(const Expr &e);

// ---------------------------------------------------------------------------------------------
// Statements (script bindings and signal handlers written as blocks)

enum class StmtKind {
    Let, Const, Var, // name [= expr]
    If,              // if (expr) thenStmt [else elseStmt]
    Return,          // return [expr]
    Expression,      // expr
    Block,           // { body }
    Empty,           // ;
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    Location loc;
    Name name;
    ExprPtr expr;
    std::vector<StmtPtr> body;
    StmtPtr thenStmt;
    StmtPtr elseStmt;
};

// ---------------------------------------------------------------------------------------------
// Objects and their members

struct Object;
using ObjectPtr = std::unique_ptr<Object>;

enum class ValueKind {
    Number,  // constant number: number, numberText (with a leading '-' when negated)
    Boolean, // constant boolean
    String,  // constant string: string / string16
    Script,  // any other expression: expr
    Block,   // statement block: statements
    Object,  // object value: object
    Group,   // `border { ... }`: object with an empty type name holding the group's members
    List,    // `[ A {}, B {} ]` or `[]`: items; `[a, b]` is a Script whose expr is an Array
};

struct ListItem {
    ObjectPtr object;
};

struct Value {
    ValueKind kind = ValueKind::Script;
    Location loc;
    double number = 0;
    std::string numberText;
    bool numberIsReal = false;
    bool boolean = false;
    std::string string;
    std::u16string string16;
    ExprPtr expr; // the expression as written, also for the constant kinds and `[]` (an empty Array)
    std::vector<StmtPtr> statements;
    ObjectPtr object;
    std::vector<ListItem> items;
};

enum class TargetKind {
    Plain,    // x: ...
    Group,    // a.b.c: ...   or  border { ... }
    Attached, // ScrollBar.vertical: ...   T.Overlay.modal: ...   Component.onCompleted: ...
};

// `path: value`, `path { ... }` and `Type on path { ... }`.
struct Binding {
    // The dotted name as written. For an attached binding the first attachedPrefix segments name
    // the attached type ("ScrollBar", or an import alias and a type: "T", "Overlay").
    std::vector<Name> path;
    size_t attachedPrefix = 0;
    bool isSignalHandler = false; // last segment is onX
    bool isOnAssignment = false;  // `Behavior on x { }`: value is the Behavior object
    Value value;

    Location loc() const { return path.empty() ? Location{} : path.front().loc; }
    TargetKind targetKind() const;
    std::string attachedTypeName() const; // "T.Overlay"; empty unless attached
    std::string propertyPath() const;     // path after the attached type, joined with '.'
    std::string fullPath() const;         // every segment joined with '.'
};

struct PropertyDecl {
    Location loc;          // first keyword (default, required, readonly or property)
    Name name;
    std::string typeName;  // "var", "real", "Item", "T.Popup"; for list<T> the element type
    Location typeLoc;
    bool isList = false;
    bool isReadonly = false;
    bool isRequired = false;
    bool isDefault = false;
    std::optional<Value> initializer;
};

struct InlineComponent {
    Location loc; // the `component` keyword
    Name name;
    ObjectPtr root;
};

// An object written as a default-property child: `Rectangle { }` directly inside an object.
struct Child {
    ObjectPtr object;
};

using Member = std::variant<Binding, Child, PropertyDecl, InlineComponent>;

struct Object {
    std::string typeName; // "T.Button", "Rectangle"; empty for a group object
    Location loc;         // the type name (for a group object, its first path segment)
    std::optional<Name> id;
    std::vector<Member> members; // source order
};

// ---------------------------------------------------------------------------------------------
// The document

struct Import {
    enum class Kind { Module, Directory };
    Kind kind = Kind::Module;
    std::string uri;          // "ZeTavo.Templates", or the directory string
    std::string alias;        // "T"; empty when none
    Location loc;             // the `import` keyword
    std::optional<std::pair<int, int>> version; // major, minor when written
};

struct Pragma {
    std::string name;                // "Singleton", "ComponentBehavior"
    std::vector<std::string> values; // "Bound"
    Location loc;
};

struct Document {
    std::vector<Import> imports; // source order
    std::vector<Pragma> pragmas; // source order
    ObjectPtr root;

    bool isSingleton() const;
    bool componentsBound() const;
};

} // namespace ze::dek::compiler
