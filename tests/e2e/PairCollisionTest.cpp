// A photo and its companions (raw file, sidecar) keep one base name through every collision rule: a target of any
// member taken on disk or by another item of the run sends the whole group to the rule, which finds a name free
// for every member, and a rule that finds none fails every member. The test run shows what the real run does, in
// rename, copy and move mode, and the undo job gives every member back.
#include "QorvcFixture.h"

#include "methods/Undo.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qorv::e2e {
namespace {

namespace fs = std::filesystem;

// One scenario for Check. Each expected line is written "status|old|new". Check takes an item's
// content from its old path by dropping the leading "d/", so every old path in Expected must start
// with "d/".
struct TPairCase {
    const char* Label;
    // Each one is written with the content "disk <name>" and must still hold it after the real
    // run. They go in d/ for rename and in o/ for copy and move.
    std::vector<const char*> OnDisk;   // entries of d/ (or of the output folder o/) that are no items
    // Each is written with its own name as content. They are passed to -f as absolute paths joined
    // by ";", and the order given here is the order of the expected lines.
    std::vector<const char*> Items;    // files of d/ given with -f, in this order
    const char* Mask;                  // the New Name mask
    const char* Rule;                  // the collision rule's keyword
    const char* Mode;                  // "rename", "copy" or "move"
    // A status starting with "OK" or "Ignore" counts as success. Any other status makes Check
    // expect exit code 3 from the real run.
    std::vector<std::string> Expected; // "status|old|new" per item, paths under d/ or o/
};

// Check runs one case end to end: a test run that must not touch the tree, a real run with the
// same result lines, content checks, and then the undo job reverted back to the starting tree.
class QorvcPairCollisionTest : public QorvcTest {
protected:
    // The expected result line from "status|old|new".
    std::string Line(std::string_view spec) const {
        // The spec is cut at its first two "|". The status may hold ":" but no "|". For example,
        // "OK|d/a.jpg|d/x.jpg" becomes Result: OK, "<work>/d/a.jpg" -> "<work>/d/x.jpg" followed
        // by a newline.
        const std::size_t first = spec.find('|');
        const std::size_t second = spec.find('|', first + 1);
        return "Result: " + std::string(spec.substr(0, first)) + ", \"" +
               WorkPath(spec.substr(first + 1, second - first - 1)) + "\" -> \"" + WorkPath(spec.substr(second + 1)) +
               "\"\n";
    }

    // The steps must run in this order. Setup comes before the snapshot, the test run before the
    // real run, and undo last, because undo is judged against the snapshot taken before both runs.
    void Check(const TPairCase& test) {
        SCOPED_TRACE(std::string(test.Label) + ", " + test.Rule + ", " + test.Mode);
        // Cases share one fixture and run one after another. Wiping d/, o/ and the undo lists
        // keeps earlier cases' files out of this one, and leaves exactly one undo job for
        // OnlyUndoJobFile.
        fs::remove_all(WorkPath("d"));
        fs::remove_all(WorkPath("o"));
        fs::remove_all(DataFolder() + "UndoLists");
        // o/ is made in every mode before the snapshot. It is the copy and move destination, and
        // it is part of the tree the undo check compares.
        MakeDir("o");
        const std::string diskFolder = std::string(test.Mode) == "rename" ? "d/" : "o/";
        for (const char* name : test.OnDisk)
            Write(diskFolder + name, std::string("disk ") + name);
        std::string items;
        for (const char* name : test.Items) {
            Write(std::string("d/") + name, name);
            items += (items.empty() ? "" : ";") + WorkPath(std::string("d/") + name);
        }
        // The pattern "r<Name>" feeds the append_pattern and newname rules. For item "a" it gives
        // "ra", which is why the expected names are "same_ra" and "ra".
        std::string keys =
            R"("namecollision.rule": ")" + std::string(test.Rule) + R"(", "namecollision.pattern": "r<Name>", )";
        Write("list.qorv", NewNameList(test.Mask, keys));
        std::vector<std::string> arguments = {"-e", WorkPath("list.qorv"), "-f", items};
        // Rename mode passes no -m or -d, so targets stay in d/. Copy and move send every target
        // to o/.
        if (std::string(test.Mode) != "rename")
            arguments.insert(arguments.end(), {"-m", test.Mode, "-d", WorkPath("o")});

        std::string expected;
        bool fails = false;
        for (const std::string& spec : test.Expected) {
            expected += Line(spec);
            // For example, "File already exists: new.xmp|..." starts with neither "OK" nor
            // "Ignore", so the case expects exit code 3.
            fails = fails || (spec.rfind("OK", 0) != 0 && spec.rfind("Ignore", 0) != 0);
        }
        const auto before = Tree();
        std::vector<std::string> preview = arguments;
        // The added "-v" turns this run into the test run, which must report what the real run
        // will do.
        preview.insert(preview.begin(), "-v");
        const RunResult tested = Run(preview);
        // The test run may only report. Any created, renamed or removed file fails this check.
        EXPECT_EQ(Tree(), before) << "the test run changed files";
        EXPECT_EQ(ResultLines(tested.Out), expected) << tested.Out;
        const RunResult real = Run(arguments);
        EXPECT_EQ(ResultLines(real.Out), expected) << real.Out;
        EXPECT_EQ(real.ExitCode, fails ? 3 : 0) << real.Out;

        // Every member is where its line says, with its own content; an item that failed is untouched.
        for (const std::string& spec : test.Expected) {
            // Spec parsing is repeated here because Line builds only the expected output text, not
            // the separate paths.
            const std::string_view text(spec);
            const std::size_t first = text.find('|');
            const std::size_t second = text.find('|', first + 1);
            const std::string from(text.substr(first + 1, second - first - 1));
            const std::string to(text.substr(second + 1));
            // The content is the file name, for example "d/a.jpg" gives "a.jpg", matching what the
            // setup wrote.
            const std::string content = from.substr(2);
            // After a successful line the target holds the item's content. The source survives
            // only in copy mode.
            if (text.rfind("OK", 0) == 0) {
                EXPECT_EQ(Read(to), content) << to;
                EXPECT_EQ(Exists(from), std::string(test.Mode) == "copy") << from;
            } else {
                // An item that failed or was ignored keeps its content at its old path.
                EXPECT_EQ(Read(from), content) << from;
            }
        }
        // Files that were no items must never be overwritten, whichever rule applied.
        for (const char* name : test.OnDisk)
            EXPECT_EQ(Read(diskFolder + name), std::string("disk ") + name);

        // Reverting the only undo job from last entry to first must restore the exact tree from
        // before both runs, pair members included.
        TUndoList undo;
        undo.LoadFromFile(OnlyUndoJobFile());
        RevertFromLastToFirst(undo);
        EXPECT_EQ(Tree(), before) << "the undo job did not give every member back";
    }
};

// Two photos taken in one second, each with its raw file, given one name: every rule keeps each pair together.
TEST_F(QorvcPairCollisionTest, TwoPairsWantingOneNameStayPairsUnderEveryRule) {
    // Each .cr2 comes before its .jpg. The expected lines mark the .cr2 as "file pair" and give
    // the .jpg the collision status.
    const std::vector<const char*> items = {"a.cr2", "a.jpg", "b.cr2", "b.jpg"};
    const std::vector<TPairCase> cases = {
        {"two pairs",
         {},
         items,
         "same",
         "append_number",
         "rename",
         {"OK, file pair|d/a.cr2|d/same_001.cr2", "OK, collision rule applied|d/a.jpg|d/same_001.jpg",
          "OK, file pair|d/b.cr2|d/same_002.cr2", "OK, collision rule applied|d/b.jpg|d/same_002.jpg"}},
        {"two pairs",
         {},
         items,
         "same",
         "append_character",
         "rename",
         {"OK, file pair|d/a.cr2|d/same_A.cr2", "OK, collision rule applied|d/a.jpg|d/same_A.jpg",
          "OK, file pair|d/b.cr2|d/same_B.cr2", "OK, collision rule applied|d/b.jpg|d/same_B.jpg"}},
        {"two pairs",
         {},
         items,
         "same",
         "append_pattern",
         "rename",
         {"OK, file pair|d/a.cr2|d/same_ra.cr2", "OK, collision rule applied|d/a.jpg|d/same_ra.jpg",
          "OK, file pair|d/b.cr2|d/same.cr2", "OK|d/b.jpg|d/same.jpg"}},
        {"two pairs",
         {},
         items,
         "same",
         "newname",
         "rename",
         {"OK, file pair|d/a.cr2|d/ra.cr2", "OK, collision rule applied|d/a.jpg|d/ra.jpg",
          "OK, file pair|d/b.cr2|d/same.cr2", "OK|d/b.jpg|d/same.jpg"}},
        {"two pairs",
         {},
         items,
         "same",
         "ignore",
         "rename",
         {"OK, file pair|d/a.cr2|d/same.cr2", "OK|d/a.jpg|d/same.jpg", "Ignore on duplication|d/b.cr2|d/b.cr2",
          "Ignore on duplication|d/b.jpg|d/b.jpg"}},
        {"two pairs",
         {},
         items,
         "same",
         "fail",
         "rename",
         {"Possibility of multiple files with the same name|d/a.cr2|d/same.cr2",
          "Possibility of multiple files with the same name|d/a.jpg|d/same.jpg",
          "Possibility of multiple files with the same name|d/b.cr2|d/same.cr2",
          "Possibility of multiple files with the same name|d/b.jpg|d/same.jpg"}},
        {"two pairs",
         {},
         items,
         "same",
         "append_number",
         "copy",
         {"OK, file pair|d/a.cr2|o/same_001.cr2", "OK, collision rule applied|d/a.jpg|o/same_001.jpg",
          "OK, file pair|d/b.cr2|o/same_002.cr2", "OK, collision rule applied|d/b.jpg|o/same_002.jpg"}},
    };
    // Each case cleans up and rebuilds its own files, so the order of the cases does not matter.
    for (const TPairCase& test : cases)
        Check(test);
}

// Another file holds the name of one member, the master's or a sidecar's: the group moves on as one, or fails.
TEST_F(QorvcPairCollisionTest, ANameTakenOnDiskForAnyMemberMovesOrFailsTheWholePair) {
    const std::vector<const char*> pair = {"photo.jpg", "photo.xmp"};
    std::vector<TPairCase> cases;
    // Each scenario is repeated in rename, copy and move mode. Taken names and targets lie in d/
    // for rename and in o/ otherwise.
    for (const char* mode : {"rename", "copy", "move"}) {
        const std::string folder = std::string(mode) == "rename" ? "d/" : "o/";
        // The spec helper always puts the old path under d/ and the new path under the mode's
        // folder.
        const auto spec = [&](const std::string& status, const std::string& from, const std::string& to) {
            return status + "|d/" + from + "|" + folder + to;
        };
        cases.push_back({"master's name taken",
                         {"new.jpg"},
                         pair,
                         "new",
                         "append_number",
                         mode,
                         {spec("OK, collision rule applied", "photo.jpg", "new_001.jpg"),
                          spec("OK, file pair", "photo.xmp", "new_001.xmp")}});
        cases.push_back({"sidecar's name taken",
                         {"new.xmp"},
                         pair,
                         "new",
                         "append_number",
                         mode,
                         {spec("OK, collision rule applied", "photo.jpg", "new_001.jpg"),
                          spec("OK, file pair", "photo.xmp", "new_001.xmp")}});
        // With the fail rule, both members fail. The master's line names the sidecar's taken file,
        // new.xmp.
        cases.push_back({"sidecar's name taken",
                         {"new.xmp"},
                         pair,
                         "new",
                         "fail",
                         mode,
                         {spec("File already exists: new.xmp", "photo.jpg", "new.jpg"),
                          spec("File already exists", "photo.xmp", "new.xmp")}});
        // With the ignore rule, a name taken on disk fails both members. The lines report the
        // existing file, not "Ignore on duplication", so exit code 3 is expected.
        cases.push_back({"master's name taken",
                         {"new.jpg"},
                         pair,
                         "new",
                         "ignore",
                         mode,
                         {spec("File already exists", "photo.jpg", "new.jpg"),
                          spec("File already exists: new.jpg", "photo.xmp", "new.xmp")}});
        // x_001.xmp is free but x_001.jpg is taken. The pair skips to x_002 because the number
        // must be free for every member.
        cases.push_back(
            {"numbers taken",
             {"x.jpg", "x.xmp", "x_001.jpg"},
             {"p.jpg", "p.xmp"},
             "x",
             "append_number",
             mode,
             {spec("OK, collision rule applied", "p.jpg", "x_002.jpg"), spec("OK, file pair", "p.xmp", "x_002.xmp")}});
        // Only sidecar names are taken, yet the master also moves on: x and x_A are taken for
        // .xmp, so both members get x_B.
        cases.push_back(
            {"letters taken",
             {"x.xmp", "x_A.xmp"},
             {"p.jpg", "p.xmp"},
             "x",
             "append_character",
             mode,
             {spec("OK, collision rule applied", "p.jpg", "x_B.jpg"), spec("OK, file pair", "p.xmp", "x_B.xmp")}});
        // These test files hold only their names as content, and the expected name ends in a bare
        // "_" with nothing appended.
        cases.push_back({"sidecar's name taken",
                         {"new.xmp"},
                         pair,
                         "new",
                         "append_imgsubsec",
                         mode,
                         {spec("OK, collision rule applied", "photo.jpg", "new_.jpg"),
                          spec("OK, file pair", "photo.xmp", "new_.xmp")}});
        // "r<Name>" with the master's name "photo" gives "rphoto", appended after "new_".
        cases.push_back({"sidecar's name taken",
                         {"new.xmp"},
                         pair,
                         "new",
                         "append_pattern",
                         mode,
                         {spec("OK, collision rule applied", "photo.jpg", "new_rphoto.jpg"),
                          spec("OK, file pair", "photo.xmp", "new_rphoto.xmp")}});
        // The newname rule replaces the whole name with the pattern, so both members become
        // "rphoto".
        cases.push_back({"sidecar's name taken",
                         {"new.xmp"},
                         pair,
                         "new",
                         "newname",
                         mode,
                         {spec("OK, collision rule applied", "photo.jpg", "rphoto.jpg"),
                          spec("OK, file pair", "photo.xmp", "rphoto.xmp")}});
    }
    // Each case runs both a test run and a real run, then reverts its undo job.
    for (const TPairCase& test : cases)
        Check(test);
}

} // namespace
} // namespace qorv::e2e
