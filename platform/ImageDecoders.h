// Decoders that turn encoded pictures into bitmaps: the process-wide registry that finds one by file extension or
// by the bytes' signature. The JPEG decoder is built in; the desktop program registers its toolkit's readers for
// the other formats, so that the engine itself decodes nothing else.
#pragma once

#include "platform/ImageDecoder.h"

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv {

// Decoders by extension. Extensions are compared in lower case (A to Z) with their dot. A decoder may serve
// several extensions, so the registry shares it with whoever registered it. Registration happens at start, but
// every call takes a lock, so that a decoder handed out stays alive however the registry changes meanwhile.
class TImageDecoders {
public:
    // Registers the decoder for each extension, in place of one registered for it before.
    void Register(std::shared_ptr<const TImageDecoder> decoder, std::initializer_list<std::string_view> extensions);
    // Nothing is registered for the extension afterwards (also when nothing was).
    void Unregister(std::string_view extension);

    // The decoder of the extension. The raw photo extensions that hold a TIFF structure (".nef", ".dng" …) fall
    // back to the decoder of ".tif", whose first image is their preview. Null when there is none.
    std::shared_ptr<const TImageDecoder> ForExtension(std::string_view extension) const;
    // The first decoder, in the order registered, that recognises the bytes; null when none does.
    std::shared_ptr<const TImageDecoder> ForContent(std::string_view bytes) const;

private:
    std::shared_ptr<const TImageDecoder> Find(const std::string& extension) const;

    mutable std::mutex mutex_;
    // In the order registered, so that content is tried against the decoders in a fixed order.
    std::vector<std::pair<std::string, std::shared_ptr<const TImageDecoder>>> decoders_;
};

// The registry of the process, with the JPEG decoder registered for ".jpg", ".jpeg", ".jpe", ".jfif", ".jif"
// and ".jfi".
TImageDecoders& ImageDecoders();

} // namespace qorv
