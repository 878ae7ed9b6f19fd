// Names made of ExifTool values through the whole program: a format the program reads itself and one only
// ExifTool reads, and a run without ExifTool.
#include "QorvcFixture.h"

#include "../support/SmallPdf.h"
#include "platform/ProgramLauncher.h"

#include <cstdlib>
#include <sys/stat.h>

namespace qorv::e2e {
namespace {

class QorvcExifToolTest : public QorvcTest {
protected:
    void SetUp() override {
        exiftool_ = FindProgramOnPath("exiftool");
        convert_ = FindProgramOnPath("convert");
        if (exiftool_.empty() || convert_.empty()) GTEST_SKIP() << "exiftool or ImageMagick is not installed";
    }
    std::string Jpeg(const std::string& relative, const std::string& model) const {
        const std::string path = WorkPath(relative);
        TFileLauncher::RunProgramList(convert_, {"-size", "8x8", "xc:red", path});
        TFileLauncher::RunProgramList(exiftool_, {"-overwrite_original", "-Model=" + model, path});
        return path;
    }

    std::string exiftool_, convert_;
};

TEST_F(QorvcExifToolTest, NamesFilesByExifToolValues) {
    Write("list.qorv", NewNameList("<exiftool:Model><exiftool:Title>"));
    Jpeg("a.jpg", "Cam");
    Write("doc.pdf", test::PdfWithTitle("Report"));
    const RunResult result = Run({"-e", "list.qorv", "-f", "a.jpg;doc.pdf"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_TRUE(Exists("Cam.jpg")) << result.Out;
    EXPECT_TRUE(Exists("Report.pdf")) << result.Out;
}

TEST_F(QorvcExifToolTest, WithoutExifToolTheItemsSayWhyAndTheRunGoesOn) {
    Write("list.qorv", NewNameList("<Name>_<exiftool:Model>"));
    Jpeg("a.jpg", "Cam");
    Jpeg("b.jpg", "Cam");
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    const std::string empty = MakeDir("no-programs");
    setenv("PATH", empty.c_str(), 1);
    const RunResult preview = Run({"-v", "-e", "list.qorv", "-f", "a.jpg;b.jpg"});
    const RunResult result = Run({"-e", "list.qorv", "-f", "a.jpg;b.jpg"});
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(preview.ExitCode, 0) << preview.Out;
    EXPECT_NE(preview.Out.find("Result: ExifTool error: ExifTool not found ("), std::string::npos) << preview.Out;
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_TRUE(Exists("a_.jpg")) << result.Out;
    EXPECT_TRUE(Exists("b_.jpg")) << result.Out;
}

// A stand-in exiftool first on PATH that only notes that it was started: whether a run starts ExifTool at all.
class QorvcExifToolStartTest : public QorvcTest {
protected:
    void SetUp() override {
        const std::string bin = MakeDir("bin");
        const std::string fake = Write("bin/exiftool", "#!/bin/sh\necho \"$@\" >> '" + WorkPath("started.log") + "'\n");
        ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        setenv("PATH", (bin + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

    std::string savedPath_;
};

// List names read metadata only when they hold tags that need it; a PDF is read by ExifTool alone.
TEST_F(QorvcExifToolStartTest, ListNamesStartExifToolOnlyForTheirTags) {
    const struct {
        const char* Lines;
        bool Starts;
    } cases[] = {
        {"first\r\nsecond\r\n", false},
        {"<Name>_1\r\n<Inc Nr:00>\r\n", false},
        {"<exiftool:Title>\r\nplain\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lines);
        std::remove(WorkPath("started.log").c_str());
        Write("one.pdf", test::PdfWithTitle("One"));
        Write("two.pdf", test::PdfWithTitle("Two"));
        const nlohmann::ordered_json lines = std::string(c.Lines);
        Write("list.qorv",
              R"({"type": "preset", "methods": [{"methodname": "list", "newnames": )" + lines.dump() + "}]}");
        const RunResult preview = Run({"-v", "-e", "list.qorv", "-f", "one.pdf;two.pdf"});
        // The stand-in answers nothing, so items that need its values fail.
        if (!c.Starts) {
            EXPECT_EQ(preview.ExitCode, 0) << preview.Out;
        }
        EXPECT_EQ(Exists("started.log"), c.Starts) << preview.Out;
    }
}

// Every method kind reads metadata only for the tags of the texts it uses, and the destination only in the modes
// that move or copy: a run over PDFs that needs none of their values starts no ExifTool.
TEST_F(QorvcExifToolStartTest, MethodsStartExifToolOnlyForTheirTags) {
    const struct {
        const char* Method;
        const char* ListKeys;
        bool Starts;
        std::vector<std::string> Arguments{}; // after the list's, as a user adds them
    } cases[] = {
        {R"({"methodname": "add", "add": "x_"})", "", false},
        {R"({"methodname": "newcase", "newcasetype": "upper", "newcaselocation": "all"})", "", false},
        {R"({"methodname": "remove", "start": "1", "count": "2"})", "", false},
        {R"({"methodname": "renumber", "numberposition": 1, "newnumber": 7})", "", false},
        {R"({"methodname": "move", "movefrom": "1", "movecount": "2", "moveto": "4"})", "", false},
        {R"({"methodname": "listreplace", "replace": ["one"], "replacewith": ["1"]})", "", false},
        {R"({"methodname": "add", "add": "x_", "condition": {"pattern": "one", "active": true}})", "", false},
        {R"({"methodname": "add", "add": "x_"})", R"(, "batchmode": "rename", "outputfolder": "<exiftool:Title>")",
         false},
        {R"({"methodname": "add", "add": "x_"})", R"(, "batchmode": "copy", "outputfolder": "<exiftool:Title>")", true},
        {R"({"methodname": "add", "add": "<exiftool:Title>_"})", "", true},
        {R"({"methodname": "add", "add": "x_"})", "", true, {"-m", "move", "-d", "w<Width>"}},
    };
    Write("one.pdf", test::PdfWithTitle("One"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Method) + c.ListKeys + testing::PrintToString(c.Arguments));
        std::remove(WorkPath("started.log").c_str());
        Write("list.qorv", std::string(R"({"type": "preset", "methods": [)") + c.Method + "]" + c.ListKeys + "}");
        std::vector<std::string> arguments = {"-v", "-e", "list.qorv", "-f", "one.pdf"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const RunResult preview = Run(arguments);
        if (!c.Starts) {
            EXPECT_EQ(preview.ExitCode, 0) << preview.Out;
        }
        EXPECT_EQ(Exists("started.log"), c.Starts) << preview.Out;
    }
}

} // namespace
} // namespace qorv::e2e
