#include "methods/RegexReplace.h"

#include <algorithm>

namespace qorv {

namespace {

constexpr int kEveryMatch = -1;

// Walks the matches from the left and replaces the one of 0-based ordinal `target`, or every one for
// kEveryMatch, writing the result to `result` (emptied first). `dropLoneDollar` leaves out an expansion that is
// exactly "$" unless the template is "$".
void ReplaceMatches(RegExpr& regex, std::string_view text, std::string_view replacement, bool useSubstitution,
                    int target, bool dropLoneDollar, std::string& result) {
    result.clear();
    if (!regex.Exec(text)) {
        result.append(text);
        return;
    }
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
                const std::size_t before = result.size();
                regex.SubstituteInto(replacement, result);
                if (dropLoneDollar && result.size() == before + 1 && result.back() == '$' && replacement != "$")
                    result.resize(before);
            } else {
                result.append(replacement);
            }
            copied = std::max(copied, end);
            if (target != kEveryMatch) break;
        }
        ++ordinal;
    } while (regex.ExecNext());
    result.append(text.substr(std::min(copied, text.size())));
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
    std::string result;
    RegexReplaceOccurrenceInto(regex, text, replacement, useSubstitution, occurrence, result);
    return result;
}

void RegexReplaceOccurrenceInto(RegExpr& regex, std::string_view text, std::string_view replacement,
                                bool useSubstitution, int occurrence, std::string& result) {
    if (occurrence < 0) {
        result.assign(text);
        return;
    }
    ReplaceMatches(regex, text, replacement, useSubstitution, occurrence == 0 ? kEveryMatch : occurrence - 1, true,
                   result);
}

std::string RegexReplaceNthMatch(RegExpr& regex, std::string_view text, std::string_view replacement, int n,
                                 bool useSubstitution) {
    std::string result;
    if (n < 0) return result.assign(text);
    ReplaceMatches(regex, text, replacement, useSubstitution, n, false, result);
    return result;
}

} // namespace qorv
