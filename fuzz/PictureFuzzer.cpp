// Feeds each input as a picture to the decoders the thumbnails use (the built-in JPEG decoder, found by the
// picture's content), decoded into a thumbnail box and stretched as the thumbnail cache stores it. A picture
// that cannot be decoded is refused with the decoders' own errors; anything else, a crash, a hang or an
// unbounded allocation is a finding.
#include "platform/Bitmap.h"
#include "platform/ImageDecoders.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoder = qorv::ImageDecoders().ForContent(bytes);
    if (!decoder) return 0;
    try {
        const qorv::TBitmap picture = decoder->Decode(bytes, 150, 100);
        if (picture.Width() > 0 && picture.Height() > 0) (void)qorv::StretchBitmap(picture, 133, 100);
    } catch (const qorv::EImageDecodeError&) {
    } catch (const qorv::EBitmapError&) {
    }
    return 0;
}
