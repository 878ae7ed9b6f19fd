// Thumbnails of items for the desktop program's panels: made once per item from the first source that has a
// picture (the desktop's thumbnail cache, the thumbnail embedded in the file, the image file itself), fitted
// into a box and kept under an id the item remembers until its thumbnail is released.
//
// Only the GUI thread uses the manager, so nothing is locked; making a thumbnail blocks that thread while a
// decoder works.
#pragma once

#include "core/RenInfo.h"
#include "platform/Bitmap.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace qorv {

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

struct TSize {
    int Width = 0, Height = 0;
    bool operator==(const TSize&) const = default;
};

// What a thumbnail is drawn on; the desktop program puts its toolkit's painter behind it.
class TThumbnailCanvas {
public:
    virtual ~TThumbnailCanvas() = default;
    // The bitmap at its own size with its top left corner at (x, y), which may lie outside the canvas.
    virtual void DrawBitmap(int x, int y, const TBitmap& bitmap) = 0;
};

class TThumbnailManager {
public:
    // id -> the item's thumbnail; none when no source had a picture (the item is not tried again).
    std::unordered_map<std::int32_t, std::optional<TBitmap>> Cache;
    // Ids are never reused within a run, so an id a released item kept cannot reach another's picture.
    std::int32_t NextId = 1;
    // The panel that shows thumbnails sets the box for the screen's resolution.
    std::int32_t BoxWidth = 150;
    std::int32_t BoxHeight = 100;

    // The item's thumbnail, made first when the item has none yet (ThumbnailId 0); null when no source had a
    // picture. The bitmap belongs to the cache. An id the cache does not hold raises std::out_of_range
    // ("Dictionary key does not exist").
    const TBitmap* GetThumbnail(TRenInfo& item);
    // The first picture the sources give, each source's exception meaning it has none, stored for the item.
    void CreateThumbnail(TRenInfo& item);
    // The fresh picture of the desktop's thumbnail cache (read, never written).
    std::optional<TBitmap> FromShell(const TRenInfo& item) const;
    // The thumbnail in the item's metadata, decoded by its content.
    std::optional<TBitmap> FromEmbedded(const TRenInfo& item) const;
    // An image item's file, by the decoder registered for its extension.
    std::optional<TBitmap> FromImageFile(const TRenInfo& item) const;
    // The picture (null: none) stretched to FitSize under the next id, which the item takes.
    void StoreThumbnail(TRenInfo& item, const TBitmap* picture);
    // The size of a picture fitted into the box: both sides scaled by the smaller of the box's height and width
    // over the picture's (the height's on a tie), rounded half to even; small pictures grow to the box. 0 x 0
    // when a side is 0.
    TSize FitSize(int width, int height) const;
    // The item's thumbnail at its own size, centred in rect (halves of odd differences truncated toward zero,
    // so a larger thumbnail overhangs rect evenly); nothing without one.
    void DrawThumbnail(TRenInfo& item, TThumbnailCanvas& canvas, const TRect& rect);
    // Forgets the item's thumbnail (when its ThumbnailId is above 0), so that the next request makes it again.
    void ReleaseThumbnail(TRenInfo& item);
};

// The manager of the process.
TThumbnailManager& ThumbnailManager();

} // namespace qorv
