// A file the user may not read keeps its metadata and its checksum: a name that needs them fails the item with
// the system's reason, in the test run as in the real run, instead of naming the file as if it had no data.
#include "QorvcFixture.h"

#include "tests/support/MediaTools.h"

#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace qorv::e2e {
namespace {

namespace fs = std::filesystem;
using QorvcUnreadableContentTest = QorvcTest;

int LocalYearModified(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    std::tm local{};
    const std::time_t seconds = info.st_mtim.tv_sec;
    return ::localtime_r(&seconds, &local) ? local.tm_year + 1900 : 0;
}

// A one-page PDF whose document information names its author (a format ExifTool reads for the program), with
// the cross-reference offsets worked out as it is made.
std::string PdfByAuthor(const std::string& author) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>", "<< /Author (" + author + ") >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

TEST_F(QorvcUnreadableContentTest, ANameThatNeedsTheContentOfAFileThatCannotBeReadFailsItsItem) {
    if (!test::HasTool("convert") || !test::HasTool("exiftool")) GTEST_SKIP() << "convert or exiftool missing";
    // The same photo twice (one that may not be read), a document without metadata, a ZIP package and PDFs.
    MakeDir("photos");
    const std::string open = WorkPath("photos/open.jpg"), closed = WorkPath("photos/closed.jpg");
    ASSERT_EQ(test::RunTool("convert", {"-size", "16x16", "xc:red", open}).ExitCode, 0);
    ASSERT_EQ(test::RunTool("exiftool", {"-q", "-overwrite_original", "-DateTimeOriginal=2010:02:18 10:11:12", open})
                  .ExitCode,
              0);
    fs::copy_file(open, closed);
    Write("docs/open.txt", "text");
    Write("docs/closed.txt", "text");
    Write("docs/sealed.docx", "PK");
    Write("papers/open.pdf", PdfByAuthor("Ann"));
    Write("papers/locked.pdf", PdfByAuthor("Ann"));
    for (const std::string& path :
         {closed, WorkPath("docs/closed.txt"), WorkPath("docs/sealed.docx"), WorkPath("papers/locked.pdf")})
        fs::permissions(path, fs::perms::none);
    // Root reads every file; the runs are an ordinary user's.
    if (!RunAsUnprivilegedUser()) GTEST_SKIP() << "needs root to run qorvc as another user";

    const std::string denied = "Unknown error: Permission denied";
    struct TCase {
        std::string Mask;
        const char* Folder;
        std::vector<std::pair<std::string, std::string>> Results; // name -> the status and new name shown
    };
    const std::vector<TCase> cases = {
        {"<Img DateOriginal|undated:yyyymmdd_hhnnss>",
         "photos",
         {{"closed.jpg", denied + ", \"" + closed + "\" -> \"" + WorkPath("photos/undated.jpg")},
          {"open.jpg", "OK, \"" + open + "\" -> \"" + WorkPath("photos/20100218_101112.jpg")}}},
        {"<Img Year|none>_<Name>",
         "photos",
         {{"closed.jpg", denied + ", \"" + closed + "\" -> \"" + WorkPath("photos/none_closed.jpg")},
          {"open.jpg", "OK, \"" + open + "\" -> \"" + WorkPath("photos/2010_open.jpg")}}},
        {"<Name>_<MD5>",
         "docs",
         {{"closed.txt", denied + ", \"" + WorkPath("docs/closed.txt") + "\" -> \"" + WorkPath("docs/closed_.txt")},
          {"open.txt", "OK, \"" + WorkPath("docs/open.txt") + "\" -> \"" +
                           WorkPath("docs/open_1cb251ec0d568de6a929b520c4aed8d1.txt")},
          {"sealed.docx",
           denied + ", \"" + WorkPath("docs/sealed.docx") + "\" -> \"" + WorkPath("docs/sealed_.docx")}}},
        // A format without metadata is not read for a field: the field is only empty.
        {"<Author|nobody>_<Name>",
         "docs",
         {{"closed.txt", "OK, \"" + WorkPath("docs/closed.txt") + "\" -> \"" + WorkPath("docs/nobody_closed.txt")},
          {"open.txt", "OK, \"" + WorkPath("docs/open.txt") + "\" -> \"" + WorkPath("docs/nobody_open.txt")},
          {"sealed.docx",
           denied + ", \"" + WorkPath("docs/sealed.docx") + "\" -> \"" + WorkPath("docs/nobody_sealed.docx")}}},
        // ExifTool reports a file it could not open as a block with an error.
        {"<Author|nobody>_<Name>",
         "papers",
         {{"locked.pdf",
           denied + ", \"" + WorkPath("papers/locked.pdf") + "\" -> \"" + WorkPath("papers/nobody_locked.pdf")},
          {"open.pdf", "OK, \"" + WorkPath("papers/open.pdf") + "\" -> \"" + WorkPath("papers/Ann_open.pdf")}}},
        // The bytes and the lines of the file itself, and of a file the tag names.
        {"<File Content:0:4>_<Name>",
         "docs",
         {{"closed.txt", denied + ", \"" + WorkPath("docs/closed.txt") + "\" -> \"" + WorkPath("docs/_closed.txt")},
          {"open.txt", "OK, \"" + WorkPath("docs/open.txt") + "\" -> \"" + WorkPath("docs/text_open.txt")},
          {"sealed.docx",
           denied + ", \"" + WorkPath("docs/sealed.docx") + "\" -> \"" + WorkPath("docs/_sealed.docx")}}},
        {"<File Line:1>_<Name>",
         "docs",
         {{"closed.txt", denied + ", \"" + WorkPath("docs/closed.txt") + "\" -> \"" + WorkPath("docs/_closed.txt")},
          {"open.txt", "OK, \"" + WorkPath("docs/open.txt") + "\" -> \"" + WorkPath("docs/text_open.txt")},
          {"sealed.docx",
           denied + ", \"" + WorkPath("docs/sealed.docx") + "\" -> \"" + WorkPath("docs/_sealed.docx")}}},
        {"<File Line:1::" + WorkPath("docs/closed.txt") + ">_<Name>",
         "papers",
         {{"locked.pdf", denied + ", \"" + WorkPath("papers/locked.pdf") + "\" -> \"" + WorkPath("papers/_locked.pdf")},
          {"open.pdf", denied + ", \"" + WorkPath("papers/open.pdf") + "\" -> \"" + WorkPath("papers/_open.pdf")}}},
        // A file the tag names that does not exist has no lines, as ever.
        {"<File Line:1::" + WorkPath("docs/none.txt") + ">x_<Name>",
         "papers",
         {{"locked.pdf", "OK, \"" + WorkPath("papers/locked.pdf") + "\" -> \"" + WorkPath("papers/x_locked.pdf")},
          {"open.pdf", "OK, \"" + WorkPath("papers/open.pdf") + "\" -> \"" + WorkPath("papers/x_open.pdf")}}},
        // A name that needs nothing of the content renames the file as any other.
        {"<Name>_x",
         "photos",
         {{"closed.jpg", "OK, \"" + closed + "\" -> \"" + WorkPath("photos/closed_x.jpg")},
          {"open.jpg", "OK, \"" + open + "\" -> \"" + WorkPath("photos/open_x.jpg")}}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Mask);
        Write("list.qorv", NewNameList(test.Mask));
        std::string expected;
        bool fails = false;
        for (const auto& [name, result] : test.Results) {
            expected += "Result: " + result + "\"\n";
            fails = fails || result.rfind(denied, 0) == 0;
        }
        const RunResult preview = Run({"-v", "-e", "list.qorv", "-p", test.Folder});
        EXPECT_EQ(ResultLines(preview.Out), expected);
        EXPECT_EQ(preview.ExitCode, fails ? 3 : 0) << preview.Out;
        // The real run renames what it can; the names are put back for the next case.
        const RunResult real = Run({"-e", "list.qorv", "-p", test.Folder});
        EXPECT_EQ(ResultLines(real.Out), expected);
        EXPECT_EQ(real.ExitCode, fails ? 3 : 0) << real.Out;
        for (const auto& [name, result] : test.Results) {
            const bool renamed = result.rfind("OK", 0) == 0;
            EXPECT_EQ(Exists(std::string(test.Folder) + "/" + name), !renamed) << name;
            const std::string target = result.substr(result.rfind('"') + 1);
            if (renamed) fs::rename(target, WorkPath(std::string(test.Folder) + "/" + name));
        }
    }

    // A date taken from the content is no different: the photo that may not be read is not dated as undated.
    Write("dated.qorv", R"({"type": "preset", "methods": [{"methodname": "timestamp", "applyto": "modified",
        "change": "image"}]})");
    const std::string expected = "Result: " + denied + ", \"" + closed + "\" -> \"" + closed + "\"\nResult: OK, \"" +
                                 open + "\" -> \"" + open + "\"\n";
    const RunResult preview = Run({"-v", "-e", "dated.qorv", "-p", "photos"});
    EXPECT_EQ(ResultLines(preview.Out), expected);
    const RunResult real = Run({"-e", "dated.qorv", "-p", "photos"});
    EXPECT_EQ(ResultLines(real.Out), expected);
    EXPECT_EQ(real.ExitCode, 3) << real.Out;
    EXPECT_EQ(LocalYearModified(open), 2010);
    EXPECT_NE(LocalYearModified(closed), 2010);
}

} // namespace
} // namespace qorv::e2e
