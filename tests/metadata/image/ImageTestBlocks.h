// The metadata blocks the image reader tests embed in files built in code: a small EXIF TIFF block, an IPTC
// record and an XMP packet, each with one value a test looks for in the child reader.
#pragma once

#include "support/ByteWriter.h"

#include <string>
#include <string_view>

namespace qorv::test {

// A big-endian TIFF block whose first directory holds the camera make.
inline std::string ExifBlock(std::string_view make) {
    constexpr std::uint16_t kMakeTag = 271;
    return ByteWriter().TiffHeader(ByteOrder::Big).Ifd(ByteOrder::Big, {IfdAscii(kMakeTag, make)}).Str();
}

// One IPTC dataset: the city (record 2, dataset 90).
inline std::string IptcBlock(std::string_view city) {
    return ByteWriter().Bytes({0x1C, 2, 90}).U16BE(static_cast<std::uint16_t>(city.size())).Append(city).Str();
}

// A bare xmpmeta packet with an xmp:Rating attribute.
inline std::string XmpPacket(std::string_view rating) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"" +
           std::string(rating) + "\"/></rdf:RDF></x:xmpmeta>";
}

} // namespace qorv::test
