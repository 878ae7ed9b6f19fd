#include "methods/RunIndexes.h"

#include <gtest/gtest.h>

#include <string>

namespace qorv {
namespace {

// Keys are lowered eight bytes at a time: each row puts its interesting bytes on both sides of a word's edge.
TEST(LowerKey, LowersEveryLetterAndNothingElse) {
    struct TCase {
        std::string path, key;
    };
    const TCase cases[] = {
        {"", ""},
        {"A", "a"},
        {"/PHOTOS/IMG_0001.JPG", "/photos/img_0001.jpg"},
        // The neighbours of both letter ranges stay as they are.
        {"@AZ[`az{@AZ[`az{@", "@az[`az{@az[`az{@"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
        // Another script anywhere, in the first word, a later word or the tail, lowers the whole path.
        {"\xC3\x84PFEL/BIRNE.TXT", "\xC3\xA4pfel/birne.txt"},
        {"/FOLDER/\xC3\x84PFEL.TXT", "/folder/\xC3\xA4pfel.txt"},
        {"/FOLDER/ABCDEFG.T\xC3\x84", "/folder/abcdefg.t\xC3\xA4"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LowerKey(c.path), c.key) << c.path;
        std::string reused = "a longer key left from the path before this one";
        LowerKeyInto(c.path, reused);
        EXPECT_EQ(reused, c.key) << c.path;
    }
}

// Paths of different byte lengths match only when another script makes the difference, in a whole word of
// the path or in its tail.
TEST(LowerKey, ComparesPathsOfDifferentLengths) {
    const std::string capitalSharpS = "\xE1\xBA\x9E", sharpS = "\xC3\x9F";
    struct TCase {
        std::string a, b;
        bool same;
    };
    const TCase cases[] = {
        {"/PHOTOS/IMG_0001.JPG", "/photos/img_0001.jp", false},
        {"/FOTOS/STRA" + capitalSharpS + "E/GROSS.TXT", "/fotos/stra" + sharpS + "e/gross.txt", true},
        {"/FOTOS/STRASSE/GROSS.TXT", "/fotos/stra" + sharpS + "e/gross.txt", false},
        {"/FOTOS/A.TXT" + capitalSharpS, "/fotos/a.txt" + sharpS, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SameLowerKey(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(IsLowerKeyOf(LowerKey(c.b), c.a), c.same) << c.a << " " << c.b;
    }
}

} // namespace
} // namespace qorv
