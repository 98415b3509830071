// Spellings the scene tool uses in both its text and its JSON output, and the suggestions its
// error messages make.
#pragma once

#include "ze/zutf.h" // zJsonQuoted, the quoting of strings

#include <string>
#include <string_view>
#include <vector>

namespace dekscene {

// The shortest decimal that reads back to the same double ("16.8", "0.3", "1e+21"), a whole
// number below 10^21 with all its digits ("100000", "2147483647"); "NaN",
// "Infinity", "-Infinity" and "-0" for the values that have no other spelling.
std::string formatNumber(double value);
// Reads what formatNumber writes, and what a person types: an optional sign, then a decimal
// ("6", "-2.5", "1e3") or "inf", "infinity", "nan" in any case. Nothing else (no hexadecimal,
// no "nan(...)", no trailing text); `outOfRange` tells a decimal beyond the range of a double.
bool parseNumber(std::string_view text, double *value, bool *outOfRange = nullptr);

// Up to three of `candidates` that are close to `name` (a small edit distance, ignoring case, or
// a common prefix), closest first.
std::vector<std::string> closestNames(std::string_view name, const std::vector<std::string> &candidates);
// "a, b or c"; "a, b and c".
std::string listOr(const std::vector<std::string> &names);
std::string listAnd(const std::vector<std::string> &names);

} // namespace dekscene
