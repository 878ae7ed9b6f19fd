// Feeds each input as a tag pattern, parsed and expanded for a photo item with metadata (date taken, camera,
// GPS position), as a New Name mask would be. A pattern whose brackets do not balance is refused with the
// parser's own error; a tag that fails gives its item a status and nothing. Anything else that escapes, a crash,
// a hang or an unbounded allocation is a finding.
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "fuzz/FuzzInput.h"
#include "platform/DateTime.h"
#include "tags/PreparedTags.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

qorv::TRenInfoList items;

// A JPEG with an EXIF block (camera, date taken, GPS position), so that metadata tags have values to work on.
std::string PhotoBytes() {
    std::string tiff = std::string("MM\0*\0\0\0\x08", 8);
    const auto u16 = [&](unsigned v) { tiff += static_cast<char>(v >> 8), tiff += static_cast<char>(v & 0xFF); };
    const auto u32 = [&](unsigned v) { u16(v >> 16), u16(v & 0xFFFF); };
    const std::string model = "Fuzz Cam\0";
    const std::string date = std::string("2021:06:30 14:05:09", 19) + '\0';
    // IFD0: Model, DateTime, GPS pointer; then the GPS directory with both positions as three rationals.
    const unsigned ifd0 = 8, ifd0Size = 2 + 3 * 12 + 4, modelAt = ifd0 + ifd0Size, dateAt = modelAt + 9,
                   gpsAt = dateAt + 20, gpsSize = 2 + 4 * 12 + 4, latAt = gpsAt + gpsSize, lonAt = latAt + 24;
    u16(3);
    u16(272), u16(2), u32(9), u32(modelAt);
    u16(306), u16(2), u32(20), u32(dateAt);
    u16(0x8825), u16(4), u32(1), u32(gpsAt);
    u32(0);
    tiff += std::string(model.data(), 9) + date;
    u16(4);
    u16(1), u16(2), u32(2), tiff += std::string("N\0\0\0", 4);
    u16(2), u16(5), u32(3), u32(latAt);
    u16(3), u16(2), u32(2), tiff += std::string("E\0\0\0", 4);
    u16(4), u16(5), u32(3), u32(lonAt);
    u32(0);
    for (const unsigned value : {48u, 51u, 30u, 2u, 17u, 40u})
        u32(value), u32(1);
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string jpeg = "\xFF\xD8\xFF\xE1";
    jpeg += static_cast<char>((payload.size() + 2) >> 8);
    jpeg += static_cast<char>((payload.size() + 2) & 0xFF);
    return jpeg + payload + std::string("\xFF\xDA\0\x02\xFF\xD9", 6);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string path = qorv::fuzz::ScratchFolder("qorv-fuzz-tags") + "/Holiday Photo 01.jpg";
    std::ofstream(path, std::ios::binary) << PhotoBytes();
    items.push_back(std::make_unique<qorv::TRenInfo>(path, true));
    qorv::TRunContext context;
    items.back()->LoadInfo(context);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view pattern(reinterpret_cast<const char*>(data), size);
    // A fresh run for every input: counters and random numbers handed out must not pile up across inputs.
    qorv::TRunContext context;
    context.RunItems = &items;
    context.RunItemCount = 1;
    context.BatchNow = qorv::EncodeDateTime({2026, 12, 13, 9, 30, 0});
    try {
        const qorv::TPreparedTags tags(pattern);
        qorv::TRenInfo& item = *items.front();
        item.SetStatus(100);
        (void)tags.Evaluate(item, 0, context);
    } catch (const qorv::EInvalidTagsException&) {
        // Unbalanced brackets: the method refuses the pattern.
    }
    return 0;
}
