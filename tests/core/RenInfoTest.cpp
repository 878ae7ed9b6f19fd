/*
 * Tests TRenInfo, the record kept for each file or folder in a run, through its public members.
 * The covered behaviour is splitting the path into parts, building and comparing the target path,
 * status and size texts, the media kind, and LoadInfo reading size, dates, folder counts and
 * metadata through a reader chosen by extension. The tests also cover the values each media kind
 * derives from that reader, GPS parsing, values fetched through callbacks, checksums, the
 * TMetaData dictionary rules and bulk loading with MakeLoadedItems. Shared state is the
 * process-wide Config(), which ConfigRestorer resets, the TLang status texts, and the FolderCounts
 * cache in each TRunContext. Tests that drive LoadImageInfo and the like fill a reader by hand
 * first; checksums exist only after LoadInfo.
 */
#include "core/RenInfo.h"
#include "core/RunContext.h"

#include "base/DateTexts.h"
#include "core/Config.h"
#include "core/FolderListing.h"
#include "core/ItemFacts.h"
#include "core/Lang.h"
#include "support/ByteWriter.h"
#include "support/TempDir.h"
#include "tests/metadata/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>

namespace qorv {
namespace {

using test::TempDir;

// A reader whose "file" holds the given fields; it can fail part-way like a reader meeting damaged data.
class FakeReader : public TMetaData {
public:
    // With failAfterFields set, every given field is added before the throw, so a test can check
    // that LoadInfo keeps values read before a failure.
    explicit FakeReader(std::map<std::string, std::string> fields = {}, bool failAfterFields = false)
        : fields_(std::move(fields)), fail_(failAfterFields) {}

    // Counts each call and records the path it was given. Tests keep a reference to the reader
    // after moving it into the item, so they can see whether LoadInfo read through it and from
    // which path.
    void LoadFromFile(const std::string& fileName) override {
        ++LoadCount;
        LoadedFrom = fileName;
        // Fields are added in std::map key order. A second load adds the same keys again, and the
        // dictionary keeps the first value per key, so the values do not change.
        for (const auto& [name, value] : fields_)
            Values.AddValue(name, value);
        // Thrown only after the values are in place, so the reader looks like one that met damaged
        // data part-way through a file.
        if (fail_) throw TMetaReadError("stream read error");
    }

    // Public so a test can read it through the reference it kept after the item took ownership of
    // the reader.
    int LoadCount = 0;
    std::string LoadedFrom;

private:
    std::map<std::string, std::string> fields_;
    bool fail_;
};

// A reader already filled, as if LoadInfo had read the file.
std::unique_ptr<FakeReader> FilledReader(const std::map<std::string, std::string>& fields) {
    // Fills Values directly instead of calling LoadFromFile, so LoadCount stays 0. LoadImageInfo,
    // LoadAudioInfo and the other kind methods can then be driven without a file on disk.
    auto reader = std::make_unique<FakeReader>();
    for (const auto& [name, value] : fields)
        reader->Values.AddValue(name, value);
    return reader;
}

// Settings are process-wide; every test that changes one puts the defaults back.
class ConfigRestorer {
public:
    // Runs on scope exit, also when an ASSERT_ leaves the test early, so the next test starts from
    // default settings.
    ~ConfigRestorer() { Config().SetDefaults(); }
};

// ---- Path parts

struct PathCase {
    std::string Path;
    bool IsFile;
    // LowerExtension is the expected result of LowerExtension(), checked separately from Extension
    // because it changes letter case.
    std::string Folder, Name, Extension, LowerExtension;
};

// For a file, the part after the last dot is the extension and the rest is the name. A folder
// keeps its whole final part as Name but still reports an Extension.
TEST(RenInfoPathTest, SplitsPathIntoParts) {
    // Only the last dot splits. For example, "/a/archive.tar.gz" gives Name "archive.tar" and
    // Extension ".gz". A name made only of a leading dot, such as ".profile", has no extension.
    // Dots in folder names ("b.d") are ignored, and a trailing dot gives the extension ".".
    const PathCase cases[] = {
        {"/photos/IMG_1.JPG", true, "/photos/", "IMG_1", ".JPG", ".jpg"},
        {"/photos/IMG_1.JPG", false, "/photos/", "IMG_1.JPG", ".JPG", ".jpg"},
        {"/home/a/.profile", true, "/home/a/", ".profile", "", ""},
        {"/a/archive.tar.gz", true, "/a/", "archive.tar", ".gz", ".gz"},
        {"/a/b.d/Makefile", true, "/a/b.d/", "Makefile", "", ""},
        {"/a/my.folder", false, "/a/", "my.folder", ".folder", ".folder"},
        {"/a/name.", true, "/a/", "name", ".", "."},
        {"/a/Ärger.ÄBC", true, "/a/", "Ärger", ".ÄBC", ".Äbc"},
        {"/top.txt", true, "/", "top", ".txt", ".txt"},
    };
    for (const PathCase& c : cases) {
        // Labels any failure with the path and with whether it was built as a file or a folder,
        // since the same path appears both ways.
        SCOPED_TRACE(c.Path + (c.IsFile ? " as file" : " as folder"));
        const TRenInfo item(c.Path, c.IsFile);
        EXPECT_EQ(item.FullPath, c.Path);
        EXPECT_EQ(item.Folder, c.Folder);
        EXPECT_EQ(item.Name, c.Name);
        EXPECT_EQ(item.Extension, c.Extension);
        // In these cases only ASCII letters are lowered: ".ÄBC" becomes ".Äbc" with "Ä" kept,
        // unlike LowerFullPath.
        EXPECT_EQ(item.LowerExtension(), c.LowerExtension);
        EXPECT_EQ(item.IsFile, c.IsFile);
        // Every case here expects ShortPath to return the full path unchanged.
        EXPECT_EQ(item.ShortPath(), c.Path);
    }
}

// The path is checked for other scripts eight bytes at a time: a byte above 0x7F anywhere, in a whole word or
// in the tail, makes it non-ASCII; a bare name has no folder.
TEST(RenInfoPathTest, AsciiPathWhereverAnotherScriptStarts) {
    // 25 bytes: three whole 8-byte words plus a 1-byte tail, so the loop below reaches both word
    // bytes and the tail byte.
    const std::string path = "/photos/2024/IMG_0001.JPG";
    EXPECT_TRUE(TRenInfo(path, true).IsAsciiPath());
    // Replaces one byte at a time, at every position from 1 to 24, and expects each variant to be
    // reported non-ASCII.
    for (std::size_t at = 1; at < path.size(); ++at) {
        std::string other = path;
        // The test relies only on the byte being above 0x7F.
        other[at] = '\xE9';
        SCOPED_TRACE(at);
        EXPECT_FALSE(TRenInfo(other, true).IsAsciiPath());
    }
    // With no "/" in the path, Folder is empty and the whole text is split as name and extension.
    const TRenInfo bare("name.txt", true);
    EXPECT_EQ(bare.Folder, "");
    EXPECT_EQ(bare.Name, "name");
    EXPECT_EQ(bare.Extension, ".txt");
}

// A new item is checked, has status 0 and has no facts until LoadInfo runs.
TEST(RenInfoPathTest, StartsCheckedWithoutStatusOrFacts) {
    const TRenInfo item("/Ä/Photo.JPG", true);
    // Unlike LowerExtension, the full-path form lowers the non-ASCII "Ä" as well.
    EXPECT_EQ(item.LowerFullPath(), "/ä/photo.jpg");
    EXPECT_TRUE(item.Checked);
    EXPECT_EQ(item.Status, 0);
    // -1 marks a size not yet read; LoadInfo later sets 0 for a missing file.
    EXPECT_EQ(item.Size, -1);
    EXPECT_EQ(item.IconIndex, -1);
    EXPECT_EQ(item.Created, 0);
    // A file item reads metadata from its own path; folders use another file (see the next test).
    EXPECT_EQ(item.MetadataPath(), "/Ä/Photo.JPG");
    ASSERT_NE(item.Reader, nullptr);
    // The reader is picked from the extension at construction but holds no values until LoadInfo
    // reads the file.
    EXPECT_EQ(item.Reader->Values.Count(), 0u) << "chosen, not read";
    EXPECT_EQ(item.Details().ExifToolValues.Category, kCategoryExifTool);
    // The media kind comes from the ".JPG" extension alone, before any read.
    EXPECT_EQ(item.GetMediaType(), "image");
}

// A folder item takes its metadata from its first file in natural order, so "b9.jpg" is chosen
// over "b10.jpg", which a byte-wise sort would put first. The subfolder "a-sub" is passed over
// although its name sorts first, and a folder with no files gives an empty path.
TEST(RenInfoPathTest, FolderReadsMetadataFromItsFirstFile) {
    TempDir dir;
    dir.WriteFile("album/b10.jpg");
    dir.WriteFile("album/b9.jpg");
    dir.MakeDir("album/a-sub");
    dir.MakeDir("empty");
    EXPECT_EQ(TRenInfo(dir / "album", false).MetadataPath(), dir / "album/b9.jpg");
    EXPECT_EQ(TRenInfo(dir / "empty", false).MetadataPath(), "");
}

// Positive n counts folders outward from the innermost, negative n counts inward from the root,
// and any n out of range gives the innermost folder.
TEST(RenInfoPathTest, FolderPartCountsFromInnermostOrFromRoot) {
    const TRenInfo file("/a/b/f.txt", true);
    // The parts of "/a/b/f.txt" are the root (""), "a" and "b". n = 2 steps two back from the
    // innermost to "a"; n = -2 counts two from the root, also "a". 0, 4, -4 and both int limits
    // are out of range and give "b".
    const std::pair<int, std::string> cases[] = {
        {1, "b"},
        {2, "a"},
        {3, ""}, // the root, which has no name
        {4, "b"},
        {0, "b"},
        {-1, ""},
        {-2, "a"},
        {-3, "b"},
        {-4, "b"},
        {-9, "b"},
        {std::numeric_limits<int>::min(), "b"},
        {std::numeric_limits<int>::max(), "b"},
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(file.GetFolderPart(n), expected) << "n = " << n;

    // A folder item's innermost folder is the one that holds it.
    EXPECT_EQ(TRenInfo("/a/b/c", false).GetFolderPart(1), "b");
    // The parts are root, "x", "y", "z", so -4 is the fourth from the root, "z".
    EXPECT_EQ(TRenInfo("/x/y/z/f", true).GetFolderPart(-4), "z");
    // Directly under the root there is no folder name to give.
    EXPECT_EQ(TRenInfo("/f.txt", true).GetFolderPart(1), "");
    // Only the root holds the file, so counting from either end finds the unnamed root.
    EXPECT_EQ(TRenInfo("/f.txt", true).GetFolderPart(-1), "");
}

// ---- Target and status

TEST(RenInfoTargetTest, NewPathParts) {
    TRenInfo item("/a/old.txt", true);
    item.NewFolder = "/b";
    item.NewName = "new.tar.gz";
    // The folder and name are joined with a "/" added only when NewFolder lacks one: "/b" gives
    // "/b/new.tar.gz", and "/b/" below gives "/b/.hidden" without doubling it.
    EXPECT_EQ(item.GetNewFullPath(), "/b/new.tar.gz");
    // The new extension follows the same rule as the path split: last dot only, and no extension
    // for a name made of a leading dot alone.
    EXPECT_EQ(item.GetNewExtension(), ".gz");
    EXPECT_EQ(item.GetNewBaseName(), "new.tar");
    item.NewFolder = "/b/";
    item.NewName = ".hidden";
    EXPECT_EQ(item.GetNewFullPath(), "/b/.hidden");
    EXPECT_EQ(item.GetNewExtension(), "");
    EXPECT_EQ(item.GetNewBaseName(), ".hidden");
}

// Names and folders are compared as exact strings and dates as exact numbers, so no difference is
// treated as too small to count.
TEST(RenInfoTargetTest, HasChangedComparesPathFolderAndDatesExactly) {
    TRenInfo item("/a/x.txt", true);
    // The original dates go through setters while Accessed is assigned directly. Both ways must
    // match their New counterparts for the item to count as unchanged.
    item.SetCreated(100);
    item.SetModified(200);
    item.Accessed = 300;
    // Puts every target field back to the current value, so each check that follows changes
    // exactly one field.
    const auto unchanged = [&] {
        item.NewFolder = "/a/";
        item.NewName = "x.txt";
        item.SetNewCreated(100);
        item.SetNewModified(200);
        item.NewAccessed = 300;
    };
    unchanged();
    EXPECT_FALSE(item.HasChanged());
    item.NewName = "X.txt";
    EXPECT_TRUE(item.HasChanged()) << "a change of letter case is a change";
    unchanged();
    item.NewFolder = "/a"; // the same place, but written without the trailing "/"
    EXPECT_TRUE(item.HasChanged());
    unchanged();
    // Half a unit more in the modified date is enough to count as a change; no rounding is
    // applied.
    item.SetNewModified(200.5);
    EXPECT_TRUE(item.HasChanged());
    unchanged();
    item.NewAccessed = 0;
    EXPECT_TRUE(item.HasChanged());
}

// Builds the status texts before each test and resets TLang after it, so the expected English
// texts hold and no state leaks into later tests.
class RenInfoStatusTest : public testing::Test {
protected:
    void SetUp() override { TLang::RefreshStatusTexts(); }
    void TearDown() override { TLang::ResetForTesting(); }
};

// GetStatusText gives the code's text, then ": " and the detail when there is one. Code 0 and
// codes outside kFirstStatusCode up to kFirstStatusCode + kStatusCodeCount give an empty text even
// when a detail is set.
TEST_F(RenInfoStatusTest, StatusTextWithAndWithoutDetail) {
    struct Case {
        int Status;
        std::string Detail, Expected;
    };
    const Case cases[] = {
        {kStatusOk, "", "OK"},
        {kStatusInvalidRegex, "unbalanced", "Invalid regular expression: unbalanced"},
        {kStatusForbiddenCharacter, "", "<>:\"/\\|*? is not supported in filenames"},
        {kStatusOtherDrive, "", "Folders cannot be moved or copied to a different drive"},
        {kStatusFilePair, "", "OK, file pair"},
        {kStatusCollisionRuleApplied, "", "OK, collision rule applied"},
        {106, "detail", ": detail"}, // a code without a name or text still shows its detail
        {0, "detail", ""},
        {kFirstStatusCode - 1, "", ""},
        {kFirstStatusCode + kStatusCodeCount, "detail", ""},
    };
    for (const Case& c : cases) {
        TRenInfo item("/a/x", true);
        item.Status = c.Status;
        item.StatusDetail = c.Detail;
        EXPECT_EQ(item.GetStatusText(), c.Expected) << "status " << c.Status;
    }
}

// SetStatus keeps the detail for an error code and empties it only when the status becomes
// kStatusOk.
TEST_F(RenInfoStatusTest, SetStatusOkEmptiesTheDetail) {
    TRenInfo item("/a/x", true);
    item.StatusDetail = "kept";
    item.SetStatus(kStatusAlreadyExists);
    EXPECT_EQ(item.StatusDetail, "kept");
    item.SetStatus(kStatusOk);
    EXPECT_EQ(item.Status, kStatusOk);
    EXPECT_EQ(item.StatusDetail, "");
}

// 1536 bytes show as 1536 / 1024 = "1.5 kb". A size of 0 is shown as "0 b", while -1 (unknown) and
// any folder size give an empty text.
TEST(RenInfoFactsTest, SizeAndDateTexts) {
    TRenInfo file("/a/x", true);
    file.SetSize(1536);
    EXPECT_EQ(file.SizeText(), "1.5 kb");
    file.SetSize(0);
    EXPECT_EQ(file.SizeText(), "0 b");
    file.SetSize(-1);
    EXPECT_EQ(file.SizeText(), "");
    TRenInfo folder("/a/y", false);
    folder.SetSize(1536);
    EXPECT_EQ(folder.SizeText(), "");

    file.SetModified(EncodeDateTime({2021, 5, 6, 10, 11, 12}));
    // ModifiedText is the display form of the Modified field.
    EXPECT_EQ(file.ModifiedText(), FormatDisplayDateTime(file.Modified));
    file.SetNewCreated(0);
    // A zero date still goes through the display formatter rather than giving an empty text.
    EXPECT_EQ(file.NewCreatedText(), FormatDisplayDateTime(0));
}

// Video takes precedence over audio, and image over audio and document. A document sets no media
// flag, and with no flag set the type is "other".
TEST(RenInfoFactsTest, MediaTypeByPrecedence) {
    struct Case {
        bool Image, Video, Audio, Document;
        std::string Type;
        bool Media;
    };
    const Case cases[] = {
        {false, true, true, false, "video", true},    {true, false, false, false, "image", true},
        {false, false, true, false, "audio", true},   {false, false, false, true, "document", false},
        {false, false, false, false, "other", false}, {true, false, true, true, "image", true},
    };
    for (const Case& c : cases) {
        TRenInfo item("/a/x", true);
        item.IsImage = c.Image;
        item.IsVideo = c.Video;
        item.IsAudio = c.Audio;
        item.IsDocument = c.Document;
        EXPECT_EQ(item.GetMediaType(), c.Type);
        EXPECT_EQ(item.IsMedia(), c.Media);
    }
}

// Columns count from 1: 0, negative numbers and numbers past the last column give "", as does an
// item with no CSV values at all.
TEST(RenInfoFactsTest, CsvValuesCountFromOne) {
    TRenInfo item("/a/x", true);
    EXPECT_EQ(item.GetCsvValue(1), "");
    // CsvValues is an owning pointer, null until set, which is the case the first check covers.
    item.CsvValues = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"first", "second"});
    EXPECT_EQ(item.GetCsvValue(1), "first");
    EXPECT_EQ(item.GetCsvValue(2), "second");
    EXPECT_EQ(item.GetCsvValue(0), "");
    EXPECT_EQ(item.GetCsvValue(3), "");
    EXPECT_EQ(item.GetCsvValue(-1), "");
}

// An unknown extension falls back to its upper-case form with the dot. A folder is "Folder"
// whatever its extension. A known type only has to differ from that fallback, so its exact name is
// not checked.
TEST(RenInfoFactsTest, FileTypeNames) {
    TRenInfo unknown("/a/x.qqzzy", true);
    EXPECT_EQ(unknown.GetFileTypeName(), ".QQZZY");
    TRenInfo folder("/a/photos.jpg", false);
    EXPECT_EQ(folder.GetFileTypeName(), "Folder");
    TRenInfo text("/a/notes.txt", true);
    EXPECT_FALSE(text.GetFileTypeName().empty());
    EXPECT_NE(text.GetFileTypeName(), ".TXT");
}

// ---- LoadInfo

TEST(RenInfoLoadTest, MissingPathGivesZeroSizeAndDates) {
    TRunContext context;
    TempDir dir;
    // The path is never created: LoadInfo must not throw and must report a known size of 0 and
    // zero dates.
    TRenInfo item(dir / "gone.jpg", true);
    item.IsImage = true;
    // A FakeReader replaces the one chosen for ".jpg", so no JPEG parsing is tried on the missing
    // file.
    item.Reader = std::make_unique<FakeReader>();
    item.LoadInfo(context);
    EXPECT_EQ(item.Size, 0);
    EXPECT_EQ(item.SizeText(), "0 b");
    EXPECT_EQ(item.Created, 0);
    EXPECT_EQ(item.Modified, 0);
    EXPECT_EQ(item.Accessed, 0);
    EXPECT_EQ(item.NewModified, 0);
    EXPECT_EQ(item.CreatedText(), FormatDisplayDateTime(0));
    // The default resolution of 72 is kept when nothing could be read, and no position is set.
    EXPECT_EQ(item.Details().XResolution, 72);
    EXPECT_FALSE(item.Details().HasGps);
}

TEST(RenInfoLoadTest, ReadsSizeDatesAndCounts) {
    TRunContext context;
    TempDir dir;
    // Five bytes of content, so Size must be 5.
    const std::string path = dir.WriteFile("f/data.bin", "12345");
    dir.WriteFile("f/other.txt");
    dir.MakeDir("f/sub");

    TRenInfo file(path, true);
    file.LoadInfo(context);
    EXPECT_EQ(file.Size, 5);
    EXPECT_EQ(file.SizeText(), "5 b");
    EXPECT_GT(file.Modified, 0);
    EXPECT_GT(file.Created, 0);
    // The New dates start equal to the current ones, so an item whose target equals its place
    // reports no change.
    EXPECT_EQ(file.NewModified, file.Modified);
    EXPECT_EQ(file.NewCreated, file.Created);
    EXPECT_EQ(file.NewAccessed, file.Accessed);
    EXPECT_EQ(file.NewModifiedText(), file.ModifiedText());
    // A file item counts the entries of the folder that holds it: data.bin and other.txt are
    // files, and sub is the only subfolder.
    EXPECT_EQ(file.FileCount, 2);
    EXPECT_EQ(file.SubfolderCount, 1);
    // Folder includes its trailing "/", so copying it keeps the exact string HasChanged compares.
    file.NewFolder = file.Folder;
    file.NewName = "data.bin";
    EXPECT_FALSE(file.HasChanged());

    // A folder item counts its own entries and keeps Size -1.
    dir.WriteFile("f/sub/inner.txt");
    // A folder item counts its own contents, not its parent's: one file and no subfolders in
    // "f/sub".
    TRenInfo folder(dir / "f/sub", false);
    folder.LoadInfo(context);
    EXPECT_EQ(folder.Size, -1);
    EXPECT_EQ(folder.FileCount, 1);
    EXPECT_EQ(folder.SubfolderCount, 0);

    // Counts come from the cache until it is reset.
    dir.WriteFile("f/third.txt");
    TRenInfo again(path, true);
    again.LoadInfo(context);
    // Still 2: the cached count is used instead of listing the folder again.
    EXPECT_EQ(again.FileCount, 2);
    context.FolderCounts.clear();
    again.LoadInfo(context);
    // With the cache emptied the folder is listed again and third.txt is counted.
    EXPECT_EQ(again.FileCount, 3);
}

TEST(RenInfoLoadTest, LoadsTheReaderThenTheKindValues) {
    TRunContext context;
    TempDir dir;
    TRenInfo item(dir.WriteFile("p.jpg", "x"), true);
    item.IsImage = true;
    auto reader = std::make_unique<FakeReader>(std::map<std::string, std::string>{{"ImageWidth", "640"}});
    FakeReader& fake = *reader;
    item.Reader = std::move(reader);
    // LoadInfo loads the reader once from FullPath, then derives the image values from what it
    // read.
    item.LoadInfo(context);
    EXPECT_EQ(fake.LoadCount, 1);
    EXPECT_EQ(fake.LoadedFrom, item.FullPath);
    EXPECT_EQ(item.Details().Width, 640);
    // ImageWidth becomes the derived "Width" value; lookups through the item ignore letter case.
    EXPECT_EQ(item.GetMetaValue("WIDTH"), "640");
    EXPECT_EQ(item.GetMetaInt("width"), 640);
}

// A run that needs only the media date reads no other value; asking for another reads the file again in full,
// and either way the values are those of a full read.
TEST(RenInfoLoadTest, NarrowLoadsReadTheRestWhenAsked) {
    // Settings are put back even if a check fails part-way.
    ConfigRestorer restore;
    TempDir dir;
    const std::string path = dir.WriteFile(
        "p.jpg", test::JpegWithExif({test::IfdAscii(271, "Canon"), test::IfdAscii(315, "Ann"),
                                     test::IfdAscii(36867, "2021:06:30 14:05:09"), test::IfdAscii(37521, "25")}));
    TRunContext fullContext;
    TRenInfo whole(path, true);
    // A full read of the same file gives the reference values for the narrow reads below.
    whole.LoadInfo(fullContext);
    ASSERT_GT(whole.Details().MediaDate, 0);

    TRunContext datedContext;
    // Only the fields the media date needs are read.
    datedContext.MetaNeed = TMetaNeed::MediaDate;
    TRenInfo dated(path, true);
    dated.LoadInfo(datedContext);
    EXPECT_EQ(dated.Details().MediaDate, whole.Details().MediaDate);
    // The sub-second part counts as part of the media date and is read too.
    EXPECT_EQ(dated.Details().MediaDateSubSecond, "25");
    EXPECT_EQ(dated.GetMetaValue("DateTaken"), "2021:06:30 14:05:09");
    // Reader->GetValue shows only what was read, while GetMetaValue for a missing field reads the
    // whole file again and switches Need to Everything.
    EXPECT_EQ(dated.Reader->GetValue("Make"), "") << "left out by the narrow read";
    EXPECT_EQ(dated.GetMetaValue("Make"), "Canon") << "read when asked for";
    EXPECT_EQ(dated.Reader->Need, TMetaNeed::Everything);
    EXPECT_EQ(dated.Details().MediaDate, whole.Details().MediaDate);
    // The image values are derived again after the second read and keep the default resolution.
    EXPECT_EQ(dated.Details().XResolution, 72);
    EXPECT_EQ(dated.GetMetaValue("Author"), "Ann");

    TRunContext bareContext;
    // No metadata is read, so MediaDate stays 0 until something asks for a value.
    bareContext.MetaNeed = TMetaNeed::Nothing;
    TRenInfo bare(path, true);
    bare.LoadInfo(bareContext);
    EXPECT_EQ(bare.Details().MediaDate, 0) << "nothing read";
    // Asking for one value makes the full read happen, which also fills in the media date.
    EXPECT_EQ(bare.GetMetaInt("SubSecTimeOriginal"), 25);
    EXPECT_EQ(bare.Details().MediaDate, whole.Details().MediaDate);
    // The reader has already read everything, so this reads nothing more; "Model" was never
    // written to the file and stays empty.
    bare.CompleteMetadata(); // read whole already: nothing more happens
    EXPECT_EQ(bare.GetMetaValue("Model"), "");
}

// A run that names only some fields (New Name "<Artist> - <Title>") reads only those of a song and the ones
// their values are derived from. Each asked value must be the one a full read gives, without a second read; any
// other value is read, in full, when asked for.
TEST(RenInfoLoadTest, ReadingByFieldGivesEveryAskedValueAsAFullReadDoes) {
    ConfigRestorer restore;
    TempDir dir;
    // Text frames for a version-3 ID3 tag; the expected values below show which are derived rather
    // than copied.
    const std::string frames = test::Id3Text(3, "TPE1", "Some Band") + test::Id3Text(3, "TIT2", "Song") +
                               test::Id3Text(3, "TALB", "Album") + test::Id3Text(3, "TRCK", "3/12") +
                               test::Id3Text(3, "TPOS", "1/2") + test::Id3Text(3, "TYER", "2001") +
                               test::Id3Text(3, "TCON", "(17)") + test::Id3Text(3, "TDRC", "2019-05-04");
    // After the tag, two frames of MPEG-1 layer III at 44.1 kHz in joint stereo.
    const std::string path =
        dir.WriteFile("song.mp3", test::Id3Tag(3, frames) + test::MpegFrames("FF FB 90 44", 417, 2));
    // The full read is the reference every field-limited read below is compared with.
    TRunContext fullContext;
    TRenInfo whole(path, true);
    whole.LoadInfo(fullContext);
    // Both reads must give the values themselves, not agree on an empty one.
    const std::pair<const char*, const char*> values[] = {
        {"Artist", "Some Band"},
        {"Track", "3"},
        {"TrackCount", "12"},
        {"Disc", "1"},
        {"DiscCount", "2"},
        {"Year", "2001"},
        {"Genre", "Rock"},
        {"AudioSampleRate", "44100"},
        {"ChannelMode", "Joint Stereo"},
    };
    // ASSERT stops the test if the full read itself is wrong, so two broken reads cannot pass by
    // agreeing on an empty value.
    for (const auto& [name, value] : values)
        ASSERT_EQ(whole.GetMetaValue(name), value) << name;

    // Plain tag fields, values derived from another field (the counts from "3/12", the genre),
    // values from the frame header, and an alias, "Lead performer".
    const std::vector<std::string> asked = {
        "Artist",        "Title", "Album",           "Track",       "TrackCount", "Disc",     "DiscCount",
        "Year",          "Genre", "AudioSampleRate", "ChannelMode", "SampleRate", "Channels", "AudioChannelsText",
        "Lead performer"};
    // Each name gets its own context and item, so a read needed by one name cannot satisfy
    // another. MetaFieldsWithSources adds the fields each value is derived from.
    for (const std::string& name : asked) {
        TRunContext context;
        context.MetaNeed = TMetaNeed::Fields;
        context.MetaFields = MetaFieldsWithSources({name});
        TRenInfo item(path, true);
        item.LoadInfo(context);
        EXPECT_EQ(item.GetMetaValue(name), whole.GetMetaValue(name)) << name;
        // Need still being Fields shows the value came from the narrow read and GetMetaValue did
        // not fall back to a full one.
        EXPECT_EQ(item.Reader->Need, TMetaNeed::Fields) << name << " needed a second read";
    }

    TRunContext context;
    context.MetaNeed = TMetaNeed::Fields;
    // The names are given in mixed case and must still match the fields they name.
    context.MetaFields = MetaFieldsWithSources({"artist", "TITLE"});
    TRenInfo item(path, true);
    item.LoadInfo(context);
    EXPECT_EQ(item.GetMetaValue("Title"), "Song");
    // Album was neither asked for nor a source of an asked value, so the narrow read left it out.
    EXPECT_EQ(item.Reader->GetValue("Album"), "") << "left out by the narrow read";
    EXPECT_EQ(item.Reader->GetValue("AudioSampleRate"), "") << "the frame header is not looked for";
    EXPECT_EQ(item.GetMetaValue("Album"), "Album") << "read when asked for";
    // Asking for Album made the full read, so Need has changed.
    EXPECT_EQ(item.Reader->Need, TMetaNeed::Everything);
    EXPECT_EQ(item.Details().Track, 3) << "the full read keeps the details";
    EXPECT_EQ(item.GetMetaValue("AudioSampleRate"), "44100");
}

// Only the readers of songs read by field: a photo asked for a field is read whole, and so is its item.
TEST(RenInfoLoadTest, ReadersThatCannotReadByFieldReadEverything) {
    // Settings are put back even if a check fails part-way.
    ConfigRestorer restore;
    TempDir dir;
    const std::string path = dir.WriteFile(
        "p.jpg", test::JpegWithExif({test::IfdAscii(271, "Canon"), test::IfdAscii(36867, "2021:06:30 14:05:09")}));
    TRunContext context;
    context.MetaNeed = TMetaNeed::Fields;
    context.MetaFields = MetaFieldsWithSources({"make"});
    TRenInfo item(path, true);
    item.LoadInfo(context);
    // The JPEG reader ignores the field list and reads the whole file at once.
    EXPECT_EQ(item.Reader->Need, TMetaNeed::Everything);
    EXPECT_EQ(item.Reader->GetValue("DateTimeOriginal"), "2021:06:30 14:05:09");
    EXPECT_GT(item.Details().MediaDate, 0);
}

// An exception from the reader must not leave LoadInfo or set an error status. Size, the values
// read before the failure, the image values derived from them and the GPS attempt must all still
// be there.
TEST(RenInfoLoadTest, ReaderFailureIsSwallowedAndKeepsWhatWasRead) {
    TRunContext context;
    TempDir dir;
    TRenInfo item(dir.WriteFile("p.jpg", "x"), true);
    item.IsImage = true;
    item.Reader = std::make_unique<FakeReader>(std::map<std::string, std::string>{{"width", "640"}}, true);
    EXPECT_NO_THROW(item.LoadInfo(context));
    EXPECT_EQ(item.Size, 1);
    EXPECT_EQ(item.GetMetaValue("width"), "640");
    EXPECT_EQ(item.Details().Width, 640) << "the kind values come from what was read";
    EXPECT_TRUE(item.Details().GpsRead);
    EXPECT_EQ(item.Status, 0);
}

// The reader class and media kind follow the extension whatever its letter case. ".mp4" counts as
// both video and audio; ".pdf" is a document read by the ExifTool reader; ".txt" is a document
// with no reader; ".tar.gz" is "other".
TEST(RenInfoLoadTest, ItemsGetTheReaderAndMediaKindOfTheirExtension) {
    TempDir dir;
    dir.WriteFile("album/b.txt");
    dir.WriteFile("album/a.mp3");
    dir.MakeDir("empty.jpg");
    const struct {
        std::string Path;
        bool IsFile;
        // A null ReaderClass means the item is expected to have no reader at all.
        const char* ReaderClass; // nullptr: none
        const char* MediaType;
        bool Audio;
    } rows[] = {
        {"/p/photo.JPG", true, "TJpegMeta", "image", false},
        {"/p/clip.mp4", true, "TQtffMeta", "video", true},
        {"/p/song.flac", true, "TFlacMeta", "audio", true},
        {"/p/notes.txt", true, nullptr, "document", false},
        {"/p/paper.pdf", true, "TExifToolMeta", "document", false},
        {"/p/archive.tar.gz", true, nullptr, "other", false},
        // A folder is read through its first file; without a reader its own extension gives the kind.
        {dir / "album", false, "TMp3Meta", "audio", true},
        {dir / "empty.jpg", false, nullptr, "image", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Path);
        TRenInfo item(row.Path, row.IsFile);
        if (row.ReaderClass) {
            ASSERT_NE(item.Reader, nullptr);
            // The class is compared by name, so the exact class that was picked is what is
            // checked.
            EXPECT_EQ(item.Reader->ClassName(), row.ReaderClass);
        } else {
            EXPECT_EQ(item.Reader, nullptr);
        }
        EXPECT_EQ(item.GetMediaType(), row.MediaType);
        EXPECT_EQ(item.IsAudio, row.Audio);
    }

    // With its reader removed, ReloadMetadata must choose a reader again from the folder's first
    // file, a.mp3.
    TRenInfo folder(dir / "album", false);
    folder.Reader.reset();
    folder.ReloadMetadata();
    ASSERT_NE(folder.Reader, nullptr);
    EXPECT_EQ(folder.Reader->ClassName(), "TMp3Meta");
}

// When a settings switch is on for any one of the item's kinds, the reader is not loaded and no
// kind values or position are set. Images still get the default resolution.
TEST(RenInfoLoadTest, SwitchedOffKindIsNotAnalysed) {
    TRunContext context;
    ConfigRestorer restore;
    struct Case {
        bool Image, Video, Audio, Document;
        // A pointer to a TConfig bool member, so one loop can switch on a different setting in
        // each case.
        bool TConfig::*Setting;
    };
    const Case cases[] = {
        {true, false, false, false, &TConfig::ImageDontAnalyze},
        {false, true, true, false, &TConfig::MusicDontAnalyze}, // any one kind is enough
        {false, true, false, false, &TConfig::VideoDontAnalyze},
        {false, false, false, true, &TConfig::DocumentDontAnalyze},
    };
    TempDir dir;
    const std::string path = dir.WriteFile("m.bin", "x");
    for (const Case& c : cases) {
        // Reset before each case, so only that case's switch is on.
        Config().SetDefaults();
        // Sets the chosen member through the member pointer.
        Config().*c.Setting = true;
        TRenInfo item(path, true);
        item.IsImage = c.Image;
        item.IsVideo = c.Video;
        item.IsAudio = c.Audio;
        item.IsDocument = c.Document;
        auto reader =
            std::make_unique<FakeReader>(std::map<std::string, std::string>{{"width", "800"},
                                                                            {"gpslatitude", "1,1.0N"},
                                                                            {"gpslongitude", "1,1.0E"},
                                                                            {"createdate", "2021:05:06 10:11:12"}});
        FakeReader& fake = *reader;
        item.Reader = std::move(reader);
        item.LoadInfo(context);
        EXPECT_EQ(fake.LoadCount, 0);
        EXPECT_EQ(item.Details().Width, 0);
        EXPECT_EQ(item.Details().MediaDate, 0);
        EXPECT_FALSE(item.Details().HasGps);
        if (c.Image) {
            EXPECT_EQ(item.Details().XResolution, 72);
        }
    }
}

// ---- Kind values from a reader filled by hand

TEST(RenInfoKindTest, ImageValues) {
    ConfigRestorer restore;
    TRenInfo item("/a/p.jpg", true);
    // Keys are given in mixed case; the checks below look them up in other cases.
    item.Reader = FilledReader({{"PixelXDimension", "4000"},
                                {"imageheight", "3000"},
                                {"artist", "Ann"},
                                {"author", "Bob"},
                                {"imagedescription", "Harbour"},
                                {"cameramodel", "X100"},
                                {"datetimeoriginal", "2021:05:06 10:11:12"},
                                {"subsectimeoriginal", "250"},
                                {"createdate", "2020:01:02 03:04:05"}});
    item.LoadImageInfo();
    EXPECT_EQ(item.Details().Width, 4000);
    EXPECT_EQ(item.Details().Height, 3000);
    EXPECT_EQ(item.Details().XResolution, 72);
    const TMetaData& reader = *item.Reader;
    EXPECT_EQ(reader.GetValue("Width"), "4000");
    EXPECT_EQ(reader.GetValue("Author"), "Bob") << "a name the file itself holds keeps the file's value";
    EXPECT_EQ(reader.GetValue("Subject"), "Harbour");
    EXPECT_EQ(reader.GetValue("Title"), "Harbour");
    EXPECT_EQ(reader.GetValue("Model"), "X100");
    // With the default date setting the date taken comes from createdate (2020), not from
    // datetimeoriginal (2021).
    EXPECT_EQ(reader.GetValue("DateTaken"), "2020:01:02 03:04:05");
    EXPECT_EQ(item.Details().MediaDate, EncodeDateTime({2020, 1, 2, 3, 4, 5}));
    EXPECT_EQ(item.Details().MediaDateSubSecond, "250") << "DateTakenSubSecond falls back to subsectimeoriginal";
    // GpsRead is set after the image values even though the reader holds no GPS fields.
    EXPECT_TRUE(item.Details().GpsRead);

    // The size the image's own header gives (the reader's own values) wins over the camera's size that the EXIF
    // block of a resized photo still names; the EXIF fields stand in where the header gave none.
    TRenInfo resized("/a/r.jpg", true);
    resized.Reader = FilledReader({{"ImageWidth", "800"}, {"ImageHeight", "600"}});
    // A child reader added under the key 1 stands for an EXIF block whose fields may be looked up
    // along with the parent's values.
    TMetaData& exif = resized.Reader->Children.AddReader<TMetaData>(1);
    exif.AddValue("PixelXDimension", "1600");
    exif.AddValue("PixelYDimension", "1200");
    exif.AddValue("Width", "1600");
    resized.LoadImageInfo();
    // The parent's ImageWidth 800 beats the child's 1600, and the height follows the same way.
    EXPECT_EQ(resized.Details().Width, 800);
    EXPECT_EQ(resized.Details().Height, 600);
    TRenInfo tiff("/a/t.tif", true);
    // An ImageWidth of "0" counts as none, so the child's PixelXDimension 64 fills the width. The
    // height comes from the top-level ImageLength 48.
    tiff.Reader = FilledReader({{"ImageWidth", "0"}, {"ImageLength", "48"}});
    tiff.Reader->Children.AddReader<TMetaData>(1).AddValue("PixelXDimension", "64");
    tiff.LoadImageInfo();
    EXPECT_EQ(tiff.Details().Width, 64);
    EXPECT_EQ(tiff.Details().Height, 48);

    // With DateTimeOriginal chosen, that field and subsectimeoriginal give the date and
    // sub-second, and the xresolution 300 replaces the default.
    Config().ImageDateField = TImageDateField::DateTimeOriginal;
    TRenInfo original("/a/q.jpg", true);
    original.Reader = FilledReader(
        {{"datetimeoriginal", "2021:05:06 10:11:12"}, {"subsectimeoriginal", "7"}, {"xresolution", "300"}});
    original.LoadImageInfo();
    EXPECT_EQ(original.Details().MediaDate, EncodeDateTime({2021, 5, 6, 10, 11, 12}));
    EXPECT_EQ(original.Details().MediaDateSubSecond, "7");
    EXPECT_EQ(original.Details().XResolution, 300);

    // The GPS date with its "UTC " prefix still parses; no sub-second is taken with that field.
    Config().ImageDateField = TImageDateField::GpsDateTime;
    TRenInfo gps("/a/r.jpg", true);
    gps.Reader = FilledReader({{"gpsdatetime", "UTC 2021:05:06 10:11:12"}, {"subsectimeoriginal", "7"}});
    gps.LoadImageInfo();
    EXPECT_GT(gps.Details().MediaDate, 0);
    EXPECT_EQ(gps.Details().MediaDateSubSecond, "");
}

// An XMP date that no form reads must not hide the EXIF date of the same photo, whether the two have different
// names (the date taken) or the same one (the field "image.datefield" picks).
TEST(RenInfoKindTest, UnreadableXmpDateGivesWayToTheExifDate) {
    ConfigRestorer restore;
    // XMP CreateDate "not known", the XMP DateTimeOriginal given (none when empty), the EXIF one a whole date.
    const auto photoLoaded = [](const std::string& xmpOriginal) {
        auto item = std::make_unique<TRenInfo>("/a/p.jpg", true);
        item->Reader = FilledReader({});
        TMetaData& xmp = item->Reader->Children.AddReader<TMetaData>(2);
        xmp.AddValue("CreateDate", "not known");
        xmp.AddValue("DateTimeOriginal", xmpOriginal);
        item->Reader->Children.AddReader<TMetaData>(4).AddValue("DateTimeOriginal", "2020:01:05 15:04:33");
        item->LoadImageInfo();
        return item;
    };
    const TDateTime exifDate = EncodeDateTime({2020, 1, 5, 15, 4, 33});
    // With an empty XMP original date and an unreadable CreateDate, the date comes from the EXIF
    // child.
    const auto fromExif = photoLoaded("");
    EXPECT_EQ(fromExif->Details().MediaDate, exifDate);
    EXPECT_EQ(fromExif->Reader->GetValue("DateTaken"), "2020:01:05 15:04:33");
    // A readable XMP value wins, and a year alone gives 1 January of that year.
    const auto fromXmp = photoLoaded("2020");
    EXPECT_EQ(fromXmp->Details().MediaDate, EncodeDate(2020, 1, 1)) << "a year alone is a date";
    EXPECT_EQ(fromXmp->Reader->GetValue("DateTaken"), "2020");

    Config().ImageDateField = TImageDateField::DateTimeOriginal;
    // An unreadable XMP value under the chosen field name gives way to the EXIF value with the
    // same name.
    EXPECT_EQ(photoLoaded("unknown")->Details().MediaDate, exifDate);
}

// Number and total may be split by "/", " of ", "\\" or a space. A third part ("3/12/x") or a
// blank after the slash ("03/ 12") loses the total, and a non-number before the slash gives 0 but
// keeps the total.
TEST(RenInfoKindTest, TrackAndDiscNumbers) {
    struct Case {
        std::string Text;
        int Number, Total;
    };
    const Case cases[] = {
        {"3/12", 3, 12},  {"3 of 12", 3, 12}, {"3", 3, 0},     {"3/12/x", 3, 0},
        {"3\\12", 3, 12}, {"3 12", 3, 12},    {"x/12", 0, 12}, {"03/ 12", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TRenInfo item("/a/s.mp3", true);
        // The same text goes in as track and as disc, so both must be parsed by the same rule.
        item.Reader = FilledReader({{"tracknumber", c.Text}, {"partofset", c.Text}});
        item.LoadAudioInfo();
        EXPECT_EQ(item.Details().Track, c.Number);
        EXPECT_EQ(item.Details().TrackCount, c.Total);
        EXPECT_EQ(item.Details().Disc, c.Number);
        EXPECT_EQ(item.Details().DiscCount, c.Total);
        // The parsed total is also written back into the reader as TrackCount.
        EXPECT_EQ(item.Reader->GetInteger("TrackCount"), c.Total);
    }
}

// Each reader stores the disc under its own name: ID3v2.2 "PartOfSet", v2.3 and v2.4 "Part of a set", MP4
// "Disk", Vorbis comments "Disc" or "Discnumber".
TEST(RenInfoKindTest, DiscNumberOfEveryTagKind) {
    // Every key the different tag readers use for the disc must be read, whatever letter case it
    // is stored in.
    for (const char* key : {"partofset", "part of a set", "disk", "disc", "disknumber", "discnumber"}) {
        SCOPED_TRACE(key);
        TRenInfo item("/a/s.mp3", true);
        item.Reader = FilledReader({{key, "2/3"}});
        item.LoadAudioInfo();
        EXPECT_EQ(item.Details().Disc, 2);
        EXPECT_EQ(item.Details().DiscCount, 3);
        // The parsed total is written back to the reader as the text DiscCount.
        EXPECT_EQ(item.Reader->GetValue("DiscCount"), "3");
    }
}

TEST(RenInfoKindTest, AudioAndVideoValues) {
    TRenInfo song("/a/s.flac", true);
    // Aliases: "lead performer" becomes Artist and "albumtitle" becomes Album; six audio channels
    // get a layout name.
    song.Reader = FilledReader({{"year", "1999"},
                                {"lead performer", "Band"},
                                {"albumtitle", "Live"},
                                {"audiochannels", "6"},
                                {"samplerate", "48000"}});
    song.LoadAudioInfo();
    EXPECT_EQ(song.Details().Year, "1999");
    EXPECT_EQ(song.Reader->GetValue("Artist"), "Band");
    EXPECT_EQ(song.Reader->GetValue("Album"), "Live");
    EXPECT_EQ(song.Reader->GetValue("AudioChannelsText"), "5.1 Surround");
    EXPECT_EQ(song.Reader->GetValue("SampleRate"), "48000");
    EXPECT_FALSE(song.Details().GpsRead) << "audio has no position";

    TRenInfo clip("/a/c.mp4", true);
    // sourceimagewidth gives Width, and an ISO creation time with a "Z" gives the media date.
    clip.Reader = FilledReader({{"sourceimagewidth", "1920"},
                                {"height", "1080"},
                                {"videoframerate", "29.97"},
                                {"creationtime", "2022-07-08T09:10:11Z"},
                                {"channels", "2"}});
    clip.LoadVideoInfo();
    EXPECT_EQ(clip.Details().Width, 1920);
    EXPECT_EQ(clip.Details().Height, 1080);
    EXPECT_EQ(clip.Details().FrameRate, "29.97");
    EXPECT_EQ(clip.Details().MediaDate, EncodeDateTime({2022, 7, 8, 9, 10, 11}));
    EXPECT_EQ(clip.Reader->GetValue("Channels"), "2");
    EXPECT_EQ(clip.Reader->GetValue("AudioChannelsText"), "") << "only the audiochannels field names the layout";
    EXPECT_TRUE(clip.Details().GpsRead);

    // A year given as a whole date is its year. Matroska's and ASF's dates come after the fields MP4 holds.
    TRenInfo dated("/a/s.ogg", true);
    // A full date given as the year is cut to its year.
    dated.Reader = FilledReader({{"year", "2019-05-04"}});
    dated.LoadAudioInfo();
    EXPECT_EQ(dated.Details().Year, "2019");
    // dateutc and creationdate each give the date alone; when modifytime is present as well it
    // wins, giving 2017 instead of 2018.
    const struct {
        std::map<std::string, std::string> Fields;
        TDateTime Expected;
    } videos[] = {
        {{{"dateutc", "2020-01-02 12:04:05"}}, EncodeDateTime({2020, 1, 2, 12, 4, 5})},
        {{{"creationdate", "2018-05-06 12:00:00"}}, EncodeDateTime({2018, 5, 6, 12, 0, 0})},
        {{{"creationdate", "2018-05-06 12:00:00"}, {"modifytime", "2017-01-01 00:00:00"}},
         EncodeDateTime({2017, 1, 1, 0, 0, 0})},
    };
    for (const auto& video : videos) {
        TRenInfo movie("/a/m.mkv", true);
        movie.Reader = FilledReader(video.Fields);
        movie.LoadVideoInfo();
        EXPECT_EQ(movie.Details().MediaDate, video.Expected);
    }

    TRenInfo document("/a/d.pdf", true);
    // A "slides" count is stored as Pages.
    document.Reader = FilledReader({{"slides", "14"}});
    document.LoadDocumentInfo();
    EXPECT_EQ(document.Reader->GetInteger("Pages"), 14);
}

// The ".jpg" reader is chosen but never loaded, so every kind value stays at its default and
// lookups give "" and 0.
TEST(RenInfoKindTest, KindValuesWithoutReaderAreEmpty) {
    TRenInfo item("/a/p.jpg", true);
    item.LoadImageInfo();
    item.LoadAudioInfo();
    item.LoadVideoInfo();
    item.LoadDocumentInfo();
    EXPECT_EQ(item.Details().Width, 0);
    EXPECT_EQ(item.Details().XResolution, 72);
    EXPECT_EQ(item.Details().MediaDate, 0);
    EXPECT_EQ(item.GetMetaValue("width"), "");
    EXPECT_EQ(item.GetMetaInt("width"), 0);
}

// ---- GPS

TEST(RenInfoGpsTest, ParsesCoordinateTexts) {
    struct Case {
        std::string Text;
        double Degrees, Minutes, Seconds;
        std::string Ref;
    };
    // "48,51.402N" is decimal minutes: 0.402 × 60 = 24.12 seconds, so it equals the first row.
    const Case cases[] = {
        {"48 deg 51' 24.12\" N", 48, 51, 24.12, "N"},
        {"48 deg 51' 24,12\" N", 48, 51, 24.12, "N"}, // a decimal comma reads as a point
        {"2 DEG 17' 40.2\" e", 2, 17, 40.2, "e"},
        {"Lat 48 deg 51' 24.12\" N (approx)", 48, 51, 24.12, "N"},
        {"48 deg 1.2.3' 4\" N", 48, 0, 4, "N"}, // minutes that are no number count 0
        {"48 deg 51 N", 0, 0, 0, ""},
        {"48,51.402N", 48, 51, 24.12, "N"},
        {"0,0.0N", 0, 0, 0, "N"},
        // Every number is read whole; a part that is no plain number (a fraction such as 48/1, a sign, an
        // exponent, an empty part) makes no coordinate rather than a made-up 0, and so does a fraction of a
        // degree, or of a minute before the seconds, which the form does not have.
        {"48.0,51,30.5N", 48, 51, 30.5, "N"},
        {"48.000,51.0,30.5N", 48, 51, 30.5, "N"},
        {"48.5,30W", 0, 0, 0, ""},
        {"48,51.5,30N", 0, 0, 0, ""},
        {"x,51.5W", 0, 0, 0, ""},
        {"48/1,51/1,30/1N", 0, 0, 0, ""},
        {"48,51/2N", 0, 0, 0, ""},
        {"-48,51,30N", 0, 0, 0, ""},
        {"+48,51,30N", 0, 0, 0, ""},
        {"4.8e1,51,30N", 0, 0, 0, ""},
        {"48,,30N", 0, 0, 0, ""},
        {"48,51,N", 0, 0, 0, ""},
        {"48,51,30.5.5N", 0, 0, 0, ""},
        {"48,51,.N", 0, 0, 0, ""},
        // XMP's other form: degrees, minutes and seconds.
        {"48,51,30.5S", 48, 51, 30.5, "S"},
        {"48,51,30S", 48, 51, 30, "S"},
        {"48,51N", 48, 51, 0, "N"},
        {"48,51,30,1N", 0, 0, 0, ""},
        // Without a direction letter there is no coordinate (its last digit is no direction); a lower-case letter
        // and blanks around the parts are read as XMP readers read them.
        {"48,51,30", 0, 0, 0, ""},
        {"48,51.5", 0, 0, 0, ""},
        {"33,52,7.68s", 33, 52, 7.68, "S"},
        {"20,15.25w", 20, 15, 15, "W"},
        {"10,30.5 N", 10, 30, 30, "N"},
        {"20, 15.25 E ", 20, 15, 15, "E"},
        {"48,51,30.5X", 0, 0, 0, ""}, // a letter that names no direction is no direction either
        {"48.8566", 0, 0, 0, ""},
        {"", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const TGpsCoordinate coordinate = ParseGpsCoordinate(c.Text);
        EXPECT_DOUBLE_EQ(coordinate.Degrees, c.Degrees);
        EXPECT_DOUBLE_EQ(coordinate.Minutes, c.Minutes);
        // Seconds are compared with a tolerance because they may be derived from decimal minutes.
        EXPECT_NEAR(coordinate.Seconds, c.Seconds, 1e-9);
        EXPECT_EQ(coordinate.Ref, c.Ref);
    }
}

TEST(RenInfoGpsTest, DecimalDegreesAndAltitude) {
    // 33 + 52/60 + 7.68/3600 = 33 + 0.86667 + 0.00213 = 33.8688; "S" and "W" make it negative.
    EXPECT_NEAR(GpsToDecimal(33, 52, 7.68, "S"), -33.8688, 1e-9);
    EXPECT_NEAR(GpsToDecimal(33, 52, 7.68, "N"), 33.8688, 1e-9);
    EXPECT_NEAR(GpsToDecimal(10, 30, 0, "W"), -10.5, 1e-9);
    EXPECT_NEAR(GpsToDecimal(10, 30, 0, "w"), 10.5, 1e-9) << "only the exact letters turn the sign";

    // The leading number is read, and trailing text such as "Below Sea Level" does not change its
    // sign here. No number, or "nan", gives 0.
    const std::pair<std::string, double> altitudes[] = {
        {"35.5 m", 35.5}, {"120", 120}, {"-3.2 m Below Sea Level", -3.2}, {"abc m", 0}, {"", 0}, {"nan m", 0}};
    for (const auto& [text, expected] : altitudes)
        EXPECT_DOUBLE_EQ(ParseAltitude(text), expected) << text;

    // Below sea level as EXIF writes it (reference 1) and as ExifTool's texts say it; no number is no altitude.
    const struct {
        std::string Altitude, Ref;
        std::optional<double> Expected;
    } signedAltitudes[] = {
        {"", "", std::nullopt},
        {"abc m", "1", std::nullopt},
        {"166.3", "1", -166.3},
        {"166.3", "0", 166.3},
        {"166.3", "", 166.3},
        {"166.3 m", "Below Sea Level", -166.3},
        {"166.3 m Below Sea Level", "", -166.3},
        {"-3.2 m Below Sea Level", "", -3.2},
        {"35.8", "Above Sea Level", 35.8},
        {"-12", "0", -12},
    };
    // The results are optionals, so nullopt and 0 are told apart.
    for (const auto& row : signedAltitudes)
        EXPECT_EQ(SignedAltitude(row.Altitude, row.Ref), row.Expected) << row.Altitude << " / " << row.Ref;
}

// Latitude text is in decimal degrees with four places. 151° 12′ 36″ is 151 + 0.2 + 0.01 = 151.21.
TEST(RenInfoGpsTest, ReadsPositionOnce) {
    TRenInfo item("/a/p.jpg", true);
    item.Reader = FilledReader(
        {{"GPSLatitude", "33 deg 52' 7.68\" S"}, {"GPSLongitude", "151 deg 12' 36\" E"}, {"GPSAltitude", "58 m"}});
    item.LoadGpsInfo();
    EXPECT_TRUE(item.Details().HasGps);
    EXPECT_EQ(item.Details().LatRef, "S");
    EXPECT_EQ(item.GetLatitudeText(), "-33.8688");
    EXPECT_EQ(item.GetLongitudeText(), "151.2100");
    EXPECT_EQ(item.Details().Altitude, 58.0);

    // Once read, a new reader does not change the position.
    item.Reader = FilledReader({{"GPSLatitude", "1,1.0N"}, {"GPSLongitude", "1,1.0E"}});
    // A second reader is ignored: the first position stays, with latitude degrees 33.
    item.LoadGpsInfo();
    EXPECT_EQ(item.Details().LatDegrees, 33);
}

// A position at 0,0 counts as no position, but its altitude is still kept.
TEST(RenInfoGpsTest, PositionAtZeroOrIncompleteIsNone) {
    TRenInfo zero("/a/z.jpg", true);
    zero.Reader = FilledReader({{"GPSLatitude", "0,0.0N"}, {"GPSLongitude", "0,0.0E"}, {"GPSAltitude", "12 m"}});
    zero.LoadGpsInfo();
    EXPECT_FALSE(zero.Details().HasGps);
    EXPECT_EQ(zero.Details().Altitude, 12.0) << "the altitude is still read";

    // Seconds of 0.5 round to the even 0, so this still counts as no position.
    TRenInfo half("/a/h.jpg", true);
    half.Reader = FilledReader({{"GPSLatitude", "0 deg 0' 0.5\" N"}, {"GPSLongitude", "0 deg 0' 0.5\" E"}});
    half.LoadGpsInfo();
    EXPECT_FALSE(half.Details().HasGps);

    // With the longitude missing there is no position and no altitude, yet the item is marked as
    // read.
    TRenInfo latitudeOnly("/a/l.jpg", true);
    latitudeOnly.Reader = FilledReader({{"GPSLatitude", "48,51.402N"}, {"GPSAltitude", "12 m"}});
    latitudeOnly.LoadGpsInfo();
    EXPECT_FALSE(latitudeOnly.Details().HasGps);
    EXPECT_EQ(latitudeOnly.Details().Altitude, std::nullopt);
    EXPECT_TRUE(latitudeOnly.Details().GpsRead);
}

// A position needs both halves read: one that cannot be read beside a readable one is no position, never a
// place at 0 on its axis.
TEST(RenInfoGpsTest, UnreadableHalfIsNoPosition) {
    // Any half that fails to parse, such as a letter that names no direction, a missing direction
    // or fraction notation, means no position. Lower-case "n" and the degree-text form still
    // parse.
    const struct {
        std::string Latitude, Longitude;
        bool HasGps;
    } cases[] = {
        {"48,51,30.5X", "2,17,40.2E", false},     {"48,51,30.5N", "2,17,40.2", false},
        {"48.8585", "2 deg 17' 40.2\" E", false}, {"48 deg 51' 30.5\" N", "east", false},
        {"48,51,30.5N", "2,17,40.2E", true},      {"48,51,30.5n", "2 deg 17' 40.2\" E", true},
        {"48.0,51,30.5N", "2,17,40.2E", true},    {"48/1,51/1,30/1N", "2,17,40.2E", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Latitude + " / " + c.Longitude);
        TRenInfo item("/a/p.jpg", true);
        item.Reader =
            FilledReader({{"GPSLatitude", c.Latitude}, {"GPSLongitude", c.Longitude}, {"GPSAltitude", "35 m"}});
        item.LoadGpsInfo();
        EXPECT_EQ(item.Details().HasGps, c.HasGps);
        if (c.HasGps) {
            EXPECT_EQ(item.GetLatitudeText(), "48.8585");
        }
    }
}

// XMP positions in degrees, minutes and seconds, and a position without an altitude, which is no altitude of 0.
TEST(RenInfoGpsTest, XmpSecondsFormAndNoAltitude) {
    // 48 + 51/60 + 30.5/3600 is about 48.85847, shown as "-48.8585" for "S"; 2 + 17/60 + 40/3600
    // is about 2.29444, shown as "2.2944". No altitude field leaves nullopt rather than 0.
    TRenInfo item("/a/p.jpg", true);
    item.Reader = FilledReader({{"GPSLatitude", "48,51,30.5S"}, {"GPSLongitude", "2,17,40E"}});
    item.LoadGpsInfo();
    EXPECT_TRUE(item.Details().HasGps);
    EXPECT_EQ(item.GetLatitudeText(), "-48.8585");
    EXPECT_EQ(item.GetLongitudeText(), "2.2944");
    EXPECT_EQ(item.Details().Altitude, std::nullopt);
}

// Names for 1 to 8 channels; above that the count is spelled out, and 0 or less gives "".
TEST(RenInfoGpsTest, AudioChannelNames) {
    const std::pair<int, std::string> cases[] = {{-1, ""},
                                                 {0, ""},
                                                 {1, "Mono"},
                                                 {2, "Stereo"},
                                                 {3, "2.1"},
                                                 {4, "Quad"},
                                                 {5, "4.1"},
                                                 {6, "5.1 Surround"},
                                                 {7, "6.1 Surround"},
                                                 {8, "7.1 Surround"},
                                                 {9, "9 Channels"},
                                                 {12, "12 Channels"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(AudioChannelsText(count), text) << count;
}

// ---- Values fetched on request

TEST(RenInfoRequestTest, ExifToolValuesAskedUntilLoaded) {
    TRenInfo item("/a/p.jpg", true);
    int asked = 0;
    // The callback runs each time a value is requested while ExifToolLoaded is false. It adds the
    // value only on its second call.
    item.OnExifToolNeeded = [&](TRenInfo& target) {
        ++asked;
        if (asked == 2) {
            target.EditDetails().ExifToolValues.AddValue("LensModel", "50mm");
            target.EditDetails().ExifToolLoaded = true;
        }
    };
    // The first request calls back, gets nothing and returns "".
    EXPECT_EQ(item.ExifToolValue("LensModel"), "");
    EXPECT_EQ(item.ExifToolValue("LENSMODEL"), "50mm");
    // ExifToolLoaded is now set, so this lookup in another letter case does not call back again,
    // leaving the count at 2.
    EXPECT_EQ(item.GetMetaDictionary().GetValue("lensmodel"), "50mm");
    EXPECT_EQ(asked, 2);
}

TEST(RenInfoRequestTest, LocationAskedOnlyForUnresolvedPositions) {
    TRenInfo item("/a/p.jpg", true);
    int asked = 0;
    // The lookup stores a city and marks the position looked up, so later requests do not repeat
    // it.
    item.OnLocationNeeded = [&](TRenInfo& target) {
        ++asked;
        target.EditDetails().City = "Sydney";
        target.EditDetails().LocationLookedUp = true;
    };
    // Without a position the callback is not called at all.
    EXPECT_EQ(item.GetCity(), "");
    EXPECT_EQ(asked, 0) << "no position, no lookup";
    item.EditDetails().HasGps = true;
    EXPECT_EQ(item.GetCity(), "Sydney");
    // The country comes from the same lookup; LocationLookedUp stops a second call even though it
    // is empty.
    EXPECT_EQ(item.GetCountry(), "");
    EXPECT_EQ(asked, 1);
}

TEST(RenInfoRequestTest, ChecksumsOfFileContent) {
    TRunContext context;
    TempDir dir;
    TRenInfo item(dir.WriteFile("abc.txt", "abc"), true);
    // Checksums are only produced after LoadInfo.
    EXPECT_EQ(item.GetMD5(), "") << "not loaded yet";
    item.LoadInfo(context);
    // The expected digests of the three bytes "abc": MD5 in lower case, SHA-1 in upper case.
    EXPECT_EQ(item.GetMD5(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(item.GetSHA1(), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    dir.WriteFile("abc.txt", "changed");
    // The first result is cached, so a later change to the file's content is not seen.
    EXPECT_EQ(item.GetMD5(), "900150983cd24fb0d6963f7d28e17f72") << "computed once";

    TRenInfo empty(dir.WriteFile("empty.txt"), true);
    empty.LoadInfo(context);
    // An empty file gives empty checksums, and so does a folder below.
    EXPECT_EQ(empty.GetMD5(), "");
    EXPECT_EQ(empty.GetSHA1(), "");

    TRenInfo folder(dir.MakeDir("sub"), false);
    folder.LoadInfo(context);
    EXPECT_EQ(folder.GetSHA1(), "");
}

// A file that cannot be read gives empty checksums and nothing is cached, so once the file is back
// the digests are computed.
TEST(RenInfoRequestTest, UnreadableFileGivesNoChecksumAndNothingIsCached) {
    TRunContext context;
    TempDir dir;
    const std::string path = dir.WriteFile("abc.txt", "abc");
    TRenInfo item(path, true);
    item.LoadInfo(context);
    std::filesystem::remove(path);
    EXPECT_EQ(item.GetMD5(), "");
    EXPECT_EQ(item.GetSHA1(), "");
    dir.WriteFile("abc.txt", "abc");
    EXPECT_EQ(item.GetMD5(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(item.GetSHA1(), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// ---- The reader base

TEST(RenInfoReaderTest, DictionaryKeepsTheFirstValuePerKey) {
    // Keys ignore letter case and the first value for a key wins. Trailing blanks and line ends
    // are trimmed. Blank values, an empty key and AddInteger with 0 are skipped, while -7 is kept.
    // Values.AddValue bypasses these rules, so the empty value stays. That leaves four entries:
    // Artist, Title, Height and Empty.
    TMetaData reader;
    reader.AddValue("Artist", "A");
    reader.AddValue("artist", "B");
    reader.AddValue("Title", "abc \r\n");
    reader.AddValue("Blank", "  ");
    reader.AddValue("", "value");
    reader.AddInteger("Width", 0);
    reader.AddInteger("Height", -7);
    reader.Values.AddValue("Empty", "");
    EXPECT_EQ(reader.GetValue("ARTIST"), "A");
    EXPECT_EQ(reader.GetValue("title"), "abc");
    EXPECT_EQ(reader.Values.Find("blank"), nullptr);
    EXPECT_EQ(reader.Values.Find("width"), nullptr);
    EXPECT_EQ(reader.GetValue("height"), "-7");
    ASSERT_NE(reader.Values.Find("empty"), nullptr) << "empty values go in directly";
    EXPECT_EQ(reader.Values.Count(), 4u);
}

TEST(RenInfoReaderTest, IntegerAndDateConversions) {
    TMetaData reader;
    // Leading blanks and a "+" are accepted and "12.9" gives 12. A fraction such as "1/250",
    // trailing text such as "7 px", an empty text or a value past int range gives 0. -2147483648
    // is written as an expression so the literal stays in range.
    const std::pair<std::string, int> integers[] = {{"1/250", 0},      {"12.9", 12},
                                                    {"-3", -3},        {" 42", 42},
                                                    {"+5", 5},         {"2147483647", 2147483647},
                                                    {"2147483648", 0}, {"-2147483648", -2147483647 - 1},
                                                    {"", 0},           {"7 px", 0}};
    for (const auto& [text, expected] : integers) {
        TMetaData values;
        values.Values.AddValue("n", text);
        EXPECT_EQ(values.GetInteger("n"), expected) << text;
    }
    reader.Values.AddValue("fraction", "7.5");
    reader.Values.AddValue("whole", "8");
    // The first key present decides; its "7.5" gives 0, and the search does not go on to "whole".
    EXPECT_EQ(reader.GetFirstInteger({"missing", "fraction", "whole"}), 0) << "7.5 is the first value";
    EXPECT_EQ(reader.GetFirstValue({"missing", "whole"}), "8");
    EXPECT_EQ(reader.GetFirstValue({}), "");

    // Dashes or colons are accepted. An impossible date (30 February) or a time without seconds
    // gives 0, and a time-zone offset is dropped rather than applied.
    EXPECT_EQ(TMetaData::ParseDateText("2021-06-30"), EncodeDate(2021, 6, 30));
    EXPECT_EQ(TMetaData::ParseDateText("2021:02:30"), 0);
    EXPECT_EQ(TMetaData::ParseDateText("2021:06:30 14:05"), 0);
    EXPECT_EQ(TMetaData::ParseDateText("2021:06:30 14:05:09"), EncodeDateTime({2021, 6, 30, 14, 5, 9}));
    EXPECT_EQ(TMetaData::ParseDateText("2021-06-30T14:05:09+02:00"), EncodeDateTime({2021, 6, 30, 14, 5, 9}));
}

// Items made and loaded many at a time (on several threads) must equal items loaded one by one, in path order,
// whatever their kind; the counts a folder listing leaves behind must equal the folder's own count.
TEST(RenInfoLoadTest, ItemsLoadedTogetherEqualItemsLoadedAlone) {
    TRunContext context;
    TempDir dir;
    std::vector<std::string> files;
    // 3000 files with sizes 0 to 6 bytes (i % 7).
    for (int i = 0; i < 3000; ++i) // enough for the loading to be shared between threads
        files.push_back(dir.WriteFile("many/" + std::to_string(i) + ".txt", std::string(i % 7, 'x')));
    // Photos among them, whose metadata is read by several threads too; each has its own model and date.
    constexpr int kPhotos = 200;
    for (int i = 0; i < kPhotos; ++i) {
        // Zero-pads the second to two digits so the date text stays in EXIF form.
        const std::string second = (i % 60 < 10 ? "0" : "") + std::to_string(i % 60);
        const std::string photo =
            test::JpegWithExif({test::IfdAscii(272, "Cam" + std::to_string(i)),
                                test::IfdAscii(306, "2021:06:30 14:0" + std::to_string(i / 60) + ":" + second)});
        // Inserting at i × 15 in rising order puts photo i at index i × 15. For example, photo 1
        // sits at index 15, with model "Cam1", minute 0 and second "01".
        files.insert(files.begin() + i * 15, dir.WriteFile("many/p" + std::to_string(i) + ".jpg", photo));
    }
    // A path that does not exist must load in bulk as it does alone.
    files.push_back(dir / "many/missing.txt");
    dir.MakeDir("many/sub");
    dir.WriteFile("many/.hidden");
    std::vector<std::string> listed;
    // The listing records folder counts in the context. It finds 3200 entries, so the subfolder
    // and ".hidden" are not listed.
    ListFolderFiles(dir / "many", false, listed, {"*"}, {}, false, &context);
    ASSERT_EQ(listed.size(), 3000u + kPhotos);

    // Items come back in the order of the given paths, which the index checks below rely on.
    const TRenInfoList together = MakeLoadedItems(files, true, context);
    ASSERT_EQ(together.size(), files.size());
    // Emptied so that each item loaded alone counts its folder again instead of reusing counts
    // from the bulk load.
    context.FolderCounts.clear();
    for (std::size_t i = 0; i < files.size(); ++i) {
        TRenInfo alone(files[i], true);
        alone.LoadInfo(context);
        const TRenInfo& item = *together[i];
        ASSERT_EQ(item.FullPath, files[i]);
        EXPECT_EQ(item.Size, alone.Size) << i;
        EXPECT_EQ(item.Created, alone.Created) << i;
        EXPECT_EQ(item.Modified, alone.Modified) << i;
        // Reading a photo's metadata may move its access time.
        if (item.Extension != ".jpg") {
            EXPECT_EQ(item.Accessed, alone.Accessed) << i;
        }
        EXPECT_EQ(item.NewModified, alone.NewModified) << i;
        EXPECT_EQ(item.FileCount, alone.FileCount) << i;
        EXPECT_EQ(item.SubfolderCount, alone.SubfolderCount) << i;
        EXPECT_EQ(item.Details().MediaDate, alone.Details().MediaDate) << i;
        EXPECT_EQ(item.GetMetaValue("model"), alone.GetMetaValue("model")) << i;
    }
    EXPECT_EQ(together[15]->GetMetaValue("model"), "Cam1");
    EXPECT_EQ(together[15]->Details().MediaDate, EncodeDateTime({2021, 6, 30, 14, 0, 1}));
    // The first item is photo 0. The 3200 files counted leave out ".hidden" and the missing path.
    EXPECT_EQ(together.front()->FileCount, 3000 + kPhotos);
    EXPECT_EQ(together.front()->SubfolderCount, 1);

    // The empty subfolder keeps Size -1, and the parent folder's counts match the listing's.
    const TRenInfoList folders = MakeLoadedItems({dir / "many/sub", dir / "many"}, false, context);
    EXPECT_EQ(folders[0]->Size, -1);
    EXPECT_EQ(folders[1]->FileCount, 3000 + kPhotos);
    EXPECT_EQ(folders[1]->SubfolderCount, 1);
}

} // namespace
} // namespace qorv
