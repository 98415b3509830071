/*
 * Turns the UTF-8 bytes of a script source into a list of tokens plus a side list of decoded
 * string values. tokenize runs a Lexer over the caller's text: its loop skips blanks and comments,
 * then picks the identifier, number, string or punctuator routine by the next byte, and that
 * routine sets the token's kind and moves the shared position, line and column. The first failure
 * sets a flag that ends the loop, so a result holds at most one error. Either way the list closes
 * with an extra token where scanning stopped.
 */
#include "ze/zutf.h"
#include "ze/dek/compiler/lexer.h"

#include <cstdio>
#include <cstring>

namespace ze::dek::compiler {

namespace {

// ASCII only: a name starting with é is no identifier and ends up refused by lexPunctuator. The 0
// that peek gives past the end is in none of these classes, so loops over them stop there without
// an end check.
bool isIdentStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool isIdentPart(unsigned char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything that is not a hex digit, including the 0 peek returns past the end.
int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Callers read a result of 0 as invalid UTF-8 and anything else as the number of bytes the code
// point takes.
size_t decodeUtf8(std::string_view s, size_t pos, char32_t &cp) { return zDecodeUtf8(s, pos, cp); }
void appendUtf16(std::u16string &out, char32_t cp) { zAppendUtf16(out, cp); }

// The lexer walks bytes and keeps line and column current as it goes, so every token and
// every error knows where it is without a second pass.
class Lexer {
public:
    // Both views are kept without copying, so the text and the file name must outlive the run. One
    // Lexer serves one run, since nothing resets the position or the failure flag.
    Lexer(std::string_view src, std::string_view file) : src_(src), file_(file) {}

    LexResult run() {
        LexResult out;
        if (src_.size() >= 3 && std::memcmp(src_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
        bool newline = false;
        while (!failed_) {
            skipSpaceAndComments(newline);
            if (failed_) break;
            Token t;
            // The flag must be copied into the token before it is cleared below, so that it tells
            // only of line breaks between this token and the one before.
            t.newlineBefore = newline;
            t.begin = uint32_t(pos_);
            t.loc = here();
            newline = false;
            if (pos_ >= src_.size()) {
                // The closing token is empty and keeps its default kind. It still carries
                // newlineBefore.
                t.end = t.begin;
                out.tokens.push_back(t);
                break;
            }
            lexToken(t, out);
            // A token that failed halfway is dropped; the ones before it stay in the result.
            if (failed_) break;
            t.end = uint32_t(pos_);
            out.tokens.push_back(t);
        }
        if (failed_) {
            // The closing token sits where scanning stopped, which can be well past the error: an
            // unterminated comment is reported at its opening, while this token lies at the end of
            // the source.
            out.error = error_;
            Token end;
            end.begin = end.end = uint32_t(pos_);
            end.loc = here();
            out.tokens.push_back(end);
        }
        return out;
    }

private:
    Location here() const { return {line_, column_}; }

    void fail(Location loc, std::string message) {
        if (failed_) return;
        failed_ = true;
        error_ = Diagnostic{std::string(file_), loc, std::move(message)};
    }

    // Reading past the end gives 0, which makes lookahead free of bounds checks. A NUL byte in the
    // source gives 0 too, so only atEnd can tell the two apart.
    unsigned char peek(size_t ahead = 0) const {
        return pos_ + ahead < src_.size() ? static_cast<unsigned char>(src_[pos_ + ahead]) : 0;
    }
    bool atEnd(size_t ahead = 0) const { return pos_ + ahead >= src_.size(); }

    // Advances over one ASCII byte that is not a line break.
    void bump() {
        ++pos_;
        ++column_;
    }

    // Advances over one code point of any kind, keeping line and column right. Returns false
    // (and reports) on invalid UTF-8.
    bool advanceChar() {
        const unsigned char c = peek();
        if (c == '\n') {
            ++pos_;
            ++line_;
            column_ = 1;
            return true;
        }
        if (c == '\r') {
            ++pos_;
            if (peek() == '\n') ++pos_;
            ++line_;
            column_ = 1;
            return true;
        }
        if (c < 0x80) {
            bump();
            return true;
        }
        char32_t cp;
        const size_t len = decodeUtf8(src_, pos_, cp);
        // The position has not moved yet, so the error names the offending byte itself.
        if (len == 0) {
            fail(here(), "invalid UTF-8 in source");
            return false;
        }
        pos_ += len;
        // Columns count UTF-16 code units, not bytes: é takes two bytes and one column, U+1F600
        // takes four bytes and two columns.
        column_ += cp >= 0x10000 ? 2 : 1;
        return true;
    }

    // Sets newline when it passes a line break but never clears it; that is left to run. Only
    // ASCII blanks are skipped, so a no-break space is reported as an unexpected character.
    void skipSpaceAndComments(bool &newline) {
        while (!atEnd()) {
            const unsigned char c = peek();
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                bump();
            } else if (c == '\n' || c == '\r') {
                newline = true;
                advanceChar();
            } else if (c == '/' && peek(1) == '/') {
                // Stops in front of the line break, so that the next turn of the outer loop sees
                // it and sets newline.
                while (!atEnd() && peek() != '\n' && peek() != '\r')
                    if (!advanceChar()) return;
            } else if (c == '/' && peek(1) == '*') {
                const Location start = here();
                bump();
                bump();
                for (;;) {
                    if (atEnd()) {
                        fail(start, "unterminated comment");
                        return;
                    }
                    if (peek() == '*' && peek(1) == '/') {
                        bump();
                        bump();
                        break;
                    }
                    // A line break inside a block comment separates tokens just as one outside
                    // does.
                    if (peek() == '\n' || peek() == '\r') newline = true;
                    if (!advanceChar()) return;
                }
            } else {
                return;
            }
        }
    }

    void lexToken(Token &t, LexResult &out) {
        const unsigned char c = peek();
        // Keywords are not told apart here: true or null comes out as an Identifier, with its text
        // found between begin and end.
        if (isIdentStart(c)) {
            while (isIdentPart(peek())) bump();
            t.kind = TokenKind::Identifier;
            return;
        }
        // Has to come before the punctuators, or ".5" would become a Dot followed by a number.
        if (isDigit(c) || (c == '.' && isDigit(peek(1)))) {
            lexNumber(t);
            return;
        }
        if (c == '"' || c == '\'') {
            lexString(t, out);
            return;
        }
        lexPunctuator(t);
    }

    // Checks only the shape of the literal and computes no value; the token's begin and end mark
    // its text.
    void lexNumber(Token &t) {
        t.kind = TokenKind::Number;
        const Location start = here();
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X' || peek(1) == 'o' || peek(1) == 'O' ||
                              peek(1) == 'b' || peek(1) == 'B')) {
            // Setting bit 0x20 lowers an ASCII letter: 'X' is 0x58 and becomes 0x78, 'x'.
            const unsigned char base = static_cast<unsigned char>(peek(1) | 0x20);
            const int radix = base == 'x' ? 16 : base == 'o' ? 8 : 2;
            bump();
            bump();
            size_t digits = 0;
            // Stops at the first digit the radix does not have. "0b102" takes 10 and leaves the 2
            // for the check at the end of the method, while "0b2" has no digits at all and fails
            // at once.
            for (int v; (v = hexValue(peek())) >= 0 && v < radix; ++digits) bump();
            if (digits == 0) {
                fail(start, "invalid number literal");
                return;
            }
        } else {
            // Refuses "010" and "00", but lets "0", "0.5" and "0e1" through.
            if (peek() == '0' && isDigit(peek(1))) {
                fail(start, "number literals may not start with 0 followed by a digit");
                return;
            }
            while (isDigit(peek())) bump();
            // Digits are optional on either side here, so "1." is accepted; ".5" arrives with none
            // in front because lexToken has already seen the digit after the dot.
            if (peek() == '.') {
                bump();
                while (isDigit(peek())) bump();
            }
            if (peek() == 'e' || peek() == 'E') {
                bump();
                if (peek() == '+' || peek() == '-') bump();
                if (!isDigit(peek())) {
                    fail(start, "missing exponent digits in number literal");
                    return;
                }
                while (isDigit(peek())) bump();
            }
        }
        // Keeps "3px" from splitting silently into a number and a name. The error points at the p,
        // not at the start of the number.
        if (isIdentPart(peek())) fail(here(), "unexpected character after number literal");
    }

    // Decodes the literal into UTF-16 and stores it in the result's string list; the token carries
    // only its index there.
    void lexString(Token &t, LexResult &out) {
        t.kind = TokenKind::String;
        const Location start = here();
        const unsigned char quote = peek();
        bump();
        std::u16string value;
        for (;;) {
            // A raw line break ends the literal with an error. An escaped one never gets here,
            // because lexEscape consumes it together with the backslash.
            if (atEnd() || peek() == '\n' || peek() == '\r') {
                fail(start, "unterminated string literal");
                return;
            }
            const unsigned char c = peek();
            // Only the quote that opened the literal closes it, so 'say "hi"' needs no escapes.
            if (c == quote) {
                bump();
                break;
            }
            if (c == '\\') {
                if (!lexEscape(value)) return;
                continue;
            }
            if (c < 0x80) {
                value.push_back(char16_t(c));
                bump();
                continue;
            }
            char32_t cp;
            if (decodeUtf8(src_, pos_, cp) == 0) {
                fail(here(), "invalid UTF-8 in source");
                return;
            }
            appendUtf16(value, cp);
            // Decodes the character a second time so that the column rule stays in one place. Its
            // result can be ignored, since the decoding has just succeeded.
            advanceChar();
        }
        // The index is the list's size before the append, which is the slot the value then takes.
        // Equal texts get separate entries.
        t.stringIndex = uint32_t(out.strings.size());
        out.strings.push_back(std::move(value));
    }

    // At a backslash inside a string.
    bool lexEscape(std::u16string &value) {
        // Invalid escapes are reported at the backslash rather than at the opening quote.
        const Location start = here();
        bump();
        if (atEnd()) {
            fail(start, "unterminated string literal");
            return false;
        }
        const unsigned char c = peek();
        // Expects the position on the character after the backslash, and returns true so that each
        // case can return it directly.
        auto simple = [&](char16_t unit) {
            value.push_back(unit);
            bump();
            return true;
        };
        switch (c) {
        case 'n': return simple(u'\n');
        case 't': return simple(u'\t');
        case 'r': return simple(u'\r');
        case 'b': return simple(u'\b');
        case 'f': return simple(u'\f');
        case 'v': return simple(u'\v');
        case '0':
            // "\0" followed by a digit would be an octal escape, so "\01" breaks out to the shared
            // failure below, while "\0a" gives a NUL and an a.
            if (isDigit(peek(1))) break;
            return simple(u'\0');
        case '\n':
        case '\r':
            // Goes through advanceChar rather than bump, so that the line count moves on and CR LF
            // is taken whole.
            advanceChar(); // line continuation: contributes nothing
            return true;
        case 'x': {
            // Both digits are looked at before anything moves. "\x41" gives 4 * 16 + 1 = 65, the
            // letter A, and the three bumps pass the x and its digits.
            const int h = hexValue(peek(1)), l = hexValue(peek(2));
            if (h < 0 || l < 0) break;
            value.push_back(char16_t(h * 16 + l));
            bump(); bump(); bump();
            return true;
        }
        case 'u': {
            bump();
            char32_t cp = 0;
            if (peek() == '{') {
                bump();
                size_t digits = 0;
                for (int v; (v = hexValue(peek())) >= 0; ++digits) {
                    cp = cp * 16 + char32_t(v);
                    if (cp > 0x10FFFF) break;
                    bump();
                }
                if (digits == 0 || cp > 0x10FFFF || peek() != '}') {
                    fail(start, "invalid escape sequence");
                    return false;
                }
                bump();
                appendUtf16(value, cp);
                return true;
            }
            for (int i = 0; i < 4; ++i) {
                const int v = hexValue(peek());
                if (v < 0) {
                    fail(start, "invalid escape sequence");
                    return false;
                }
                cp = cp * 16 + char32_t(v);
                bump();
            }
            value.push_back(char16_t(cp)); // lone surrogates are legal in script strings
            return true;
        }
        default:
            if (isDigit(c)) break; // octal escapes are not part of the language
            // Any other escaped character stands for itself.
            if (c < 0x80) return simple(char16_t(c));
            char32_t cp;
            if (decodeUtf8(src_, pos_, cp) == 0) {
                fail(here(), "invalid UTF-8 in source");
                return false;
            }
            appendUtf16(value, cp);
            advanceChar();
            return true;
        }
        // Reached by the cases that break out of the switch; the others have already returned.
        fail(start, "invalid escape sequence");
        return false;
    }

    void lexPunctuator(Token &t) {
        // Longest match first. Operators the language does not have are refused by name so the
        // author sees what was not understood.
        struct Punct {
            const char *text;
            TokenKind kind;
            bool supported;
        };
        // The first matching row wins, so an operator must stand before every shorter one it
        // starts with: "===", then "==", then "=". Refused operators need rows too, or "+=" would
        // pass as Plus and Assign. Their End kind is a filler that never reaches a token.
        static const Punct table[] = {
            {">>>=", TokenKind::End, false}, {"===", TokenKind::StrictEq, true},
            {"!==", TokenKind::StrictNotEq, true}, {">>>", TokenKind::End, false},
            {"<<=", TokenKind::End, false}, {">>=", TokenKind::End, false},
            {"**=", TokenKind::End, false}, {"...", TokenKind::End, false},
            {"&&", TokenKind::AndAnd, true}, {"||", TokenKind::OrOr, true},
            {"==", TokenKind::Eq, true}, {"!=", TokenKind::NotEq, true},
            {"<=", TokenKind::LessEq, true}, {">=", TokenKind::GreaterEq, true},
            {"++", TokenKind::End, false}, {"--", TokenKind::End, false},
            {"+=", TokenKind::End, false}, {"-=", TokenKind::End, false},
            {"*=", TokenKind::End, false}, {"/=", TokenKind::End, false},
            {"%=", TokenKind::End, false}, {"|=", TokenKind::End, false},
            {"&=", TokenKind::End, false}, {"^=", TokenKind::End, false},
            {"<<", TokenKind::End, false}, {">>", TokenKind::End, false},
            {"**", TokenKind::End, false}, {"??", TokenKind::End, false},
            {"=>", TokenKind::End, false},
            {"{", TokenKind::LBrace, true}, {"}", TokenKind::RBrace, true},
            {"(", TokenKind::LParen, true}, {")", TokenKind::RParen, true},
            {"[", TokenKind::LBracket, true}, {"]", TokenKind::RBracket, true},
            {".", TokenKind::Dot, true}, {",", TokenKind::Comma, true},
            {";", TokenKind::Semicolon, true}, {":", TokenKind::Colon, true},
            {"?", TokenKind::Question, true}, {"+", TokenKind::Plus, true},
            {"-", TokenKind::Minus, true}, {"*", TokenKind::Star, true},
            {"/", TokenKind::Slash, true}, {"%", TokenKind::Percent, true},
            {"|", TokenKind::Pipe, true}, {"&", TokenKind::Amp, true},
            {"^", TokenKind::Caret, true}, {"!", TokenKind::Bang, true},
            {"<", TokenKind::Less, true}, {">", TokenKind::Greater, true},
            {"=", TokenKind::Assign, true}, {"~", TokenKind::End, false},
        };
        // run calls this only while input is left. Near the end the substring below is simply cut
        // short and compares unequal.
        const std::string_view rest = src_.substr(pos_);
        for (const Punct &p : table) {
            const size_t n = std::strlen(p.text);
            if (rest.substr(0, n) != p.text) continue;
            if (!p.supported) {
                fail(here(), std::string("operator '") + p.text + "' is not supported");
                return;
            }
            t.kind = p.kind;
            for (size_t i = 0; i < n; ++i) bump();
            return;
        }
        const unsigned char c = peek();
        // No row matched, so every path from here fails; the cases only choose the wording.
        if (c == '`') {
            fail(here(), "template literals are not supported");
            return;
        }
        // Shown by number, since the character itself would be invisible in the message.
        if (c < 0x20 || c == 0x7F) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "unexpected control character 0x%02X", c);
            fail(here(), buf);
            return;
        }
        if (c < 0x80) {
            fail(here(), std::string("unexpected character '") + char(c) + "'");
            return;
        }
        char32_t cp;
        if (decodeUtf8(src_, pos_, cp) == 0) {
            fail(here(), "invalid UTF-8 in source");
            return;
        }
        char buf[48];
        // At least four hex digits, as code points are usually written: é is shown as U+00E9, a
        // larger one with as many digits as it needs.
        std::snprintf(buf, sizeof buf, "unexpected character U+%04X", unsigned(cp));
        fail(here(), buf);
    }

    std::string_view src_;
    std::string_view file_;
    // A zero-based byte offset, while line and column count from 1. Once the byte order mark is
    // passed, only bump and advanceChar change the three, which keeps them in step.
    size_t pos_ = 0;
    uint32_t line_ = 1;
    uint32_t column_ = 1;
    bool failed_ = false;
    Diagnostic error_;
};

} // namespace

// The result does not hold the text of names and numbers as strings of its own making here: their
// begin and end are byte offsets into source, with a byte order mark counted in.
LexResult tokenize(std::string_view source, std::string_view fileName) {
    return Lexer(source, fileName).run();
}

std::string toUtf8(std::u16string_view text) { return zUtf16ToUtf8(text); }

// Returns string literals, so the pointer stays valid and is never null. The switch has no
// default, which lets a compiler warn when a new kind is not listed.
const char *tokenKindText(TokenKind kind) {
    switch (kind) {
    case TokenKind::End: return "end of input";
    case TokenKind::Identifier: return "identifier";
    case TokenKind::Number: return "number";
    case TokenKind::String: return "string";
    case TokenKind::LBrace: return "'{'";
    case TokenKind::RBrace: return "'}'";
    case TokenKind::LParen: return "'('";
    case TokenKind::RParen: return "')'";
    case TokenKind::LBracket: return "'['";
    case TokenKind::RBracket: return "']'";
    case TokenKind::Dot: return "'.'";
    case TokenKind::Comma: return "','";
    case TokenKind::Semicolon: return "';'";
    case TokenKind::Colon: return "':'";
    case TokenKind::Question: return "'?'";
    case TokenKind::Plus: return "'+'";
    case TokenKind::Minus: return "'-'";
    case TokenKind::Star: return "'*'";
    case TokenKind::Slash: return "'/'";
    case TokenKind::Percent: return "'%'";
    case TokenKind::Pipe: return "'|'";
    case TokenKind::Amp: return "'&'";
    case TokenKind::Caret: return "'^'";
    case TokenKind::Bang: return "'!'";
    case TokenKind::Less: return "'<'";
    case TokenKind::Greater: return "'>'";
    case TokenKind::LessEq: return "'<='";
    case TokenKind::GreaterEq: return "'>='";
    case TokenKind::Eq: return "'=='";
    case TokenKind::NotEq: return "'!='";
    case TokenKind::StrictEq: return "'==='";
    case TokenKind::StrictNotEq: return "'!=='";
    case TokenKind::AndAnd: return "'&&'";
    case TokenKind::OrOr: return "'||'";
    case TokenKind::Assign: return "'='";
    }
    // Reached only by a value that has no case above.
    return "token";
}

} // namespace ze::dek::compiler
