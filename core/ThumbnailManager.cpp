/*
 * Makes, keeps, draws and drops item thumbnails for the process-wide manager. CreateThumbnail asks
 * the shell cache, then the embedded thumbnail, then the image file, and StoreThumbnail stretches
 * the first picture to FitSize and files it in Cache under NextId, which the item keeps as its
 * ThumbnailId. GetThumbnail builds a thumbnail when the id is 0 and only looks it up afterwards.
 * ReleaseThumbnail erases the entry and resets the id to 0, so the next request builds it again.
 */
#include "core/ThumbnailManager.h"

#include "platform/ImageDecoders.h"
#include "platform/ThumbnailCache.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

namespace qorv {

namespace {

int RoundHalfToEven(double value) {
    constexpr double kLimit = std::numeric_limits<int>::max();
    // The default rounding mode takes halves to the even neighbour.
    return static_cast<int>(std::nearbyint(std::clamp(value, -kLimit, kLimit)));
}

} // namespace

const TBitmap* TThumbnailManager::GetThumbnail(TRenInfo& item) {
    if (item.Details().ThumbnailId == 0) CreateThumbnail(item);
    const auto found = Cache.find(item.Details().ThumbnailId);
    // Reached only by a nonzero id that Cache does not hold, since id 0 was replaced just above.
    if (found == Cache.end()) throw std::out_of_range("Dictionary key does not exist");
    return found->second ? &*found->second : nullptr;
}

void TThumbnailManager::CreateThumbnail(TRenInfo& item) {
    std::optional<TBitmap> picture;
    for (const auto source :
         {&TThumbnailManager::FromShell, &TThumbnailManager::FromEmbedded, &TThumbnailManager::FromImageFile}) {
        try {
            picture = (this->*source)(item);
        } catch (const std::exception&) {
            // A source that throws counts as having no picture, and the loop moves on to the next
            // source.
            picture.reset();
        }
        if (picture) break;
    }
    // Stored even when null, so the item still gets an id and no source is asked again on later
    // requests.
    StoreThumbnail(item, picture ? &*picture : nullptr);
}

std::optional<TBitmap> TThumbnailManager::FromShell(const TRenInfo& item) const {
    return ReadCachedThumbnail(item.FullPath, BoxWidth, BoxHeight);
}

std::optional<TBitmap> TThumbnailManager::FromEmbedded(const TRenInfo& item) const {
    if (!item.Reader) return std::nullopt;
    const auto stream = item.Reader->ReadThumbnail(item.FullPath);
    if (!stream) return std::nullopt;
    const auto decoder = ImageDecoders().ForContent(stream->Bytes());
    if (!decoder) return std::nullopt;
    return decoder->Decode(stream->Bytes(), BoxWidth, BoxHeight);
}

std::optional<TBitmap> TThumbnailManager::FromImageFile(const TRenInfo& item) const {
    if (!item.IsImage) return std::nullopt;
    const auto decoder = ImageDecoders().ForExtension(item.Extension);
    if (!decoder) return std::nullopt;
    return decoder->DecodeFile(item.FullPath, BoxWidth, BoxHeight);
}

void TThumbnailManager::StoreThumbnail(TRenInfo& item, const TBitmap* picture) {
    std::optional<TBitmap> thumbnail;
    if (picture) {
        const TSize size = FitSize(picture->Width(), picture->Height());
        thumbnail = StretchBitmap(*picture, size.Width, size.Height);
    }
    // Ids start at 1, which keeps 0 free to mean that no thumbnail has been made yet.
    const std::int32_t id = NextId++;
    Cache[id] = std::move(thumbnail);
    item.EditDetails().ThumbnailId = id;
}

TSize TThumbnailManager::FitSize(int width, int height) const {
    if (width == 0 || height == 0) return {};
    const double byHeight = static_cast<double>(BoxHeight) / height;
    const double byWidth = static_cast<double>(BoxWidth) / width;
    // Box 150 x 100 and picture 300 x 100: byWidth 0.5 beats byHeight 1.0, giving 150 x 50; a 50 x
    // 50 picture takes 2.0 and grows to 100 x 100.
    const double scale = byWidth < byHeight ? byWidth : byHeight;
    return {RoundHalfToEven(width * scale), RoundHalfToEven(height * scale)};
}

void TThumbnailManager::DrawThumbnail(TRenInfo& item, TThumbnailCanvas& canvas, const TRect& rect) {
    const TBitmap* thumbnail = GetThumbnail(item);
    if (!thumbnail) return;
    // Rect 150 wide, thumbnail 101 wide: the offset is 49 / 2 = 24.
    canvas.DrawBitmap(rect.Left + (rect.Width() - thumbnail->Width()) / 2,
                      rect.Top + (rect.Height() - thumbnail->Height()) / 2, *thumbnail);
}

void TThumbnailManager::ReleaseThumbnail(TRenInfo& item) {
    if (item.Details().ThumbnailId <= 0) return;
    Cache.erase(item.Details().ThumbnailId);
    item.EditDetails().ThumbnailId = 0;
}

TThumbnailManager& ThumbnailManager() {
    static TThumbnailManager manager;
    return manager;
}

} // namespace qorv
