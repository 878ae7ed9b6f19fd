#include "platform/ThumbnailCache.h"

#include "platform/FileDigest.h"
#include "platform/FileReads.h"
#include "platform/ImageDecoders.h"
#include "platform/SharedLibrary.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <sys/stat.h>
#include <utility>

// A cached picture is a PNG file named by the MD5 (lower-case hexadecimal) of the original's URI, in a folder per
// size (the longer side of its pictures at most that many pixels). Its text chunks (tEXt, or iTXt uncompressed)
// name the original ("Thumb::URI") and its modification time when the picture was made ("Thumb::MTime").
// PNG layout (numbers big-endian): an 8-byte signature, then chunks of data length (32 bits), type (4
// characters), data, CRC (4 bytes).

namespace qorv {

namespace {

struct TCacheSize {
    std::string_view Folder;
    int Pixels;
};
constexpr std::array<TCacheSize, 4> kCacheSizes = {
    {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}}};

// The largest picture of the largest size is 4 MiB of pixels; a cache file far beyond is no thumbnail.
constexpr std::int64_t kMaxCacheFileBytes = std::int64_t{32} << 20;

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kCrcSize = 4;

struct TUriFunctions {
    decltype(&g_filename_to_uri) FilenameToUri;
    decltype(&g_free) Free;
    decltype(&g_error_free) FreeError;
};

// GIO's URI functions, looked up once; null when GIO or any of them is missing.
const TUriFunctions* UriFunctions() {
    static const TUriFunctions functions{QORV_LIBRARY_FUNCTION(GioLibrary(), g_filename_to_uri),
                                         QORV_LIBRARY_FUNCTION(GioLibrary(), g_free),
                                         QORV_LIBRARY_FUNCTION(GioLibrary(), g_error_free)};
    static const bool complete = functions.FilenameToUri && functions.Free && functions.FreeError;
    return complete ? &functions : nullptr;
}

std::string CacheFolder() {
    // Read on each call: tests point it elsewhere. A relative XDG value is to be ignored.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/thumbnails/";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.cache/thumbnails/";
    return {};
}

std::uint32_t ReadU32BE(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

struct TThumbnailFacts {
    std::optional<std::string_view> Uri, MTime;
};

// The keyword and text of a tEXt chunk, or of an iTXt chunk whose text is not compressed.
std::optional<std::pair<std::string_view, std::string_view>> TextOfChunk(std::string_view type, std::string_view data) {
    const std::size_t keywordEnd = data.find('\0');
    if (keywordEnd == std::string_view::npos) return std::nullopt;
    const std::string_view keyword = data.substr(0, keywordEnd);
    std::string_view rest = data.substr(keywordEnd + 1);
    if (type == "tEXt") return std::pair{keyword, rest};
    // iTXt: compression flag and method, then the language tag and the translated keyword, each ended by 0.
    if (type != "iTXt" || rest.size() < 2 || rest[0] != '\0') return std::nullopt;
    rest.remove_prefix(2);
    for (int skipped = 0; skipped < 2; ++skipped) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(end + 1);
    }
    return std::pair{keyword, rest};
}

// The thumbnail keys of a PNG file's text chunks; the first of each counts. Chunks are walked within the
// bytes only, to the end chunk or the first one that does not fit.
TThumbnailFacts ReadThumbnailFacts(std::string_view png) {
    TThumbnailFacts facts;
    if (!png.starts_with(kPngSignature)) return facts;
    std::size_t at = kPngSignature.size();
    while (png.size() - at >= kChunkHeaderSize + kCrcSize) {
        const std::uint32_t length = ReadU32BE(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        if (type == "IEND" || length > png.size() - at - kChunkHeaderSize - kCrcSize) break;
        if (const auto text = TextOfChunk(type, png.substr(at + kChunkHeaderSize, length))) {
            if (text->first == "Thumb::URI" && !facts.Uri) facts.Uri = text->second;
            if (text->first == "Thumb::MTime" && !facts.MTime) facts.MTime = text->second;
        }
        at += kChunkHeaderSize + length + kCrcSize;
    }
    return facts;
}

bool IsFresh(const TThumbnailFacts& facts, const std::string& uri, std::int64_t modifiedSeconds) {
    if (!facts.MTime || (facts.Uri && *facts.Uri != uri)) return false;
    std::int64_t stored = 0;
    const char* end = facts.MTime->data() + facts.MTime->size();
    const auto [stop, error] = std::from_chars(facts.MTime->data(), end, stored);
    return error == std::errc() && stop == end && stored == modifiedSeconds;
}

} // namespace

std::string ThumbnailUriOf(const std::string& absolutePath) {
    const TUriFunctions* gio = UriFunctions();
    if (!gio || absolutePath.empty() || absolutePath[0] != '/') return {};
    GError* error = nullptr;
    gchar* uri = gio->FilenameToUri(absolutePath.c_str(), nullptr, &error);
    if (error) gio->FreeError(error);
    std::string result = uri ? uri : "";
    gio->Free(uri);
    return result;
}

std::vector<std::string> CachedThumbnailPaths(const std::string& uri, int boxWidth, int boxHeight) {
    const std::string folder = CacheFolder();
    const std::string name = DigestHex(uri, TDigestAlgorithm::MD5, false);
    if (folder.empty() || name.empty()) return {};
    const int needed = std::max(boxWidth, boxHeight);
    std::size_t first = 0;
    while (first < kCacheSizes.size() && kCacheSizes[first].Pixels < needed)
        ++first;
    std::vector<std::string> paths;
    const auto add = [&](const TCacheSize& size) {
        paths.push_back(folder + std::string(size.Folder) + "/" + name + ".png");
    };
    for (std::size_t i = first; i < kCacheSizes.size(); ++i)
        add(kCacheSizes[i]);
    for (std::size_t i = first; i-- > 0;)
        add(kCacheSizes[i]);
    return paths;
}

std::optional<TBitmap> ReadCachedThumbnail(const std::string& absolutePath, int boxWidth, int boxHeight) {
    struct stat st {};
    const std::string uri = ThumbnailUriOf(absolutePath);
    if (uri.empty() || ::stat(absolutePath.c_str(), &st) != 0) return std::nullopt;
    for (const std::string& path : CachedThumbnailPaths(uri, boxWidth, boxHeight)) {
        const std::optional<std::string> png = ReadWholeFile(path, kMaxCacheFileBytes);
        if (!png || !IsFresh(ReadThumbnailFacts(*png), uri, st.st_mtim.tv_sec)) continue;
        auto decoder = ImageDecoders().ForContent(*png);
        if (!decoder) decoder = ImageDecoders().ForExtension(".png");
        if (!decoder) return std::nullopt;
        try {
            return decoder->Decode(*png, boxWidth, boxHeight);
        } catch (const std::exception&) {
            // A damaged cache file: another size may still hold a good picture.
        }
    }
    return std::nullopt;
}

} // namespace qorv
