#include "base/NameTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qorv {
namespace {

TEST(NameTexts, IsSubsequenceTable) {
    EXPECT_TRUE(IsSubsequence("", ""));
    EXPECT_TRUE(IsSubsequence("abc", ""));
    EXPECT_FALSE(IsSubsequence("", "a"));
    EXPECT_TRUE(IsSubsequence("Add files", "Adf"));
    EXPECT_FALSE(IsSubsequence("Add files", "adf"));
    EXPECT_FALSE(IsSubsequence("abc", "ca"));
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
    EXPECT_EQ(ChangeExtension("photo.jpg", ""), "photo.");
    EXPECT_EQ(ChangeExtension("photo", "txt"), "photo.txt");
    EXPECT_EQ(ChangeExtension(".profile", "bak"), ".profile.bak");
    EXPECT_EQ(ChangeExtension("dir.x/file", "y"), "dir.x/file.y");
    EXPECT_EQ(ChangeExtension("photo.jpg", "photo-copy"), "photo.photo-copy");

    EXPECT_EQ(ExtensionWithoutDot("a.tar.gz"), "gz");
    EXPECT_EQ(ExtensionWithoutDot(".profile"), "");
    EXPECT_EQ(ExtensionWithoutDot("noext"), "");
    EXPECT_EQ(ExtensionWithoutDot("a."), "");
    EXPECT_EQ(ExtensionWithoutDot("dir.x/file"), "");
}

} // namespace
} // namespace qorv
