/*
 * Keeps decoders in one vector of extension and decoder pairs guarded by a mutex: Register and
 * Unregister edit it, while ForExtension and ForContent read it under the same lock. Keys are
 * lowered before storing and before lookup, so Find compares exact strings. The process registry
 * is a function-local static that registers the JPEG decoder once, on first use.
 */
#include "platform/ImageDecoders.h"

#include "platform/JpegDecoder.h"

#include <algorithm>
#include <array>

namespace qorv {

namespace {

// Raw extensions that ForExtension sends to the ".tif" decoder when nothing is registered for them
// directly.
constexpr std::array<std::string_view, 17> kTiffRawExtensions = {".nef", ".dng", ".cr2", ".3fr", ".arw", ".srf",
                                                                 ".sr2", ".pef", ".dcr", ".kdc", ".erf", ".nrw",
                                                                 ".fff", ".srw", ".orf", ".rw2", ".rwl"};

// Lowers only A to Z, byte by byte, so every other byte, including UTF-8, stays as it is.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace

void TImageDecoders::Register(std::shared_ptr<const TImageDecoder> decoder,
                              std::initializer_list<std::string_view> extensions) {
    const std::lock_guard lock(mutex_);
    for (std::string_view extension : extensions) {
        std::string key = LowerAscii(extension);
        // Dropping the old entry first keeps one entry per extension; the new one goes to the end,
        // so re-registering moves it last in ForContent's order.
        std::erase_if(decoders_, [&](const auto& entry) { return entry.first == key; });
        decoders_.emplace_back(std::move(key), decoder);
    }
}

void TImageDecoders::Unregister(std::string_view extension) {
    const std::lock_guard lock(mutex_);
    std::erase_if(decoders_, [key = LowerAscii(extension)](const auto& entry) { return entry.first == key; });
}

// The caller holds mutex_ and passes a key already lowered.
std::shared_ptr<const TImageDecoder> TImageDecoders::Find(const std::string& extension) const {
    for (const auto& [key, decoder] : decoders_)
        if (key == extension) return decoder;
    return nullptr;
}

std::shared_ptr<const TImageDecoder> TImageDecoders::ForExtension(std::string_view extension) const {
    const std::string key = LowerAscii(extension);
    const std::lock_guard lock(mutex_);
    if (auto decoder = Find(key)) return decoder;
    if (std::find(kTiffRawExtensions.begin(), kTiffRawExtensions.end(), key) != kTiffRawExtensions.end())
        return Find(".tif");
    return nullptr;
}

std::shared_ptr<const TImageDecoder> TImageDecoders::ForContent(std::string_view bytes) const {
    const std::lock_guard lock(mutex_);
    for (const auto& entry : decoders_)
        if (entry.second->Recognizes(bytes)) return entry.second;
    return nullptr;
}

TImageDecoders& ImageDecoders() {
    static TImageDecoders registry;
    static const bool builtIn =
        (registry.Register(std::make_shared<TJpegDecoder>(), {".jpg", ".jpeg", ".jpe", ".jfif", ".jif", ".jfi"}), true);
    (void)builtIn;
    return registry;
}

} // namespace qorv
