/*
 * Tests TBatchMethodPersist, which saves a method list with its batch mode, output folder,
 * pair-rename flag and name collision rule to a JSON file, and loads it back from JSON or from the
 * older INI form. A Caller fixture plays the loading side: it holds its own method and non-default
 * values, and loaded methods are appended after its own. Each test thus sees what a file adds or
 * overrides and what it leaves alone. The tests cover round trips of every kind, telling the two
 * forms apart by their first bytes, warnings for unknown kinds and wrong-typed fields, and errors
 * that leave the caller untouched. They also cover INI encodings and defaults.
 */
#include "methods/MethodPersist.h"

#include "core/DataPaths.h"
#include "methods/MethodFactory.h"
#include "methods/NewName.h"
#include "methods/Replace.h"
#include "platform/Unicode.h"
#include "support/TempDir.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;
using qorv::test::Utf16Bytes;
using qorv::test::Utf16WithBom;
using TMethods = TBatchMethodPersist::TMethods;

// Every method kind a list can hold. Kinds not built into this binary are left out of the round trip.
const std::vector<std::string> kAllKindIds = {"newname", "newcase",       "remove",   "replace",   "add",
                                              "list",    "listreplace",   "move",     "timestamp", "script",
                                              "trim",    "removepattern", "renumber", "swap"};

// The caller's side of a load: a list that already holds one method and values that differ from whatever
// the files in these tests store, so that a test sees both what a file sets and what it leaves alone.
struct Caller {
    // Starts with one New Name method, so every count of loaded methods below is one more than the
    // file holds.
    TMethods Methods;
    // Even an empty file replaces this Ignore rule with the fail rule, so Rule is the one value
    // here that a load without a rule word still sets.
    std::unique_ptr<TNameCollisionRule> Rule = std::make_unique<TNameCollisionRuleIgnore>();
    TBatchMode BatchMode = BatchModeMove;
    std::string OutputFolder = "caller/<Name>";
    bool PairRename = true;
    // A load appends its warnings after this entry, so each test expects it first, which also
    // shows that nothing before it is lost.
    std::vector<std::string> Warnings{"caller's own"};

    Caller() { Methods.push_back(std::make_unique<TBatchMethodNewName>()); }

    void Load(const std::string& path) {
        // Warnings is passed by pointer, so the loader can add to the caller's list.
        TBatchMethodPersist::LoadFromFile(path, Methods, Rule, BatchMode, OutputFolder, PairRename, &Warnings);
    }
};

// The methods the file added to the caller's list (everything after the caller's own first method).
std::vector<TBatchMethod*> LoadedMethodPersist(const Caller& caller) {
    // Starts at index 1 to skip the caller's own method; the raw pointers stay owned by
    // caller.Methods.
    std::vector<TBatchMethod*> methods;
    for (std::size_t i = 1; i < caller.Methods.size(); ++i)
        methods.push_back(caller.Methods[i].get());
    return methods;
}

std::vector<std::string> NewNameMasks(const Caller& caller) {
    std::vector<std::string> masks;
    for (TBatchMethod* method : LoadedMethodPersist(caller)) {
        auto* newName = dynamic_cast<TBatchMethodNewName*>(method);
        // A loaded method of another kind becomes a marker text, so a wrong kind fails the
        // comparison instead of vanishing from it.
        masks.push_back(newName ? newName->Mask : "(not New Name)");
    }
    return masks;
}

// Returns the message of an EMethodListFileError, or a fixed marker when nothing was thrown; any
// other exception passes through and fails the test.
std::string ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const EMethodListFileError& error) {
        return error.what();
    }
    return "(no EMethodListFileError)";
}

// Stored words of the method kinds other than their defaults, tried on every text setting.
const std::vector<std::string> kOtherWords = {"nameandextension", "upper",  "firstletter", "pattern", "end",
                                              "relative",         "manual", "modified",    "absolute"};

// Values to try in place of a setting's default: booleans flipped, numbers raised, texts extended or swapped
// for another stored word, lists lengthened.
std::vector<Json> ChangedValues(const Json& value) {
    if (value.is_boolean()) return {!value.get<bool>()};
    // A fractional number is not is_number_integer, so it falls through to the string check below
    // and gets no candidate.
    if (value.is_number_integer()) return {value.get<std::int64_t>() + 1};
    if (value.is_array()) {
        Json longer = value;
        longer.push_back("Zeile \xC3\xA9");
        return {longer};
    }
    // Objects, null and fractional numbers get no candidates, so such keys keep their defaults.
    if (!value.is_string()) return {};
    // For a default "abc" the candidates are "abc1", then each word of kOtherWords in order; the
    // first one the kind takes back unchanged is used.
    std::vector<Json> values = {value.get<std::string>() + "1"};
    values.insert(values.end(), kOtherWords.begin(), kOtherWords.end());
    return values;
}

// A method of the kind with as many settings as possible away from their defaults: the base settings, an
// active condition, and each own setting changed wherever the kind accepts a changed value and gives it back.
std::unique_ptr<TBatchMethod> MethodWithChangedSettings(const std::string& id) {
    // Besides the base settings, the condition gets a non-default match type, field and negation,
    // so the condition's keys are tested by the round trip too.
    auto method = TBatchMethodPersist::CreateMethod(id);
    method->Description = "Beschreibung \"\xC3\xA9\"";
    method->Active = false;
    method->Condition->SetActive(true);
    method->Condition->SetPattern("IMG_");
    method->Condition->SetMatchType(TConditionMatchType::StartsWith);
    method->Condition->Field = TConditionField::PathAndName;
    method->Condition->NotMatching = true;

    // The keys to change come from the kind's own default JSON, so each setting a kind saves is
    // tried without naming it here.
    const Json defaults = method->SaveToJSON();
    Json settings = defaults;
    for (const auto& [key, value] : defaults.items()) {
        if (key == "methodname" || key == "description" || key == "active" || key == "condition") continue;
        // Each candidate is tried on a fresh probe, on top of the changes accepted so far. It is
        // taken only if loading does not throw and saving gives it back under the same key. A
        // value the kind rejects or rewrites is therefore skipped, and the first accepted
        // candidate ends the search for that key.
        for (const Json& candidate : ChangedValues(value)) {
            Json changed = settings;
            changed[key] = candidate;
            auto probe = TBatchMethodPersist::CreateMethod(id);
            try {
                probe->LoadFromJSON(changed);
            } catch (const std::exception&) {
                continue; // not a word this setting takes
            }
            // A kind may accept a value but store a different one, which would break the
            // round-trip comparison below.
            if (probe->SaveToJSON()[key] != candidate) continue;
            settings = std::move(changed);
            break;
        }
    }
    // A fresh method takes all accepted changes in one load, so settings accepted one at a time
    // must also load together.
    auto result = TBatchMethodPersist::CreateMethod(id);
    result->LoadFromJSON(settings);
    return result;
}

// Replaces each occurrence of from with to, resuming after the inserted text so that a to
// containing from is not replaced again; used to turn the UTF-8 test list into single-byte
// Windows-1252.
std::string ReplaceAllMethodPersist(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// ---- Round trips

TEST(MethodPersistRoundTrip, EveryRegisteredKindKeepsItsSettingsInOrder) {
    TMethods methods;
    std::string covered;
    for (const std::string& id : kAllKindIds) {
        // A kind this list names but the factory cannot build is a kind lost, not one to pass over.
        ASSERT_NE(TBatchMethodFactory::FindById(id), nullptr) << id;
        // The first copy of each kind carries changed settings; the ASSERT on the name checks that
        // the factory built the kind asked for.
        methods.push_back(MethodWithChangedSettings(id));
        ASSERT_EQ(methods.back()->GetMethodName(), id);
        covered += id + " ";
    }
    // Every kind a second time with its default settings, as a list holds them once read: some kinds settle a
    // setting on reading (an empty Trim set becomes the default characters, a Swap occurrence of 0 becomes 1).
    for (const std::string& id : kAllKindIds) {
        methods.push_back(TBatchMethodPersist::CreateMethod(id));
        methods.back()->LoadFromJSON(methods.back()->SaveToJSON());
    }
    ASSERT_TRUE(TBatchMethodFactory::FindById("newname")) << "the tests below need the New Name kind";
    // The kinds covered go into the test report as a property.
    RecordProperty("kinds", covered);

    test::TempDir dir;
    const std::string path = dir / "all.qorv";
    TNameCollisionRuleAppendNumber rule;
    // Saved with the append-number rule in Rename mode and without an output folder; this test
    // compares only the methods.
    TBatchMethodPersist::SaveToFile(path, methods, &rule, BatchModeRename, "", false);

    Caller caller;
    caller.Load(path);
    // The caller's own method stays first, so the file's methods start at index 1.
    ASSERT_EQ(caller.Methods.size(), methods.size() + 1) << "covered: " << covered;
    for (std::size_t i = 0; i < methods.size(); ++i)
        EXPECT_EQ(caller.Methods[i + 1]->SaveToJSON().dump(2), methods[i]->SaveToJSON().dump(2));
}

TEST(MethodPersistRoundTrip, ListSettingsForEveryRuleAndBatchMode) {
    struct Row {
        std::string Keyword;
        TBatchMode Mode;
        bool PairRename;
        std::vector<std::string> StoredRuleKeys; // after "namecollision.rule"
    };
    // Each rule keyword pairs with a batch mode and a flag and lists the rule keys the file must
    // write after the rule word. For example, append_imgsubsec writes only its separator, while
    // fail and ignore write no rule keys.
    const std::vector<Row> rows = {
        {"fail", BatchModeRename, false, {}},
        {"ignore", BatchModeMove, true, {}},
        {"append_number", BatchModeCopy, false, {"namecollision.separator", "namecollision.startvalue"}},
        {"append_character", BatchModeRename, true, {"namecollision.separator", "namecollision.startvalue"}},
        {"append_imgsubsec", BatchModeMove, false, {"namecollision.separator"}},
        {"append_pattern", BatchModeCopy, true, {"namecollision.separator", "namecollision.pattern"}},
        {"newname", BatchModeMove, false, {"namecollision.separator", "namecollision.pattern"}},
    };
    test::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Keyword);
        TNameCollisionRuleManager manager;
        // All rules are built from the same manager values, so a key the rule does not store comes
        // back as the default: separator "_", empty pattern and start value.
        manager.Separator = "-";
        manager.Pattern = "<Name>_x";
        manager.StartValue = "007";
        const auto rule = manager.CreateRule(manager.GetRuleInfoByKeyword(row.Keyword));
        TMethods methods;
        methods.push_back(TBatchMethodPersist::CreateMethod("newname"));
        const std::string path = dir / (row.Keyword + ".qorv");
        TBatchMethodPersist::SaveToFile(path, methods, rule.get(), row.Mode, "out/<Name>", row.PairRename);

        const std::string text = test::ReadWholeFile(path);
        // The header must open the file in exactly this key order and indentation.
        EXPECT_TRUE(text.starts_with("{\n  \"type\": \"preset\",\n  \"program\": \"Quorvane 4.19\",\n"
                                     "  \"version\": 4190000,\n"))
            << text;
        const Json saved = Json::parse(text);
        std::vector<std::string> expectedKeys = {"type", "program", "version", "batchmode"};
        // outputfolder is written only when the mode is not Rename.
        if (row.Mode != BatchModeRename) expectedKeys.push_back("outputfolder");
        expectedKeys.insert(expectedKeys.end(), {"pairrename", "namecollision.rule"});
        expectedKeys.insert(expectedKeys.end(), row.StoredRuleKeys.begin(), row.StoredRuleKeys.end());
        expectedKeys.push_back("methods");
        std::vector<std::string> keys;
        for (const auto& item : saved.items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, expectedKeys);
        // The batch mode is stored as the lower-case mode name.
        EXPECT_EQ(saved["batchmode"], AsciiLowerCase(BatchModeName(row.Mode)));
        EXPECT_EQ(saved["namecollision.rule"], row.Keyword);

        Caller caller;
        // Adding one modulo 3 gives the caller a mode other than the row's among the values 0 to
        // 2, so the check below shows that the file set it.
        caller.BatchMode = static_cast<TBatchMode>((row.Mode + 1) % 3);
        caller.PairRename = !row.PairRename;
        caller.Load(path);
        // Tells whether this rule writes the key, choosing between the manager's value and the
        // default expected back.
        const auto stored = [&](std::string_view key) {
            return std::find(row.StoredRuleKeys.begin(), row.StoredRuleKeys.end(), key) != row.StoredRuleKeys.end();
        };
        ASSERT_TRUE(caller.Rule);
        EXPECT_EQ(manager.GetRuleInfoForRule(*caller.Rule).Keyword, row.Keyword);
        EXPECT_EQ(caller.Rule->Separator, stored("namecollision.separator") ? "-" : "_");
        EXPECT_EQ(caller.Rule->Pattern, stored("namecollision.pattern") ? "<Name>_x" : "");
        EXPECT_EQ(caller.Rule->StartValue, stored("namecollision.startvalue") ? "007" : "");
        EXPECT_EQ(caller.BatchMode, row.Mode);
        // In Rename mode no folder was written, so the caller's folder stays.
        EXPECT_EQ(caller.OutputFolder, row.Mode == BatchModeRename ? "caller/<Name>" : "out/<Name>");
        EXPECT_EQ(caller.PairRename, row.PairRename);
        // The caller's method plus the one New Name from the file.
        EXPECT_EQ(caller.Methods.size(), 2u);
        EXPECT_EQ(caller.Warnings, std::vector<std::string>{"caller's own"}) << "a saved list holds no mistake";
    }
}

TEST(MethodPersistSave, FailsOnAnUnwritablePathAndReplacesBadUtf8) {
    test::TempDir dir;
    TMethods methods;
    methods.push_back(TBatchMethodPersist::CreateMethod("newname"));
    // A lone byte that is not valid UTF-8 inside the description.
    methods.back()->Description = "bad \xE9 byte";

    // The folder does not exist, so the save must fail with an EDataFileError whose message names
    // the path.
    const std::string missingFolder = dir / "missing/list.qorv";
    try {
        TBatchMethodPersist::SaveToFile(missingFolder, methods, nullptr, BatchModeRename, "", false);
        FAIL() << "no error";
    } catch (const EDataFileError& error) {
        EXPECT_NE(std::string(error.what()).find(missingFolder), std::string::npos) << error.what();
    }

    // A null rule is stored as fail; the bad byte becomes U+FFFD instead of failing the save.
    const std::string path = dir / "list.qorv";
    TBatchMethodPersist::SaveToFile(path, methods, nullptr, BatchModeRename, "", false);
    Caller caller;
    caller.Load(path);
    ASSERT_EQ(caller.Methods.size(), 2u);
    EXPECT_EQ(caller.Methods[1]->Description, "bad \xEF\xBF\xBD byte");
    // The null rule passed to SaveToFile comes back as the fail rule.
    EXPECT_TRUE(dynamic_cast<TNameCollisionRuleFail*>(caller.Rule.get()));
}

// ---- Telling INI from JSON

TEST(MethodPersistLoad, SniffsTheFormFromTheFirstBytes) {
    // The same single New Name method in each form, its mask naming the form, so the mask read
    // back tells which parser ran.
    const std::string ini = "[methods]\r\n0=methodname:\"newname\";mask:\"ini\";\r\n";
    const std::string json = R"({"methods": [{"methodname": "newname", "mask": "json"}]})";
    struct Row {
        std::string Label;
        std::string Bytes;
        bool Rejected;                  // read as JSON and refused
        std::vector<std::string> Masks; // otherwise: the methods read
    };
    // Whatever mark or encoding comes first, a [ followed by a letter, an underscore or a grave
    // accent selects INI. A [ followed by a blank, a line break, a digit, @ (64), { (123) or
    // nothing, or any other first byte, is read as JSON. An empty or blank-only file loads nothing
    // and raises no error.
    const std::vector<Row> rows = {
        {"INI section header", ini, false, {"ini"}},
        {"INI after a UTF-8 byte-order mark", "\xEF\xBB\xBF" + ini, false, {"ini"}},
        {"INI in UTF-16 LE", Utf16WithBom(ini, true), false, {"ini"}},
        {"INI in UTF-16 BE", Utf16WithBom(ini, false), false, {"ini"}},
        {"INI in UTF-16 LE without a mark", Utf16Bytes("", ini, true), false, {"ini"}},
        {"INI in UTF-16 BE without a mark", Utf16Bytes("", ini, false), false, {"ini"}},
        {"[ and an underscore selects INI", "[_x]\n", false, {}},
        {"[ and a grave accent selects INI", "[`x]\n", false, {}},
        {"[ and Z selects INI", "[Zz]\n", false, {}},
        {"[ and a blank is JSON", "[ 1]", true, {}},
        {"[ and a line break is JSON", "[\n1]", true, {}},
        {"[ and a digit is JSON", "[1]", true, {}},
        {"[ and @ (64) is JSON", "[@]", true, {}},
        {"[ and { (123) is JSON", "[{}]", true, {}},
        {"a lone [ is JSON", "[", true, {}},
        {"one byte is JSON", "x", true, {}},
        {"JSON object", json, false, {"json"}},
        {"JSON after a UTF-8 byte-order mark", "\xEF\xBB\xBF" + json, false, {"json"}},
        {"empty file", "", false, {}},
        {"blanks only", " \r\n\t ", false, {}},
    };
    test::TempDir dir;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.Label);
        const std::string path = dir.WriteFile("sniff" + std::to_string(i) + ".qorv", row.Bytes);
        Caller caller;
        if (row.Rejected) {
            // The JSON reading of these bytes fails, and the error must name the file path.
            EXPECT_NE(ErrorText([&] { caller.Load(path); }).find(path), std::string::npos);
            continue;
        }
        // Rows with no methods still load without an error and add nothing.
        ASSERT_NO_THROW(caller.Load(path));
        EXPECT_EQ(NewNameMasks(caller), row.Masks);
    }
}

TEST(MethodPersistLoad, EmptyFileGivesFailRuleAndKeepsTheCallersValues) {
    test::TempDir dir;
    Caller caller;
    caller.Load(dir.WriteFile("empty.qorv"));
    EXPECT_EQ(caller.Methods.size(), 1u);
    // An empty file still replaces the caller's rule with a fail rule holding the defaults, while
    // mode, folder and flag keep the caller's values.
    ASSERT_TRUE(dynamic_cast<TNameCollisionRuleFail*>(caller.Rule.get()));
    EXPECT_EQ(caller.Rule->Separator, "_");
    EXPECT_EQ(caller.Rule->Pattern, "");
    EXPECT_EQ(caller.Rule->StartValue, "");
    EXPECT_EQ(caller.BatchMode, BatchModeMove);
    EXPECT_EQ(caller.OutputFolder, "caller/<Name>");
    EXPECT_TRUE(caller.PairRename);
}

// ---- Unknown methods

TEST(MethodPersistLoad, UnknownMethodNamesAreSkipped) {
    // Masks a to g mark the entries: a is the id in other letter case, b the legacy class name, c
    // the display name, d an unknown kind, e has no methodname, f a number as methodname, g the
    // id.
    const std::string json = R"({"methods": [
        {"methodname": "NewName", "mask": "a"},
        {"methodname": "TRenMethod_NewName", "mask": "b"},
        {"methodname": "New Name", "mask": "c"},
        {"methodname": "nosuchkind", "mask": "d"},
        {"mask": "e"},
        {"methodname": 7, "mask": "f"},
        {"methodname": "newname", "mask": "g"}
    ]})";
    // Positions count from 1 in file order, whatever number stands before "=". The entry without
    // "=" takes position 3 and reads as having no methodname, and the ";" line is skipped. So the
    // missing names fall at 3 and 6 here but at 5 and 6 in JSON.
    const std::string ini = "[methods]\n"
                            "0=methodname:\"NewName\";mask:\"a\";\n"
                            "1=methodname:\"TRenMethod_NewName\";mask:\"b\";\n"
                            "methodname:\"newname\";mask:\"no equals sign: an empty value\";\n"
                            "; 2=methodname:\"newname\";mask:\"comment\";\n"
                            "3=methodname:\"nosuchkind\";mask:\"d\";\n"
                            "4=methodname:\"New Name\";mask:\"c\";\n"
                            "5=mask:\"e\";\n"
                            "6=methodname:\"newname\";mask:\"g\";\n";
    test::TempDir dir;
    // Each skipped method is named with its place among the file's methods (an INI entry without "=" counts,
    // a comment does not), so a typo in a kind is seen instead of a run that changes nothing.
    const std::string unknown = "Unknown method \"";
    const std::string missing = "Method without a \"methodname\" skipped (method ";
    const std::vector<std::string> jsonWarnings = {unknown + "NewName\" skipped (method 1",
                                                   unknown + "nosuchkind\" skipped (method 4", missing + "5",
                                                   missing + "6"};
    const std::vector<std::string> iniWarnings = {unknown + "NewName\" skipped (method 1", missing + "3",
                                                  unknown + "nosuchkind\" skipped (method 4", missing + "6"};
    for (const auto& [label, bytes, warnings] :
         {std::tuple{"JSON", json, jsonWarnings}, std::tuple{"INI", ini, iniWarnings}}) {
        SCOPED_TRACE(label);
        Caller caller;
        const std::string file = dir.WriteFile(std::string(label) + ".qorv", bytes);
        caller.Load(file);
        // Only b, c and g load, in file order: a legacy class name and a display name are accepted
        // as a kind, while "NewName" is not.
        EXPECT_EQ(NewNameMasks(caller), (std::vector<std::string>{"b", "c", "g"}));
        std::vector<std::string> expected = {"caller's own"};
        for (const std::string& warning : warnings)
            expected.push_back(warning + " of method list \"" + file + "\")");
        EXPECT_EQ(caller.Warnings, expected);
    }
}

// The kind is quoted as the file holds it (the programs escape every warning they show) and a long one is cut at
// a character border.
TEST(MethodPersistLoad, ASkippedKindIsQuotedAsStoredAndCutAtACharacterBorder) {
    test::TempDir dir;
    std::string longKind = "x";
    // Sixty two-byte characters after "x" make a kind of 121 bytes, long enough to be shortened in
    // the warning.
    for (int i = 0; i < 60; ++i)
        longKind += "\xC3\xA9"; // "é"
    // The first kind holds a line break and a tab, which must appear in the warning as they are.
    const Json list = {{"methods", Json::array({{{"methodname", "re\nplce\t"}}, {{"methodname", longKind}}})}};
    Caller caller;
    caller.Load(dir.WriteFile("l.qorv", list.dump()));
    // The caller's entry plus one warning for each unknown kind.
    ASSERT_EQ(caller.Warnings.size(), 3u);
    EXPECT_TRUE(caller.Warnings[1].starts_with("Unknown method \"re\nplce\t\" skipped")) << caller.Warnings[1];
    const std::string& cut = caller.Warnings[2];
    EXPECT_TRUE(cut.starts_with("Unknown method \"x\xC3\xA9")) << cut;
    // The "..." follows a complete two-byte character, so the kind was cut between characters,
    // never inside one.
    EXPECT_NE(cut.find("\xC3\xA9...\" skipped (method 2"), std::string::npos) << cut;
    EXPECT_LT(cut.size(), 80 + 100 + dir.Path().size());
}

// ---- Fields of the wrong type

// A value of another JSON type than the method writes is read as the key's default and the method is kept (a
// List whose names are an array renames nothing); each such field is named in a warning. Numbers of any form
// are numbers, and keys no method reads are not looked at.
TEST(MethodPersistLoad, AFieldOfTheWrongTypeIsReadAsItsDefaultWithAWarning) {
    // casesensitive holds a string where a Boolean is written and occurrence holds 2.0 where an
    // integer is written. extra is a key no method reads, holding an array. Only the first brings
    // a warning: the float is still a number and the unread key is not looked at.
    const std::string json = R"({"methods": [
        {"methodname": "list", "newnames": ["one", "two"]},
        {"methodname": "replace", "replace": "a", "casesensitive": "true", "occurrence": 2.0, "extra": [1]},
        {"methodname": "renumber", "numberlength": "3", "applyto": 1},
        {"methodname": "newname", "mask": "m", "active": "false",
         "condition": {"pattern": "x", "active": "true", "notmatching": false}},
        {"methodname": "newname", "mask": "n", "condition": "x"},
        {"methodname": "newname", "mask": "o", "description": null}
    ]})";
    test::TempDir dir;
    const std::string file = dir.WriteFile("types.qorv", json);
    Caller caller;
    caller.Load(file);
    // Wrong types never drop a method: the caller's one plus the six loaded.
    ASSERT_EQ(caller.Methods.size(), 7u) << "every method is kept";
    const auto warning = [&](const std::string& field, const std::string& kinds, int position,
                             const std::string& kind) {
        return "Field \"" + field + "\" holds " + kinds + ": its default is used (method " + std::to_string(position) +
               ", \"" + kind + "\", of method list \"" + file + "\")";
    };
    // A nested key is named with a dot from the top, as in condition.active, and every warning
    // names the method's position and kind.
    EXPECT_EQ(caller.Warnings, (std::vector<std::string>{
                                   "caller's own",
                                   warning("newnames", "an array, not a string", 1, "list"),
                                   warning("casesensitive", "a string, not a Boolean", 2, "replace"),
                                   warning("numberlength", "a string, not a number", 3, "renumber"),
                                   warning("applyto", "a number, not a string", 3, "renumber"),
                                   warning("active", "a string, not a Boolean", 4, "newname"),
                                   warning("condition.active", "a string, not a Boolean", 4, "newname"),
                                   warning("condition", "a string, not an object", 5, "newname"),
                                   warning("description", "null, not a string", 6, "newname"),
                               }));
    // The defaults the Part gives: an empty text, false, an active method and an inactive condition.
    EXPECT_TRUE(caller.Methods[1]->SaveToJSON()["newnames"].get<std::string>().empty());
    EXPECT_FALSE(caller.Methods[2]->SaveToJSON()["casesensitive"].get<bool>());
    // 2.0 where an integer is written is accepted and saved back as 2.
    EXPECT_EQ(caller.Methods[2]->SaveToJSON()["occurrence"], 2);
    // The wrong-typed flags fall back to their defaults, leaving the method active and the
    // condition inactive, although the file's texts say the opposite.
    EXPECT_TRUE(caller.Methods[4]->Active);
    EXPECT_FALSE(caller.Methods[4]->Condition->Active());
}

// The list's own fields: one of the wrong JSON type is read as missing (the caller's value stays), and a rule
// word no rule answers to gives the fail rule; each is named in a warning, in the shape of a method field's.
TEST(MethodPersistLoad, HeaderMistakesAreReadAsTheFormatSaysWithAWarning) {
    test::TempDir dir;
    // Every header field has the wrong JSON type except the rule word, which is misspelt.
    const std::string file = dir.WriteFile("header.qorv", R"({"batchmode": 2, "outputfolder": ["x"],
        "pairrename": "false", "namecollision.rule": "apend_number", "namecollision.separator": 1,
        "namecollision.pattern": null, "namecollision.startvalue": 5,
        "methods": [{"methodname": "newname", "mask": "m", "active": "yes"}]})");
    Caller caller;
    caller.Load(file);
    const auto warning = [&](const std::string& field, const std::string& kinds) {
        return "Field \"" + field + "\" holds " + kinds + ": its default is used (method list \"" + file + "\")";
    };
    // Header warnings carry no method position and come before the method's warning, with the
    // unknown rule word after the type warnings.
    EXPECT_EQ(
        caller.Warnings,
        (std::vector<std::string>{
            "caller's own",
            warning("batchmode", "a number, not a string"),
            warning("outputfolder", "an array, not a string"),
            warning("pairrename", "a string, not a Boolean"),
            warning("namecollision.separator", "a number, not a string"),
            warning("namecollision.pattern", "null, not a string"),
            warning("namecollision.startvalue", "a number, not a string"),
            "Unknown name collision rule \"apend_number\": the rule \"fail\" is used (method list \"" + file + "\")",
            "Field \"active\" holds a string, not a Boolean: its default is used (method 1, \"newname\", of "
            "method list \"" +
                file + "\")",
        }));
    // None of the wrong-typed header values reached the caller, and the unknown rule word gave the
    // fail rule with its default separator, not the file's number.
    EXPECT_EQ(caller.BatchMode, BatchModeMove);
    EXPECT_EQ(caller.OutputFolder, "caller/<Name>");
    EXPECT_TRUE(caller.PairRename);
    ASSERT_TRUE(dynamic_cast<TNameCollisionRuleFail*>(caller.Rule.get()));
    EXPECT_EQ(caller.Rule->Separator, "_");
    EXPECT_EQ(caller.Methods.size(), 2u);

    // A rule word in other letter case is the rule; a rule word of the wrong type is named once, as a field; the
    // old form's rule word is checked too. An empty word is the default it is read as.
    const struct {
        std::string Name, Text;
        std::vector<std::string> Warnings;
    } rules[] = {
        {"case.qorv", R"({"namecollision.rule": "Append_Number"})", {}},
        {"empty.qorv", R"({"namecollision.rule": ""})", {}},
        {"number.qorv", R"({"namecollision.rule": 2})", {"Field \"namecollision.rule\" holds a number, not a string"}},
        {"old.qorv",
         "[methods]\n0=methodname:\"newname\";\n[namecollision]\nrule=apend_number\n",
         {"Unknown name collision rule \"apend_number\""}},
    };
    for (const auto& row : rules) {
        SCOPED_TRACE(row.Name);
        Caller other;
        other.Load(dir.WriteFile(row.Name, row.Text));
        // Each file adds exactly the listed warnings after the caller's entry, matched by prefix
        // since the path follows.
        ASSERT_EQ(other.Warnings.size(), 1 + row.Warnings.size());
        for (std::size_t i = 0; i < row.Warnings.size(); ++i)
            EXPECT_TRUE(other.Warnings[i + 1].starts_with(row.Warnings[i])) << other.Warnings[i + 1];
    }
}

// Objects are looked into at every depth, each key named from the top.
TEST(MethodPersistLoad, WrongTypesAreNamedFromTheTopAtEveryDepth) {
    // "written" is the shape a method writes and "given" the one read back. "i" exists only in
    // "given", so it is not named. "g" is an object where a string is written, so it is named at
    // "g" and not looked into.
    const Json written = {{"a", {{"b", {{"c", ""}, {"d", {{"e", 1}}}}}, {"f", true}}}, {"g", ""}};
    const Json given = {{"a", {{"b", {{"c", 1}, {"d", {{"e", "x"}}}}}, {"f", "yes"}}}, {"g", {{"h", 1}}}, {"i", 1}};
    EXPECT_EQ(TBatchMethodPersist::WrongJsonTypes(given, written),
              (TBatchMethodPersist::TWrongTypes{{"a.b.c", "a number, not a string"},
                                                {"a.b.d.e", "a string, not a number"},
                                                {"a.f", "a string, not a Boolean"},
                                                {"g", "an object, not a string"}}));
}

// Where a whole number is written, a number its key cannot hold is named with the number; a key written as a
// fraction takes any number.
TEST(MethodPersistLoad, NumbersAnIntegerKeyCannotHoldAreNamed) {
    // "c" as 1.0 and "d" as -2147483648 fit a 32-bit whole number and pass. 1.5 is no whole
    // number, and 99999999999, -2147483649 and 2147483648.0 are out of range. "g" is written as a
    // fraction, so it takes 1.5.
    const Json written = {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", {{"f", 0}}}, {"g", 0.5}, {"h", 1}};
    const Json given = Json::parse(
        R"({"a": 1.5, "b": 99999999999, "c": 1.0, "d": -2147483648, "e": {"f": -2147483649}, "g": 1.5, "h": 2147483648.0})");
    const std::string range = ", not a whole number from -2147483648 to 2147483647";
    // Each number is quoted as the file writes it, so 2147483648.0 keeps its fraction.
    EXPECT_EQ(TBatchMethodPersist::WrongJsonTypes(given, written),
              (TBatchMethodPersist::TWrongTypes{{"a", "1.5" + range},
                                                {"b", "99999999999" + range},
                                                {"e.f", "-2147483649" + range},
                                                {"h", "2147483648.0" + range}}));
}

// ---- Failures

TEST(MethodPersistLoad, BrokenFileRaisesNamingItAndLeavesTheCallerUntouched) {
    struct Row {
        std::string Label;
        std::string Bytes;
        std::string Reason;
    };
    const std::string goodMethod = R"({"methodname": "newname", "mask": "loaded"})";
    // Each row gives a file's bytes and a text its error must contain. Several put a good method
    // before the bad part, to show that methods already read are not handed to the caller. The
    // nesting row uses 100000 brackets, far past the 64-level limit the message names.
    const std::vector<Row> rows = {
        {"truncated JSON", R"({"methods": [)" + goodMethod, "parse error"},
        {"top-level array", "[1, 2]", "not an object"},
        {"top-level text", "\"text\"", "not an object"},
        {"methods not an array", R"({"methods": )" + goodMethod + "}", "\"methods\" is not a JSON array"},
        {"method not an object", R"({"methods": [)" + goodMethod + ", 5]}", "method 2 is not a JSON object"},
        {"bad apply-to after a good method",
         R"({"methods": [)" + goodMethod + R"(, {"methodname": "newname", "applyto": "Sideways"}]})",
         "ApplyTo not recognized (sideways)"},
        {"bad batch mode after the methods", R"({"batchmode": "Sideways", "methods": [)" + goodMethod + "]}",
         "Batch mode not recognized (sideways)"},
        {"JSON text that is not UTF-8", "{\"methods\": [{\"methodname\": \"newname\", \"mask\": \"\xE9\"}]}",
         "parse error"},
        {"INI with a bad apply-to after a good method",
         "[methods]\n0=methodname:\"newname\";mask:\"loaded\";\n1=methodname:\"newname\";applyto:\"sideways\";\n",
         "ApplyTo not recognized (sideways)"},
        {"INI with a bad batch mode", "[methods]\n0=methodname:\"newname\";\n[header]\nbatchmode=sideways\n",
         "Batch mode not recognized (sideways)"},
        {"nesting beyond any method list", R"({"extra": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "nested more than 64 levels"},
        {"UTF-16 cut in the middle of a character", std::string("\xFF\xFE[\0m\0e", 7), "not valid UTF-16"},
        {"UTF-16 without a mark cut in the middle of a character", std::string("\0[\0m\0", 5), "not valid UTF-16BE"},
    };
    test::TempDir dir;
    std::vector<std::pair<std::string, std::string>> cases; // path, expected reason
    for (std::size_t i = 0; i < rows.size(); ++i)
        cases.emplace_back(dir.WriteFile("broken" + std::to_string(i) + ".qorv", rows[i].Bytes), rows[i].Reason);
    // A missing path, a folder and an oversized file join the cases written from the rows.
    cases.emplace_back(dir / "missing.qorv", "No such file or directory");
    cases.emplace_back(dir.MakeDir("folder.qorv"), "Is a directory");
    const std::string huge = dir.WriteFile("huge.qorv", "{}");
    // resize_file pads the two-byte file to one byte past MaxFileSize, so its size is the only
    // thing wrong with it.
    std::filesystem::resize_file(huge, TBatchMethodPersist::MaxFileSize + 1);
    cases.emplace_back(huge, "larger than 64 MB");

    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        Caller caller;
        // Pointers to the caller's own method and rule, compared afterwards to show neither was
        // replaced.
        const TBatchMethod* ownMethod = caller.Methods[0].get();
        const TNameCollisionRule* ownRule = caller.Rule.get();
        const std::string message = ErrorText([&] { caller.Load(path); });
        // The path must appear in quotes in the message.
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
        ASSERT_EQ(caller.Methods.size(), 1u);
        EXPECT_EQ(caller.Methods[0].get(), ownMethod);
        EXPECT_EQ(caller.Rule.get(), ownRule);
        EXPECT_EQ(caller.BatchMode, BatchModeMove);
        EXPECT_EQ(caller.OutputFolder, "caller/<Name>");
        EXPECT_TRUE(caller.PairRename);
    }
}

TEST(MethodPersistLoad, CauseOfAContentErrorStaysReachable) {
    test::TempDir dir;
    const std::string path = dir.WriteFile("mode.qorv", R"({"batchmode": "sideways"})");
    Caller caller;
    try {
        caller.Load(path);
        FAIL() << "no error";
    } catch (const EMethodListFileError& error) {
        // The loader's error wraps the cause as a nested exception, so rethrow_if_nested brings
        // back the EBatchModeError.
        EXPECT_THROW(std::rethrow_if_nested(error), EBatchModeError);
    }
}

// ---- The INI form

TEST(MethodPersistIni, ReadsEveryEncodingOfOldLists) {
    // One old-form list holding a header, two methods named by legacy class names and an
    // append-pattern rule; the separator has blanks around its value and the rule word is in mixed
    // case.
    const std::string utf8 = "[header]\r\n"
                             "batchmode=Copy\r\n"
                             "outputfolder=Ziel \xE2\x82\xAC/Caf\xC3\xA9\r\n"
                             "pairrename=1\r\n"
                             "[methods]\r\n"
                             "0=methodname:\"TRenMethod_NewName\";mask:\"Caf\xC3\xA9 \xE2\x82\xAC <Name>\";\r\n"
                             "1=methodname:\"TRenMethod_Replace\";replace:\"\xC3\xA9\";replacewith:\"e\";\r\n"
                             "[namecollision]\r\n"
                             "rule=Append_Pattern\r\n"
                             "separator = ~ \r\n"
                             "pattern=<Name>\r\n";
    // The same list with each multibyte UTF-8 sequence replaced by its single Windows-1252 byte;
    // it must read back as the same UTF-8 texts.
    const std::string windows1252 =
        ReplaceAllMethodPersist(ReplaceAllMethodPersist(utf8, "\xC3\xA9", "\xE9"), "\xE2\x82\xAC", "\x80");
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"UTF-8", utf8},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 LE with byte-order mark", Utf16WithBom(utf8, true)},
        {"UTF-16 BE with byte-order mark", Utf16WithBom(utf8, false)},
        {"UTF-16 LE without byte-order mark", Utf16Bytes("", utf8, true)},
        {"UTF-16 BE without byte-order mark", Utf16Bytes("", utf8, false)},
        {"Windows-1252", windows1252},
    };
    test::TempDir dir;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].first);
        Caller caller;
        // Mode and flag are set opposite to the file's, so the checks below show that the file set
        // them.
        caller.BatchMode = BatchModeRename;
        caller.PairRename = false;
        caller.Load(dir.WriteFile("old" + std::to_string(i) + ".qorv", rows[i].second));
        const auto methods = LoadedMethodPersist(caller);
        ASSERT_EQ(methods.size(), 2u);
        auto* newName = dynamic_cast<TBatchMethodNewName*>(methods[0]);
        auto* replace = dynamic_cast<TBatchMethodReplace*>(methods[1]);
        ASSERT_TRUE(newName && replace);
        EXPECT_EQ(newName->Mask, "Caf\xC3\xA9 \xE2\x82\xAC <Name>");
        EXPECT_EQ(replace->ReplaceText, "\xC3\xA9");
        EXPECT_EQ(replace->ReplaceWith, "e");
        EXPECT_EQ(caller.BatchMode, BatchModeCopy);
        EXPECT_EQ(caller.OutputFolder, "Ziel \xE2\x82\xAC/Caf\xC3\xA9");
        EXPECT_TRUE(caller.PairRename);
        ASSERT_TRUE(dynamic_cast<TNameCollisionRuleAppendPattern*>(caller.Rule.get()));
        // Blanks around the separator's value are dropped, so " ~ " reads as "~".
        EXPECT_EQ(caller.Rule->Separator, "~");
        EXPECT_EQ(caller.Rule->Pattern, "<Name>");
        // The file has no startvalue line, so the rule's start value is empty.
        EXPECT_EQ(caller.Rule->StartValue, "");
    }

    // The five bytes Windows-1252 leaves undefined are kept as the code points of the same number.
    Caller caller;
    caller.Load(dir.WriteFile("undefined.qorv", "[methods]\n0=methodname:\"newname\";mask:\"a\x81\xE9\";\n"));
    // The undefined byte 0x81 comes back as the two-byte UTF-8 form of code point 0x81, next to
    // the converted 0xE9.
    EXPECT_EQ(NewNameMasks(caller), std::vector<std::string>{"a\xC2\x81\xC3\xA9"});
}

TEST(MethodPersistIni, HeaderAndRuleDefaults) {
    struct Row {
        std::string Label;
        std::string Sections;
        bool PairRename;
        std::string OutputFolder;
        std::string Separator;
    };
    // Each row adds sections after one New Name entry. pairrename is true only when its value
    // begins with 1 ("10" counts, "true" does not), and an empty value keeps the caller's flag. An
    // empty output folder or separator is read as an empty value.
    const std::vector<Row> rows = {
        {"no header: the caller's values", "", true, "caller/<Name>", "_"},
        {"pairrename beginning with 1", "[header]\npairrename=10\n", true, "caller/<Name>", "_"},
        {"pairrename 0", "[header]\npairrename=0\n", false, "caller/<Name>", "_"},
        {"pairrename of another word", "[header]\npairrename=true\n", false, "caller/<Name>", "_"},
        {"empty pairrename: the caller's value", "[header]\npairrename=\n", true, "caller/<Name>", "_"},
        {"empty output folder is a value", "[header]\noutputfolder=\n", true, "", "_"},
        {"key and section names ignore letter case", "[HEADER]\nOutputFolder=x\n[NameCollision]\nSeparator=+\n", true,
         "x", "+"},
        {"empty separator is a value", "[namecollision]\nseparator=\n", true, "caller/<Name>", ""},
        {"only the first section of a name is read", "[header]\noutputfolder=1\n[header]\noutputfolder=2\n", true, "1",
         "_"},
        {"a line without = is no key", "[header]\noutputfolder\n", true, "caller/<Name>", "_"},
    };
    test::TempDir dir;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.Label);
        Caller caller;
        caller.Load(dir.WriteFile("ini" + std::to_string(i) + ".qorv",
                                  "[methods]\n0=methodname:\"newname\";\n" + row.Sections));
        EXPECT_EQ(caller.Methods.size(), 2u);
        EXPECT_EQ(caller.PairRename, row.PairRename);
        EXPECT_EQ(caller.OutputFolder, row.OutputFolder);
        // No row sets a batch mode or a rule word, so the caller's Move mode stays and the rule is
        // the fail rule in every row.
        EXPECT_EQ(caller.BatchMode, BatchModeMove);
        ASSERT_TRUE(dynamic_cast<TNameCollisionRuleFail*>(caller.Rule.get()));
        EXPECT_EQ(caller.Rule->Separator, row.Separator);
    }
}

} // namespace
} // namespace qorv
