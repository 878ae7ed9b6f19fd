// Reader choice by extension: every extension of the table, unknown extensions, file-type descriptions, and
// loading that stops part-way.
#include "metadata/MetaFileFactory.h"
#include "platform/Unicode.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

namespace qorv {
namespace {

// One row of the expected table: the extensions, the reader's class name (empty means no reader)
// and the category value.
struct RowMetaFileFactory {
    std::vector<std::string> Extensions;
    std::string ReaderClass; // empty: no reader
    std::uint8_t Category;
};

const std::vector<RowMetaFileFactory>& ExpectedRows() {
    // Built once on first call. mp4 carries 24, the sum of 8 and 16, which are the values of the
    // .mov and .m4a rows. The .txt and .csv row has a category but no reader.
    static const std::vector<RowMetaFileFactory> rows = {
        {{".jpg", ".jpeg", ".jpe", ".jif", ".jfif", ".jfi", ".mpo", ".jps"}, "TJpegMeta", 4},
        {{".png", ".apng"}, "TPngMeta", 4},
        {{".gif"}, "TGifMeta", 4},
        {{".bmp"}, "TBmpMeta", 4},
        {{".tiff", ".tif", ".dng", ".cr2", ".3fr", ".arw", ".srf", ".sr2", ".pef", ".dcr", ".kdc", ".erf", ".nrw",
          ".nef", ".fff", ".srw"},
         "TTiffMeta",
         4},
        {{".orf"}, "TOrfMeta", 4},
        {{".rw2", ".rwl"}, "TRW2Meta", 4},
        {{".wmv", ".asf"}, "TAsfMeta", 8},
        {{".wma"}, "TAsfMeta", 16},
        {{".avi"}, "TRiffMeta", 8},
        {{".webp"}, "TRiffMeta", 4},
        {{".wav", ".wave"}, "TRiffMeta", 16},
        {{".mov", ".m4v", ".qt"}, "TQtffMeta", 8},
        {{".m4a", ".m4b", ".m4p", ".aax"}, "TQtffMeta", 16},
        {{".heic", ".cr3", ".heif", ".hif", ".avci", ".avif"}, "TQtffMeta", 4},
        {{".mp4"}, "TQtffMeta", 24},
        {{".ico", ".cur"}, "TIcoMeta", 4},
        {{".psd"}, "TPsdMeta", 4},
        {{".mp3"}, "TMp3Meta", 16},
        {{".xcf"}, "TXcfMeta", 4},
        {{".svg"}, "TSvgMeta", 4},
        {{".flac"}, "TFlacMeta", 16},
        {{".docx", ".docm", ".pptx", ".pptm", ".xlsx", ".xlsm"}, "TOOXmlMeta", 32},
        {{".odt", ".odp", ".ods"}, "TOdfMeta", 32},
        {{".aif", ".aiff", ".aifc"}, "TAiffMeta", 16},
        {{".exe"}, "TExeMeta", 2},
        {{".otf", ".ttf"}, "TOtfMeta", 2},
        {{".jp2", ".jxl", ".jpf", ".jpx", ".jpm"}, "TJpeg2000Meta", 4},
        {{".mj2", ".mjp2"}, "TJpeg2000Meta", 8},
        {{".ogg", ".opus"}, "TOggMeta", 16},
        {{".ogv"}, "TOggMeta", 8},
        {{".mkv", ".webm"}, "TMatroskaMeta", 8},
        {{".mka"}, "TMatroskaMeta", 16},
        {{".mpg", ".mpeg", ".m2v"}, "TMpegMeta", 8},
        {{".ivf"}, "TIvfMeta", 8},
        {{".epub"}, "TEPubMeta", 32},
        {{".eml"}, "TEmlMeta", 32},
        {{".msg"}, "TMsgMeta", 32},
        {{".raf"}, "TRafMeta", 4},
        {{".ai", ".arq", ".bpg", ".ciff", ".crw", ".flif", ".k25", ".lif", ".mrw", ".pcd", ".pct", ".pcx", ".psp",
          ".rwz"},
         "TExifToolMeta",
         4},
        {{".aa", ".ape", ".wv"}, "TExifToolMeta", 16},
        {{".crm", ".mts", ".m2ts"}, "TExifToolMeta", 8},
        {{".pdf", ".doc", ".xls", ".ppt", ".dot", ".rtf"}, "TExifToolMeta", 32},
        {{".txt", ".csv"}, "", 32},
    };
    return rows;
}

TEST(MetaFileFactoryTest, EveryExtensionOfTheTableGivesItsRowsReaderAndCategory) {
    std::set<std::string> seen;
    for (const RowMetaFileFactory& row : ExpectedRows()) {
        for (const std::string& extension : row.Extensions) {
            // insert reports false for an extension already seen, so an extension listed in two
            // rows fails here.
            EXPECT_TRUE(seen.insert(extension).second) << extension << " twice";
            EXPECT_EQ(TMetaFileFactory::GetCategory(extension), row.Category) << extension;
            const std::unique_ptr<TMetaData> reader = TMetaFileFactory::CreateReader(extension);
            if (row.ReaderClass.empty()) {
                EXPECT_EQ(reader, nullptr) << extension;
                continue;
            }
            ASSERT_NE(reader, nullptr) << extension;
            EXPECT_EQ(reader->ClassName(), row.ReaderClass) << extension;
            // The reader's category must reach its Values and Children as well. A new reader holds
            // no values before loading.
            EXPECT_EQ(reader->Category, row.Category) << extension;
            EXPECT_EQ(reader->Values.Category, row.Category) << extension;
            EXPECT_EQ(reader->Children.Category, row.Category) << extension;
            EXPECT_EQ(reader->Values.Count(), 0u) << extension;
        }
    }
    // These counts fix the expected table itself at 44 rows and 123 distinct extensions, so an
    // entry dropped from this list is noticed.
    EXPECT_EQ(ExpectedRows().size(), 44u);
    EXPECT_EQ(seen.size(), 123u);
}

TEST(MetaFileFactoryTest, ReaderForFileNamesByTheirLastExtension) {
    // Only the last extension of the file name counts, and its case is ignored. A dot in a folder
    // name does not count, so "/a.jpg/README" has no reader. A name that is only ".mp3" has no
    // reader either.
    const struct {
        const char* FileName;
        const char* ReaderClass; // nullptr: none
        std::uint8_t Category;
    } rows[] = {
        {"/photos/photo.JPG", "TJpegMeta", 4},
        {"clip.MP4", "TQtffMeta", 24},
        {"notes.txt", nullptr, 32},
        {"x.pdf", "TExifToolMeta", 32},
        {"archive.tar.gz", nullptr, 1},
        {"/a.jpg/README", nullptr, 1},
        {"/music/.mp3", nullptr, 1},
        {"Song.Mp3", "TMp3Meta", 16},
    };
    for (const auto& row : rows) {
        const std::unique_ptr<TMetaData> reader = TMetaFileFactory::CreateReaderForFile(row.FileName);
        if (!row.ReaderClass) {
            EXPECT_EQ(reader, nullptr) << row.FileName;
        } else {
            ASSERT_NE(reader, nullptr) << row.FileName;
            EXPECT_EQ(reader->ClassName(), row.ReaderClass) << row.FileName;
            EXPECT_EQ(reader->Category, row.Category) << row.FileName;
        }
    }
    // Unknown and empty extensions give kCategoryUnknown, whatever their case.
    EXPECT_EQ(TMetaFileFactory::GetCategory(".GZ"), kCategoryUnknown);
    EXPECT_EQ(TMetaFileFactory::GetCategory(""), kCategoryUnknown);
}

TEST(MetaFileFactoryTest, FileTypeNameFallsBackToTheTableThenTheExtension) {
    // With no shell or table text, the description is the extension with its dot, in upper case.
    EXPECT_EQ(TMetaFileFactory::GetFileTypeName("/x/file.qorvunknownext"), ".QORVUNKNOWNEXT");
    // Asking gave the extension a row without reader and with category 0.
    EXPECT_EQ(TMetaFileFactory::GetCategory(".qorvunknownext"), 0);
    EXPECT_EQ(TMetaFileFactory::CreateReader(".qorvunknownext"), nullptr);

    const std::string stereo = TMetaFileFactory::GetFileTypeName("/x/pair.JPS");
    // The table's text is expected only when the desktop gives no description of its own, which
    // depends on the machine.
    if (TMetaFileFactory::GetShellTypeName("/x/pair.jps").empty()) {
        EXPECT_EQ(stereo, "JPEG Stereo image");
    }
    // Looking up the description must leave the .jps row and its reader in place.
    EXPECT_EQ(TMetaFileFactory::CreateReader(".jps")->ClassName(), "TJpegMeta") << "the row is kept";
    EXPECT_FALSE(TMetaFileFactory::GetFileTypeName("/x/picture.png").empty());
}

// The desktop knows the macro-enabled Office types without describing them, and GIO then makes a text up from
// the type's name ("application/vnd.ms-word.document.macroEnabled.12 type"): that is no description.
TEST(MetaFileFactoryTest, MadeUpTypeDescriptionsCountAsNone) {
    for (const char* name : {"/x/report.docm", "/x/deck.pptm", "/x/sheet.xlsm", "/x/picture.png", "/x/a.docx"}) {
        const std::string shell = TMetaFileFactory::GetShellTypeName(name);
        // Text with "application/" or "image/" in it was made up from a type name, so it must be
        // returned as empty.
        EXPECT_EQ(shell.find("application/"), std::string::npos) << name << ": " << shell;
        EXPECT_EQ(shell.find("image/"), std::string::npos) << name << ": " << shell;
        const std::string typeName = TMetaFileFactory::GetFileTypeName(name);
        // "/x/report.docm" gives ".DOCM", which is the fallback expected when the shell has no
        // description.
        const std::string extension = AsciiUpperCase(std::string(name).substr(std::string(name).rfind('.')));
        if (shell.empty()) {
            EXPECT_EQ(typeName, extension) << name;
        }
    }
}

// A reader that stores a value, then meets damaged data.
class TStopsPartWay final : public TMetaData {
public:
    // Registered below for a new extension, so that the factory can create this reader by file
    // name.
    static constexpr std::string_view kClassName = "TStopsPartWay";
    void LoadFromStream(TReaderStream& stream) override {
        // The test file "ab-short" has 8 bytes. The first read of 2 bytes stores "ab", and the
        // read of 1000 bytes asks for more than the file holds.
        AddValue("First", stream.ReadBytes(2));
        AddValue("Second", stream.ReadBytes(1000));
    }
};

TEST(MetaFileFactoryTest, LoadingKeepsWhatWasReadBeforeDamagedData) {
    // The extension is registered in mixed case and then found for "a.qorvstops", so the case of
    // the registration does not matter.
    TMetaFileFactory::RegisterReader(".QorvStops", TReaderClass::Of<TStopsPartWay>(), kCategoryDocument);
    test::TempDir dir;
    const std::string path = dir.WriteFile("a.qorvstops", "ab-short");
    std::unique_ptr<TMetaData> reader = TMetaFileFactory::CreateReaderForFile(path);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Category, kCategoryDocument);
    // LoadReader reports failure but keeps the value stored before the damaged read.
    EXPECT_FALSE(TMetaFileFactory::LoadReader(*reader, path));
    EXPECT_EQ(reader->GetValue("first"), "ab");
    EXPECT_EQ(reader->GetValue("second"), "");

    EXPECT_FALSE(TMetaFileFactory::LoadReader(*reader, dir / "missing.qorvstops"));
    // A missing file and a folder both give false instead of a reader error.
    EXPECT_FALSE(TMetaFileFactory::LoadReader(*reader, dir.Path())) << "a folder is not read";
    TMetaData plain;
    // The base reader loads the same 8-byte file and reports success.
    EXPECT_TRUE(TMetaFileFactory::LoadReader(plain, path));

    // A second registration of a known extension changes nothing.
    TMetaFileFactory::RegisterReader(".jpg", TReaderClass::Of<TStopsPartWay>(), kCategoryAudio);
    EXPECT_EQ(TMetaFileFactory::CreateReader(".jpg")->ClassName(), "TJpegMeta");
    EXPECT_EQ(TMetaFileFactory::GetCategory(".jpg"), kCategoryImage);
}

// Files of one extension share one look-up of the table; a row added afterwards must still be seen by the next
// file of that extension, and the letter case of an extension must not bypass its row.
TEST(MetaFileFactoryTest, LaterRowsAreSeenByFilesOfAnExtensionLookedUpBefore) {
    // 0xFF is not a category value, so the check below shows that the call overwrites it even when
    // it gives no reader.
    std::uint8_t category = 0xFF;
    EXPECT_EQ(TMetaFileFactory::CreateReaderForFile("/a/one.qorvlater", category), nullptr);
    EXPECT_EQ(category, kCategoryUnknown);

    TMetaFileFactory::RegisterReader(".qorvlater", TReaderClass::Of<TStopsPartWay>(), kCategoryVideo);
    // The row registered after the first look-up of ".qorvlater" must be seen by this next file.
    std::unique_ptr<TMetaData> reader = TMetaFileFactory::CreateReaderForFile("/a/two.qorvlater", category);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->ClassName(), "TStopsPartWay");
    EXPECT_EQ(category, kCategoryVideo);

    // Each file gets a reader of its own.
    EXPECT_NE(TMetaFileFactory::CreateReaderForFile("/a/three.qorvlater", category), reader);
    // The upper-case extension uses the same row and category as the lower-case one.
    EXPECT_NE(TMetaFileFactory::CreateReaderForFile("/a/FOUR.QORVLATER", category), nullptr);
    EXPECT_EQ(category, kCategoryVideo);
    // Switching to another extension sets that extension's category: kCategoryImage for .jpg.
    EXPECT_EQ(TMetaFileFactory::CreateReaderForFile("/a/five.jpg", category)->ClassName(), "TJpegMeta");
    EXPECT_EQ(category, kCategoryImage);
}

} // namespace
} // namespace qorv
