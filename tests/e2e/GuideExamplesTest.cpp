// Runs every example of docs/UserGuide.md, so the guide cannot show results the program does not give.
//
// An example is everything under a "### " heading. Its fenced blocks are recognised by the second word of
// their info string (the first is the language, for the renderer):
//   files       paths to create under the work folder, one per line; a trailing "/" makes an empty folder,
//               and " @ YYYY-MM-DD hh:mm:ss" sets the file's modification time (local time);
//   list NAME   the content of the method-list file NAME;
//   command     one command line starting with "qorvc"; words split at blanks, double or single quotes group;
//   output      the exact standard output, with the work folder written as /home/me (the header's date and
//               time are not compared);
//   result      every entry under the work folder after the run, sorted, folders ending in "/", the list
//               files left out.
// A heading with a command block is an example; the run must end with exit code 0.
#include "QorvcFixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>

namespace qorv::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kShownWorkFolder = "/home/me";

struct TGuideExample {
    std::string Title;
    std::string Files;
    std::vector<std::pair<std::string, std::string>> Lists;
    std::string Command;
    std::string Output;
    std::string Result;
    bool HasOutput = false;
    bool HasResult = false;
};

// As the shell splits a command line without expansions: inside double or single quotes a blank is part of the
// word and the other kind of quote is text.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    bool inWord = false;
    for (char c : text) {
        if ((c == '"' || c == '\'') && (quote == 0 || quote == c)) {
            quote = quote == 0 ? c : 0;
            inWord = true;
        } else if ((c == ' ' || c == '\n') && quote == 0) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::vector<TGuideExample> ReadGuideExamples() {
    std::ifstream in(std::string(QORV_DOCS_DIR) + "/UserGuide.md");
    if (!in) throw std::runtime_error("cannot read the user's guide");
    std::vector<TGuideExample> examples;
    TGuideExample current;
    const auto finish = [&] {
        if (!current.Command.empty()) examples.push_back(current);
        current = {};
    };
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("#")) {
            finish();
            current.Title = line;
            continue;
        }
        if (!line.starts_with("```") || line.size() == 3) continue;
        const std::vector<std::string> info = Words(line.substr(3));
        std::string body;
        for (std::string blockLine; std::getline(in, blockLine) && blockLine != "```";)
            body += blockLine + "\n";
        if (info.size() < 2) continue;
        const std::string& kind = info[1];
        if (kind == "files") {
            current.Files = body;
        } else if (kind == "list" && info.size() == 3) {
            current.Lists.emplace_back(info[2], body);
        } else if (kind == "command") {
            current.Command = body;
        } else if (kind == "output") {
            current.Output = body;
            current.HasOutput = true;
        } else if (kind == "result") {
            current.Result = body;
            current.HasResult = true;
        }
    }
    finish();
    return examples;
}

std::string ReplaceAll(std::string text, std::string_view find, std::string_view replacement) {
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size()))
        text.replace(at, find.size(), replacement);
    return text;
}

void SetModified(const std::string& path, const std::string& stamp) {
    std::tm local{};
    std::istringstream in(stamp);
    in >> std::get_time(&local, "%Y-%m-%d %H:%M:%S");
    if (in.fail()) throw std::runtime_error("bad time in the guide: " + stamp);
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot set the time of " + path);
}

class GuideExamplesTest : public QorvcTest {
protected:
    void CreateFiles(const std::string& files) const {
        std::istringstream lines(files);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            const std::size_t at = line.find(" @ ");
            const std::string path = line.substr(0, at);
            if (path.ends_with('/')) {
                MakeDir(path);
                continue;
            }
            const std::string full = Write(path);
            if (at != std::string::npos) SetModified(full, line.substr(at + 3));
        }
    }

    std::string Listing(const std::set<std::string>& listFiles) const {
        std::string listing;
        for (const auto& [path, content] : Tree()) {
            if (listFiles.contains(path)) continue;
            listing += path + (content == "<folder>" ? "/" : "") + "\n";
        }
        return listing;
    }
};

TEST_F(GuideExamplesTest, EveryExampleShowsWhatTheProgramDoes) {
    const std::vector<TGuideExample> examples = ReadGuideExamples();
    ASSERT_GE(examples.size(), 7u) << "examples missing from the guide";
    for (const TGuideExample& example : examples) {
        SCOPED_TRACE(example.Title);
        ASSERT_TRUE(example.HasOutput || example.HasResult) << "an example shows neither output nor result";
        fs::remove_all(Work());
        fs::create_directories(Work());
        CreateFiles(example.Files);
        std::set<std::string> listFiles;
        for (const auto& [name, content] : example.Lists) {
            Write(name, content);
            listFiles.insert(name);
        }
        std::vector<std::string> arguments = Words(example.Command);
        ASSERT_FALSE(arguments.empty());
        ASSERT_EQ(arguments.front(), "qorvc");
        arguments.erase(arguments.begin());

        const RunResult result = Run(arguments);
        EXPECT_EQ(result.ExitCode, 0) << result.Out;
        if (example.HasOutput) {
            EXPECT_EQ(WithoutTimestamp(ReplaceAll(result.Out, Work(), kShownWorkFolder)),
                      WithoutTimestamp(example.Output));
        }
        if (example.HasResult) {
            EXPECT_EQ(Listing(listFiles), example.Result);
        }
    }
}

} // namespace
} // namespace qorv::e2e
