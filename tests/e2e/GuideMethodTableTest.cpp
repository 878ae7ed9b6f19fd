// The user's guide against the program: the default each method's table gives for a key is what a method list
// that leaves the key out gets, and a key the table calls required makes such a list fail to load.
#include "methods/BatchMethod.h"
#include "methods/MethodFactory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

struct TGuideKeyRow {
    std::vector<std::string> Keys;
    std::string FirstValueWord; // the first quoted word of the value cell, a valid value for a required key
    std::string Default;        // the default cell as written
};

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t from = 1;
    for (std::size_t bar = line.find('|', from); bar != std::string::npos; bar = line.find('|', from)) {
        std::string cell = line.substr(from, bar - from);
        const std::size_t first = cell.find_first_not_of(' ');
        const std::size_t last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        from = bar + 1;
    }
    return cells;
}

// The texts between backticks that begin with a double quote: `"movefrom"`, `"1"`.
std::vector<std::string> QuotedWords(const std::string& cell) {
    std::vector<std::string> words;
    for (std::size_t at = cell.find("`\""); at != std::string::npos; at = cell.find("`\"", at + 1)) {
        const std::size_t end = cell.find("\"`", at + 2);
        if (end == std::string::npos) break;
        words.push_back(cell.substr(at + 2, end - at - 2));
        at = end + 1;
    }
    return words;
}

// The key tables under "## The methods", by method id (from headings such as "### Move (`"move"`)").
std::map<std::string, std::vector<TGuideKeyRow>> GuideMethodTables() {
    std::ifstream in(std::string(QORV_DOCS_DIR) + "/UserGuide.md");
    if (!in) throw std::runtime_error("cannot read the user's guide");
    std::map<std::string, std::vector<TGuideKeyRow>> tables;
    bool inMethods = false;
    std::string id;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("## ")) inMethods = line == "## The methods";
        if (!inMethods) continue;
        if (line.starts_with("### ")) {
            const std::vector<std::string> words = QuotedWords(line);
            id = words.empty() ? "" : words.front();
            continue;
        }
        if (id.empty() || !line.starts_with("| `\"")) continue;
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() != 3) continue;
        const std::vector<std::string> values = QuotedWords(cells[1]);
        tables[id].push_back({QuotedWords(cells[0]), values.empty() ? "" : values.front(), cells[2]});
    }
    return tables;
}

// The stored value a default cell stands for; null for one this test cannot read.
Json DefaultValue(const std::string& cell) {
    if (cell == "empty" || cell == "none") return "";
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`')
        return Json::parse(cell.substr(1, cell.size() - 2), nullptr, false);
    return Json::parse(cell, nullptr, false);
}

bool SameStoredValue(const Json& stored, const Json& expected) {
    // A list kept as an array is empty when the guide says "empty".
    if (stored.is_array() && expected == "") return stored.empty();
    return stored == expected;
}

TEST(GuideMethodTables, DefaultsAreWhatAListThatLeavesTheKeysOutGets) {
    const auto tables = GuideMethodTables();
    ASSERT_GE(tables.size(), 14u) << "the method tables under \"## The methods\" were not found";
    for (const auto& [id, rows] : tables) {
        SCOPED_TRACE(id);
        Json object{{"methodname", id}};
        for (const TGuideKeyRow& row : rows)
            if (row.Default == "required")
                for (const std::string& key : row.Keys) {
                    ASSERT_FALSE(row.FirstValueWord.empty()) << key;
                    object[key] = row.FirstValueWord;
                }
        const std::unique_ptr<TBatchMethod> method = TBatchMethodFactory::CreateMethod(id);
        ASSERT_NE(method, nullptr) << "the guide has a table for an unknown method";
        method->LoadFromJSON(object);
        const Json saved = method->SaveToJSON();
        for (const TGuideKeyRow& row : rows) {
            for (const std::string& key : row.Keys) {
                SCOPED_TRACE(key);
                if (row.Default == "required") {
                    Json without = object;
                    without.erase(key);
                    EXPECT_THROW(TBatchMethodFactory::CreateMethod(id)->LoadFromJSON(without), std::exception);
                    continue;
                }
                const Json expected = DefaultValue(row.Default);
                ASSERT_FALSE(expected.is_discarded()) << "unreadable default " << row.Default;
                // Keys a method writes only for some settings (New Case's position) are not checked here.
                if (!saved.contains(key)) continue;
                EXPECT_TRUE(SameStoredValue(saved[key], expected)) << saved[key].dump() << " vs " << row.Default;
            }
        }
    }
}

} // namespace
} // namespace qorv
