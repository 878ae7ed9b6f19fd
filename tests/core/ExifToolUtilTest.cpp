// The bridge against the real exiftool, started through a wrapper that logs each start's arguments, so that a
// test sees how many runs there were and how the files were handed over.
#include "core/ExifToolUtil.h"

#include "core/DataPaths.h"
#include "core/Lang.h"
#include "core/RunContext.h"
#include "metadata/ExifToolMeta.h"
#include "platform/ProgramLauncher.h"
#include "support/SmallPdf.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace qorv;
using qorv::test::PdfWithTitle;
using qorv::test::ReadWholeFile;
using qorv::test::TempDir;
namespace fs = std::filesystem;

namespace {

class ExifToolUtilTest : public testing::Test {
protected:
    void SetUp() override {
        real_ = FindProgramOnPath("exiftool");
        if (real_.empty()) GTEST_SKIP() << "exiftool is not installed";
        Keep("PATH");
        Keep("XDG_CONFIG_HOME");
        Keep("TMPDIR");
        const std::string wrapper =
            tools_.WriteFile("exiftool", "#!/bin/sh\necho \"$@\" >> '" + Log() + "'\nexec '" + real_ + "' \"$@\"\n");
        chmod(wrapper.c_str(), 0700);
        setenv("PATH", (tools_.Path() + ":" + saved_["PATH"]).c_str(), 1);
        setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
        setenv("TMPDIR", temp_.Path().c_str(), 1);
        SetProgramFolderForTesting(program_.Path());
        TExifToolUtil::ForgetCapabilities();
    }
    void TearDown() override {
        TExifToolUtil::ForgetCapabilities();
        SetProgramFolderForTesting("");
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }
    void Keep(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        saved_[name] = value ? value : "";
    }

    std::string Log() const { return tools_ / "starts.log"; }
    // The argument lines of the starts so far.
    std::vector<std::string> Starts() const {
        std::vector<std::string> lines;
        std::ifstream in(Log());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void RunExifTool(const std::vector<std::string>& arguments) const {
        TFileLauncher::RunProgramArgs(real_, arguments, 20000, false);
    }
    // An 8x8 JPEG with the given Model, made once and copied.
    std::string Jpeg(const std::string& relative, const std::string& model) {
        if (jpeg_.empty()) {
            const std::string convert = FindProgramOnPath("convert");
            if (convert.empty()) throw std::runtime_error("ImageMagick is not installed");
            jpeg_ = tools_ / "plain.jpg";
            TFileLauncher::RunProgramList(convert, {"-size", "8x8", "xc:red", jpeg_});
        }
        const std::string path = files_.WriteFile(relative, ReadWholeFile(jpeg_));
        RunExifTool({"-overwrite_original", "-Model=" + model, path});
        return path;
    }
    static std::unique_ptr<TRenInfo> Item(const std::string& path) { return std::make_unique<TRenInfo>(path, true); }
    static std::vector<TRenInfo*> Pointers(const std::vector<std::unique_ptr<TRenInfo>>& items) {
        std::vector<TRenInfo*> pointers;
        for (const auto& item : items)
            pointers.push_back(item.get());
        return pointers;
    }

    std::string real_;
    std::string jpeg_;
    std::map<std::string, std::string> saved_;
    TempDir tools_, config_, temp_, program_, files_;
};

} // namespace

// ExifTool reports a missing file on standard error and prints no block for it: each block must still reach
// its own item.
TEST_F(ExifToolUtilTest, AFileMissingInTheMiddleShiftsNoValues) {
    std::vector<std::unique_ptr<TRenInfo>> items;
    items.push_back(Item(Jpeg("a.jpg", "First")));
    items.push_back(Item(Jpeg("b.jpg", "Second")));
    items.push_back(Item(Jpeg("c.jpg", "Third")));
    fs::remove(items[1]->FullPath);
    TExifToolUtil().ReadMetadata(Pointers(items));
    EXPECT_EQ(items[0]->ExifToolValue("Model"), "First");
    EXPECT_EQ(items[2]->ExifToolValue("model"), "Third");
    EXPECT_EQ(items[1]->ExifToolValue("model"), "");
    EXPECT_EQ(items[1]->Status, kStatusExifToolError);
    EXPECT_EQ(items[1]->StatusDetail, "ExifTool: File not found");
    EXPECT_EQ(items[0]->Status, 0);
    for (const auto& item : items)
        EXPECT_TRUE(item->Details().ExifToolLoaded);
    EXPECT_EQ(Starts().size(), 2u) << "the capability query and one read";
}

// A capability query that gives no answer (on a busy machine it can run past its time-out) must not leave the
// files named as if they had no values: they are handed to ExifTool all the same, and it says which it reads.
TEST_F(ExifToolUtilTest, WithoutAnAnswerToTheCapabilityQueryTheFilesAreStillRead) {
    const std::string wrapper =
        tools_.WriteFile("exiftool", "#!/bin/sh\necho \"$@\" >> '" + Log() +
                                         "'\ncase \"$*\" in *-listf*) exit 1 ;; esac\nexec '" + real_ + "' \"$@\"\n");
    chmod(wrapper.c_str(), 0700);
    std::vector<std::unique_ptr<TRenInfo>> items;
    items.push_back(Item(Jpeg("a.jpg", "First")));
    items.push_back(Item(files_.WriteFile("notes.qq", "not a format ExifTool knows")));
    TExifToolUtil().ReadMetadata(Pointers(items));
    EXPECT_EQ(items[0]->ExifToolValue("Model"), "First");
    EXPECT_EQ(items[0]->Status, 0);
    EXPECT_TRUE(items[1]->Details().ExifToolLoaded);
    EXPECT_EQ(items[1]->Status, 0) << items[1]->StatusDetail;
    EXPECT_EQ(Starts().size(), 2u) << "the capability query and one read";
    EXPECT_EQ(TExifToolUtil::CachedVersion(), 0) << "a failed query is asked again by the next process";
}

// 400 long paths are too long for a command line: they go through an argument file in a private folder,
// which is gone afterwards.
TEST_F(ExifToolUtilTest, ManyLongPathsGoThroughAnArgumentFileThatIsRemoved) {
    const std::string folder = std::string(120, 'f') + "/" + std::string(60, 'g');
    const std::string first = Jpeg(folder + "/photo 0.jpg", "Cam");
    std::vector<std::unique_ptr<TRenInfo>> items;
    items.push_back(Item(first));
    for (int i = 1; i < 400; ++i)
        items.push_back(Item(files_.WriteFile(folder + "/photo " + std::to_string(i) + ".jpg", ReadWholeFile(first))));
    TExifToolUtil bridge;
    bridge.LoadCapabilities();
    bridge.ReadMetadata(Pointers(items));
    for (const auto& item : items) {
        EXPECT_EQ(item->ExifToolValue("FileName"), item->Name + ".jpg");
        EXPECT_EQ(item->ExifToolValue("Model"), "Cam");
    }
    const std::vector<std::string> starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].substr(0, 3), "-@ ");
    EXPECT_TRUE(fs::is_empty(temp_.Path()));
}

TEST_F(ExifToolUtilTest, TheCapabilityCacheIsWrittenAndReused) {
    TExifToolUtil bridge;
    bridge.LoadCapabilities();
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_NE(Starts()[0].find("-listf"), std::string::npos);
    const std::string cachePath = GetDataPath(TDataPathKind::ExifToolCache);
    nlohmann::ordered_json cache = LoadJsonObjectFromFile(cachePath);
    EXPECT_EQ(cache["version"], ProgramVersion);
    EXPECT_NE(cache["readable.extensions"].get<std::string>().find(".jpg;"), std::string::npos);
    EXPECT_NE(cache["writable.fields"].get<std::string>().find(";Artist;"), std::string::npos);
    EXPECT_FALSE(cache.contains("global"));

    // A fresh process finds everything in the cache and asks ExifTool nothing.
    TExifToolUtil::ForgetCapabilities();
    TExifToolUtil().LoadCapabilities();
    EXPECT_EQ(Starts().size(), 1u);
    EXPECT_TRUE(TExifToolUtil::CanRead(*Item(files_ / "x.JPG")));
    EXPECT_TRUE(TExifToolUtil::IsWritableExtension(".JPG"));

    // A cache of another program version is asked again and rewritten.
    cache["version"] = 1;
    SaveJsonObjectToFile(cachePath, cache);
    TExifToolUtil::ForgetCapabilities();
    TExifToolUtil().LoadCapabilities();
    EXPECT_EQ(Starts().size(), 2u);
    EXPECT_EQ(LoadJsonObjectFromFile(cachePath)["version"], ProgramVersion);

    // A cache beside the programs is taken as it is and never written.
    fs::remove(cachePath);
    std::ofstream(program_ / "exiftool.json")
        << R"({"version": 1, "readable.extensions": ".qq", "writable.extensions": "", "writable.fields": "Artist"})";
    TExifToolUtil::ForgetCapabilities();
    TExifToolUtil().LoadCapabilities();
    EXPECT_EQ(Starts().size(), 2u);
    EXPECT_FALSE(fs::exists(cachePath));
    EXPECT_TRUE(TExifToolUtil::CanRead(*Item(files_ / "x.qq")));
    EXPECT_FALSE(TExifToolUtil::CanRead(*Item(files_ / "x.jpg")));
    EXPECT_EQ(TExifToolUtil::GetWritableFields(), std::vector<std::string>{"Artist"});
}

TEST_F(ExifToolUtilTest, WritingAFieldRoundTripsAndOnlyWritableNamesAreTaken) {
    const std::string path = Jpeg("w.jpg", "Cam");
    const std::string before = ReadWholeFile(path);
    TExifToolUtil bridge;
    for (const char* refused : {"Comment<", "-Artist", "FileName", "NoSuchTag", "Artist#"})
        EXPECT_FALSE(bridge.WriteField(path, refused, "x")) << refused;
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(Starts().size(), 1u) << "only the capability query";

    EXPECT_TRUE(bridge.WriteField(path, "Artist", "Ann <Example> -x"));
    EXPECT_TRUE(bridge.WriteField(path, "XMP-dc:Title", "T"));
    const std::unique_ptr<TRenInfo> item = Item(path);
    item->ReloadExifToolValues();
    EXPECT_EQ(item->ExifToolValue("Artist"), "Ann <Example> -x");
    EXPECT_EQ(item->ExifToolValue("Title"), "T");
    EXPECT_FALSE(bridge.WriteField(files_ / "missing.jpg", "Artist", "x"));
}

// What ExifTool must never be handed: a name it could take for an option, a path its argument file cannot
// carry. Neither reaches it; the first is only marked read, the second is an error with the reason.
TEST_F(ExifToolUtilTest, NamesItCannotBeGivenSafelyStayAway) {
    std::vector<std::unique_ptr<TRenInfo>> items;
    items.push_back(Item(Jpeg("-dash.jpg", "Dash")));
    items.push_back(Item(files_.WriteFile("line\nbreak.jpg", ReadWholeFile(items[0]->FullPath))));
    items.push_back(Item(Jpeg("ünï cödé 'q'.jpg", "Uni")));
    items.push_back(Item(files_ / "empty.jpg"));
    items.back()->Size = 0;
    TExifToolUtil().ReadMetadata(Pointers(items));
    EXPECT_TRUE(items[0]->Details().ExifToolLoaded);
    EXPECT_EQ(items[0]->Status, 0);
    EXPECT_EQ(items[0]->ExifToolValue("model"), "");
    EXPECT_EQ(items[1]->Status, kStatusExifToolError);
    EXPECT_NE(items[1]->StatusDetail.find("line break"), std::string::npos);
    EXPECT_EQ(items[2]->ExifToolValue("model"), "Uni");
    EXPECT_TRUE(items[3]->Details().ExifToolLoaded);
    EXPECT_EQ(items[3]->Status, 0);
}

// Formats only ExifTool reads are filled as the list loads, all in one run, into the item's ExifTool values
// and its reader alike.
TEST_F(ExifToolUtilTest, ExifToolOnlyFormatsAreReadForTheWholeListInOneRun) {
    std::vector<std::string> paths;
    for (const char* title : {"One", "Two", "Three"})
        paths.push_back(files_.WriteFile(std::string(title) + ".pdf", PdfWithTitle(title)));
    paths.push_back(Jpeg("p.jpg", "NotRead"));
    TRunContext context;
    const TRenInfoList items = MakeLoadedItems(paths, true, context);
    ASSERT_TRUE(dynamic_cast<TExifToolMeta*>(items[0]->Reader.get()));
    EXPECT_EQ(items[0]->GetMetaValue("Title"), "One");
    EXPECT_EQ(items[2]->GetMetaValue("title"), "Three");
    EXPECT_EQ(items[1]->ExifToolValue("title"), "Two");
    EXPECT_FALSE(items[3]->Details().ExifToolLoaded);
    EXPECT_EQ(Starts().size(), 2u) << "the capability query and one read";
    for (const auto& item : items)
        EXPECT_EQ(item->SiblingItems, nullptr);
}

TEST_F(ExifToolUtilTest, AMissingProgramIsNamedInTheError) {
    TExifToolUtil bridge;
    bridge.ExePath = program_ / "exiftool";
    const std::unique_ptr<TRenInfo> item = Item(Jpeg("m.jpg", "Cam"));
    try {
        bridge.ReadItem(*item);
        ADD_FAILURE() << "no exception";
    } catch (const EExifToolError& error) {
        EXPECT_EQ(std::string(error.what()), "ExifTool not found (" + program_.Path() + "/exiftool)");
    }
    EXPECT_THROW(bridge.WriteField(item->FullPath, "Artist", "x"), EExifToolError);
    EXPECT_FALSE(item->Details().ExifToolLoaded);
    // The item's own loading swallows it.
    setenv("PATH", temp_.Path().c_str(), 1);
    item->ReloadExifToolValues();
    EXPECT_FALSE(item->Details().ExifToolLoaded);
}
