// The natural order of names ("img9" before "img10"), as a comparison and as byte keys for long sorts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// Negative when a sorts first, 0 when equal, positive when b sorts first. A strict weak order (safe as the
// comparator of any sort) and allocation-free.
//
// Texts are read as a sequence of keys, compared one after the other:
// - every byte that is not a digit, with a to z taken as A to Z;
// - at the end of each run of non-digits, a mark that sorts like a digit when a digit run follows (between
//   "/" and ":") and below everything when the text ends there; two equal marks are then ordered by the
//   letter case of their runs, the first letter that differs deciding with the lower-case one first;
// - each digit run by its value ("a01" and "a1" are equal). A run of more than 19 digits, or with a value
//   above the largest signed 64-bit number, sorts after every other run, and two such runs are decided by
//   comparing the rest of both texts byte by byte with a to z taken as A to Z.
// So "img9" < "img10", "x2y9" < "x2y10", "abc" < "abc1", "aab" < "a_b", and "file10" < "File9", because the
// letter case of "file" and "File" decides before the numbers that follow.
int NaturalCompare(std::string_view a, std::string_view b);
// Appends to key a byte string whose plain byte order is the order of NaturalCompare, for texts without a 0
// byte (as every file name): keys compare equal exactly when NaturalCompare gives 0. A long list sorts faster
// by such keys, each made once, than by comparing the texts again and again.
void AppendNaturalSortKey(std::string_view text, std::string& key);
// The most bytes the key of a text of `length` bytes takes: a run of letters takes two bytes per byte and its
// mark, a digit run nine bytes however short, so at most six per byte ("a1a1…") and ten for a lone digit.
constexpr std::size_t NaturalSortKeyRoom(std::size_t length) {
    return length * 6 + 10;
}
// Writes the key of AppendNaturalSortKey to key, which has room for NaturalSortKeyRoom(text.size()) bytes, and
// returns its length.
std::size_t WriteNaturalSortKey(std::string_view text, char* key);
// NaturalCompare of entries i and j of a list of names.
int NaturalCompareStrings(const std::vector<std::string>& list, std::size_t i, std::size_t j);

} // namespace qorv
