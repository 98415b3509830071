// Tokens of the document language. The whole source is tokenised up front: the parser needs a
// few tokens of lookahead to tell `Type {` from `group {` and `path:` apart, and a flat array
// keeps that lookahead trivially linear.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ze/dek/compiler/ast.h"
#include "ze/dek/compiler/parser.h"

namespace ze::dek::compiler {

enum class TokenKind : uint8_t {
    End,
    Identifier, // also keywords; the parser decides by context
    Number,
    String,
    LBrace, RBrace, LParen, RParen, LBracket, RBracket,
    Dot, Comma, Semicolon, Colon, Question,
    Plus, Minus, Star, Slash, Percent,
    Pipe, Amp, Caret, Bang,
    Less, Greater, LessEq, GreaterEq,
    Eq, NotEq, StrictEq, StrictNotEq,
    AndAnd, OrOr, Assign,
};

struct Token {
    TokenKind kind = TokenKind::End;
    bool newlineBefore = false; // a line break separates it from the previous token
    uint32_t begin = 0;         // byte range in the source
    uint32_t end = 0;
    Location loc;
    uint32_t stringIndex = 0;   // String: index into LexResult::strings
};

struct LexResult {
    std::vector<Token> tokens; // always ends with an End token
    std::vector<std::u16string> strings;
    std::optional<Diagnostic> error;
};

LexResult tokenize(std::string_view source, std::string_view fileName = {});

const char *tokenKindText(TokenKind kind);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);

} // namespace ze::dek::compiler
