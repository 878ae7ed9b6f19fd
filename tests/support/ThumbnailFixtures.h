// What thumbnail tests share: a thumbnail cache folder of the test's own, cache files written as the desktop's
// thumbnailers write them, and a stand-in PNG decoder (the engine has none), registered while the test runs.
#pragma once

#include "platform/FileDigest.h"
#include "platform/ImageDecoders.h"
#include "platform/ThumbnailCache.h"
#include "support/ByteWriter.h"
#include "support/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace qorv::test {

inline constexpr std::uint32_t kFakePngColor = 0xFF0000FF; // opaque blue

// Takes PNG bytes by their signature and gives a blue picture of the size in their header, whatever follows.
class FakePngDecoder final : public TImageDecoder {
public:
    bool Recognizes(std::string_view bytes) const override { return bytes.starts_with("\x89PNG"); }
    TBitmap Decode(std::string_view bytes, int, int) const override {
        if (bytes.size() < 24) throw EImageDecodeError("PNG: too short");
        const auto u32 = [&](std::size_t at) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i)
                value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
            return static_cast<int>(value);
        };
        TBitmap bitmap(u32(16), u32(20));
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.SetPixel(x, y, kFakePngColor);
        return bitmap;
    }
};

// Registers a decoder in the process's registry for the extensions while the object lives.
class ScopedDecoder {
public:
    ScopedDecoder(std::shared_ptr<const TImageDecoder> decoder, std::initializer_list<std::string_view> extensions)
        : extensions_(extensions.begin(), extensions.end()) {
        ImageDecoders().Register(std::move(decoder), extensions);
    }
    ~ScopedDecoder() {
        for (const std::string& extension : extensions_)
            ImageDecoders().Unregister(extension);
    }
    ScopedDecoder(const ScopedDecoder&) = delete;
    ScopedDecoder& operator=(const ScopedDecoder&) = delete;

private:
    std::vector<std::string> extensions_;
};

inline std::string PngChunkOf(std::string_view type, std::string_view data) {
    return ByteWriter().U32BE(static_cast<std::uint32_t>(data.size())).Append(type).Append(data).U32BE(0).Str();
}

// A PNG file of that size (no image data) with a tEXt chunk per key and value.
inline std::string FakePng(int width, int height, const std::vector<std::pair<std::string, std::string>>& texts) {
    std::string png = "\x89PNG\r\n\x1a\n" + PngChunkOf("IHDR", ByteWriter()
                                                                   .U32BE(static_cast<std::uint32_t>(width))
                                                                   .U32BE(static_cast<std::uint32_t>(height))
                                                                   .Bytes({8, 6, 0, 0, 0})
                                                                   .Str());
    for (const auto& [key, value] : texts)
        png += PngChunkOf("tEXt", key + '\0' + value);
    return png + PngChunkOf("IEND", "");
}

inline std::int64_t ModifiedSeconds(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : -1;
}

// $XDG_CACHE_HOME in a folder of the test's own while the object lives.
class ScopedCacheHome {
public:
    ScopedCacheHome() {
        const char* old = std::getenv("XDG_CACHE_HOME");
        hadOld_ = old != nullptr;
        old_ = old ? old : "";
        setenv("XDG_CACHE_HOME", Folder.Path().c_str(), 1);
    }
    ~ScopedCacheHome() {
        if (hadOld_)
            setenv("XDG_CACHE_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    ScopedCacheHome(const ScopedCacheHome&) = delete;
    ScopedCacheHome& operator=(const ScopedCacheHome&) = delete;

    // Writes the cache file of `file` in the size folder ("large" …) as a thumbnailer would: its URI and its
    // modification time plus mtimeOffset seconds (0 = fresh). Returns the cache file's path.
    std::string WriteThumbnail(const std::string& file, const std::string& size, int width, int height,
                               std::int64_t mtimeOffset = 0) const {
        const std::string uri = ThumbnailUriOf(file);
        const std::string name = DigestHex(uri, TDigestAlgorithm::MD5, false) + ".png";
        return Folder.WriteFile(
            "thumbnails/" + size + "/" + name,
            FakePng(width, height,
                    {{"Thumb::URI", uri}, {"Thumb::MTime", std::to_string(ModifiedSeconds(file) + mtimeOffset)}}));
    }

    TempDir Folder;

private:
    bool hadOld_ = false;
    std::string old_;
};

} // namespace qorv::test
