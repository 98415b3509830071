/*
 * Turns the token list produced by the lexer into either a document tree or a single expression
 * tree, by recursive descent with one method per grammar rule. The two functions at the end go
 * through runParser, which checks the size, tokenizes, runs a Parser over the tokens and converts
 * a thrown error into a diagnostic. Within the Parser, a shared cursor moves forward through the
 * tokens, and look-ahead decides between objects, groups, bindings and declarations before
 * anything is consumed. Header lines must be read first, because the import aliases they collect
 * decide how later dotted names are split. Two counters bound the recursion, so deeply nested
 * input ends in a diagnostic.
 */
#include "ze/dek/compiler/parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "ze/dek/compiler/lexer.h"

namespace ze::dek::compiler {

namespace {

// Thrown inside the parser only; the entry points turn it into a diagnostic.
struct ParseError {
    // Where the diagnostic will point. It is often the offending token, but may be an earlier name
    // when that explains the problem better.
    Location loc;
    std::string message;
};

// Binary operators by token, with the script language's precedence (higher binds tighter).
// All of them are left-associative. `as` sits at the relational level and is handled apart
// because its right side is a type name.
struct BinaryInfo {
    TokenKind token;
    BinaryOp op;
    int precedence;
};
// Only the name, token and precedence columns of the shared operator list are used here. An
// operator added to that list becomes parseable without touching this file, provided the lexer
// yields its token.
constexpr BinaryInfo kBinaryOps[] = {
#define BINARY_OPERATOR(name, text, token, precedence, instruction, operands, spelling) \
    {TokenKind::token, BinaryOp::name, precedence},
#define LOGICAL_OPERATOR(name, text, token, precedence, jump) {TokenKind::token, BinaryOp::name, precedence},
#include "ze/dek/unit/operators.def"
};
// Taken from the entry for Less so that `as` follows the table if the levels are renumbered.
// Without such an entry the value would be 0, and parseBinary, which starts at level 1, would then
// not accept `as` at all.
constexpr int kRelationalPrecedence = [] {
    for (const BinaryInfo &b : kBinaryOps)
        if (b.op == BinaryOp::Less) return b.precedence;
    return 0;
}();

// Prefix operators carry no precedence: parseUnary applies them directly to the next unary
// operand, so they bind tighter than any entry of kBinaryOps.
struct UnaryInfo {
    TokenKind token;
    UnaryOp op;
};
constexpr UnaryInfo kUnaryOps[] = {
#define UNARY_OPERATOR(name, text, token, instruction, operands, spelling) {TokenKind::token, UnaryOp::name},
#include "ze/dek/unit/operators.def"
};

// Words that cannot name a value in an expression.
constexpr std::string_view kReservedWords[] = {"if", "else", "return", "let", "const", "var",
                                               "function", "new", "delete", "typeof", "void",
                                               "for", "while", "do", "switch", "case", "break",
                                               "continue", "throw", "try", "catch", "finally",
                                               "class", "this", "in", "instanceof"};

// Looks at the first character and at ASCII letters only. The grammar relies on this case test to
// tell types from properties.
bool isUpper(std::string_view s) { return !s.empty() && s[0] >= 'A' && s[0] <= 'Z'; }
// Not the complement of isUpper: an empty name, or one starting with some other character, fails
// both tests.
bool isLowerStart(std::string_view s) {
    return !s.empty() && ((s[0] >= 'a' && s[0] <= 'z') || s[0] == '_');
}
bool isReserved(std::string_view s) {
    for (std::string_view w : kReservedWords)
        if (w == s) return true;
    return false;
}
// Requires an upper-case letter or an underscore after "on", so `onClicked` and `on_x` are
// handlers while `only` and a bare `on` are ordinary names.
bool isSignalHandlerName(std::string_view s) {
    return s.size() > 2 && s[0] == 'o' && s[1] == 'n' && (isUpper(s.substr(2)) || s[2] == '_');
}

std::string joinNames(const std::vector<Name> &names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += '.';
        out += names[i].text;
    }
    return out;
}

// Value of a numeric literal whose text the lexer has validated.
double numberValue(std::string_view text) {
    // Prefixed integers are handled by hand because from_chars for double does not accept these
    // prefixes. OR-ing with 0x20 lower-cases a letter and leaves '.' unchanged, so "0X1F" selects
    // radix 16 while "0.5" gets radix 0 and falls through to the decimal path.
    if (text.size() > 2 && text[0] == '0') {
        const char b = char(text[1] | 0x20);
        const int radix = b == 'x' ? 16 : b == 'o' ? 8 : b == 'b' ? 2 : 0;
        if (radix) {
            double v = 0;
            for (char c : text.substr(2)) {
                // Digits sort before letters in ASCII, so one comparison separates them. For
                // "0x1F" the digits are 1 and 15, giving 1 * 16 + 15 = 31. Accumulating in a
                // double means a very long literal loses precision instead of wrapping around.
                const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                v = v * radix + d;
            }
            return v;
        }
    }
    // from_chars is independent of the locale, so '.' is the decimal point whatever the host
    // program has set.
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: decide which by the decimal magnitude.
        long magnitude = 0;
        size_t i = 0;
        while (i < text.size() && text[i] == '0') ++i;
        // The magnitude is the number of integer digits or, when the integer part is zero, minus
        // the count of zeros after the point. "1e400" gives 1 + 400 = 401 and becomes infinity;
        // "0.001e-400" gives -2 - 400 = -402 and becomes 0.
        if (i < text.size() && text[i] >= '1' && text[i] <= '9') {
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++magnitude;
        } else if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && text[i] == '0') ++i, --magnitude;
        }
        const size_t e = text.find_first_of("eE");
        if (e != std::string_view::npos) {
            // The exponent itself may be absurdly long; only its sign and rough size matter.
            size_t k = e + 1;
            const bool negative = k < text.size() && text[k] == '-';
            if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
            long exp = 0;
            for (; k < text.size() && exp < 1000000000L; ++k) exp = exp * 10 + (text[k] - '0');
            magnitude += negative ? -exp : exp;
        }
        return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return v;
}

// Tells whether the literal was written as a real, not whether its value is fractional: "1e3" and
// "2.0" are real, "1000" is not. The prefix test has to come first, since the 'e' in "0x1e" is a
// hex digit and not an exponent.
bool isReal(std::string_view text) {
    if (text.size() > 1 && text[0] == '0' && std::string_view("xXoObB").find(text[1]) != std::string_view::npos)
        return false;
    return text.find_first_of(".eE") != std::string_view::npos;
}

// Holds the cursor and the state of one parse. An instance is meant for a single run: after an
// error is thrown, counters such as the id scopes and inComponent_ may be left as they were, so
// the object has to be discarded.
class Parser {
public:
    // The token and string tables are held by reference and the source as a view, so the LexResult
    // and the text must outlive the parser. Token references taken during parsing stay valid
    // because the vector is not modified.
    Parser(std::string_view src, const LexResult &lex)
        : src_(src), toks_(lex.tokens), strings_(lex.strings) {}

    Document parseDocument() {
        Document doc;
        // The scope for the document's own ids. parseId uses the innermost scope without checking
        // that one exists, so this must happen before any object is parsed.
        idScopes_.emplace_back();
        for (;;) {
            if (isWord(cur(), "import") && peek(1).kind != TokenKind::Colon)
                doc.imports.push_back(parseImport());
            else if (isWord(cur(), "pragma") && peek(1).kind != TokenKind::Colon)
                doc.pragmas.push_back(parsePragma());
            else
                break;
        }
        // Tested before the general check so that an empty document gets a plain message rather
        // than one describing the end token.
        if (cur().kind == TokenKind::End) fail(cur().loc, "expected a root object");
        if (!looksLikeObject(pos_))
            fail(cur().loc, "expected a root object, found " + describe(cur()));
        doc.root = parseObjectDefinition();
        // Exactly one root object is allowed, so a second object or a stray brace after it is an
        // error.
        if (cur().kind != TokenKind::End)
            fail(cur().loc, "unexpected " + describe(cur()) + " after the root object");
        return doc;
    }

    // Needs no id scope, since the expression rules do not descend into objects. The End check
    // rejects trailing input such as the second number in `1 2`.
    ExprPtr parseLoneExpression() {
        ExprPtr e = parseAssignment();
        if (cur().kind != TokenKind::End)
            fail(cur().loc, "unexpected " + describe(cur()) + " after the expression");
        return e;
    }

private:
    // -- tokens ---------------------------------------------------------------------------------

    const Token &cur() const { return toks_[pos_]; }
    // Looking past the end yields the last token, so callers can test several tokens ahead without
    // checking the size first.
    const Token &peek(size_t ahead) const {
        return pos_ + ahead < toks_.size() ? toks_[pos_ + ahead] : toks_.back();
    }
    // Same clamping as peek, but by absolute index, for scans that look ahead without moving the
    // cursor.
    const Token &at(size_t index) const { return index < toks_.size() ? toks_[index] : toks_.back(); }
    // The cursor stops on the last token instead of running off the vector, so cur() stays valid
    // however often this is called. Recording the end offset here is what lets finish close a
    // node's source range.
    const Token &advance() {
        const Token &t = toks_[pos_];
        if (pos_ + 1 < toks_.size()) ++pos_;
        lastEnd_ = t.end;
        return t;
    }
    std::string_view text(const Token &t) const { return src_.substr(t.begin, t.end - t.begin); }
    // Keywords are compared as text because the lexer delivers them as identifiers. This allows
    // words such as `property` or `on` to serve as plain names where the grammar does not expect
    // them.
    bool isWord(const Token &t, std::string_view word) const {
        return t.kind == TokenKind::Identifier && text(t) == word;
    }
    std::string describe(const Token &t) const {
        switch (t.kind) {
        case TokenKind::Identifier: return "'" + std::string(text(t)) + "'";
        case TokenKind::Number: return "number " + std::string(text(t));
        case TokenKind::String: return "string literal";
        default: return tokenKindText(t.kind);
        }
    }

    // There is no recovery: the throw unwinds to runParser, so a document reports its first error
    // only. Being noreturn, it also lets functions end on a call to it without returning a value.
    [[noreturn]] void fail(Location loc, std::string message) {
        throw ParseError{loc, std::move(message)};
    }

    void expect(TokenKind kind, const char *message) {
        if (cur().kind != kind) fail(cur().loc, message);
        advance();
    }

    Name expectName(const char *message) {
        if (cur().kind != TokenKind::Identifier) fail(cur().loc, message);
        const Token &t = advance();
        return Name{std::string(text(t)), t.loc};
    }

    // A value, import or statement ends at ';', before '}', at a line break or at the end.
    void endOfLine() {
        const Token &t = cur();
        if (t.kind == TokenKind::Semicolon) {
            advance();
            return;
        }
        // The terminating token is left in place here: the brace belongs to the enclosing body,
        // and a token on a new line starts the next item. Only ';' is consumed.
        if (t.kind == TokenKind::RBrace || t.kind == TokenKind::End || t.newlineBefore) return;
        fail(t.loc, "expected a line break or ';' before " + describe(t));
    }

    // Stack guard for recursive descent; the tree depth itself is bounded separately. A dotted
    // path counts one level per group it passes through (`a.b.c:` is `a { b { c: } }`).
    struct Nesting {
        // Raises a counter for the lifetime of a scope. The same type serves both nesting_ and
        // exprRecursion_, which have different limits, so the counter is passed in by reference.
        Parser &p;
        unsigned &counter;
        unsigned levels;
        Nesting(Parser &parser, unsigned &c, unsigned limit, Location loc, size_t n = 1)
            : p(parser), counter(c), levels(0) {
            // Written as a subtraction from the limit, with the counter clamped, so that neither a
            // large n nor a counter at the limit can wrap the unsigned arithmetic. An n of 0, from
            // a path with a single name, passes even when the counter is already at the limit.
            if (n > limit - std::min(counter, limit))
                p.fail(loc, "nesting too deep (more than " + std::to_string(kMaxNestingDepth) +
                                " levels)");
            // Set after the check. When the check throws, the destructor does not run for this
            // object, and the counter has not been changed either.
            levels = unsigned(n);
            counter += levels;
        }
        ~Nesting() { counter -= levels; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
    };

    // -- header ---------------------------------------------------------------------------------

    Import parseImport() {
        Import imp;
        imp.loc = advance().loc;
        // The name must stand on the same line; otherwise the first name of the following line
        // would be taken as the module.
        if (cur().newlineBefore) fail(cur().loc, "expected a module name after 'import'");
        if (cur().kind == TokenKind::String) {
            imp.kind = Import::Kind::Directory;
            imp.uri = toUtf8(strings_[advance().stringIndex]);
        } else if (cur().kind == TokenKind::Identifier) {
            imp.uri = joinNames(parseQualified());
        } else {
            fail(cur().loc, "expected a module name after 'import'");
        }
        // A number on the next line is not taken as the version. It is left for the checks below,
        // which then treat the import as finished.
        if (cur().kind == TokenKind::Number && !cur().newlineBefore) {
            const Token &v = advance();
            const std::string_view t = text(v);
            const size_t dot = t.find('.');
            int major = -1, minor = 0;
            // Both halves must be consumed entirely, which is why the end pointer is compared as
            // well as the error code. "2.15" gives 2 and 15, "2" gives 2 and 0, while "2." fails
            // on its empty minor part and "0x2" fails because parsing stops at the 'x'.
            const auto r1 = std::from_chars(t.data(), t.data() + (dot == t.npos ? t.size() : dot), major);
            bool valid = r1.ec == std::errc() && r1.ptr == t.data() + (dot == t.npos ? t.size() : dot);
            if (valid && dot != t.npos) {
                const auto r2 = std::from_chars(t.data() + dot + 1, t.data() + t.size(), minor);
                valid = r2.ec == std::errc() && r2.ptr == t.data() + t.size();
            }
            if (!valid || major < 0 || major > 254 || minor < 0 || minor > 254)
                fail(v.loc, "invalid import version '" + std::string(t) + "'");
            imp.version = std::make_pair(major, minor);
        }
        if (isWord(cur(), "as") && !cur().newlineBefore) {
            advance();
            const Name alias = expectName("expected a name after 'as'");
            if (!isUpper(alias.text))
                fail(alias.loc, "import alias '" + alias.text + "' must begin with an upper-case letter");
            imp.alias = alias.text;
            // Remembered for classifyTarget, which needs to know that the first name of
            // `T.Overlay.modal` is a namespace and not an attached type.
            aliases_.insert(imp.alias);
        }
        endOfLine();
        return imp;
    }

    Pragma parsePragma() {
        Pragma p;
        p.loc = advance().loc;
        const Name name = expectName("expected a pragma name after 'pragma'");
        p.name = name.text;
        if (p.name == "Singleton") {
            // no value
        } else if (p.name == "ComponentBehavior") {
            expect(TokenKind::Colon, "expected ':' after 'ComponentBehavior'");
            const Name value = expectName("expected 'Bound' or 'Unbound' after 'ComponentBehavior:'");
            if (value.text != "Bound" && value.text != "Unbound")
                fail(value.loc, "unknown value '" + value.text + "' for pragma ComponentBehavior");
            p.values.push_back(value.text);
        } else {
            fail(name.loc, "unknown pragma '" + p.name + "'");
        }
        endOfLine();
        return p;
    }

    // -- objects --------------------------------------------------------------------------------

    std::vector<Name> parseQualified() {
        std::vector<Name> names;
        names.push_back(expectName("expected a name"));
        // A dot is consumed only when a name follows it, so a trailing dot stays as the current
        // token and the caller reports it in its own context.
        while (cur().kind == TokenKind::Dot && peek(1).kind == TokenKind::Identifier) {
            advance();
            const Token &t = advance();
            names.push_back(Name{std::string(text(t)), t.loc});
        }
        return names;
    }

    // `Name(.Name)* {` with an upper-case last segment: the start of an object.
    bool looksLikeObject(size_t i) const {
        // Pure look-ahead: it walks over name and dot pairs by index and leaves the cursor alone.
        // `T.Button {` qualifies, `border {` does not because of its lower-case name, and
        // `Math.PI` does not because no brace follows.
        if (at(i).kind != TokenKind::Identifier) return false;
        size_t last = i;
        while (at(last + 1).kind == TokenKind::Dot && at(last + 2).kind == TokenKind::Identifier)
            last += 2;
        return isUpper(text(at(last))) && at(last + 1).kind == TokenKind::LBrace;
    }

    ObjectPtr parseObjectDefinition() {
        const std::vector<Name> type = parseQualified();
        if (!isUpper(type.back().text))
            fail(type.back().loc, "type name '" + joinNames(type) + "' must begin with an upper-case letter");
        auto obj = std::make_unique<Object>();
        obj->typeName = joinNames(type);
        obj->loc = type.front().loc;
        // The object's location is that of the first name of its type, so diagnostics point at the
        // start of `T.Button` rather than at the brace.
        parseObjectBody(*obj, /*isGroup=*/false);
        return obj;
    }

    void parseObjectBody(Object &obj, bool isGroup) {
        // Objects, groups and statements share nesting_, so the limit applies to their combined
        // depth and not to each kind on its own.
        Nesting guard(*this, nesting_, kMaxNestingDepth, cur().loc);
        expect(TokenKind::LBrace, "expected '{' after the type name");
        // Lives as long as this one body, so a nested object may declare a property with the same
        // name as its parent's.
        std::unordered_map<std::string, Location> declared;
        for (;;) {
            const Token &t = cur();
            if (t.kind == TokenKind::RBrace) {
                advance();
                return;
            }
            if (t.kind == TokenKind::Semicolon) {
                advance();
                continue;
            }
            // Also ends the loop at the end of the input, where a missing brace leaves the End
            // token as the current one.
            if (t.kind != TokenKind::Identifier) fail(t.loc, "expected '}' after object members");
            parseMember(obj, isGroup, declared);
        }
    }

    // Decides what a member is from its first tokens. The order matters: the declaration forms are
    // tried first, each requiring a particular following token, so `id: x` is an id while
    // `property: 3` falls through to an ordinary binding.
    void parseMember(Object &obj, bool isGroup, std::unordered_map<std::string, Location> &declared) {
        const Token &t = cur();
        const std::string_view word = text(t);
        const Token &next = peek(1);
        if (word == "id" && next.kind == TokenKind::Colon) {
            parseId(obj, isGroup);
            return;
        }
        if ((word == "property" || word == "readonly" || word == "required" || word == "default") &&
            next.kind == TokenKind::Identifier) {
            if (isGroup) fail(t.loc, "a group cannot declare properties");
            PropertyDecl decl = parsePropertyDecl();
            // emplace leaves an existing entry untouched, so on a duplicate it yields the location
            // of the first declaration for the message. Only declarations are compared here;
            // bindings to the same property are not.
            if (auto [first, fresh] = declared.emplace(decl.name.text, decl.name.loc); !fresh)
                fail(decl.name.loc, "duplicate property declaration '" + decl.name.text + "'" + firstAt("declared", first->second));
            obj.members.emplace_back(std::move(decl));
            return;
        }
        if (word == "component" && next.kind == TokenKind::Identifier &&
            peek(2).kind == TokenKind::Colon) {
            if (isGroup) fail(t.loc, "a group cannot declare components");
            obj.members.emplace_back(parseInlineComponent());
            return;
        }
        // Recognised only to give a clear message. With another token after it, such as a colon,
        // the word is treated as a normal property name.
        if ((word == "signal" || word == "function" || word == "enum") &&
            next.kind == TokenKind::Identifier)
            fail(t.loc, "'" + std::string(word) + "' declarations are not supported");

        std::vector<Name> path = parseQualified();
        // Lasts until the member is finished, so the value is parsed with the path's groups
        // already counted. `a.b.c: 1` adds two levels and `width: 1` adds none.
        Nesting groups(*this, nesting_, kMaxNestingDepth, path.front().loc, path.size() - 1);
        if (isWord(cur(), "on") && peek(1).kind == TokenKind::Identifier) {
            // `Behavior on x { }`: an object bound to a property through `on`.
            if (isGroup) fail(path.front().loc, "a group cannot hold objects");
            if (!isUpper(path.back().text))
                fail(path.back().loc, "type name '" + joinNames(path) + "' must begin with an upper-case letter");
            advance();
            Binding b;
            b.path = parseQualified();
            // The target path is a second dotted name with groups of its own, so it is counted in
            // addition to the type name's segments.
            Nesting targetGroups(*this, nesting_, kMaxNestingDepth, b.path.front().loc, b.path.size() - 1);
            b.isOnAssignment = true;
            classifyTarget(b);
            auto value = std::make_unique<Object>();
            value->typeName = joinNames(path);
            value->loc = path.front().loc;
            parseObjectBody(*value, false);
            b.value.kind = ValueKind::Object;
            b.value.loc = value->loc;
            b.value.object = std::move(value);
            obj.members.emplace_back(std::move(b));
            return;
        }
        if (cur().kind == TokenKind::LBrace) {
            // A brace after a path means either a child object or a group, and case decides. `Item
            // {` and `T.Item {` are children, `border {` and `ScrollBar.vertical {` are groups,
            // and so is a longer path that starts in lower case, whatever its last name looks
            // like.
            if (isUpper(path.back().text) && (path.size() == 1 || !isLowerStart(path.front().text))) {
                if (isGroup) fail(path.front().loc, "a group cannot hold objects");
                auto child = std::make_unique<Object>();
                child->typeName = joinNames(path);
                child->loc = path.front().loc;
                parseObjectBody(*child, false);
                obj.members.emplace_back(Child{std::move(child)});
                return;
            }
            // `border { color: ... }`: a group written as a block.
            Binding b;
            b.path = std::move(path);
            classifyTarget(b);
            // A handler takes a script after a colon, so `onClicked { }` is refused rather than
            // being read as a group.
            if (b.isSignalHandler) fail(b.loc(), "expected ':' after '" + b.fullPath() + "'");
            // A group is stored as an Object with no type name. Its body is parsed with isGroup
            // set, which is what makes parseMember refuse ids, declarations and child objects
            // inside it.
            auto group = std::make_unique<Object>();
            group->loc = b.loc();
            parseObjectBody(*group, true);
            b.value.kind = ValueKind::Group;
            b.value.loc = group->loc;
            b.value.object = std::move(group);
            obj.members.emplace_back(std::move(b));
            return;
        }
        if (cur().kind != TokenKind::Colon)
            fail(cur().loc, "expected ':' or '{' after '" + joinNames(path) + "'");
        advance();
        Binding b;
        b.path = std::move(path);
        classifyTarget(b);
        b.value = parseBindingValue(b.isSignalHandler);
        // Checked after parsing because parseBindingValue does not know whether it is inside a
        // group. The value itself is well formed at this point; only its place is wrong.
        if (isGroup && b.value.kind == ValueKind::Object)
            fail(b.value.loc, "a group cannot hold objects");
        obj.members.emplace_back(std::move(b));
    }

    // Splits off the attached type: `ScrollBar.vertical` is attached to ScrollBar and
    // `T.Overlay.modal` to T.Overlay, because T is an import alias.
    void classifyTarget(Binding &b) {
        const std::vector<Name> &path = b.path;
        // Set before the early return, so it covers plain handlers such as `onClicked` as well as
        // attached ones such as `Keys.onPressed`.
        b.isSignalHandler = isSignalHandlerName(path.back().text);
        if (!isUpper(path.front().text)) return;
        // The number of leading names that form the attached type: 1 for `ScrollBar.vertical`, 2
        // for `T.Overlay.modal` with T as an alias. At least one name has to remain for the
        // property, so `T.Overlay: x` and `Width: 3` both fail the size test below.
        size_t prefix = 1;
        if (aliases_.count(path.front().text)) {
            if (path.size() < 2 || !isUpper(path[1].text))
                fail(path.front().loc, "expected a type name after '" + path.front().text + ".'");
            prefix = 2;
        }
        if (path.size() <= prefix)
            fail(path.front().loc, "property name '" + joinNames(path) + "' must begin with a lower-case letter");
        b.attachedPrefix = prefix;
    }

    void parseId(Object &obj, bool isGroup) {
        const Location loc = advance().loc;
        advance(); // ':'
        if (isGroup) fail(loc, "a group cannot have an id");
        const Name name = expectName("expected a name after 'id:'");
        if (!isLowerStart(name.text))
            fail(name.loc, "id '" + name.text + "' must begin with a lower-case letter or '_'");
        if (isReserved(name.text)) fail(name.loc, "'" + name.text + "' cannot be used as an id");
        // Checked before the id enters the scope, so a second id in the same object is reported as
        // such even when its name is new.
        if (obj.id) fail(loc, "object already has an id");
        // Ids are unique across the whole innermost scope, that is the document or one inline
        // component, and not merely within one object.
        if (auto [first, fresh] = idScopes_.back().emplace(name.text, name.loc); !fresh)
            fail(name.loc, "duplicate id '" + name.text + "'" + firstAt("used", first->second));
        // The stored location is that of the word `id`, whereas the scope keeps the location of
        // the name itself for the duplicate message.
        obj.id = Name{name.text, loc};
        endOfLine();
    }

    PropertyDecl parsePropertyDecl() {
        PropertyDecl d;
        d.loc = cur().loc;
        for (;;) {
            const Token &t = cur();
            // Points at the flag belonging to the current modifier, or is null at the first other
            // word. This accepts the modifiers in any order and still catches a repeated one.
            bool *flag = isWord(t, "readonly") ? &d.isReadonly
                         : isWord(t, "required") ? &d.isRequired
                         : isWord(t, "default")  ? &d.isDefault
                                                 : nullptr;
            if (!flag) break;
            if (*flag) fail(t.loc, "'" + std::string(text(t)) + "' given twice");
            *flag = true;
            advance();
        }
        if (!isWord(cur(), "property"))
            fail(cur().loc, "expected 'property' after the property modifiers");
        advance();
        if (cur().kind != TokenKind::Identifier) fail(cur().loc, "expected a type after 'property'");
        // `list` is special only before '<'; otherwise it is read like any other type name.
        if (isWord(cur(), "list") && peek(1).kind == TokenKind::Less) {
            d.isList = true;
            advance();
            advance();
            if (cur().kind != TokenKind::Identifier) fail(cur().loc, "expected a type after 'list<'");
            d.typeLoc = cur().loc;
            d.typeName = joinNames(parseQualified());
            expect(TokenKind::Greater, "expected '>' after the list element type");
        } else {
            d.typeLoc = cur().loc;
            d.typeName = joinNames(parseQualified());
        }
        d.name = expectName("expected a property name after the type");
        if (!isLowerStart(d.name.text))
            fail(d.name.loc, "property name '" + d.name.text + "' must begin with a lower-case letter");
        if (cur().kind == TokenKind::Colon) {
            advance();
            // parseBindingValue consumes the end of the value itself, so endOfLine is needed only
            // on the path without an initializer.
            d.initializer = parseBindingValue(false);
        } else {
            endOfLine();
        }
        if (d.isReadonly && !d.initializer)
            fail(d.name.loc, "read-only property '" + d.name.text + "' needs a value");
        return d;
    }

    InlineComponent parseInlineComponent() {
        InlineComponent c;
        c.loc = advance().loc;
        // One flag is enough because a component cannot contain another, so clearing it after the
        // root object restores the state correctly.
        if (inComponent_) fail(c.loc, "inline components cannot be nested");
        c.name = expectName("expected a component name");
        if (!isUpper(c.name.text))
            fail(c.name.loc, "component name '" + c.name.text + "' must begin with an upper-case letter");
        // The names are shared by the whole document, so two components in different objects also
        // clash.
        for (const Name &n : componentNames_)
            if (n.text == c.name.text) fail(c.name.loc, "duplicate component '" + c.name.text + "'" + firstAt("declared", n.loc));
        componentNames_.push_back(c.name);
        advance(); // ':'
        // The look-ahead gives a message that names the component. Without it,
        // parseObjectDefinition would report the problem in more general terms.
        if (!looksLikeObject(pos_)) fail(cur().loc, "expected an object after 'component " + c.name.text + ":'");
        // Ids inside an inline component belong to the component, not to the document.
        inComponent_ = true;
        idScopes_.emplace_back();
        c.root = parseObjectDefinition();
        idScopes_.pop_back();
        inComponent_ = false;
        return c;
    }

    // -- values ---------------------------------------------------------------------------------

    Value parseBindingValue(bool isHandler) {
        Value v;
        v.loc = cur().loc;
        // The order of these tests defines the grammar: object, list of objects, statement block,
        // then expression. An object must be tried first because its type name would otherwise be
        // parsed as an identifier expression.
        if (looksLikeObject(pos_)) {
            if (isHandler) fail(v.loc, "a signal handler needs a script, not an object");
            v.kind = ValueKind::Object;
            v.object = parseObjectDefinition();
            // The closing brace already ends the value, so a semicolon is optional and no line
            // break is required.
            if (cur().kind == TokenKind::Semicolon) advance();
            return v;
        }
        // A list of objects; a list of values is an expression (an Array) like any other.
        if (cur().kind == TokenKind::LBracket && !isHandler &&
            (looksLikeObject(pos_ + 1) || peek(1).kind == TokenKind::RBracket)) {
            parseList(v);
            return v;
        }
        // A brace at the start of a value opens a block of statements for handlers and plain
        // properties alike.
        if (cur().kind == TokenKind::LBrace) {
            v.kind = ValueKind::Block;
            parseBlockBody(v.statements);
            if (cur().kind == TokenKind::Semicolon) advance();
            return v;
        }
        v.expr = parseAssignment();
        endOfLine();
        // Literals are lifted out of the expression so that later stages can read a constant
        // directly, while v.expr still keeps the tree. A handler is left as a script even when its
        // body is a lone literal.
        const Expr &e = *v.expr;
        if (isHandler) {
            v.kind = ValueKind::Script;
        } else if (e.kind == ExprKind::Number) {
            v.kind = ValueKind::Number;
            v.number = e.number;
            v.numberText = e.text;
            // A minus in front of a number literal is folded: `-5` becomes the number -5 with the
            // text "-5". Only this exact shape counts, so `-(5)` and `- -5` remain scripts, as
            // their operand is not a number node.
            v.numberIsReal = e.numberIsReal;
        } else if (e.kind == ExprKind::Unary && e.unaryOp == UnaryOp::Minus &&
                   e.operands[0]->kind == ExprKind::Number) {
            v.kind = ValueKind::Number;
            v.number = -e.operands[0]->number;
            v.numberText = "-" + e.operands[0]->text;
            v.numberIsReal = e.operands[0]->numberIsReal;
        } else if (e.kind == ExprKind::String) {
            v.kind = ValueKind::String;
            v.string = e.text;
            v.string16 = e.text16;
        } else if (e.kind == ExprKind::Boolean) {
            v.kind = ValueKind::Boolean;
            v.boolean = e.boolean;
        } else {
            v.kind = ValueKind::Script;
        }
        return v;
    }

    // `[ A {}, B {} ]`, or `[]`, which is an empty list of objects or an empty list value as the
    // property it is given to holds objects or values.
    void parseList(Value &v) {
        v.kind = ValueKind::List;
        const Token &open = advance();
        Nesting guard(*this, nesting_, kMaxNestingDepth, open.loc);
        // The objects go into v.items, and the Array node is kept without operands. For `[]` it
        // can serve as the empty list value; in either case it carries the source range of the
        // brackets once finish has run.
        v.expr = node(ExprKind::Array, open);
        separated(TokenKind::RBracket, "expected ',' or ']' in the list", [&] {
            if (!looksLikeObject(pos_)) fail(cur().loc, "expected an object in the list");
            v.items.push_back({parseObjectDefinition()});
        });
        v.expr = finish(std::move(v.expr));
        endOfLine();
    }

    // Items separated by commas (a trailing one allowed) up to `close`, which it consumes.
    template <typename Item> void separated(TokenKind close, const char *error, Item &&item) {
        // The item callback has to consume a token or throw, or the loop would not end. At the end
        // of the input it is the callback that fails, since no item can start there. A comma
        // directly before `close` ends the loop normally, but `[,]` is refused.
        while (cur().kind != close) {
            item();
            if (cur().kind == TokenKind::Comma) {
                advance();
                continue;
            }
            if (cur().kind != close) fail(cur().loc, error);
        }
        advance();
    }

    // -- statements -----------------------------------------------------------------------------

    void parseBlockBody(std::vector<StmtPtr> &body) {
        // Needs no depth guard of its own, because every nested block is reached through
        // parseStatement, which has one.
        expect(TokenKind::LBrace, "expected '{'");
        while (cur().kind != TokenKind::RBrace) {
            if (cur().kind == TokenKind::End) fail(cur().loc, "expected '}' after the statements");
            body.push_back(parseStatement());
        }
        advance();
    }

    void endOfStatement() {
        if (isWord(cur(), "else")) return; // `if (a) x = 1 else x = 2` on one line
        endOfLine();
    }

    StmtPtr parseStatement() {
        Nesting guard(*this, nesting_, kMaxNestingDepth, cur().loc);
        auto s = std::make_unique<Stmt>();
        const Token &t = cur();
        s->loc = t.loc;
        if (t.kind == TokenKind::LBrace) {
            s->kind = StmtKind::Block;
            parseBlockBody(s->body);
            return s;
        }
        if (t.kind == TokenKind::Semicolon) {
            s->kind = StmtKind::Empty;
            advance();
            return s;
        }
        const bool isLet = isWord(t, "let"), isConst = isWord(t, "const"), isVar = isWord(t, "var");
        // Requires a name after the keyword. Anything else falls through to the expression rule,
        // where parsePrimary rejects the reserved word.
        if ((isLet || isConst || isVar) && peek(1).kind == TokenKind::Identifier) {
            s->kind = isLet ? StmtKind::Let : isConst ? StmtKind::Const : StmtKind::Var;
            advance();
            s->name = expectName("expected a name");
            if (isReserved(s->name.text))
                fail(s->name.loc, "'" + s->name.text + "' cannot be used as a variable name");
            // A missing initializer is accepted for `let` and `var`, leaving the expression null;
            // for `const` it is an error.
            if (cur().kind == TokenKind::Assign) {
                advance();
                s->expr = parseAssignment();
            } else if (isConst) {
                fail(cur().loc, "'const " + s->name.text + "' needs an initial value");
            }
            endOfStatement();
            return s;
        }
        if (isWord(t, "if")) {
            s->kind = StmtKind::If;
            advance();
            expect(TokenKind::LParen, "expected '(' after 'if'");
            s->expr = parseAssignment();
            expect(TokenKind::RParen, "expected ')' after the condition");
            s->thenStmt = parseStatement();
            // The else is taken by the innermost open `if`, so in `if (a) if (b) x else y` it
            // belongs to `b`. No endOfStatement follows, since the last branch has already
            // consumed its own end.
            if (isWord(cur(), "else")) {
                advance();
                s->elseStmt = parseStatement();
            }
            return s;
        }
        if (isWord(t, "return")) {
            s->kind = StmtKind::Return;
            advance();
            const Token &n = cur();
            // The value must start on the same line. A `return` followed by a line break returns
            // nothing, and the next line becomes a statement of its own.
            if (n.kind != TokenKind::Semicolon && n.kind != TokenKind::RBrace &&
                n.kind != TokenKind::End && !n.newlineBefore)
                s->expr = parseAssignment();
            endOfStatement();
            return s;
        }
        s->kind = StmtKind::Expression;
        s->expr = parseAssignment();
        endOfStatement();
        return s;
    }

    // -- expressions ----------------------------------------------------------------------------

    ExprPtr node(ExprKind kind, const Token &first) {
        // Starts a node at its first token. The end offset and depth stay unset until finish is
        // called, so a node must pass through finish before it becomes an operand of another.
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->loc = first.loc;
        e->opLoc = first.loc;
        e->begin = first.begin;
        return e;
    }

    // Closes a node: its source range ends at the last token consumed, and its height counts
    // against the depth limit so that later recursive walks stay within the stack.
    // A chain of left-associative operators (`1 + 1 + ... + 1`) is written flat, so it is not
    // nesting: a binary operator whose left operand is another one adds no level for it, and
    // the walkers iterate such a chain instead of recursing along it (see leftChain in ast.h).
    ExprPtr finish(ExprPtr e) {
        // Relies on lastEnd_, so finish has to be called right after the node's last token is
        // consumed, before the cursor moves on.
        e->end = lastEnd_;
        uint32_t depth = 0;
        for (size_t k = 0; k < e->operands.size(); ++k) {
            const Expr &op = *e->operands[k];
            // In `1 + 1 + 1` the inner sum has depth 2 and counts as 1 here, so the outer sum also
            // gets depth 2. The subtraction cannot wrap, as a finished binary node has a depth of
            // at least 2.
            const bool chained = k == 0 && e->kind == ExprKind::Binary && op.kind == ExprKind::Binary;
            depth = std::max(depth, chained ? op.depth - 1 : op.depth);
        }
        e->depth = depth + 1;
        if (e->depth > kMaxNestingDepth)
            fail(e->loc, "nesting too deep (more than " + std::to_string(kMaxNestingDepth) + " levels)");
        return e;
    }

    // Builds a node around an operand that has already been parsed, taking over its start so that
    // the range covers the whole expression. opLoc separately records where the operator or member
    // name stands.
    ExprPtr wrap(ExprKind kind, ExprPtr first, Location opLoc) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->loc = first->loc;
        e->begin = first->begin;
        e->opLoc = opLoc;
        e->operands.push_back(std::move(first));
        return e;
    }

    ExprPtr parseAssignment() {
        // Each pair of parentheses passes through this method and through parseUnary, costing two
        // counts. The limit is therefore twice the nesting limit plus a small margin; finish does
        // the finer check on the height of the tree.
        Nesting guard(*this, exprRecursion_, 2 * kMaxNestingDepth + 8, cur().loc);
        ExprPtr lhs = parseConditional();
        if (cur().kind != TokenKind::Assign) return lhs;
        // Checked after the left side is parsed, since it can only be recognised as a target once
        // the '=' is seen. `(a) = 1` is refused because its left side is a Paren node.
        if (lhs->kind != ExprKind::Identifier && lhs->kind != ExprKind::Member &&
            lhs->kind != ExprKind::Subscript)
            fail(cur().loc, "invalid assignment target");
        ExprPtr e = wrap(ExprKind::Assign, std::move(lhs), advance().loc);
        // Recursing here makes assignment right-associative: `a = b = 1` assigns the result of `b
        // = 1` to `a`.
        e->operands.push_back(parseAssignment());
        return finish(std::move(e));
    }

    ExprPtr parseConditional() {
        ExprPtr cond = parseBinary(1);
        if (cur().kind != TokenKind::Question) return cond;
        ExprPtr e = wrap(ExprKind::Conditional, std::move(cond), advance().loc);
        // Both branches use the assignment rule, so a conditional in the last branch nests to the
        // right. The operands are stored as condition, then-value, else-value.
        e->operands.push_back(parseAssignment());
        expect(TokenKind::Colon, "expected ':' in the conditional expression");
        e->operands.push_back(parseAssignment());
        return finish(std::move(e));
    }

    // Precedence climbing: parses operators whose level is at least minPrecedence and leaves
    // weaker ones to the caller, whose own loop then picks them up.
    ExprPtr parseBinary(int minPrecedence) {
        ExprPtr left = parseUnary();
        for (;;) {
            const Token &t = cur();
            // `as` must be on the same line as its operand, so a line that begins with the word
            // does not continue the expression. In `a < b as T` the right side of '<' is parsed
            // one level higher and refuses `as`, so the cast applies to the whole comparison.
            if (isWord(t, "as") && !t.newlineBefore && kRelationalPrecedence >= minPrecedence) {
                ExprPtr e = wrap(ExprKind::As, std::move(left), advance().loc);
                if (cur().kind != TokenKind::Identifier) fail(cur().loc, "expected a type name after 'as'");
                e->text = joinNames(parseQualified());
                left = finish(std::move(e));
                continue;
            }
            const BinaryInfo *info = nullptr;
            for (const BinaryInfo &b : kBinaryOps)
                if (b.token == t.kind) info = &b;
            if (!info || info->precedence < minPrecedence) return left;
            ExprPtr e = wrap(ExprKind::Binary, std::move(left), advance().loc);
            e->binaryOp = info->op;
            // Asking for one level more on the right gives left associativity. In `a - b - c` the
            // right side stops at the second '-', and the loop then wraps `a - b` as the left
            // operand.
            e->operands.push_back(parseBinary(info->precedence + 1));
            left = finish(std::move(e));
        }
    }

    ExprPtr parseUnary() {
        Nesting guard(*this, exprRecursion_, 2 * kMaxNestingDepth + 8, cur().loc);
        const Token &t = cur();
        const UnaryInfo *info = nullptr;
        for (const UnaryInfo &u : kUnaryOps)
            if (u.token == t.kind) info = &u;
        if (!info) return parsePostfix();
        ExprPtr e = node(ExprKind::Unary, t);
        e->unaryOp = info->op;
        advance();
        // Recursing allows stacked prefix operators. Postfix forms bind tighter because
        // parsePostfix is reached below this level: `-a.b` negates the member `b` of `a`.
        e->operands.push_back(parseUnary());
        return finish(std::move(e));
    }

    ExprPtr parsePostfix() {
        ExprPtr e = parsePrimary();
        // Each round wraps what has been built so far, so `a.b[0](x)` becomes a call on a
        // subscript on a member. Every link adds a level in finish, which bounds the length of
        // such chains even though this loop does not recurse.
        for (;;) {
            const Token &t = cur();
            if (t.kind == TokenKind::Dot) {
                advance();
                if (cur().kind != TokenKind::Identifier) fail(cur().loc, "expected a property name after '.'");
                const Token &name = advance();
                e = wrap(ExprKind::Member, std::move(e), name.loc);
                e->text = std::string(text(name));
            } else if (t.kind == TokenKind::LBracket) {
                e = wrap(ExprKind::Subscript, std::move(e), advance().loc);
                e->operands.push_back(parseAssignment());
                expect(TokenKind::RBracket, "expected ']' after the subscript");
            } else if (t.kind == TokenKind::LParen) {
                // The callee is the first operand and the arguments follow in order, so a call
                // without arguments has exactly one operand.
                e = wrap(ExprKind::Call, std::move(e), advance().loc);
                separated(TokenKind::RParen, "expected ',' or ')' after an argument",
                          [&] { e->operands.push_back(parseAssignment()); });
            } else {
                return e;
            }
            e = finish(std::move(e));
        }
    }

    ExprPtr parsePrimary() {
        const Token &t = cur();
        switch (t.kind) {
        case TokenKind::Number: {
            // The text is kept beside the value, so the original spelling is still available after
            // conversion.
            ExprPtr e = node(ExprKind::Number, t);
            e->text = std::string(text(t));
            e->number = numberValue(e->text);
            e->numberIsReal = isReal(e->text);
            advance();
            return finish(std::move(e));
        }
        case TokenKind::String: {
            ExprPtr e = node(ExprKind::String, t);
            // The string is kept both as the UTF-16 text from the lexer's table and as its UTF-8
            // conversion.
            e->text16 = strings_[t.stringIndex];
            e->text = toUtf8(e->text16);
            advance();
            return finish(std::move(e));
        }
        case TokenKind::Identifier: {
            const std::string_view w = text(t);
            ExprPtr e = node(ExprKind::Identifier, t);
            // These words are literals and not reserved words, so they are matched before
            // isReserved. The node starts as an Identifier and its kind is changed here, with the
            // text left empty for literals.
            if (w == "true" || w == "false") {
                e->kind = ExprKind::Boolean;
                e->boolean = w == "true";
            } else if (w == "null") {
                e->kind = ExprKind::Null;
            } else if (w == "undefined") {
                e->kind = ExprKind::Undefined;
            } else if (isReserved(w)) {
                fail(t.loc, "unexpected keyword '" + std::string(w) + "' in an expression");
            } else {
                e->text = std::string(w);
            }
            advance();
            return finish(std::move(e));
        }
        case TokenKind::LParen: {
            // Parentheses are kept as a node of their own. This preserves the source range and
            // prevents a parenthesised binary operand from being counted as part of a flat chain
            // in finish.
            ExprPtr e = node(ExprKind::Paren, t);
            advance();
            e->operands.push_back(parseAssignment());
            expect(TokenKind::RParen, "expected ')' after the expression");
            return finish(std::move(e));
        }
        case TokenKind::LBracket: {
            ExprPtr e = node(ExprKind::Array, t);
            advance();
            separated(TokenKind::RBracket, "expected ',' or ']' in the list", [&] {
                // parseBindingValue sends lists that begin with an object to parseList, so an
                // object found here follows a plain value or sits in a nested array.
                if (looksLikeObject(pos_)) fail(cur().loc, "a list cannot mix objects and expressions");
                e->operands.push_back(parseAssignment());
            });
            return finish(std::move(e));
        }
        // A brace that opens a binding's value has already been taken as a block, so this is
        // reached for braces inside an expression, as in `f({})`.
        case TokenKind::LBrace:
            fail(t.loc, "object literals are not supported");
        default:
            fail(t.loc, "expected an expression, found " + describe(t));
        }
    }

    std::string_view src_;
    const std::vector<Token> &toks_;
    const std::vector<std::u16string> &strings_;
    size_t pos_ = 0;
    // End offset of the most recently consumed token; finish reads it.
    uint32_t lastEnd_ = 0;
    unsigned nesting_ = 0;
    // Kept apart from nesting_ because one level of expression costs more than one count here.
    unsigned exprRecursion_ = 0;
    bool inComponent_ = false;
    std::unordered_set<std::string> aliases_;
    // The innermost scope is last. There is one for the document, and a second while an inline
    // component is being parsed.
    std::vector<std::unordered_map<std::string, Location>> idScopes_;
    std::vector<Name> componentNames_;
};

// Shared by both entry points. Every failure ends as a diagnostic in the result; the standard
// exceptions caught here do not reach the caller.
template <typename Result, typename Fn>
Result runParser(std::string_view source, std::string_view fileName, Fn &&fn) {
    Result result;
    auto report = [&](Location loc, std::string message) {
        result.diagnostics.push_back(Diagnostic{std::string(fileName), loc, std::move(message)});
    };
    try {
        // Checked before tokenizing, so an oversized input costs no lexing work.
        if (source.size() > kMaxSourceSize) {
            report(Location{1, 1}, "document too large (" + std::to_string(source.size()) + " bytes)");
            return result;
        }
        // Must stay alive for as long as the parser, which refers to its tokens and strings.
        const LexResult lex = tokenize(source, fileName);
        // A lexer error ends the run before parsing, so the parser sees only complete token lists.
        if (lex.error) {
            result.diagnostics.push_back(*lex.error);
            return result;
        }
        Parser parser(source, lex);
        fn(parser, result);
    } catch (ParseError &e) {
        report(e.loc, std::move(e.message));
    } catch (const std::bad_alloc &) {
        report(Location{}, "out of memory while parsing");
    } catch (const std::exception &e) {
        report(Location{}, std::string("internal error while parsing: ") + e.what());
    }
    // The two result types name their tree differently, so the choice has to be made at compile
    // time; an ordinary `if` would not compile for either type.
    if (!result.diagnostics.empty()) {
        // Whatever was built before the error is dropped: a caller gets a tree or a reason.
        if constexpr (std::is_same_v<Result, ParseResult>) result.document.reset();
        else result.expr.reset();
    }
    return result;
}

} // namespace

ParseResult parseDocument(std::string_view source, std::string_view fileName) {
    return runParser<ParseResult>(source, fileName, [](Parser &p, ParseResult &r) {
        r.document = p.parseDocument();
    });
}

ExpressionResult parseExpression(std::string_view source, std::string_view fileName) {
    return runParser<ExpressionResult>(source, fileName, [](Parser &p, ExpressionResult &r) {
        r.expr = p.parseLoneExpression();
    });
}

} // namespace ze::dek::compiler
