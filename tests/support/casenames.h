// Readable names for the rows of a table of test cases, made from the row's own text, so that a
// failing case's name says what it is: "1_12_operator_plus_plus_is_not_supported".
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace zetest {

// `text` as a test name: letters and digits kept, the symbols that make the difference between
// cases spelled as words (unless `spellSymbols` is false, for text that is a name already),
// everything else (spaces, quotes, control bytes, a hyphen within a word, the colons of a
// "line:column:" position) one underscore.
inline std::string caseName(std::string_view text, bool spellSymbols = true) {
    static const struct {
        char symbol;
        const char *word;
    } kSymbols[] = {{'+', "plus"},      {'-', "minus"},     {'*', "times"},  {'/', "slash"},    {'%', "percent"},
                    {'<', "lt"},        {'>', "gt"},        {'=', "eq"},     {'!', "not"},      {'&', "amp"},
                    {'|', "bar"},       {'^', "caret"},     {'?', "query"},  {'~', "tilde"},    {'(', "lparen"},
                    {')', "rparen"},    {'[', "lbracket"},  {']', "rbracket"}, {'{', "lbrace"}, {'}', "rbrace"},
                    {',', "comma"},     {';', "semicolon"}, {'.', "dot"},    {'#', "hash"},     {'\\', "backslash"},
                    {'`', "backtick"},  {'@', "at"},        {'$', "dollar"},   {':', "colon"}};
    std::string name;
    auto separate = [&name] {
        if (!name.empty() && name.back() != '_') name += '_';
    };
    auto alnum = [&text](size_t i) { return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])); };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (alnum(i)) {
            name += c;
            continue;
        }
        separate();
        const bool wordHyphen = c == '-' && i > 0 && alnum(i - 1) && alnum(i + 1);
        const bool positionColon = c == ':' && i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]));
        if (spellSymbols && !wordHyphen && !positionColon)
            for (const auto &s : kSymbols)
                if (s.symbol == c) {
                    name += s.word;
                    separate();
                }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "empty" : name;
}

// A name generator for INSTANTIATE_TEST_SUITE_P over `table`: each row named by caseName of
// `text(row)`, and a row that reads like an earlier one numbered after it (gtest wants unique names).
template <typename Row, size_t N, typename Text> auto caseNames(const Row (&table)[N], Text text) {
    return [&table, text](const ::testing::TestParamInfo<Row> &info) {
        const std::string name = caseName(text(info.param));
        int alike = 0;
        for (size_t i = 0; i < info.index && i < N; ++i) alike += caseName(text(table[i])) == name;
        return alike ? name + "_" + std::to_string(alike + 1) : name;
    };
}

// The name generator for a table whose rows carry a `name` of their own.
inline constexpr auto byName = [](const auto &info) { return caseName(info.param.name, false); };

} // namespace zetest
