// The desktop's shared thumbnail cache (the freedesktop.org layout that file managers fill), read and never
// written: a fresh cached picture of a file saves decoding the file itself.
#pragma once

#include "platform/Bitmap.h"

#include <optional>
#include <string>
#include <vector>

namespace qorv {

// The file URI of an absolute path as the thumbnailers write it ("file:///a/b%20c.jpg"); empty when the path is
// not absolute or GIO is missing.
std::string ThumbnailUriOf(const std::string& absolutePath);

// The cache files that may hold a picture for the URI, best first for a box of that size: the smallest cache
// size whose pictures are not smaller than the box, then the larger sizes, then the smaller ones. Under
// $XDG_CACHE_HOME/thumbnails (an absolute one; else ~/.cache/thumbnails), named by the MD5 of the URI. Empty
// when neither folder is known or MD5 is not available.
std::vector<std::string> CachedThumbnailPaths(const std::string& uri, int boxWidth, int boxHeight);

// The cached picture of a file, decoded by the PNG decoder registered (recognised by its content, else the one
// of ".png"). A cache file counts only while it is fresh: its "Thumb::MTime" holds the file's modification time
// in whole seconds, and its "Thumb::URI", when it has one, the file's URI; a cache file the decoder fails on is
// passed over for the next. None when there is no fresh one that decodes, no PNG decoder, or no such file.
std::optional<TBitmap> ReadCachedThumbnail(const std::string& absolutePath, int boxWidth, int boxHeight);

} // namespace qorv
