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

} // namespace
} // namespace qorv::e2e
