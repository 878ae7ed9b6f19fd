/*
 * Reads QuickTime and ISO base media files. LoadFromStream accepts the first box through
 * ReadFileType and then walks top-level boxes with ReadBox, which dispatches on type and recurses
 * through ReadContainer, bounded by depth_. ReadBoxHeader gives every reader its payload bounds,
 * and each caller seeks to the box end afterwards, so a short or partial read never shifts the
 * walk. ReadMedia sets per-track state (HandlerType, MediaTimeScale, VideoTimeScale) that the
 * sample description, sample size and time-to-sample readers depend on, and clears it again when
 * the media box ends. The audio bit rate comes from "esds" or "btrt", or from sample sizes and the
 * stored duration when none is stored yet.
 */
#include "metadata/isomedia/QtffMeta.h"
#include "metadata/isomedia/BoxShared.h"

#include "base/ValueTexts.h"
#include "metadata/toolkit/StreamText.h"
#include "metadata/video/MediaFacts.h"

#include <cmath>
#include <limits>

// Box layout (big-endian throughout):
//   size    4 bytes, the whole box with its header; 0 = to the end of the enclosing box, 1 = a 64-bit size follows
//   type    4 bytes
//   size64  8 bytes, only when size is 1
//   payload
// Movie header "mvhd": version 1, flags 3; version 0: creation, modification, time scale, duration (32-bit each);
// version 1: creation and modification 64-bit, time scale 32-bit, duration 64-bit.
// Track header "tkhd": version 0 is 84 bytes with width and height (16.16) at 76; version 1 is 96 bytes with
// them at 88.
// Media header "mdhd": version, flags, then 8 (version 0) or 16 (version 1) bytes of dates before the time scale.
// Sample entries: size, format, 6 reserved bytes, data reference index; audio then version, revision, vendor,
// channels, sample size, compression id, packet size, rate (16.16); visual then 16 bytes, width, height,
// resolutions (16.16), reserved, frame count, 32-byte counted compressor name, depth, pre-defined.

namespace qorv::isomedia {

namespace {

constexpr int kMaxDepth = 32;
constexpr std::int64_t kQtffBoxHeaderSize = 8;
constexpr std::int64_t kLargeBoxHeaderSize = 16;
constexpr std::int64_t kTrackHeaderV0Size = 84;
constexpr std::int64_t kTrackHeaderV1Size = 96;
constexpr std::int64_t kAudioEntryMinimum = 20;  // after the 8 reserved bytes
constexpr std::int64_t kVisualEntryMinimum = 70; // after the 8 reserved bytes
constexpr std::int64_t kDescriptorPrefix = 64;   // the bytes of "esds" that hold the bit rates
// kMaxSizeSamples caps how many sample sizes are summed before extrapolating; kMaxTimeEntries caps
// the time-to-sample entries that are read.
constexpr std::uint32_t kMaxSizeSamples = 1000;
constexpr std::uint32_t kMaxTimeEntries = 11;
// Seconds from 1904-01-01, the epoch of movie dates, to 1970-01-01.
constexpr std::int64_t kMacEpochOffset = 2082844800;

using video::AddUnsigned;
using video::DivideHalfEven;

std::string ReadType(TReaderStream& stream) {
    return stream.ReadBytes(4);
}

void AddMovieDate(TQtffMeta& reader, std::string_view name, std::uint64_t seconds) {
    // Zero dates are skipped, and values above the cap are dropped before the signed cast. For
    // example, 3786912000 - 2082844800 gives 1704067200 Unix seconds.
    if (seconds == 0 || seconds > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) * 1000) return;
    reader.AddValue(name, video::FormatEpochSeconds(static_cast<std::int64_t>(seconds) - kMacEpochOffset));
}

// The bytes of an elementary stream descriptor, read without leaving them: a damaged descriptor only loses its
// bit rates.
class TDescriptorCursor {
public:
    explicit TDescriptorCursor(std::string bytes) : bytes_(std::move(bytes)) {}
    // The count is compared with what remains, so a skip past the end fails and leaves the
    // position where it was.
    bool Skip(std::size_t count) {
        if (bytes_.size() - position_ < count) return false;
        position_ += count;
        return true;
    }
    bool Byte(std::uint8_t& value) {
        if (position_ >= bytes_.size()) return false;
        value = static_cast<std::uint8_t>(bytes_[position_++]);
        return true;
    }
    // Big-endian. A short read returns false with value only partly filled, and callers then give
    // up on the descriptor.
    bool U32(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!Byte(b)) return false;
            value = (value << 8) | b;
        }
        return true;
    }
    // A descriptor length: 1 to 4 bytes of 7 bits, the high bit set on all but the last.
    bool SkipLength() {
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!Byte(b)) return false;
            if ((b & 0x80) == 0) return true;
        }
        // After four bytes that all have the high bit set, the length still counts as read, ending
        // at the fourth byte.
        return true;
    }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

} // namespace

// On every failure the stream is moved to parentEnd, which ends the caller's header loop and
// abandons the rest of the parent. On success the stream stands at the payload. Example: a size of
// 0x18 at offset 100 gives PayloadStart 108 and PayloadSize 16; a size of 1 with a 64-bit size of
// 0x20 gives PayloadStart 116 and PayloadSize 16.
bool ReadBoxHeader(TReaderStream& stream, std::int64_t parentEnd, TBoxHeader& header) {
    const std::int64_t start = stream.Position();
    const auto fail = [&] {
        stream.Seek(parentEnd);
        return false;
    };
    if (start + kQtffBoxHeaderSize > parentEnd) return fail();
    const std::uint32_t size = stream.ReadU32BE();
    header.Type = ReadType(stream);
    std::int64_t boxSize = size;
    if (size == 0) {
        boxSize = parentEnd - start;
    } else if (size == 1) {
        if (start + kLargeBoxHeaderSize > parentEnd) return fail();
        const std::uint64_t large = stream.ReadU64BE();
        if (large < static_cast<std::uint64_t>(kLargeBoxHeaderSize) ||
            large > static_cast<std::uint64_t>(parentEnd - start))
            return fail();
        boxSize = static_cast<std::int64_t>(large);
    } else if (size < kQtffBoxHeaderSize) {
        return fail();
    }
    if (boxSize > parentEnd - start) return fail();
    header.PayloadStart = stream.Position();
    header.PayloadSize = start + boxSize - header.PayloadStart;
    return true;
}

void TQtffMeta::LoadFromStream(TReaderStream& stream) {
    depth_ = 0;
    if (!ReadFileType(stream)) return;
    // ReadBox always ends at the box end, or at stream.Size() on a bad header, so each pass moves
    // forward.
    while (stream.Position() + kQtffBoxHeaderSize <= stream.Size())
        ReadBox(stream, stream.Size());
}

bool TQtffMeta::ReadFileType(TReaderStream& stream) {
    if (stream.Remaining() < kQtffBoxHeaderSize) return false;
    const std::int64_t start = stream.Position();
    const std::uint32_t size = stream.ReadU32BE();
    const std::string type = ReadType(stream);
    // A file that starts straight with "moov" is rewound so that the main loop reads it as an
    // ordinary box.
    if (type == "moov") {
        stream.Seek(start);
        return true;
    }
    if (type == "ftyp") {
        if (stream.Remaining() < 4) return false;
        // This is the major brand; for example, "qt  " is stored as "qt". It goes to Values
        // directly, bypassing TQtffMeta::AddValue.
        Values.AddValue("HeaderFileType", TrimBlanks(ReadAnsiText(stream, 4)));
        // Taking the maximum with 8 makes a size below 8 still move past the header.
        stream.Seek(start + std::max<std::int64_t>(size, kQtffBoxHeaderSize));
        return true;
    }
    if (type == "pnot") {
        stream.Seek(start + std::max<std::int64_t>(size, kQtffBoxHeaderSize));
        return true;
    }
    // Any other first box means the file is not read at all.
    return false;
}

void TQtffMeta::ReadContainer(TReaderStream& stream, std::int64_t end) {
    while (stream.Position() < end) {
        const std::int64_t before = stream.Position();
        ReadBox(stream, end);
        // If a nested read does not advance, the loop stops instead of spinning at the same
        // position.
        if (stream.Position() <= before) {
            stream.Seek(end);
            return;
        }
    }
}

void TQtffMeta::ReadBox(TReaderStream& stream, std::int64_t parentEnd) {
    TBoxHeader box;
    if (!ReadBoxHeader(stream, parentEnd, box)) return;
    // Boxes beyond kMaxDepth are skipped unread; depth_ rises only for boxes that are read.
    if (depth_ >= kMaxDepth) {
        stream.Seek(box.End());
        return;
    }
    ++depth_;
    const std::string& type = box.Type;
    // "mdia" is not in this list and goes to ReadMedia, so that per-track state is set up and
    // cleared around its "minf".
    if (type == "moov" || type == "trak" || type == "stbl" || type == "minf")
        ReadContainer(stream, box.End());
    else if (type == "mvhd")
        ReadMovieHeader(stream, box);
    else if (type == "udta")
        ReadUserData(stream, box);
    else if (type == "meta")
        ReadMeta(stream, box);
    else if (type == "XMP_")
        ReadXmpBlock(stream, box.PayloadSize);
    else if (type == "uuid")
        ReadUuidBox(stream, box);
    else if (type == "tkhd")
        ReadTrackHeader(stream, box);
    else if (type == "mdia")
        ReadMedia(stream, box);
    else if (type == "stsd")
        ReadSampleDescription(stream, box);
    else if (type == "stts")
        ReadTimeToSample(stream, box);
    else if (type == "esds")
        ReadDescriptor(stream, box);
    else if (type == "btrt")
        ReadBitRate(stream, box);
    else if (type == "stsz")
        ReadSampleSizes(stream, box);
    --depth_;
    // Every reader may stop early or read short, so the seek to the box end keeps the walk
    // aligned.
    stream.Seek(box.End());
}

void TQtffMeta::ReadMovieHeader(TReaderStream& stream, const TBoxHeader& box) {
    if (box.PayloadSize < 4) return;
    const std::uint8_t version = stream.ReadByte();
    SkipBytes(stream, 3);
    std::uint64_t created = 0;
    std::uint64_t modified = 0;
    std::uint32_t scale = 0;
    std::uint64_t duration = 0;
    if (version == 1) {
        // Version 1 needs the 4-byte version word, then 8 + 8 + 4 + 8 bytes, which is 32 in all.
        // Version 0 needs 4 + 4 × 4 = 20.
        if (box.PayloadSize < 32) return;
        created = stream.ReadU64BE();
        modified = stream.ReadU64BE();
        scale = stream.ReadU32BE();
        duration = stream.ReadU64BE();
    } else {
        if (box.PayloadSize < 20) return;
        created = stream.ReadU32BE();
        modified = stream.ReadU32BE();
        scale = stream.ReadU32BE();
        duration = stream.ReadU32BE();
    }
    // The duration is divided by the time scale through DivideHalfEven; for example, 90000 ticks
    // at scale 600 give 150.
    if (scale != 0 && duration != 0) AddUnsigned(*this, "Duration", DivideHalfEven(duration, scale));
    AddMovieDate(*this, "CreationTime", created);
    AddMovieDate(*this, "ModifyTime", modified);
}

void TQtffMeta::ReadTrackHeader(TReaderStream& stream, const TBoxHeader& box) {
    if (box.PayloadSize != kTrackHeaderV0Size && box.PayloadSize != kTrackHeaderV1Size) return;
    const std::uint8_t version = stream.ReadByte();
    const std::int64_t expected = version == 1 ? kTrackHeaderV1Size : kTrackHeaderV0Size;
    if (version > 1 || box.PayloadSize != expected) return;
    // Width and height are the last 8 bytes as 16.16 values. Only the integer halves are read, so
    // 0x07800000 gives 1920.
    stream.Seek(box.End() - 8);
    const std::uint16_t width = stream.ReadU16BE();
    SkipBytes(stream, 2);
    const std::uint16_t height = stream.ReadU16BE();
    SetImageSize(width, height);
}

void TQtffMeta::SetImageSize(std::uint32_t width, std::uint32_t height) {
    const std::string* storedWidth = Values.Find("imagewidth");
    const std::string* storedHeight = Values.Find("imageheight");
    if (storedWidth != nullptr && storedHeight != nullptr) {
        const auto oldWidth = static_cast<std::int64_t>(MetaTextToInteger(*storedWidth));
        const auto oldHeight = static_cast<std::int64_t>(MetaTextToInteger(*storedHeight));
        // If either dimension is larger, both are replaced, so the largest track wins. For
        // example, 640x480 stored and then 1920x1080 replaces both; an audio track's 0x0 changes
        // nothing.
        if (width > oldWidth || height > oldHeight) {
            Values.ReplaceValue("ImageWidth", std::to_string(width));
            Values.ReplaceValue("ImageHeight", std::to_string(height));
        }
        return;
    }
    AddUnsigned(*this, "ImageWidth", width);
    AddUnsigned(*this, "ImageHeight", height);
}

void TQtffMeta::ReadMedia(TReaderStream& stream, const TBoxHeader& box) {
    // The state is cleared on entry and on exit so that one track's handler and scales never reach
    // another track's sample tables. "mdhd" must come before "hdlr" for VideoTimeScale to be set,
    // and "hdlr" before "minf" for HandlerType.
    HandlerType.clear();
    VideoTimeScale = 0;
    MediaTimeScale = 0;
    TBoxHeader child;
    while (ReadBoxHeader(stream, box.End(), child)) {
        if (child.Type == "minf")
            ReadContainer(stream, child.End());
        else if (child.Type == "hdlr")
            ReadHandler(stream, child);
        else if (child.Type == "mdhd" && child.PayloadSize >= 4)
            ReadMediaHeader(stream);
        stream.Seek(child.End());
    }
    HandlerType.clear();
    VideoTimeScale = 0;
    MediaTimeScale = 0;
}

void TQtffMeta::ReadMediaHeader(TReaderStream& stream) {
    const std::uint8_t version = stream.ReadByte();
    // Skips the three flag bytes and the creation and modification dates: 8 bytes in version 0, 16
    // in version 1.
    SkipBytes(stream, 3 + (version == 1 ? 16 : 8));
    MediaTimeScale = stream.ReadU32BE();
}

void TQtffMeta::ReadHandler(TReaderStream& stream, const TBoxHeader& box) {
    if (box.PayloadSize < 24) return;
    SkipBytes(stream, 8);
    const std::string type = ReadType(stream);
    // Only "soun" and "vide" are kept; any other handler clears HandlerType, so its sample entries
    // are ignored.
    HandlerType = type == "soun" || type == "vide" ? type : std::string();
    if (type == "vide" && MediaTimeScale != 0) VideoTimeScale = MediaTimeScale;
}

void TQtffMeta::ReadSampleDescription(TReaderStream& stream, const TBoxHeader& box) {
    if (box.PayloadSize < 8) return;
    SkipBytes(stream, 4);
    // With an entry count of zero nothing is read; otherwise only the first entry is read.
    if (stream.ReadU32BE() == 0) return;
    TBoxHeader entry;
    if (!ReadBoxHeader(stream, box.End(), entry)) return;
    if (entry.PayloadSize < 8) return;
    // Skips the 6 reserved bytes and the 2-byte data reference index.
    SkipBytes(stream, 8);
    const std::string format = TrimTrailingBlanks(entry.Type);
    if (HandlerType == "soun")
        ReadAudioEntry(stream, format, entry.End());
    else if (HandlerType == "vide")
        ReadVisualEntry(stream, format, entry.End());
}

void TQtffMeta::ReadAudioEntry(TReaderStream& stream, const std::string& format, std::int64_t end) {
    // The 20 bytes are version, revision and vendor (8, skipped), channels, sample size,
    // compression id and packet size (4, skipped), and the rate as 16.16 (its fraction is
    // skipped).
    if (end - stream.Position() < kAudioEntryMinimum) return;
    AddValue("AudioFormat", format);
    SkipBytes(stream, 8);
    AddInteger("AudioChannels", stream.ReadU16BE());
    const std::uint16_t sampleSize = stream.ReadU16BE();
    if (sampleSize != 0) AddValue("AudioSampleType", std::to_string(sampleSize) + "bit");
    SkipBytes(stream, 4);
    // The integer half of the 16.16 rate, so 0xAC440000 gives 44100.
    AddInteger("AudioSampleRate", stream.ReadU16BE());
    SkipBytes(stream, 2);
    TBoxHeader child;
    while (ReadBoxHeader(stream, end, child)) {
        if (child.Type == "esds")
            ReadDescriptor(stream, child);
        else if (child.Type == "btrt")
            ReadBitRate(stream, child);
        else if (child.Type == "wave" && depth_ < kMaxDepth) {
            ++depth_;
            // A "wave" box holds child boxes; reading it through ReadContainer lets its "esds" or
            // "btrt" reach ReadBox.
            ReadContainer(stream, child.End());
            --depth_;
        }
        stream.Seek(child.End());
    }
}

void TQtffMeta::ReadVisualEntry(TReaderStream& stream, const std::string& format, std::int64_t end) {
    if (end - stream.Position() < kVisualEntryMinimum) return;
    AddValue("CompressorID", format);
    // Skips 16 bytes of version, revision, vendor and quality, then width and height (4). The
    // resolutions follow as 16.16 values with their fractions skipped, then reserved (4) and frame
    // count (2). That is 70 bytes in all.
    SkipBytes(stream, 20);
    AddInteger("XResolution", stream.ReadU16BE());
    SkipBytes(stream, 2);
    AddInteger("YResolution", stream.ReadU16BE());
    SkipBytes(stream, 2 + 6);
    const std::uint8_t nameLength = stream.ReadByte();
    // All 31 bytes are read whatever the count, so the depth field that follows stays aligned; the
    // count then cuts the text.
    const std::string name = ReadAnsiText(stream, 31);
    if (nameLength != 0) AddValue("CompressorName", name.substr(0, nameLength));
    AddInteger("BitDepth", stream.ReadU16BE());
}

void TQtffMeta::AddBitRate(std::uint32_t maximum, std::uint32_t average) {
    // The average is preferred; the maximum is used only when the average is zero.
    AddUnsigned(*this, "AudioBitrate", average != 0 ? average : maximum);
}

void TQtffMeta::ReadDescriptor(TReaderStream& stream, const TBoxHeader& box) {
    if (box.PayloadSize <= 3) return;
    TDescriptorCursor cursor(stream.ReadAtMost(std::min(box.PayloadSize, kDescriptorPrefix)));
    std::uint8_t tag = 0;
    // Skips the 4-byte version and flags and expects ES descriptor tag 3. After its length it
    // skips the ES id and flags byte (3), expects decoder config tag 4, skips object type and
    // stream type with buffer size (5), then reads the maximum and average rates.
    if (!cursor.Skip(4) || !cursor.Byte(tag) || tag != 3) return;
    if (!cursor.SkipLength() || !cursor.Skip(3) || !cursor.Byte(tag) || tag != 4) return;
    std::uint32_t maximum = 0;
    std::uint32_t average = 0;
    if (!cursor.SkipLength() || !cursor.Skip(5) || !cursor.U32(maximum) || !cursor.U32(average)) return;
    AddBitRate(maximum, average);
}

void TQtffMeta::ReadBitRate(TReaderStream& stream, const TBoxHeader& box) {
    // Buffer size (4), then the maximum and average rates.
    if (box.PayloadSize < 12) return;
    SkipBytes(stream, 4);
    const std::uint32_t maximum = stream.ReadU32BE();
    AddBitRate(maximum, stream.ReadU32BE());
}

void TQtffMeta::ReadSampleSizes(TReaderStream& stream, const TBoxHeader& box) {
    if (box.PayloadSize < 12) return;
    SkipBytes(stream, 4);
    const std::uint64_t defaultSize = stream.ReadU32BE();
    const std::uint64_t count = stream.ReadU32BE();
    // With a constant size, for example 4096 bytes × 1000 samples give 4096000. Otherwise the
    // first 1000 sizes are summed and, for larger counts, scaled by their mean: a sum of 500000
    // with 5000 samples gives 500 × 5000 = 2500000.
    std::uint64_t total = defaultSize * count;
    if (defaultSize == 0) {
        std::uint64_t sum = 0;
        const std::uint64_t listed = std::min<std::uint64_t>(count, kMaxSizeSamples);
        for (std::uint64_t i = 0; i < listed && box.End() - stream.Position() >= 4; ++i)
            sum += stream.ReadU32BE();
        total = count > kMaxSizeSamples ? sum / kMaxSizeSamples * count : sum;
    }
    // Uses the stored Duration in seconds, so "mvhd" must have been read earlier. For example,
    // 2500000 bytes × 8 over 100 seconds gives 200000.
    const std::int32_t duration = MetaTextToInteger(Values.GetValue("duration"));
    // The cap keeps total * 8 from overflowing.
    if (total == 0 || total > std::numeric_limits<std::uint64_t>::max() / 8 || HandlerType != "soun" || duration <= 0 ||
        Values.Find("audiobitrate") != nullptr)
        return;
    AddUnsigned(*this, "AudioBitrate", DivideHalfEven(total * 8, static_cast<std::uint64_t>(duration)));
}

void TQtffMeta::ReadTimeToSample(TReaderStream& stream, const TBoxHeader& box) {
    if (HandlerType != "vide" || box.PayloadSize < 8) return;
    SkipBytes(stream, 4);
    const std::uint32_t entries = std::min(stream.ReadU32BE(), kMaxTimeEntries);
    std::uint64_t samples = 0;
    std::uint64_t ticks = 0;
    for (std::uint32_t i = 0; i < entries && box.End() - stream.Position() >= 8; ++i) {
        const std::uint64_t count = stream.ReadU32BE();
        samples += count;
        ticks += count * stream.ReadU32BE();
    }
    if (samples == 0 || ticks == 0 || VideoTimeScale == 0) return;
    // For example, 300 samples of 1001 ticks each at scale 30000 give 300 × 30000 / 300300 ≈
    // 29.97.
    const double rate = static_cast<double>(samples) * VideoTimeScale / static_cast<double>(ticks);
    if (!std::isfinite(rate) || rate < 1 || rate > 120) return;
    // Rates between 23.97 and 23.98 (such as 24000/1001) keep three decimals; others are rounded
    // to two, so 29.97002997 becomes 29.97.
    const double scale = rate > 23.97 && rate < 23.98 ? 1000 : 100;
    AddValue("FrameRate", FormatDecimals(std::round(rate * scale) / scale, 3));
}

} // namespace qorv::isomedia
