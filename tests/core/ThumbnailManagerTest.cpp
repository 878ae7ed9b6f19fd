// Thumbnails of items: fitting into the box, drawing centred, and the order of the sources (the desktop's cache,
// the embedded thumbnail, the image file), on photos ImageMagick and exiftool make at test time (skipped when
// missing) and cache files with a stand-in PNG decoder.
#include "core/ThumbnailManager.h"

#include "core/BatchList.h"
#include "core/RunContext.h"
#include "support/MediaTools.h"
#include "support/ThumbnailFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qorv {
namespace {

using test::ScopedCacheHome;

struct Drawn {
    int X, Y, Width, Height;
    bool operator==(const Drawn&) const = default;
};

class RecordingCanvas final : public TThumbnailCanvas {
public:
    std::vector<Drawn> Calls;
    void DrawBitmap(int x, int y, const TBitmap& bitmap) override {
        Calls.push_back({x, y, bitmap.Width(), bitmap.Height()});
    }
};

TEST(ThumbnailManagerTest, FitSizeScalesByTheTighterSide) {
    TThumbnailManager manager;
    manager.BoxWidth = 150;
    manager.BoxHeight = 100;
    // 40 x 30 grows to the box; 3 x 2 is a tie, scaled by the height; 2.5 and 3.5 round to the even neighbour.
    const struct {
        int Width, Height;
        TSize Fitted;
    } cases[] = {
        {4000, 3000, {133, 100}}, {40, 30, {133, 100}}, {100, 400, {25, 100}}, {3000, 1000, {150, 50}},
        {3, 2, {150, 100}},       {0, 300, {0, 0}},     {300, 0, {0, 0}},      {5, 200, {2, 100}},
        {7, 200, {4, 100}},       {300, 5, {150, 2}},   {300, 7, {150, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.FitSize(c.Width, c.Height), c.Fitted) << c.Width << "x" << c.Height;
}

// An item whose thumbnail is the given bitmap, as a source would have given it.
struct StoredItem {
    TRenInfo Item{"/pics/a.jpg", true};
    StoredItem(TThumbnailManager& manager, int width, int height) {
        const TBitmap picture(width, height);
        manager.StoreThumbnail(Item, &picture);
    }
};

TEST(ThumbnailManagerTest, DrawsCentredTruncatingTowardZero) {
    TThumbnailManager manager;
    RecordingCanvas canvas;
    StoredItem tall(manager, 100, 400);
    manager.DrawThumbnail(tall.Item, canvas, {10, 20, 160, 120});
    // 25 x 100 in 150 x 100: 62 on the left (62.5 truncated).
    EXPECT_EQ(canvas.Calls, (std::vector<Drawn>{{72, 20, 25, 100}}));

    // A thumbnail larger than the rectangle overhangs it evenly: (40 - 133) / 2 = -46.5 gives -46.
    StoredItem wide(manager, 400, 300);
    canvas.Calls.clear();
    manager.DrawThumbnail(wide.Item, canvas, {0, 0, 40, 101});
    EXPECT_EQ(canvas.Calls, (std::vector<Drawn>{{-46, 0, 133, 100}}));

    TRenInfo none("/pics/none.txt", true);
    manager.StoreThumbnail(none, nullptr);
    canvas.Calls.clear();
    manager.DrawThumbnail(none, canvas, {0, 0, 150, 100});
    EXPECT_TRUE(canvas.Calls.empty());
    EXPECT_EQ(manager.GetThumbnail(none), nullptr);

    // An id the cache does not hold is a caller's fault.
    TRenInfo stray("/pics/stray.jpg", true);
    stray.EditDetails().ThumbnailId = 999;
    EXPECT_THROW(manager.GetThumbnail(stray), std::out_of_range);
}

std::uint32_t CentreOf(const TBitmap& bitmap) {
    return bitmap.Pixel(bitmap.Width() / 2, bitmap.Height() / 2);
}

// The strongest of the three channels: 2 red, 1 green, 0 blue.
int DominantChannel(std::uint32_t argb) {
    const int red = argb >> 16 & 0xFF, green = argb >> 8 & 0xFF, blue = argb & 0xFF;
    return red > green && red > blue ? 2 : green > blue ? 1 : 0;
}

TEST(ThumbnailManagerTest, SourcesInOrderCacheEmbeddedThenFile) {
    if (!test::HasTool("convert") || !test::HasTool("exiftool")) GTEST_SKIP() << "ImageMagick or exiftool missing";
    const ScopedCacheHome cache;
    const test::ScopedDecoder png(std::make_shared<test::FakePngDecoder>(), {".png"});
    const std::string photo = cache.Folder / "photo.jpg";
    const std::string thumb = cache.Folder / "thumb.jpg";
    // A red photo of 400 x 300 holding a green EXIF thumbnail of 160 x 120.
    ASSERT_EQ(test::RunTool("convert", {"-size", "160x120", "xc:lime", thumb}).ExitCode, 0);
    ASSERT_EQ(test::RunTool("convert", {"-size", "400x300", "xc:red", photo}).ExitCode, 0);
    ASSERT_EQ(test::RunTool("exiftool", {"-q", "-overwrite_original", "-ThumbnailImage<=" + thumb, photo}).ExitCode, 0);
    TRunContext context;
    TRenInfo item(photo, true);
    item.LoadInfo(context);
    ASSERT_TRUE(item.IsImage);
    ASSERT_TRUE(item.Reader && item.Reader->HasThumbnail());

    TThumbnailManager manager;
    manager.NextId = 7;
    const auto thumbnailOf = [&] {
        manager.ReleaseThumbnail(item);
        const TBitmap* thumbnail = manager.GetThumbnail(item);
        EXPECT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->Width(), 133);
        EXPECT_EQ(thumbnail->Height(), 100);
        return DominantChannel(CentreOf(*thumbnail));
    };

    // A fresh cache file first (blue), then, once it is stale, the embedded thumbnail (green).
    cache.WriteThumbnail(photo, "large", 256, 192);
    EXPECT_EQ(thumbnailOf(), 0);
    EXPECT_EQ(item.Details().ThumbnailId, 7);
    cache.WriteThumbnail(photo, "large", 256, 192, -1);
    EXPECT_EQ(thumbnailOf(), 1);
    EXPECT_EQ(item.Details().ThumbnailId, 8);
    EXPECT_EQ(manager.Cache.size(), 1u);

    // Without the embedded one, the image file itself (red); without a decoder for its extension, none.
    item.Reader.reset();
    EXPECT_EQ(thumbnailOf(), 2);
    item.IsImage = false;
    manager.ReleaseThumbnail(item);
    EXPECT_EQ(manager.GetThumbnail(item), nullptr);
}

TEST(ThumbnailManagerTest, NoneIsKeptUntilReleased) {
    const ScopedCacheHome cache;
    const test::ScopedDecoder png(std::make_shared<test::FakePngDecoder>(), {".png"});
    TRenInfo text(cache.Folder.WriteFile("notes.txt", "words"), true);
    TThumbnailManager manager;
    manager.NextId = 3;

    EXPECT_EQ(manager.GetThumbnail(text), nullptr);
    EXPECT_EQ(text.Details().ThumbnailId, 3);
    ASSERT_TRUE(manager.Cache.contains(3));
    EXPECT_FALSE(manager.Cache.at(3).has_value());

    // A picture that turns up later is not looked for again...
    cache.WriteThumbnail(text.FullPath, "normal", 128, 128);
    EXPECT_EQ(manager.GetThumbnail(text), nullptr);
    EXPECT_EQ(text.Details().ThumbnailId, 3);
    EXPECT_EQ(manager.NextId, 4);

    // ...until the thumbnail is released; the new one has a new id.
    manager.ReleaseThumbnail(text);
    EXPECT_EQ(text.Details().ThumbnailId, 0);
    EXPECT_FALSE(manager.Cache.contains(3));
    const TBitmap* found = manager.GetThumbnail(text);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Width(), 100);
    EXPECT_EQ(text.Details().ThumbnailId, 4);
}

TEST(ThumbnailManagerTest, TheListReleasesThumbnailsOfItemsItLets) {
    TThumbnailManager& manager = ThumbnailManager();
    const auto stored = [&](TRenInfo& item) {
        const TBitmap picture(30, 20);
        manager.StoreThumbnail(item, &picture);
        return item.Details().ThumbnailId;
    };
    const std::size_t before = manager.Cache.size();
    std::int32_t removedId = 0, clearedId = 0, destroyedId = 0;
    {
        TBatchList list;
        TRenInfo& removed = list.Add(std::make_unique<TRenInfo>("/pics/removed.jpg", true));
        TRenInfo& cleared = list.Add(std::make_unique<TRenInfo>("/pics/cleared.jpg", true));
        list.Add(std::make_unique<TRenInfo>("/pics/plain.jpg", true));
        removedId = stored(removed);
        clearedId = stored(cleared);
        EXPECT_EQ(manager.Cache.size(), before + 2);

        const std::unique_ptr<TRenInfo> taken = list.Remove(removed);
        EXPECT_EQ(taken->Details().ThumbnailId, 0);
        EXPECT_FALSE(manager.Cache.contains(removedId));
        EXPECT_TRUE(manager.Cache.contains(clearedId));
        list.Clear();
        EXPECT_FALSE(manager.Cache.contains(clearedId));

        TRenInfo& destroyed = list.Add(std::make_unique<TRenInfo>("/pics/destroyed.jpg", true));
        destroyedId = stored(destroyed);
    }
    EXPECT_FALSE(manager.Cache.contains(destroyedId));
    EXPECT_EQ(manager.Cache.size(), before);
}

} // namespace
} // namespace qorv
