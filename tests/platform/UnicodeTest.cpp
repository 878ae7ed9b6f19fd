#include "platform/AsciiLower.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qorv;

TEST(Unicode, CountsAndPositionsByCharacter) {
    const std::string text = "aé_b€😀";
    EXPECT_EQ(Utf8Length(text), 6u);
    EXPECT_EQ(Utf8ByteOffset(text, 2), 3u); // after "aé"
    EXPECT_EQ(Utf8ByteOffset(text, 5), 8u); // before the emoji
    EXPECT_EQ(Utf8ByteOffset(text, 99), text.size());
    EXPECT_EQ(Utf8Substr(text, 1, 3), "é_b");
    EXPECT_EQ(Utf8Substr(text, 4), "€😀");
}

TEST(Unicode, InvalidBytesCountAsOneCharacterAndSurviveUnchanged) {
    const std::string text = "A\xff"
                             "b\xc3"
                             "C\xe2\x82"; // stray byte, truncated 2- and 3-byte sequences
    EXPECT_FALSE(IsValidUtf8(text));
    EXPECT_EQ(Utf8Length(text), 7u);
    EXPECT_EQ(Utf8LowerCase(text), "a\xff"
                                   "b\xc3"
                                   "c\xe2\x82");
    EXPECT_EQ(Utf8UpperCase(text), "A\xff"
                                   "B\xc3"
                                   "C\xe2\x82");
    // Overlong encodings and surrogates are not characters either.
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));
    EXPECT_TRUE(IsValidUtf8("plain é ✓"));
}

TEST(Unicode, SimpleCaseMappingOfAllScripts) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"ÄÖÜ straße", "äöü straße", "ÄÖÜ STRAßE"}, // ß keeps its form in upper case
        {"Привет", "привет", "ПРИВЕТ"},
        {"ΣΊΣΥΦΟΣ", "σίσυφοσ", "ΣΊΣΥΦΟΣ"},
        {"ı", "ı", "I"}, // dotless i: the mapping changes the byte length
        {"ⱥ", "ⱥ", "Ⱥ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8LowerCase(c.text), c.lower) << c.text;
        EXPECT_EQ(Utf8UpperCase(c.text), c.upper) << c.text;
    }
}

TEST(Unicode, AsciiVariantsTouchOnlyLatinLetters) {
    EXPECT_EQ(AsciiUpperCase("abc é_z"), "ABC é_Z");
    EXPECT_EQ(AsciiLowerCase("ÄBC"), "Äbc");
    EXPECT_TRUE(SameTextAscii("Photo.JPG", "photo.jpg"));
    EXPECT_FALSE(SameTextAscii("Ä", "ä"));
}

// The word-at-a-time lowering must agree with lowering byte by byte wherever a capital, a neighbour of the A to
// Z range or a byte of another script falls: in a whole word, across words, or in the tail.
TEST(Unicode, AsciiLowerIntoAgreesWithAsciiLowerCase) {
    const std::string base = "@AZ[`az{ MiXeD/Path_0123456789.TXT";
    std::vector<std::string> texts = {"", "A", "ABCDEFGH", "ABCDEFGHI", base};
    for (std::size_t at = 0; at < base.size(); ++at) {
        std::string withOther = base;
        withOther.replace(at, 1, "\xC3\x84"); // "Ä": two bytes above 0x7F
        texts.push_back(withOther);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string out(text.size(), '\0');
        const bool ascii = AsciiLowerInto(text, out.data());
        EXPECT_EQ(out, AsciiLowerCase(text));
        EXPECT_EQ(ascii, text.find('\xC3') == std::string::npos);
    }
}
