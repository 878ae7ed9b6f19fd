/*
 * Tests the JFIF and JPS segment readers by writing their descriptor bytes and comparing the whole
 * Values map of each load with an expected map. Jfif and Jps write the fields in segment order,
 * and LoadValues runs a fresh reader over them and copies its values into an ordered map. Each
 * test ends with a truncated input that must raise TMetaReadError.
 */
#include "metadata/blocks/Jfif.h"
#include "metadata/blocks/Jps.h"

#include "support/ByteWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace qorv;
using namespace qorv::blocks;
using namespace qorv::test;

namespace {

// Copying into std::map sorts the keys, so the comparison ignores the order in which the reader
// stored them, and any extra key fails it.
template <class T> std::map<std::string, std::string> LoadValues(const std::string& bytes) {
    T reader;
    TMemoryReaderStream stream(bytes);
    reader.LoadFromStream(stream);
    const auto& values = reader.Values.Values();
    return {values.begin(), values.end()};
}

using ValuesJfifJps = std::map<std::string, std::string>;

struct ValuesCase {
    const char* Label;
    std::string Bytes;
    ValuesJfifJps Expected;
};

// Version major and minor, unit, two big-endian densities, then thumbnail width and height as
// single bytes: 9 bytes in all.
std::string Jfif(std::uint8_t major, std::uint8_t minor, std::uint8_t unit, std::uint16_t x, std::uint16_t y,
                 std::uint8_t width, std::uint8_t height) {
    ByteWriter w;
    w.U8(major).U8(minor).U8(unit).U16BE(x).U16BE(y).U8(width).U8(height);
    return w.Str();
}

// A JPS segment as the stream starts after the identifier's zero byte (the descriptor length's high byte).
std::string Jps(std::uint8_t separation, std::uint8_t flags, std::uint8_t layout, std::uint8_t type,
                std::string_view comment, std::uint8_t descriptorSize = 4) {
    ByteWriter w;
    // The descriptor length counts 4 field bytes. Any extra length is padded with 0xEE, which the
    // reader must skip by length, as the size-6 case checks.
    w.U8(descriptorSize)
        .U8(separation)
        .U8(flags)
        .U8(layout)
        .U8(type)
        .Fill(descriptorSize > 4 ? descriptorSize - 4u : 0u, 0xEE);
    // The comment length is 16 bits, so the 300-byte comment still fits.
    w.U16BE(static_cast<std::uint16_t>(comment.size())).Append(comment);
    return w.Str();
}

} // namespace

TEST(Jfif, DescriptorValues) {
    // Version 0 and zero densities store no keys, and unit 0 reads as "None". Unit 3 stores no
    // unit key. Minor 1 prints as "01" and minor 12 as "12".
    const ValuesCase cases[] = {
        {"version 1.01, inches, no thumbnail",
         Jfif(1, 1, 1, 300, 300, 0, 0),
         {{"jfifversion", "1.01"}, {"resolutionunit", "inches"}, {"xresolution", "300"}, {"yresolution", "300"}}},
        {"version 0 and zero densities store nothing", Jfif(0, 2, 0, 0, 0, 0, 0), {{"resolutionunit", "None"}}},
        {"two-digit minor, cm, thumbnail",
         Jfif(2, 12, 2, 72, 96, 16, 9),
         {{"jfifversion", "2.12"},
          {"resolutionunit", "cm"},
          {"xresolution", "72"},
          {"yresolution", "96"},
          {"thumbnailwidth", "16"},
          {"thumbnailheight", "9"}}},
        {"unknown unit",
         Jfif(1, 2, 3, 1, 1, 0, 0),
         {{"jfifversion", "1.02"}, {"xresolution", "1"}, {"yresolution", "1"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadValues<TJFIF>(c.Bytes), c.Expected) << c.Label;

    const std::string full = Jfif(1, 1, 1, 300, 300, 0, 0);
    // Dropping the last byte, the thumbnail height, leaves 8 of 9 bytes and must raise.
    EXPECT_THROW(LoadValues<TJFIF>(full.substr(0, full.size() - 1)), TMetaReadError);
}

TEST(Jps, DescriptorValues) {
    // Flag bit 0 halves the height and bit 1 halves the width, as flags 1, 2 and 3 show. Type 7
    // and layout 9 store no key, and an empty comment stores no jpscomment. Both flag keys appear
    // in every row.
    const ValuesCase cases[] = {
        {"stereo side by side, half height",
         Jps(0, 1, 2, 1, ""),
         {{"jpstype", "Stereo"},
          {"jpslayout", "Side By Side"},
          {"jpsheightflag", "Half height"},
          {"jpswidthflag", "Full width"}}},
        {"mono left eye with comment",
         Jps(0, 2, 1, 0, "hello"),
         {{"jpstype", "Mono"},
          {"jpslayout", "Left Eye"},
          {"jpsheightflag", "Full height"},
          {"jpswidthflag", "Half width"},
          {"jpscomment", "hello"}}},
        {"stereo anaglyph, separation and a longer descriptor",
         Jps(3, 3, 4, 1, "c", 6),
         {{"jpstype", "Stereo"},
          {"jpslayout", "Anaglyph"},
          {"jpsheightflag", "Half height"},
          {"jpswidthflag", "Half width"},
          {"jpscomment", "c"}}},
        {"unknown type and layout",
         Jps(0, 0, 9, 7, ""),
         {{"jpsheightflag", "Full height"}, {"jpswidthflag", "Full width"}}},
        {"long comment",
         Jps(0, 0, 3, 1, std::string(300, 'x')),
         {{"jpstype", "Stereo"},
          {"jpslayout", "Over Under"},
          {"jpsheightflag", "Full height"},
          {"jpswidthflag", "Full width"},
          {"jpscomment", std::string(300, 'x')}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadValues<TJPS>(c.Bytes), c.Expected) << c.Label;

    // The first 4 bytes hold the descriptor size, separation, flags and layout but not the type
    // byte, so the descriptor is cut short.
    EXPECT_THROW(LoadValues<TJPS>(Jps(0, 1, 2, 1, "").substr(0, 4)), TMetaReadError);
}
