// The user's guide against the program: its tag table lists exactly the registered tags, the sections the
// desktop program's help opens exist, and every picture it shows is there.
#include "tags/TagParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qorv {
namespace {

std::vector<std::string> GuideLines() {
    std::ifstream in(std::string(QORV_DOCS_DIR) + "/UserGuide.md");
    if (!in) throw std::runtime_error("cannot read the user's guide");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The tag names of the first column of the table under "### The tags", lower-cased, in the guide's order.
std::vector<std::string> GuideTagNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    bool inSection = false;
    for (const std::string& line : lines) {
        if (line.starts_with("#")) {
            inSection = line == "### The tags";
            continue;
        }
        if (!inSection || !line.starts_with("| `<")) continue;
        const std::string firstCell = line.substr(1, line.find('|', 1) - 1);
        for (std::size_t at = firstCell.find("`<"); at != std::string::npos; at = firstCell.find("`<", at + 1)) {
            const std::size_t end = firstCell.find(">`", at);
            if (end == std::string::npos) break;
            names.push_back(Lower(firstCell.substr(at + 2, end - at - 2)));
        }
    }
    return names;
}

TEST(GuideTagTable, ListsEveryRegisteredTagAndNoOther) {
    const TTagParser parser;
    const std::vector<std::string> names = GuideTagNames(GuideLines());
    ASSERT_FALSE(names.empty()) << "no tag table under \"### The tags\"";

    std::set<std::string> covered;
    for (const std::string& name : names) {
        EXPECT_NE(parser.FindTag(name), nullptr) << "the guide lists <" << name << ">, which is no tag";
        EXPECT_TRUE(covered.insert(name).second) << "<" << name << "> is listed twice";
        // A name registered also without its blanks is covered by its row too.
        std::string blankFree = name;
        std::erase(blankFree, ' ');
        if (blankFree != name && parser.FindTag(blankFree)) covered.insert(blankFree);
    }
    // Every entry found above is registered, so equal counts mean that no registered tag is missing.
    EXPECT_EQ(covered.size(), parser.TagCount()) << "the guide's tag table misses registered tags";
}

TEST(GuideTagTable, HasTheSectionsTheHelpOpensAndItsPictures) {
    const std::vector<std::string> lines = GuideLines();
    for (const char* heading : {"## The desktop program", "## Tags"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), heading), 1) << heading;

    std::size_t pictures = 0;
    for (const std::string& line : lines) {
        for (std::size_t at = line.find("](screenshots/"); at != std::string::npos;
             at = line.find("](screenshots/", at + 1)) {
            const std::string file = line.substr(at + 2, line.find(')', at) - at - 2);
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(QORV_DOCS_DIR) / file)) << file;
            ++pictures;
        }
    }
    EXPECT_GT(pictures, 0u);
}

} // namespace
} // namespace qorv
