/*
 * Tests the thumbnail cache lookup. ThumbnailUriOf turns an absolute path into a percent-encoded
 * file URI. CachedThumbnailPaths lists the cache files named by the MD5 hex of that URI, one per
 * size folder, in the order to try for a box. ReadCachedThumbnail walks those files and returns
 * the first picture whose Thumb::MTime equals the file's modification time and whose Thumb::URI,
 * when present, equals its URI. ScopedCacheHome points the cache at a temporary folder, and
 * ScopedDecoder registers a PNG decoder while it lives.
 */
#include "platform/ThumbnailCache.h"

#include "platform/FileDigest.h"
#include "support/ThumbnailFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qorv {
namespace {

using test::ScopedCacheHome;
using namespace std::string_literals;

// A PNG of 256 x 192 with the chunk put after its header.
std::string WithChunk(const std::string& chunk) {
    // Byte 33 is past the 8-byte PNG signature and the 25-byte IHDR chunk.
    return test::FakePng(256, 192, {}).insert(33, chunk);
}

TEST(ThumbnailCacheTest, UriAndCacheFileOrder) {
    // The space becomes %20, each of the two UTF-8 bytes of "é" is encoded, and "#" becomes %23; a
    // relative path gives no URI.
    EXPECT_EQ(ThumbnailUriOf("/tmp/a b/é#1.jpg"), "file:///tmp/a%20b/%C3%A9%231.jpg");
    EXPECT_EQ(ThumbnailUriOf("relative.jpg"), "");

    const ScopedCacheHome cache;
    const std::string name = DigestHex("file:///x.jpg", TDigestAlgorithm::MD5, false) + ".png";
    const auto paths = [&](std::vector<std::string> folders) {
        for (std::string& folder : folders)
            folder = cache.Folder / ("thumbnails/" + folder + "/" + name);
        return folders;
    };
    // The smallest size that covers the box first, then the larger ones, then the smaller ones.
    EXPECT_EQ(CachedThumbnailPaths("file:///x.jpg", 150, 100), paths({"large", "x-large", "xx-large", "normal"}));
    EXPECT_EQ(CachedThumbnailPaths("file:///x.jpg", 100, 128), paths({"normal", "large", "x-large", "xx-large"}));
    EXPECT_EQ(CachedThumbnailPaths("file:///x.jpg", 600, 20), paths({"xx-large", "x-large", "large", "normal"}));
    EXPECT_EQ(CachedThumbnailPaths("file:///x.jpg", 2000, 2000), paths({"xx-large", "x-large", "large", "normal"}));

    // A relative XDG folder is ignored for ~/.cache.
    const char* home = std::getenv("HOME");
    const std::string oldHome = home ? home : "";
    // A relative XDG_CACHE_HOME falls back to HOME plus "/.cache".
    setenv("XDG_CACHE_HOME", "relative", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(CachedThumbnailPaths("file:///x.jpg", 1, 1)[0], "/home/someone/.cache/thumbnails/normal/" + name);
    if (home)
        setenv("HOME", oldHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(ThumbnailCacheTest, OnlyAFreshCacheFileOfTheSameFileCounts) {
    const ScopedCacheHome cache;
    const std::string photo = cache.Folder.WriteFile("photos/photo.jpg", "not read");
    const std::string uri = ThumbnailUriOf(photo);
    const std::string mtime = std::to_string(test::ModifiedSeconds(photo));
    const auto store = [&](const std::string& size, const std::string& png) {
        const std::string name = DigestHex(uri, TDigestAlgorithm::MD5, false) + ".png";
        cache.Folder.WriteFile("thumbnails/" + size + "/" + name, png);
    };

    // No PNG decoder in the engine: the cache gives nothing until one is registered.
    store("large", test::FakePng(256, 192, {{"Thumb::URI", uri}, {"Thumb::MTime", mtime}}));
    EXPECT_FALSE(ReadCachedThumbnail(photo, 150, 100));
    const test::ScopedDecoder png(std::make_shared<test::FakePngDecoder>(), {".png"});
    const auto fresh = ReadCachedThumbnail(photo, 150, 100);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Width(), 256);
    EXPECT_EQ(fresh->Pixel(0, 0), test::kFakePngColor);

    const struct {
        const char* Case;
        std::string Png;
        bool Used;
    } cases[] = {
        {"stale", test::FakePng(256, 192, {{"Thumb::URI", uri}, {"Thumb::MTime", mtime + "1"}}), false},
        {"no mtime", test::FakePng(256, 192, {{"Thumb::URI", uri}}), false},
        {"mtime with fraction", test::FakePng(256, 192, {{"Thumb::MTime", mtime + ".5"}}), false},
        {"other file", test::FakePng(256, 192, {{"Thumb::URI", uri + "x"}, {"Thumb::MTime", mtime}}), false},
        {"no uri", test::FakePng(256, 192, {{"Thumb::MTime", mtime}}), true},
        {"first key counts", test::FakePng(256, 192, {{"Thumb::MTime", mtime}, {"Thumb::MTime", "1"}}), true},
        {"uncompressed iTXt", WithChunk(test::PngChunkOf("iTXt", "Thumb::MTime\0\0\0\0\0"s + mtime)), true},
        {"compressed iTXt", WithChunk(test::PngChunkOf("iTXt", "Thumb::MTime\0\1\0\0\0"s + mtime)), false},
        {"chunk beyond the end", WithChunk("\x7F\0\0\0tEXtThumb::MTime\0"s + mtime + "\0\0\0\0"), false},
    };
    for (const auto& c : cases) {
        store("large", c.Png);
        EXPECT_EQ(ReadCachedThumbnail(photo, 150, 100).has_value(), c.Used) << c.Case;
    }

    // A stale large picture gives way to a fresh one of another size, never to the "fail" folder.
    store("large", test::FakePng(256, 192, {{"Thumb::MTime", "1"}}));
    store("fail/gnome-thumbnail-factory", test::FakePng(64, 48, {{"Thumb::MTime", mtime}}));
    // The fail folder is not a picture size, so the stale large file leaves nothing.
    EXPECT_FALSE(ReadCachedThumbnail(photo, 150, 100));
    store("normal", test::FakePng(128, 96, {{"Thumb::MTime", mtime}}));
    const auto normal = ReadCachedThumbnail(photo, 150, 100);
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->Width(), 128);
    EXPECT_FALSE(ReadCachedThumbnail(cache.Folder / "photos/missing.jpg", 150, 100));

    // A cache file is read whole up to 32 MiB (zeros after the picture here); a larger one is passed over.
    const std::string name = DigestHex(uri, TDigestAlgorithm::MD5, false) + ".png";
    for (const std::uintmax_t size : {std::uintmax_t{32} << 20, (std::uintmax_t{32} << 20) + 1}) {
        store("normal", test::FakePng(128, 96, {{"Thumb::MTime", mtime}}));
        std::filesystem::resize_file(cache.Folder / ("thumbnails/normal/" + name), size);
        // resize_file pads with zeros; exactly 32 MiB is read, one byte more is passed over.
        EXPECT_EQ(ReadCachedThumbnail(photo, 150, 100).has_value(), size == 32u << 20) << size;
    }
}

} // namespace
} // namespace qorv
