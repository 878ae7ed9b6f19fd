/*
 * Tests for the name text routines: subsequence matching, cleanup of new names, extension handling
 * by the path rule, and escaping to printable text. PrintableText and PrintableView are checked
 * against one table, and then against a small reader that undoes the escapes. That reader is run
 * over every text of up to four pieces from an awkward alphabet, so the escaping has to stay free
 * of controls, valid UTF-8 and unambiguous.
 */
#include "base/NameTexts.h"

#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv {
namespace {

TEST(NameTexts, IsSubsequenceTable) {
    EXPECT_TRUE(IsSubsequence("", ""));
    EXPECT_TRUE(IsSubsequence("abc", ""));
    EXPECT_FALSE(IsSubsequence("", "a"));
    EXPECT_TRUE(IsSubsequence("Add files", "Adf"));
    // Matching is case-sensitive: "Add files" holds no lower-case "a".
    EXPECT_FALSE(IsSubsequence("Add files", "adf"));
    EXPECT_FALSE(IsSubsequence("abc", "ca"));
    // Each pattern byte uses up one byte of the text, so a second "c" finds nothing left.
    EXPECT_FALSE(IsSubsequence("abc", "abcc"));
}

TEST(NameTexts, CleanNewNameTable) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"report..", "report"},
        {"a.b.c", "a.b.c"},
        {"a\tb\x1f"
         "c",
         "abc"},
        {"name.\x01", "name."}, // dots go first, so this one stays
        {"...", ""},
        {"caf\xC3\xA9.", "caf\xC3\xA9"},
    };
    for (const auto& [name, clean] : rows)
        EXPECT_EQ(CleanNewName(name), clean) << name;
}

TEST(NameTexts, ExtensionsByThePathRule) {
    EXPECT_EQ(ChangeExtension("photo.jpg", "png"), "photo.png");
    EXPECT_EQ(ChangeExtension("photo.jpg", ".png"), "photo.png");
    // An empty extension keeps the dot, so "photo" becomes "photo.".
    EXPECT_EQ(ChangeExtension("photo.jpg", ""), "photo.");
    EXPECT_EQ(ChangeExtension("photo", "txt"), "photo.txt");
    // A leading dot does not start an extension, so the new one is appended.
    EXPECT_EQ(ChangeExtension(".profile", "bak"), ".profile.bak");
    // A dot in the folder part is not an extension of the file name.
    EXPECT_EQ(ChangeExtension("dir.x/file", "y"), "dir.x/file.y");
    EXPECT_EQ(ChangeExtension("photo.jpg", "photo-copy"), "photo.photo-copy");

    EXPECT_EQ(ExtensionWithoutDot("a.tar.gz"), "gz");
    EXPECT_EQ(ExtensionWithoutDot(".profile"), "");
    EXPECT_EQ(ExtensionWithoutDot("noext"), "");
    EXPECT_EQ(ExtensionWithoutDot("a."), "");
    EXPECT_EQ(ExtensionWithoutDot("dir.x/file"), "");
}

TEST(NameTexts, PrintableTextTable) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"plain name.jpg", "plain name.jpg"},
        {"caf\xC3\xA9 \xE2\x82\xAC.txt", "caf\xC3\xA9 \xE2\x82\xAC.txt"}, // UTF-8 letters stay
        {"a\nb", "a\\nb"},
        {"a\tb\rc", "a\\tb\\rc"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xC2\x85 \xC2\x9B \xC2\xA0", "c1 \\u0085 \\u009b \xC2\xA0"}, // NEL and CSI; no-break space stays
        {"\xC2\x80 \xC2\x9F", "\\u0080 \\u009f"},                         // both ends of the C1 range
        {"bad \xFF \xC3 \xE2\x82", "bad \\xff \\xc3 \\xe2\\x82"},         // lone, truncated
        {"\xC0\xAF \xED\xA0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},          // overlong, surrogate
        // A backslash is doubled only where the text after it would read as an escape.
        {"a\\d\\.", "a\\d\\."},
        {"a\\n", "a\\\\n"},
        {"a\\x1b \\u0085 \\t \\r", "a\\\\x1b \\\\u0085 \\\\t \\\\r"},
        {"a\\\\b", "a\\\\\\b"},
        {"a\\\n", "a\\\\\\n"},
        {"end\\", "end\\"},
    };
    for (const auto& [text, printed] : rows) {
        EXPECT_EQ(PrintableText(text), printed) << text;
        std::string storage;
        // Both entry points must give the same printed text for every row.
        EXPECT_EQ(PrintableView(text, storage), printed) << text;
    }
}

// Reads a printed text back by the rules it is written with.
std::string ReadPrintedBack(std::string_view printed) {
    // Two hex digits become one byte.
    const auto hex = [](std::string_view digits) {
        return static_cast<char>(std::stoi(std::string(digits), nullptr, 16));
    };
    std::string text;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const std::string_view rest = printed.substr(i);
        // The doubled backslash is tested first, so "\\\\n" reads as a backslash and then "n", not
        // as a newline.
        if (rest.starts_with("\\\\")) {
            text += '\\';
            ++i;
        } else if (rest.starts_with("\\n") || rest.starts_with("\\r") || rest.starts_with("\\t")) {
            text += rest[1] == 'n' ? '\n' : rest[1] == 'r' ? '\r' : '\t';
            ++i;
        } else if (rest.starts_with("\\x") && rest.size() >= 4) {
            text += hex(rest.substr(2, 2));
            i += 3;
        } else if (rest.starts_with("\\u00") && rest.size() >= 6) {
            text += '\xC2';
            text += hex(rest.substr(4, 2));
            i += 5;
        } else {
            // Anything else, including a backslash that starts no escape (as in "end\\"), is
            // copied unchanged.
            text += printed[i];
        }
    }
    return text;
}

TEST(NameTexts, PrintedTextsHoldNoControlsAndReadBackToOneText) {
    // Every text of up to four pieces from an alphabet of the awkward cases.
    const std::vector<std::string> pieces = {"\\",   "n",    "x",        "u",    "a",   "\n",
                                             "\x1b", "\x7f", "\xC2\x85", "\xC2", "\xFF"};
    std::vector<std::string> texts = {""};
    std::vector<std::string> layer = {""};
    // Each layer extends the previous one by every piece: 11 + 121 + 1331 + 14641 texts, plus the
    // empty one, 16105 in all.
    for (int length = 1; length <= 4; ++length) {
        std::vector<std::string> longer;
        for (const std::string& text : layer)
            for (const std::string& piece : pieces)
                longer.push_back(text + piece);
        texts.insert(texts.end(), longer.begin(), longer.end());
        layer = std::move(longer);
    }
    for (const std::string& text : texts) {
        const std::string printed = PrintableText(text);
        for (const char c : printed)
            ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << printed;
        // The output must be valid UTF-8 even where the input held a lone 0xC2 or 0xFF.
        ASSERT_TRUE(IsValidUtf8(printed)) << printed;
        // Reading the output back must give the original text, which proves no two texts print
        // alike.
        ASSERT_EQ(ReadPrintedBack(printed), text) << printed;
    }
}

} // namespace
} // namespace qorv
