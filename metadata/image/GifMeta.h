// GIF images: version, logical screen size and colour map flag, and for GIF 89a the number of frames, their total
// delay and an embedded XMP packet (through a TXmp child).
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>

namespace qorv::image {

class TGifMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TGifMeta";

    // Graphic control extensions read: one per frame.
    std::uint32_t GraphicControlCount = 0;
    // Sum of their delays, in hundredths of a second.
    std::uint32_t DelaySum = 0;

    void LoadFromStream(TReaderStream& stream) override;

    void ReadLogicalScreen(TReaderStream& stream);
    void ReadImageDescriptor(TReaderStream& stream);
    void ReadGraphicControl(TReaderStream& stream);
    void ReadApplicationExtension(TReaderStream& stream);
    void ReadXmpData(TReaderStream& stream);
    // Skips a colour table of 2^(sizeBits+1) RGB entries.
    static void SkipColorTable(TReaderStream& stream, std::uint8_t sizeBits);
};

} // namespace qorv::image
