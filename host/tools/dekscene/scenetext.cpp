/*
 * Turns doubles into text and back without losing value, and supplies the wording of suggestions:
 * near matches for a mistyped name and lists joined into a phrase. The functions share no state
 * and can be called in any order. closestNames leaves its result as a plain list, which listOr or
 * listAnd can join into prose.
 */
#include "scenetext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace dekscene {

std::string formatNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // Large enough for both forms: a whole number below 10^21 has at most 21 digits and a sign,
    // and the shortest form of a double needs at most 24 characters.
    char buf[32];
    // Whole numbers below 10^21 in full (100000, not 1e+05), as scripts print them; any other
    // in the shortest form that reads back the same.
    const bool whole = std::trunc(value) == value && std::fabs(value) < 1e21;
    // Negative zero counts as whole and keeps its sign here, giving "-0". 1e21 itself fails the
    // limit and comes out as "1e+21".
    auto [end, ec] = whole ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                           : std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("NaN");
}

namespace {
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}
} // namespace

bool parseNumber(std::string_view text, double *value, bool *outOfRange) {
    if (outOfRange) *outOfRange = false;
    bool negative = false;
    std::string_view digits = text;
    // The sign is taken off by hand because from_chars accepts no leading '+'. A second sign, as
    // in "+-5", then fails the first-character test below.
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    double v = 0;
    if (equalsIgnoringCase(digits, "inf") || equalsIgnoringCase(digits, "infinity")) {
        v = INFINITY;
    } else if (equalsIgnoringCase(digits, "nan")) {
        v = NAN;
    } else {
        // A plain decimal: digits with at most a point and an exponent; from_chars checks the form.
        if (digits.empty() || !(std::isdigit(uint8_t(digits[0])) || digits[0] == '.')) return false;
        if (!std::all_of(digits.begin(), digits.end(),
                         [](char c) { return std::isdigit(uint8_t(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }))
            return false;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::general);
        // Catches what the character filter lets through: "1e" or "1.2.3" stops early, so `end`
        // falls short. `*value` is left untouched on every failure.
        if (end != digits.data() + digits.size()) return false;
        if (ec == std::errc::result_out_of_range && outOfRange) *outOfRange = true;
        if (ec != std::errc()) return false;
    }
    *value = negative ? -v : v;
    return true;
}

namespace {
// Levenshtein distance ignoring case, kept in a single row; `diagonal` saves the cell up and to
// the left before it is overwritten. Swapped letters cost two: "widht" to "width" is 2.
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            bool same = std::tolower(uint8_t(a[i - 1])) == std::tolower(uint8_t(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
} // namespace

std::vector<std::string> closestNames(std::string_view name, const std::vector<std::string> &candidates) {
    std::vector<std::pair<size_t, std::string>> scored;
    // Names of up to 8 characters allow 2 edits, a name of 12 allows 4.
    const size_t limit = std::max<size_t>(2, name.size() / 3);
    for (const std::string &c : candidates) {
        size_t d = editDistance(name, c);
        // "ind" is 6 edits from "indicator" but is its prefix, so it is kept and scored at the
        // limit, 2.
        bool prefix = name.size() >= 3 && c.size() > name.size() && equalsIgnoringCase(c.substr(0, name.size()), name);
        if (d <= limit || prefix) scored.push_back({prefix ? std::min(d, limit) : d, c});
    }
    // Stable, so equally close names stay in the order of the candidates.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (auto &s : scored) {
        if (std::find(out.begin(), out.end(), s.second) != out.end()) continue;
        out.push_back(s.second);
        if (out.size() == 3) break;
    }
    return out;
}

namespace {
// The last separator goes only before the final name when there are several; one name comes back
// as it is, no names as an empty string.
std::string joinList(const std::vector<std::string> &names, const char *lastSeparator) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += i + 1 == names.size() ? lastSeparator : ", ";
        out += names[i];
    }
    return out;
}
} // namespace

std::string listOr(const std::vector<std::string> &names) { return joinList(names, " or "); }
std::string listAnd(const std::vector<std::string> &names) { return joinList(names, " and "); }

} // namespace dekscene
