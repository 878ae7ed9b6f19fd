// A method list with a Script method run by qorvc: the script's names in a test run and on disk after a real
// run, and a failing script reported per item with exit code 3.
#include "QorvcFixture.h"

namespace qorv::e2e {
namespace {

using QorvcScriptTest = QorvcTest;

// Builds a preset list with one script method applied to the name part; ordered_json keeps the
// keys in the order written, and dump(2) indents by two.
std::string ScriptList(std::string_view script, std::string_view preScript) {
    const nlohmann::ordered_json method = {
        {"methodname", "script"}, {"script", script}, {"prescript", preScript}, {"applyto", "name"}};
    return nlohmann::ordered_json{{"type", "preset"}, {"methods", nlohmann::ordered_json::array({method})}}.dump(2);
}

TEST_F(QorvcScriptTest, AScriptRenamesTheFilesOfAList) {
    // The prescript sets prefix first; for a.txt at index 0 the script gives "x-" + "A" + "-" + 1,
    // so "x-A-1", with ".txt" kept.
    Write("list.qorv",
          ScriptList("return prefix + item.name.toUpperCase() + '-' + (index + 1);", "var prefix = 'x-';"));
    Write("docs/a.txt", "A");
    Write("docs/b.txt", "B");

    // With -v the run only reports each result line, so docs still holds a.txt and b.txt
    // afterwards.
    const RunResult test = Run({"-v", "-e", "list.qorv", "-p", "docs"});
    EXPECT_EQ(test.ExitCode, 0) << test.Out;
    EXPECT_NE(test.Out.find("Result: OK, \"" + WorkPath("docs/a.txt") + "\" -> \"" + WorkPath("docs/x-A-1.txt") + "\""),
              std::string::npos)
        << test.Out;

    // Without -v the files are renamed; b.txt at index 1 becomes x-B-2.txt.
    const RunResult real = Run({"-e", "list.qorv", "-p", "docs"});
    EXPECT_EQ(real.ExitCode, 0) << real.Out;
    EXPECT_EQ(Read("docs/x-A-1.txt"), "A");
    EXPECT_EQ(Read("docs/x-B-2.txt"), "B");
}

TEST_F(QorvcScriptTest, AFailingScriptFailsEveryItem) {
    // The undefined name throws on every item, so each item fails with the ReferenceError text.
    Write("list.qorv", ScriptList("return missing.name;", ""));
    Write("docs/a.txt", "A");

    const RunResult run = Run({"-e", "list.qorv", "-p", "docs"});
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_NE(run.Out.find("Invalid script: ReferenceError: missing is not defined"), std::string::npos) << run.Out;
    // The failed item keeps its name and content.
    EXPECT_EQ(Read("docs/a.txt"), "A");
}

TEST_F(QorvcScriptTest, ARelativeNewPathIsAFolderOfTheItemsOwnFolder) {
    // Returning null leaves the name as it is, so only the folder changes.
    Write("m.qorv", R"({"methods":[{"methodname":"script","script":"item.newPath = \"rel\"; return null;"}]})");
    Write("src/a.txt", "A");
    MakeDir("cwd");
    const std::string expected =
        "Result: OK, \"" + WorkPath("src/a.txt") + "\" -> \"" + WorkPath("src/rel/a.txt") + "\"\n";

    // Started from another folder, whose path the run must not take.
    const RunResult test = Run({"-v", "-e", "../m.qorv", "-f", "../src/a.txt"}, "cwd");
    EXPECT_EQ(test.ExitCode, 0) << test.Out;
    // "rel" is resolved against the item's folder src, not against cwd.
    EXPECT_EQ(ResultLines(test.Out), expected);
    const RunResult real = Run({"-e", "../m.qorv", "-f", "../src/a.txt"}, "cwd");
    EXPECT_EQ(real.ExitCode, 0) << real.Out;
    EXPECT_EQ(ResultLines(real.Out), expected);
    EXPECT_EQ(Read("src/rel/a.txt"), "A");
    EXPECT_FALSE(Exists("cwd/rel"));
    // The undo journal holds one job, whose first file records the absolute new path.
    const auto jobs = UndoJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]["files"][0]["newfilename"], WorkPath("src/rel/a.txt"));
}

} // namespace
} // namespace qorv::e2e
