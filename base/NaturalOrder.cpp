#include "base/NaturalOrder.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qorv {

namespace {

// The byte as unsigned, a to z taken as A to Z; inline because the name sorts call it for every byte.
inline int FoldedByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

// Bytes compared with a to z taken as A to Z; when one text begins the other, the shorter sorts first.
int PlainCompare(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int fa = FoldedByte(a[i]), fb = FoldedByte(b[i]);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

struct DigitRun {
    std::size_t End = 0;
    bool Fits = false; // at most 19 digits and not above the largest signed 64-bit value
    std::uint64_t Value = 0;
};

DigitRun ScanDigitRun(std::string_view text, std::size_t pos) {
    constexpr std::size_t kMaxDigits = 19; // 19 nines still fit in 64 unsigned bits
    DigitRun run;
    run.End = pos;
    while (run.End < text.size() && IsAsciiDigit(text[run.End])) {
        if (run.End - pos < kMaxDigits) run.Value = run.Value * 10 + static_cast<std::uint64_t>(text[run.End] - '0');
        ++run.End;
    }
    run.Fits = run.End - pos <= kMaxDigits &&
               run.Value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return run;
}

// Ranks of the mark at the end of a run of non-digits, next to the folded bytes: "text ends here" below every
// byte, "a digit run follows" where the digits stand among the bytes.
constexpr int kRankTextEnd = -1;
constexpr int kRankDigitRun = '0';

int MarkRank(std::string_view text, std::size_t pos) {
    if (pos == text.size()) return kRankTextEnd;
    return IsAsciiDigit(text[pos]) ? kRankDigitRun : FoldedByte(text[pos]);
}

// Names in one folder mostly share their beginning and first differ inside a number of the same width
// (IMG_0041, IMG_0042). There the first differing digit decides, as the values would, and the walk below would
// reach the same answer. 0 when this shortcut does not apply.
int CompareAtSameWidthNumber(std::string_view a, std::string_view b) {
    constexpr std::size_t kSafeDigits = 18; // any run this long is a number that fits
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t m = 0;
    while (m < common && a[m] == b[m])
        ++m;
    if (m == common || !IsAsciiDigit(a[m]) || !IsAsciiDigit(b[m])) return 0;
    std::size_t start = m;
    while (start > 0 && IsAsciiDigit(a[start - 1]))
        --start;
    std::size_t endA = m, endB = m;
    while (endA < a.size() && IsAsciiDigit(a[endA]))
        ++endA;
    while (endB < b.size() && IsAsciiDigit(b[endB]))
        ++endB;
    if (endA != endB || endA - start > kSafeDigits) return 0;
    // A longer number earlier on would make the rest compare plainly.
    for (std::size_t i = 0, run = 0; i < start; ++i) {
        run = IsAsciiDigit(a[i]) ? run + 1 : 0;
        if (run > kSafeDigits) return 0;
    }
    return a[m] < b[m] ? -1 : 1;
}

} // namespace

// Both texts are walked in step as sequences of keys (see the header). Comparing key sequences one key after
// the other, each key kind being totally ordered, is what makes this a strict weak order; the letter case of a
// run is a key of its own placed before the number that follows, which keeps "file10" before "File9".
int NaturalCompare(std::string_view a, std::string_view b) {
    if (const int quick = CompareAtSameWidthNumber(a, b); quick != 0) return quick;
    std::size_t i = 0, j = 0;
    int caseOrder = 0; // the first letter-case difference inside the current runs of non-digits
    for (;;) {
        // Equal bytes that are no digits change nothing but the positions; names in one folder share long
        // stretches of them.
        if (i == j) {
            const std::size_t end = std::min(a.size(), b.size());
            while (i < end && a[i] == b[i] && !IsAsciiDigit(a[i]))
                ++i;
            j = i;
        }
        const bool aAtMark = i == a.size() || IsAsciiDigit(a[i]);
        const bool bAtMark = j == b.size() || IsAsciiDigit(b[j]);
        if (!aAtMark && !bAtMark) {
            const int fa = FoldedByte(a[i]), fb = FoldedByte(b[j]);
            if (fa != fb) return fa < fb ? -1 : 1;
            if (caseOrder == 0 && a[i] != b[j]) caseOrder = a[i] > b[j] ? -1 : 1; // lower case first
            ++i;
            ++j;
            continue;
        }
        const int rankA = MarkRank(a, i), rankB = MarkRank(b, j);
        if (rankA != rankB) return rankA < rankB ? -1 : 1;
        if (caseOrder != 0) return caseOrder;
        if (rankA == kRankTextEnd) return 0;

        const DigitRun runA = ScanDigitRun(a, i), runB = ScanDigitRun(b, j);
        if (runA.Fits != runB.Fits) return runA.Fits ? -1 : 1;
        if (!runA.Fits) return PlainCompare(a.substr(i), b.substr(j));
        if (runA.Value != runB.Value) return runA.Value < runB.Value ? -1 : 1;
        i = runA.End;
        j = runB.End;
        const bool aEnded = i == a.size(), bEnded = j == b.size();
        if (aEnded || bEnded) return aEnded == bEnded ? 0 : (aEnded ? -1 : 1);
    }
}

// The keys of NaturalCompare written out one after the other: a text's folded bytes as they are, the mark of a
// run's end as 0 ("text ends", below every byte of a name) or "0" (a digit run follows, among the bytes as in
// MarkRank), then the run's letter case as 255 minus each raw byte (the runs are of one length by then, and
// the lower-case letter, the larger byte, must come first), then a digit run as 0 and its value in eight bytes
// from the highest, or as 1 and the rest of the text folded when it does not fit.
std::size_t WriteNaturalSortKey(std::string_view text, char* key) {
    char* out = key;
    std::size_t i = 0;
    for (;;) {
        const std::size_t runStart = i;
        while (i < text.size() && !IsAsciiDigit(text[i]))
            *out++ = static_cast<char>(FoldedByte(text[i++]));
        const bool ended = i == text.size();
        *out++ = ended ? '\0' : '0';
        for (std::size_t k = runStart; k < i; ++k)
            *out++ = static_cast<char>(255 - static_cast<unsigned char>(text[k]));
        if (ended) break;
        const DigitRun run = ScanDigitRun(text, i);
        if (!run.Fits) {
            *out++ = '\1';
            for (; i < text.size(); ++i)
                *out++ = static_cast<char>(FoldedByte(text[i]));
            break;
        }
        *out++ = '\0';
        for (int shift = 56; shift >= 0; shift -= 8)
            *out++ = static_cast<char>((run.Value >> shift) & 0xFF);
        i = run.End;
        if (i == text.size()) break;
    }
    return static_cast<std::size_t>(out - key);
}

void AppendNaturalSortKey(std::string_view text, std::string& key) {
    const std::size_t start = key.size();
    key.resize(start + NaturalSortKeyRoom(text.size()));
    key.resize(start + WriteNaturalSortKey(text, key.data() + start));
}

int NaturalCompareStrings(const std::vector<std::string>& list, std::size_t i, std::size_t j) {
    return NaturalCompare(list.at(i), list.at(j));
}

} // namespace qorv
