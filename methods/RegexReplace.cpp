#include "methods/RegexReplace.h"

#include <algorithm>

namespace qorv {

namespace {

constexpr int kEveryMatch = -1;

// Walks the matches from the left and replaces the one of 0-based ordinal `target`, or every one for
// kEveryMatch. `dropLoneDollar` leaves out an expansion that is exactly "$" unless the template is "$".
std::string ReplaceMatches(RegExpr& regex, std::string_view text, std::string_view replacement, bool useSubstitution,
                           int target, bool dropLoneDollar) {
    if (!regex.Exec(text)) return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0; // 0-based: the bytes before it are in the result already
    int ordinal = 0;
    do {
        if (target == kEveryMatch || ordinal == target) {
            const std::size_t start = static_cast<std::size_t>(regex.MatchPos(0) - 1);
            const std::size_t end = start + static_cast<std::size_t>(regex.MatchLen(0));
            // A match reported before the copy position (possible with \K) copies nothing twice.
            if (start > copied) result.append(text.substr(copied, start - copied));
            if (useSubstitution) {
                std::string expanded = regex.Substitute(replacement);
                if (!(dropLoneDollar && expanded == "$" && replacement != "$")) result += expanded;
            } else {
                result.append(replacement);
            }
            copied = std::max(copied, end);
            if (target != kEveryMatch) break;
        }
        ++ordinal;
    } while (regex.ExecNext());
    return result.append(text.substr(std::min(copied, text.size())));
}

} // namespace

std::string ConvertGroupRefs(std::string_view replacementTemplate) {
    std::string result(replacementTemplate);
    for (std::size_t i = 0; i + 1 < result.size(); ++i)
        if (result[i] == '\\' && result[i + 1] >= '0' && result[i + 1] <= '9') result[i] = '$';
    return result;
}

std::string RegexReplaceOccurrence(RegExpr& regex, std::string_view text, std::string_view replacement,
                                   bool useSubstitution, int occurrence) {
    if (occurrence < 0) return std::string(text);
    return ReplaceMatches(regex, text, replacement, useSubstitution, occurrence == 0 ? kEveryMatch : occurrence - 1,
                          true);
}

std::string RegexReplaceNthMatch(RegExpr& regex, std::string_view text, std::string_view replacement, int n,
                                 bool useSubstitution) {
    if (n < 0) return std::string(text);
    return ReplaceMatches(regex, text, replacement, useSubstitution, n, false);
}

} // namespace qorv
