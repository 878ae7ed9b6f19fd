// The user's guide against the program: every key of the method tables, of the table of keys every method has and of
// the condition table is one the program reads and writes under that name, the default each gives is what a method
// list that leaves the key out gets, a key a table calls required makes such a list fail to load, and every key the
// program writes is in a table.
//
// Some keys are written only for some settings (New Case's position only for the location "position", Timestamp's
// numbers only for an absolute or relative change), so each key is looked for in the stored forms of the variants
// the tables themselves name: the base list, and the base list with one key set to one of the words its value cell
// quotes.
#include "methods/BatchMethod.h"
#include "methods/MethodCondition.h"
#include "methods/MethodFactory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

struct TGuideKeyRow {
    std::vector<std::string> Keys;
    std::vector<std::string> ValueWords; // the quoted words of the value cell
    std::string Default;                 // the default cell as written
};

struct TGuideTable {
    std::string Section;  // the "## " heading above the table
    std::string Heading;  // the "### " heading above it
    std::string LeadLine; // the last line of text before it
    std::vector<TGuideKeyRow> Rows;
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

// Every key table of the guide: three cells a row, the first naming keys in quotes.
std::vector<TGuideTable> GuideKeyTables() {
    std::ifstream in(std::string(QORV_DOCS_DIR) + "/UserGuide.md");
    if (!in) throw std::runtime_error("cannot read the user's guide");
    std::vector<TGuideTable> tables;
    std::string section, heading, lead;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("|")) {
            inTable = false;
            if (line.starts_with("## ")) section = line, heading.clear();
            if (line.starts_with("### ")) heading = line;
            if (!line.empty()) lead = line;
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() != 3 || !cells[0].starts_with("`\"")) continue;
        if (!inTable) tables.push_back({section, heading, lead, {}});
        inTable = true;
        tables.back().Rows.push_back({QuotedWords(cells[0]), QuotedWords(cells[1]), cells[2]});
    }
    return tables;
}

// The key tables under "## The methods", by method id (from headings such as "### Move (`"move"`)").
std::map<std::string, std::vector<TGuideKeyRow>> GuideMethodTables(const std::vector<TGuideTable>& tables) {
    std::map<std::string, std::vector<TGuideKeyRow>> byId;
    for (const TGuideTable& table : tables) {
        const std::vector<std::string> words = QuotedWords(table.Heading);
        if (table.Section == "## The methods" && !words.empty()) byId[words.front()] = table.Rows;
    }
    return byId;
}

const TGuideTable* FindTable(const std::vector<TGuideTable>& tables,
                             const std::function<bool(const TGuideTable&)>& is) {
    for (const TGuideTable& table : tables)
        if (is(table)) return &table;
    return nullptr;
}

// The stored value a default cell stands for; discarded for one this test cannot read.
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

// What the program keeps of a JSON object it reads: the stored form of a method or a condition. Throws when the
// object does not load.
using TStoredForm = std::function<Json(const Json&)>;

TStoredForm MethodStoredForm(const std::string& id) {
    return [id](const Json& object) {
        const std::unique_ptr<TBatchMethod> method = TBatchMethodFactory::CreateMethod(id);
        if (!method) throw std::runtime_error("unknown method " + id);
        method->LoadFromJSON(object);
        Json stored = method->SaveToJSON();
        // Left out of the file while they hold nothing, read all the same.
        stored["description"] = method->Description;
        stored["condition"] = method->Condition->SaveToJSON();
        return stored;
    };
}

Json ConditionStoredForm(const Json& object) {
    TBatchMethodCondition condition;
    condition.LoadFromJSON(object);
    return condition.SaveToJSON();
}

struct TVariant {
    std::string SetKey; // the key the variant sets; empty for the base object
    Json Object;
    Json Stored;
};

// The base object, then the base object with each key set to each word its value cell quotes, as far as those load.
std::vector<TVariant> Variants(const Json& base, const std::vector<TGuideKeyRow>& rows, const TStoredForm& stored) {
    std::vector<TVariant> variants{{"", base, stored(base)}};
    for (const TGuideKeyRow& row : rows)
        for (const std::string& key : row.Keys)
            for (const std::string& word : row.ValueWords) {
                Json object = base;
                object[key] = word;
                try {
                    variants.push_back({key, object, stored(object)});
                } catch (const std::exception&) {
                    // a quoted word that is no value of the key ("posstart" in New Case's location cell)
                }
            }
    return variants;
}

// Values other than `current` to try in a key: the words of its value cell, then one of the stored value's type.
std::vector<Json> OtherValues(const Json& current, const TGuideKeyRow& row) {
    std::vector<Json> values(row.ValueWords.begin(), row.ValueWords.end());
    if (current.is_boolean()) values.emplace_back(!current.get<bool>());
    if (current.is_number()) values.emplace_back(current.get<int>() + 2);
    if (current.is_string()) values.insert(values.end(), {"x7", "2"});
    if (current.is_array()) values.push_back(Json::array({"x7"}));
    if (current.is_object()) values.push_back({{"active", true}, {"pattern", "x7"}});
    return values;
}

// Holds one table to the program: each key is read and written under its name, its default is what an object that
// leaves it out gets, and a required key cannot be left out. Returns the keys the program wrote in any variant.
std::set<std::string> CheckTable(const std::vector<TGuideKeyRow>& rows, Json base, const TStoredForm& stored,
                                 const std::map<std::string, std::function<void(const Json&)>>& specialDefaults = {}) {
    for (const TGuideKeyRow& row : rows)
        if (row.Default == "required")
            for (const std::string& key : row.Keys) {
                if (row.ValueWords.empty())
                    ADD_FAILURE() << key << ": a required key without a value word";
                else
                    base[key] = row.ValueWords.front();
            }
    const std::vector<TVariant> variants = Variants(base, rows, stored);
    std::set<std::string> written;
    for (const TVariant& variant : variants)
        for (const auto& [key, value] : variant.Stored.items())
            written.insert(key);

    for (const TGuideKeyRow& row : rows)
        for (const std::string& key : row.Keys) {
            SCOPED_TRACE(key);
            // Read and written under this name: some value changes what is kept of it.
            bool known = false;
            for (const TVariant& variant : variants) {
                if (known) break;
                if (variant.SetKey == key || !variant.Stored.contains(key)) continue;
                for (const Json& other : OtherValues(variant.Stored[key], row)) {
                    Json object = variant.Object;
                    object[key] = other;
                    try {
                        const Json changed = stored(object);
                        if (changed.contains(key) && changed[key] != variant.Stored[key]) {
                            known = true;
                            break;
                        }
                    } catch (const std::exception&) {
                    }
                }
            }
            EXPECT_TRUE(known) << "the program does not read and write the key \"" << key << "\"";

            if (row.Default == "required") {
                Json without = base;
                without.erase(key);
                EXPECT_THROW(stored(without), std::exception);
                continue;
            }
            // The default, where the key is written when the object leaves it out.
            const TVariant* shown = nullptr;
            for (const TVariant& variant : variants)
                if (!shown && variant.SetKey != key && !variant.Object.contains(key) && variant.Stored.contains(key))
                    shown = &variant;
            if (!shown) {
                ADD_FAILURE() << "no variant of the table shows the key's default";
                continue;
            }
            if (const auto special = specialDefaults.find(row.Default); special != specialDefaults.end()) {
                special->second(shown->Stored[key]);
                continue;
            }
            const Json expected = DefaultValue(row.Default);
            if (expected.is_discarded()) {
                ADD_FAILURE() << "unreadable default " << row.Default;
                continue;
            }
            EXPECT_TRUE(SameStoredValue(shown->Stored[key], expected))
                << shown->Stored[key].dump() << " vs " << row.Default << " (with " << shown->Object.dump() << ")";
        }
    return written;
}

const TGuideTable& BaseKeyTable(const std::vector<TGuideTable>& tables) {
    const TGuideTable* table =
        FindTable(tables, [](const TGuideTable& t) { return t.Heading == "### Keys every method has"; });
    if (!table) throw std::runtime_error("the table of the keys every method has was not found");
    return *table;
}

TEST(GuideMethodTables, EveryKeyIsTheProgramsWithItsDefault) {
    const std::vector<TGuideTable> tables = GuideKeyTables();
    const auto methodTables = GuideMethodTables(tables);
    ASSERT_GE(methodTables.size(), 14u) << "the method tables under \"## The methods\" were not found";
    const TGuideTable& baseTable = BaseKeyTable(tables);
    for (const auto& [id, rows] : methodTables) {
        SCOPED_TRACE(id);
        ASSERT_NE(TBatchMethodFactory::CreateMethod(id), nullptr) << "the guide has a table for an unknown method";
        const std::set<std::string> written = CheckTable(rows, Json{{"methodname", id}}, MethodStoredForm(id));
        std::set<std::string> listed;
        for (const auto& table : {rows, baseTable.Rows})
            for (const TGuideKeyRow& row : table)
                listed.insert(row.Keys.begin(), row.Keys.end());
        for (const std::string& key : written)
            EXPECT_TRUE(listed.contains(key)) << "the program writes \"" << key << "\", which no table lists";
    }
}

// The keys every method has hold for every method, but where a method's own table gives a key again (Timestamp's
// "applyto"), that one holds.
TEST(GuideMethodTables, TheKeysEveryMethodHasHoldForEveryMethod) {
    const std::vector<TGuideTable> tables = GuideKeyTables();
    const auto methodTables = GuideMethodTables(tables);
    const TGuideTable& baseTable = BaseKeyTable(tables);
    std::vector<TGuideKeyRow> rows;
    std::set<std::string> kinds;
    for (const TGuideKeyRow& row : baseTable.Rows) {
        if (row.Keys == std::vector<std::string>{"methodname"})
            kinds.insert(row.ValueWords.begin(), row.ValueWords.end());
        else
            rows.push_back(row);
    }
    std::set<std::string> documented;
    for (const auto& [id, methodRows] : methodTables)
        documented.insert(id);
    EXPECT_EQ(kinds, documented) << "the kinds \"methodname\" lists are not those the guide describes";

    const std::map<std::string, std::function<void(const Json&)>> specials = {
        {"every item", [](const Json& condition) { EXPECT_EQ(condition.value("active", true), false); }}};
    for (const auto& [id, methodRows] : methodTables) {
        SCOPED_TRACE(id);
        std::set<std::string> own;
        for (const TGuideKeyRow& row : methodRows)
            own.insert(row.Keys.begin(), row.Keys.end());
        std::vector<TGuideKeyRow> shared;
        for (const TGuideKeyRow& row : rows)
            if (!own.contains(row.Keys.front())) shared.push_back(row);
        // The method's own required keys, so that it loads.
        Json base{{"methodname", id}};
        for (const TGuideKeyRow& row : methodRows)
            if (row.Default == "required" && !row.ValueWords.empty())
                for (const std::string& key : row.Keys)
                    base[key] = row.ValueWords.front();
        CheckTable(shared, base, MethodStoredForm(id), specials);
    }
}

TEST(GuideMethodTables, TheConditionTableIsTheProgramsWithItsDefaults) {
    const std::vector<TGuideTable> tables = GuideKeyTables();
    const TGuideTable* table =
        FindTable(tables, [](const TGuideTable& t) { return t.LeadLine.starts_with("A condition object"); });
    ASSERT_NE(table, nullptr) << "the condition table was not found";
    const std::set<std::string> written = CheckTable(table->Rows, Json::object(), &ConditionStoredForm);
    std::set<std::string> listed;
    for (const TGuideKeyRow& row : table->Rows)
        listed.insert(row.Keys.begin(), row.Keys.end());
    EXPECT_EQ(written, listed);
}

} // namespace
} // namespace qorv
