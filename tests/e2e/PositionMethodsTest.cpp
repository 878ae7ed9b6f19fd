// Move, Remove and Add by position on real files: positions a method list leaves out or empty, and positions
// and counts with regular expressions on, which must never cut a character of a name in two.
#include "QorvcFixture.h"

#include "platform/Unicode.h"

namespace qorv::e2e {
namespace {

class QorvcPositionMethodsTest : public QorvcTest {
protected:
    // Renames the one file `name` in a folder of its own with a list of this one method, for real, and gives the
    // folder's entries afterwards.
    std::map<std::string, std::string> RenameOne(const std::string& folder, const std::string& name,
                                                 const std::string& method) const {
        Write(folder + ".qorv", "{\"methods\": [" + method + "]}");
        Write(folder + "/" + name, "content");
        const RunResult run = Run({"-e", folder + ".qorv", "-p", folder});
        EXPECT_EQ(run.ExitCode, 0) << run.Out;
        EXPECT_NE(run.Out.find("OK: 1\nFailed: 0"), std::string::npos) << run.Out;
        std::map<std::string, std::string> entries;
        for (const auto& [path, content] : Tree())
            if (path.rfind(folder + "/", 0) == 0) entries[path.substr(folder.size() + 1)] = content;
        return entries;
    }
};

TEST_F(QorvcPositionMethodsTest, PositionsLeftOutOrEmptyAreOne) {
    const struct {
        std::string Folder, Method, Renamed;
    } cases[] = {
        {"move", R"({"methodname": "move", "movefrom": "2", "moveto": "1"})", "bacdef.txt"},
        {"move-empty", R"({"methodname": "move", "movefrom": "2", "movecount": "", "moveto": ""})", "bacdef.txt"},
        {"remove", R"({"methodname": "remove"})", "bcdef.txt"},
        {"remove-empty", R"({"methodname": "remove", "start": "", "count": ""})", "bcdef.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method);
        EXPECT_EQ(RenameOne(c.Folder, "abcdef.txt", c.Method),
                  (std::map<std::string, std::string>{{c.Renamed, "content"}}));
    }
}

TEST_F(QorvcPositionMethodsTest, RegularExpressionsKeepCharactersWhole) {
    const struct {
        std::string Folder, Name, Method, Renamed;
    } cases[] = {
        {"move-numbers", "café_X.txt",
         R"({"methodname": "move", "movefrom": "1", "movecount": "2", "moveto": "4", "regularexpressions": true})",
         "féca_X.txt"},
        {"move-match", "café_X.txt",
         R"({"methodname": "move", "movefrom": "f", "movecount": "1", "moveto": "1", "regularexpressions": true})",
         "écaf_X.txt"},
        {"move-after", "é_ab.txt",
         R"({"methodname": "move", "movefrom": "_", "movecount": "2", "moveto": "1", "regularexpressions": true})",
         "abé_.txt"},
        {"remove-numbers", "café_X.txt",
         R"({"methodname": "remove", "start": "4", "count": "1", "regularexpressions": true})", "caf_X.txt"},
        {"remove-match", "é1ab.txt",
         R"({"methodname": "remove", "start": "\\d", "count": "1", "regularexpressions": true})", "é1b.txt"},
        {"add-number", "é12.txt", R"({"methodname": "add", "position": "2", "add": "-", "regularexpressions": true})",
         "é-12.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method);
        const auto entries = RenameOne(c.Folder, c.Name, c.Method);
        EXPECT_EQ(entries, (std::map<std::string, std::string>{{c.Renamed, "content"}}));
        for (const auto& [name, content] : entries)
            EXPECT_TRUE(IsValidUtf8(name)) << name;
    }
}

} // namespace
} // namespace qorv::e2e
