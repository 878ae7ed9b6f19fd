/*
 * Tests of the script method. MakeScript builds a method from a script, apply-to part and
 * pre-batch script, test::ApplyAlone runs it over items made by FilesAt, and RunOn reduces one
 * item's outcome to its new name or to "status detail". The cases cover how a return value
 * replaces the chosen name part, item and app properties, the global scope shared with the
 * pre-batch script, errors and the time limit that fail every item, logging, file reading, date
 * parsing, completion lists and stored forms. The fixture resets strict mode and the engine start
 * hook after each test so that neither leaks into the next.
 */
#include "methods/Script.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/BatchFileStore.h"
#include "methods/MethodFactory.h"
#include "methods/ScriptApi.h"
#include "methods/ScriptHost.h"
#include "platform/DateTime.h"

#include "support/MethodItems.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;
using test::Items;

// Items at full paths, as a run hands them to the method.
Items FilesAt(const std::vector<std::string>& paths) {
    // The paths need not exist on disk.
    Items items;
    for (const std::string& path : paths)
        items.AddPath(path);
    return items;
}

std::unique_ptr<TBatchMethodScript> MakeScript(std::string script, TApplyTo applyTo = TApplyTo::Name,
                                               std::string preScript = {}) {
    auto method = std::make_unique<TBatchMethodScript>();
    method->Script = std::move(script);
    method->ApplyTo = applyTo;
    method->PreScript = std::move(preScript);
    return method;
}

// The new name of one item after the script ran, or its status and detail when the run failed.
std::string RunOn(TBatchMethodScript& method, TRenInfo& item) {
    test::ApplyAlone(method, {&item}, true);
    // Folds a failure into the returned text, so one EXPECT_EQ compares either a name or a status
    // with its detail.
    if (item.Status != kStatusOk) return std::to_string(item.Status) + " " + item.StatusDetail;
    return item.NewName;
}

// What RunOn gives for a script that failed with the detail.
std::string Failed(const std::string& detail) {
    return std::to_string(kStatusInvalidScript) + " " + detail;
}

struct TScriptCase {
    const char* Script;
    const char* Expected;
};

// Each script alone on /data/a.txt with apply-to name and extension: its result, or the status it gave.
void ExpectResults(std::initializer_list<TScriptCase> cases) {
    for (const TScriptCase& c : cases) {
        // A fresh item and method per script, so no global variable or earlier name survives from
        // one case to the next.
        Items items = FilesAt({"/data/a.txt"});
        const auto method = MakeScript(c.Script, TApplyTo::NameAndExtension);
        EXPECT_EQ(RunOn(*method, items[0]), c.Expected) << c.Script;
    }
}

class ScriptTest : public testing::Test {
protected:
    void TearDown() override {
        // ScriptStrict is a global setting and the start hook is process-wide, so both are put
        // back even when an expectation failed.
        Config().ScriptStrict = false;
        SetScriptEngineStartHookForTests({});
    }
};

TEST_F(ScriptTest, TheResultReplacesThePartApplyToNames) {
    struct Case {
        const char* Script;
        TApplyTo ApplyTo;
        const char* Expected;
    };
    // The item is /data/a.txt; an earlier method has made its new name "b.png".
    const Case cases[] = {
        {"return 'x';", TApplyTo::Name, "x.txt"}, // the old extension, not the current new one
        {"return 'jpg';", TApplyTo::Extension, "b.jpg"},
        {"return '.jpg';", TApplyTo::Extension, "b.jpg"},
        {"return '';", TApplyTo::Extension, "b."},
        {"return 5;", TApplyTo::NameAndExtension, "5"},
        {"return null;", TApplyTo::Name, "b.png"},
        {"var unused = 1;", TApplyTo::Name, "b.png"},
        {"return item.newBasename;", TApplyTo::Name, "b.txt"},
        {"return item.name.toUpperCase() + index;", TApplyTo::Name, "A0.txt"},
        {"return this.name + '-' + item.ext;", TApplyTo::NameAndExtension, "a-.txt"},
        // The closing brace of the function follows on a line of its own.
        {"return 'kept'; // a comment on the last line", TApplyTo::Name, "kept.txt"},
    };
    for (const Case& c : cases) {
        Items items = FilesAt({"/data/a.txt"});
        // Stands for an earlier method in the run having renamed the item.
        items[0].NewName = "b.png";
        const auto method = MakeScript(c.Script, c.ApplyTo);
        EXPECT_EQ(RunOn(*method, items[0]), c.Expected) << c.Script;
    }
}

TEST_F(ScriptTest, TheDefaultScriptLeavesNamesAsTheyAre) {
    Items items = FilesAt({"/data/a.txt", "/data/b.tar.gz", "/data/.profile"});
    TBatchMethodScript method;
    // The default script returns the current base name, so ".profile" and "b.tar.gz" come back
    // whole.
    EXPECT_EQ(method.Script, "return item.newBasename;");
    test::ApplyAlone(method, items.Refs, true);
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"a.txt", "b.tar.gz", ".profile"}));
    EXPECT_TRUE(ScriptError().empty());
}

TEST_F(ScriptTest, ItemPropertiesReadAndWriteTheItem) {
    // Property names ignore case. A path that is not on disk reads size -1 and null dates. An
    // unknown property reads as an empty string, and writing one is ignored. The legacy function
    // forms RenInfoProperty, appLog and SetRenInfoProperty are still callable.
    ExpectResults({
        {"return item.NEWNAME == item.newName && item.newname == 'a.txt';", "true"},
        {"return [item.name, item.ext, item.extension, item.newExt, item.path, item.filename].join('|');",
         "a|.txt|.txt|.txt|/data/|/data/a.txt"},
        {"return [item.size, item.errorcode, item.checked, item.isImage, item.isDocument, item.mediaType].join('|');",
         "-1|100|true|false|true|document"},
        {"return String(item.createdDate) + '|' + item.mediaDate;", "null|null"},
        {"return '[' + item.Width + ']';", "[]"}, // a metadata field the item does not have
        {"item.newName = 5; return item.newName;", "5"},
        {"item.newPath = '/elsewhere'; return item.newPath;", "/elsewhere"},
        {"item.foo = 1; return typeof item.foo;", "string"}, // ignored, and read as a metadata field
        {"return typeof item[Symbol.toPrimitive] + ' ' + item.index;", "undefined 0"},
        {"return app.prevItem === null && app.currentItem === item && app.getItem(0) === item;", "true"},
        {"return [typeof RenInfoProperty(7, 'name'), typeof appLog(0), SetRenInfoProperty(0, 'x', 1)].join();",
         "undefined,undefined,true"},
    });
}

TEST_F(ScriptTest, ADateAssignedToAPropertyBecomesTheNewTime) {
    Items items = FilesAt({"/data/a.txt", "/data/b.txt"});
    items[1].SetNewModified(EncodeDate(2000, 1, 1));
    // JavaScript months start at 0, so month 6 is July; a text that is no date leaves the earlier
    // new time, and a "yyyy-mm-dd hh:nn:ss" text is accepted.
    const auto method = MakeScript("if (index == 0) item.newModifiedDate = new Date(2021, 6, 4, 10, 20, 30);"
                                   " else item.newModifiedDate = 'bad';"
                                   " item.newCreatedDate = '2020-02-03 04:05:06';");
    test::ApplyAlone(*method, items.Refs, true);
    EXPECT_EQ(FormatDateTimeIso(items[0].NewModified), "2021-07-04 10:20:30");
    EXPECT_EQ(FormatDateTimeIso(items[1].NewModified), "2000-01-01 00:00:00") << "an unreadable date changes nothing";
    EXPECT_EQ(FormatDateTimeIso(items[1].NewCreated), "2020-02-03 04:05:06");
}

TEST_F(ScriptTest, PreBatchScriptSharesTheGlobalScopeWithTheItemFunction) {
    Items items = FilesAt({"/data/a.txt", "/data/b.txt"});
    const auto method =
        MakeScript("count++; return prefix(item.name) + count;", TApplyTo::Name,
                   "var count = 0; function prefix(name) { return 'p-' + name + '-'; } log('items', app.itemCount);");
    test::ApplyAlone(*method, items.Refs, true);
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"p-a-1.txt", "p-b-2.txt"}));
    EXPECT_EQ(ScriptLogLines(), (std::vector<std::string>{"items, 2"}));
    EXPECT_TRUE(items[0].Details().ScriptLog.empty()) << "the pre-batch script logs for no item";
}

TEST_F(ScriptTest, AnyScriptErrorGivesEveryItemStatus124AndTheEnginesText) {
    struct Case {
        const char* PreScript;
        const char* Script;
        const char* Detail;
    };
    const Case cases[] = {
        {"throw new Error('stop here');", "return 'x';", "Error: stop here"},
        {"", "return item.name +;", "SyntaxError: expected expression, got ';'"},
        {"", "if (index == 1) throw 'second'; return 'x';", "second"},
        {"", "throw {toString() { throw 1; }};", "Uncaught exception (its text cannot be shown)"},
        {"", "throw '';", "Uncaught exception (its text cannot be shown)"},
        {"", "function deep() { return deep(); } return deep();", "InternalError: too much recursion"},
    };
    for (const Case& c : cases) {
        Items items = FilesAt({"/data/a.txt", "/data/b.txt"});
        // Item 1 already has an error, yet it still ends as InvalidScript like every other item.
        items[1].SetStatus(kStatusAlreadyExists);
        const auto method = MakeScript(c.Script, TApplyTo::Name, c.PreScript);
        test::ApplyAlone(*method, items.Refs, true);
        EXPECT_EQ(ScriptError(), c.Detail) << c.Script;
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(items[i].Status, kStatusInvalidScript) << c.Script;
            EXPECT_EQ(items[i].StatusDetail, c.Detail) << c.Script;
        }
    }
    // A run that fails part-way keeps the names it gave before the failure.
    Items items = FilesAt({"/data/a.txt", "/data/b.txt"});
    // The throw comes at index 1, so item 0 keeps the "x.txt" it got before.
    const auto method = MakeScript("if (index == 1) throw 'second'; return 'x';");
    test::ApplyAlone(*method, items.Refs, true);
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"x.txt", "b.txt"}));
}

TEST_F(ScriptTest, StrictModeRefusesUndeclaredVariables) {
    for (const bool strict : {false, true}) {
        Config().ScriptStrict = strict;
        Items items = FilesAt({"/data/a.txt"});
        // Only the undeclared variable fails in strict mode; assigning item.unknown is ignored in
        // both modes.
        const auto method = MakeScript("undeclared = 'x'; item.unknown = 1; return undeclared;");
        EXPECT_EQ(RunOn(*method, items[0]),
                  strict ? Failed("ReferenceError: assignment to undeclared variable undeclared") : "x.txt");
    }
}

TEST_F(ScriptTest, AnEndlessScriptStopsAtTheTimeLimitOf3SecondsAnd10MillisecondsAnItem) {
    std::vector<std::string> paths;
    for (int i = 0; i < 100; ++i)
        paths.push_back("/data/" + std::to_string(i) + ".txt");
    Items items = FilesAt(paths);
    // By the rule in the test's name, 3000 ms plus 10 ms for each of 100 items gives 4000 ms.
    EXPECT_EQ(TScriptRun::TimeLimit(100), std::chrono::milliseconds(4000));
    const auto method = MakeScript("while (true) {}");
    test::ApplyAlone(*method, items.Refs, true);

    const std::string prefix = "Script timeout: Running time: ";
    ASSERT_EQ(ScriptLogLines().size(), 1u);
    const std::string& line = ScriptLogLines()[0];
    ASSERT_TRUE(line.starts_with(prefix) && line.ends_with("ms")) << line;
    const int elapsed = std::stoi(line.substr(prefix.size()));
    EXPECT_GE(elapsed, 4000);
    // Only that the limit stopped it: a busy machine may be slow to take the interrupt.
    EXPECT_LT(elapsed, 60000);
    // The one timeout line is both the global log line and every item's detail.
    for (const auto& item : items.Owned) {
        EXPECT_EQ(item->Status, kStatusInvalidScript);
        EXPECT_EQ(item->StatusDetail, line);
    }
}

TEST_F(ScriptTest, TheTimeLimitCountsTheScriptNotTheEnginesStart) {
    // An engine that takes longer to start than the run's whole limit, as on a busy machine.
    SetScriptEngineStartHookForTests(
        [] { std::this_thread::sleep_for(TScriptRun::TimeLimit(2) + std::chrono::milliseconds(200)); });
    Items items = FilesAt({"/data/a.txt", "/data/b.txt"});
    const auto method = MakeScript("return 'x' + index;");
    test::ApplyAlone(*method, items.Refs, true);
    EXPECT_EQ(ScriptError(), "");
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"x0.txt", "x1.txt"}));
}

TEST_F(ScriptTest, LogWritesObjectsAsJsonAndEachLineToItsItem) {
    Items items = FilesAt({"/data/a.txt", "/data/b.txt"});
    const auto method = MakeScript("log({a: 1}, 2); console.log(null, [index]);");
    test::ApplyAlone(*method, items.Refs, true);
    // Objects are written as JSON with two-space indents, arguments are joined with ", ", and
    // console.log behaves like log.
    const std::string first = "{\n  \"a\": 1\n}, 2";
    EXPECT_EQ(ScriptLogLines(), (std::vector<std::string>{first, "null, [\n  0\n]", first, "null, [\n  1\n]"}));
    // Each item keeps only its own lines, each ended with "\r\n".
    EXPECT_EQ(items[1].Details().ScriptLog, first + "\r\nnull, [\n  1\n]\r\n");
}

TEST_F(ScriptTest, AppFunctionsFormatDatesAndReadFiles) {
    ExpectResults({
        {"return app.formatDate('2021-07-04T10:20:30', 'yyyy-mm-dd hh.nn.ss');", "2021-07-04 10.20.30"},
        {"return app.formatDate(new Date(2021, 6, 4, 23, 59, 59), 'dd hh:nn');", "04 23:59"},
        {"return typeof app.formatDate(new Date(1970, 0, 1), 'yyyy');", "undefined"},
        {"return JSON.stringify(app.readFileLines('/data/missing.txt'));", "[\"\"]"},
        {"return typeof app.readFileText('/etc/hostname.txt');", "undefined"},
        {"return app.parseTags('<Name>-x') + '|' + parseTags(0, 'plain');", "a-x|plain"},
        {"return document === app && window === app && app.itemCount == 1;", "true"},
    });
    Items items = FilesAt({"/data/a.txt"});
    const auto method = MakeScript("app.readFileText('/data/missing.txt');");
    test::ApplyAlone(*method, items.Refs, true);
    // The missing file is reported in the script log, not as a failed item.
    EXPECT_EQ(ScriptLogLines(), (std::vector<std::string>{"readFileText: File not found: /data/missing.txt"}));
}

TEST_F(ScriptTest, FileTextsReachTheScriptLineByLine) {
    const test::TempDir dir;
    const std::string path = dir.WriteFile("names.txt", "caf\xC3\xA9\r\nbad \xFF\nlast");
    Items items = FilesAt({"/data/a.txt", "/data/b.txt"});
    // Item i takes line i of the file, so the two items read the first two lines.
    const auto method = MakeScript("return app.readFileLines('" + path + "')[index];");
    test::ApplyAlone(*method, items.Refs, true);
    // The carriage return stays with its line; a byte that is no UTF-8 becomes U+FFFD.
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"caf\xC3\xA9\r.txt", "bad \xEF\xBF\xBD.txt"}));
    TBatchFileStore::ClearCache();
}

TEST_F(ScriptTest, ScriptDatesAreReadAtFixedPositions) {
    struct Case {
        const char* Text;
        const char* Expected; // empty: not a date
    };
    const Case cases[] = {
        {"2021-07-04 10:20:30", "2021-07-04 10:20:30"},
        {"2021/07/04T10.20.30.999", "2021-07-04 10:20:30"},
        {"2021-07-04 10:20:3", ""},
        {"2021-13-04 10:20:30", ""},
        {"2021-07-04 1x:20:30", ""},
    };
    for (const Case& c : cases) {
        const TDateTime date = ParseScriptDateTime(c.Text);
        EXPECT_EQ(date > 0 ? FormatDateTimeIso(date) : "", c.Expected) << c.Text;
    }
    // A trailing "Z" marks the time as universal, and it is converted to local time.
    EXPECT_EQ(ParseScriptDateTime("2021-07-04T08:20:30.000Z"),
              UniversalToLocal(EncodeDateTime({2021, 7, 4, 8, 20, 30, 0})));
}

TEST_F(ScriptTest, CompletionListsAnswerTheirWordsExactly) {
    const std::vector<std::string> app = TScriptRun::GetCompletionItems("app");
    // "app" lists 11 entries and "window" gets the same list, while words are matched exactly, so
    // "App" gets none.
    ASSERT_EQ(app.size(), 11u);
    EXPECT_EQ(app.front(), "currentIndex: integer [readonly]");
    EXPECT_EQ(app.back(), "readFileText(filename): string");
    EXPECT_EQ(TScriptRun::GetCompletionItems("window"), app);
    EXPECT_TRUE(TScriptRun::GetCompletionItems("App").empty());
    EXPECT_TRUE(TScriptRun::GetCompletionItems("other").empty());
    EXPECT_EQ(TScriptRun::GetCompletionItems(""), (std::vector<std::string>{"app: object", "item: object"}));

    const std::vector<std::string> item = TScriptRun::GetCompletionItems("item");
    // The first 21 entries describe properties; csv and metadata follow, and every later entry is
    // a string-valued field.
    ASSERT_GE(item.size(), 23u);
    EXPECT_EQ(item[0], "createdDate: string");
    EXPECT_EQ(item[20], "size: integer");
    EXPECT_EQ(item[21], "csv(columnIndex): string");
    EXPECT_EQ(item[22], "metadata(fieldName): string");
    for (std::size_t i = 23; i < item.size(); ++i)
        EXPECT_TRUE(item[i].ends_with(": string")) << item[i];
}

TEST_F(ScriptTest, AnEngineThatCannotBeMadeFailsTheRun) {
    // A thread holds one engine at a time, so a second one is refused while the first lives.
    const auto running = CreateScriptEngine(std::chrono::milliseconds(60000));
    Items items = FilesAt({"/data/a.txt"});
    const auto method = MakeScript("return 'x';");
    EXPECT_EQ(RunOn(*method, items[0]), Failed("A script is already running on this thread"));
}

TEST_F(ScriptTest, StoredFormsKeepBothScriptsWithTheirLineBreaks) {
    const auto method = MakeScript("var a = 1;\r\nreturn a;", TApplyTo::Extension, "var b;\n");
    const Json saved = method->SaveToJSON();
    // Line breaks stay raw in JSON, and apply-to is written in lower case.
    EXPECT_EQ(saved.dump(), R"({"methodname":"script","active":true,"script":"var a = 1;\r\nreturn a;",)"
                            R"("prescript":"var b;\n","applyto":"extension"})");

    TBatchMethodScript loaded;
    loaded.LoadFromJSON(saved);
    EXPECT_EQ(loaded.Script, method->Script);
    EXPECT_EQ(loaded.PreScript, method->PreScript);
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Extension);

    TBatchMethodScript empty;
    // An empty script loads as the default script.
    empty.LoadFromJSON(Json{{"script", ""}});
    EXPECT_EQ(empty.Script, "return item.newBasename;");

    TNameValueList list;
    method->SaveToStrings(list);
    // The key-value form turns CR and LF into escape sequences, and loading brings the same
    // scripts back.
    EXPECT_EQ(list.Value("script"), "var a = 1;$?$13$:$$?$10$:$return a;");
    TBatchMethodScript legacy;
    legacy.LoadFromStrings(list);
    EXPECT_EQ(legacy.Script, method->Script);
    EXPECT_EQ(legacy.PreScript, method->PreScript);

    // The factory accepts all three names for the script method.
    for (const char* name : {"script", "TRenMethod_Script", "Script"}) {
        const auto created = TBatchMethodFactory::CreateMethod(name);
        ASSERT_NE(created, nullptr) << name;
        EXPECT_EQ(created->GetMethodName(), "script");
    }
}

} // namespace
} // namespace qorv
