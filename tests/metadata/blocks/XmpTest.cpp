/*
 * Tests the XMP reader and the extended-XMP chunk assembler by wrapping RDF descriptions in
 * packets and checking the keys GetValue returns. XmpMeta, Description and Packet nest the text
 * layers, Utf16Packet re-encodes them, and LoadXmp or LoadInto run LoadFromStream over memory. The
 * cases cover key naming, conversion of EXIF rationals, enumerations and the Flash structure, size
 * limits, recognised beginnings, XML errors, merging a second packet and reading another
 * document's RDF node. ChunkXmp and Assemble drive the extended assembler, and a final test
 * compares against exiftool when it is installed.
 */
#include "metadata/blocks/Xmp.h"

#include "metadata/blocks/ExifTagNames.h"
#include "platform/FileDigest.h"
#include "support/ByteWriter.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace qorv;
using namespace qorv::blocks;
using namespace qorv::test;

namespace {

// A begin marker with a UTF-8 byte-order mark inside its quotes. One case uses it without
// kPacketStop to show the end marker is needed.
constexpr std::string_view kPacketStart = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
constexpr std::string_view kPacketStop = "\n<?xpacket end=\"w\"?>";

// Declares the rdf prefix on the RDF element, so descriptions may use it without declaring it.
std::string XmpMeta(std::string_view description) {
    return std::string("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                       " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n") +
           std::string(description) + "\n </rdf:RDF>\n</x:xmpmeta>";
}

std::string Packet(std::string_view description) {
    return std::string(kPacketStart) + XmpMeta(description) + std::string(kPacketStop);
}

// Declares dc, xmp, exif and tiff on the description itself, so property snippets need no
// declarations. Attributes go inside the start tag and properties between the tags. The empty
// rdf:about adds no About key.
std::string Description(std::string_view attributes, std::string_view properties) {
    return "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
           " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\""
           " xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" " +
           std::string(attributes) + ">" + std::string(properties) + "</rdf:Description>";
}

// Takes the base TMetaData, so both TXmp and TXmpExtended load through this one helper.
void LoadInto(TMetaData& reader, const std::string& bytes) {
    TMemoryReaderStream stream(bytes);
    reader.LoadFromStream(stream);
}

std::unique_ptr<TXmp> LoadXmp(const std::string& bytes) {
    auto xmp = std::make_unique<TXmp>();
    LoadInto(*xmp, bytes);
    return xmp;
}

// Each byte becomes one 16-bit unit with a zero high byte, placed first for big-endian and second
// for little-endian, so only ASCII text encodes correctly.
std::string Utf16Xmp(std::string_view ascii, bool bigEndian) {
    std::string text;
    for (const char c : ascii) {
        if (bigEndian) text += '\0';
        text += c;
        if (!bigEndian) text += '\0';
    }
    return text;
}

// A UTF-16 packet: the begin marker's quote is followed by the byte-order mark U+FEFF in the packet's order.
std::string Utf16Packet(std::string_view description, bool bigEndian) {
    // The mark's bytes are added directly because they are not a widened ASCII byte.
    return Utf16Xmp("<?xpacket begin=\"", bigEndian) + (bigEndian ? "\xFE\xFF" : "\xFF\xFE") +
           Utf16Xmp("\" id=\"x\"?>" + XmpMeta(description) + std::string(kPacketStop), bigEndian);
}

struct ValueCaseXmp {
    const char* Label;
    std::string Properties;
    const char* Key;
    const char* Expected;
};

} // namespace

// A key is the local name with its first letter capitalised; hyphens and underscores drop out and
// capitalise the next letter, so my-odd_name becomes MyOddName. List items, every Alt language and
// a structure's field texts join with ", ". An empty element's attributes become keys with the
// element name in front, such as FlashFired. When two namespaces give one key, the first one read
// is kept.
TEST(Xmp, PropertiesBecomeKeysWithTheirJoinedValues) {
    const ValueCaseXmp cases[] = {
        {"simple element", "<xmp:CreateDate>2024-01-31T10:00:00</xmp:CreateDate>", "CreateDate", "2024-01-31T10:00:00"},
        {"sequence joined", "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>",
         "Creator", "Ann, Bob"},
        {"every language of an alternative",
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Sea</rdf:li>"
         "<rdf:li xml:lang=\"de-DE\">Meer</rdf:li></rdf:Alt></dc:title>",
         "Title", "Sea, Meer"},
        {"bag", "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li><rdf:li>c</rdf:li></rdf:Bag></dc:subject>",
         "Subject", "a, b, c"},
        {"structure gives its fields' texts",
         "<xmp:Thumb><rdf:Description><xmp:Width>8</xmp:Width><xmp:Height>6</xmp:Height></rdf:Description>"
         "</xmp:Thumb>",
         "Thumb", "8, 6"},
        {"empty element's attributes", "<exif:Flash exif:Fired=\"True\" exif:Return=\"0\"/>", "FlashFired", "True"},
        {"empty element, second attribute", "<exif:Flash exif:Fired=\"True\" exif:Return=\"0\"/>", "FlashReturn", "0"},
        {"first of two namespaces wins", "<tiff:Make>First</tiff:Make><exif:Make>Second</exif:Make>", "Make", "First"},
        {"hyphen and underscore names", "<xmp:my-odd_name>v</xmp:my-odd_name>", "MyOddName", "v"},
        {"CDATA text", "<dc:format><![CDATA[image/jpeg]]></dc:format>", "Format", "image/jpeg"},
    };
    for (const ValueCaseXmp& c : cases)
        EXPECT_EQ(LoadXmp(Packet(Description("", c.Properties)))->GetValue(c.Key), c.Expected) << c.Label;
}

// XMP writes EXIF's rationals (GPS ones included) as fractions; they read as the EXIF values of the same photo do, the
// exposure time as a fraction up to a quarter second. Other fractions, and these names' other texts, stay as written.
TEST(Xmp, ExifRationalsReadAsExifWritesThem) {
    // 10/2500 reduces to 1/250 and stays a fraction, while 3/10 is 0.3, above a quarter second, so
    // it becomes a decimal. 494/32 is 15.4375, shown as 15.44. ShutterSpeedValue 7966/1000 is 2 to
    // the 7.966, about 250, so 1/250. ApertureValue 4.97 gives 2 to the 2.485, about 5.6. A zero
    // or non-numeric denominator, a leading space, dc:title, or the enumerated ExposureProgram
    // keeps the text.
    const struct {
        const char* Property;
        const char* Text;
        const char* Expected;
    } rows[] = {
        {"exif:ExposureTime", "10/1", "10"},
        {"exif:ExposureTime", "3/10", "0.3"},
        {"exif:ExposureTime", "1/250", "1/250"},
        {"exif:ExposureTime", "10/2500", "1/250"},
        {"exif:ExposureTime", "1/4", "1/4"},
        {"exif:FNumber", "8/1", "8"},
        {"exif:FNumber", "28/10", "2.8"},
        {"exif:FocalLength", "100/10", "10"},
        {"exif:FocalLength", "494/32", "15.44"},
        {"exif:ExposureBiasValue", "-1/3", "-0.33"},
        {"exif:ShutterSpeedValue", "7966/1000", "1/250"},
        {"exif:ApertureValue", "497/100", "5.6"},
        {"tiff:XResolution", "3000000/10000", "300"},
        // The GPS ones too: the position's altitude is in metres whichever block it came from.
        {"exif:GPSAltitude", "358/10", "35.8"},
        {"exif:GPSAltitude", "1663/10", "166.3"},
        {"exif:GPSImgDirection", "27000/100", "270"},
        {"exif:GPSAltitudeRef", "1", "1"},
        {"exif:FNumber", "2.8", "2.8"},
        {"exif:FNumber", "8/0", "8/0"},
        {"exif:FNumber", "8/x", "8/x"},
        {"exif:FNumber", " 8/1", " 8/1"},
        {"dc:title", "10/1", "10/1"},
        {"exif:ExposureProgram", "1/2", "1/2"},
    };
    for (const auto& row : rows) {
        // The key is what follows the colon: exif:FNumber gives FNumber.
        const std::string key = std::string(row.Property).substr(std::string(row.Property).find(':') + 1);
        const std::string element = std::string("<") + row.Property + ">" + row.Text + "</" + row.Property + ">";
        // Each row is checked as an element and again as a description attribute, so both paths
        // must convert alike.
        EXPECT_EQ(LoadXmp(Packet(Description("", element)))->GetValue(key), row.Expected) << element;
        const std::string attribute = std::string(row.Property) + "=\"" + row.Text + "\"";
        EXPECT_EQ(LoadXmp(Packet(Description(attribute, "")))->GetValue(key), row.Expected) << attribute;
    }
}

// Editors copy EXIF's enumerated fields into XMP as their numbers; XMP answers first, so they read as the EXIF
// field does: its text, or nothing for a number outside its list. Only the EXIF and TIFF schemas (by namespace,
// whatever the prefix) copy EXIF fields.
TEST(Xmp, EnumeratedExifFieldsReadAsExifWritesThem) {
    // The loop counter is 32-bit because a 16-bit counter could never pass 0xFFFF and the loop
    // would not end. The expected text comes from ExifValueText, so XMP must match EXIF exactly,
    // including the empty text for numbers outside a list.
    for (std::uint32_t tag = 0; tag <= 0xFFFF; ++tag) {
        if (!IsEnumeratedExifTag(static_cast<std::uint16_t>(tag))) continue;
        const std::string name(ExifTagName(TExifTable::Main, static_cast<std::uint16_t>(tag)));
        for (const std::uint32_t number : {0u, 1u, 2u, 3u, 6u, 255u, 65535u}) {
            const std::string element = "<exif:" + name + ">" + std::to_string(number) + "</exif:" + name + ">";
            EXPECT_EQ(LoadXmp(Packet(Description("", element)))->GetValue(name),
                      ExifValueText(static_cast<std::uint16_t>(tag), number))
                << element;
        }
    }
    const std::string otherPrefix = " xmlns:e=\"http://ns.adobe.com/exif/1.0/\"";
    const std::string cameraRaw = " xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\"";
    // The row with no properties gets an Orientation attribute of 8 instead, which reads as Rotate
    // 270 CW. A textual or signed value stays as written. An e prefix bound to the EXIF namespace
    // still converts, while another schema's Contrast or an undeclared u prefix keeps 1.
    const ValueCaseXmp cases[] = {
        {"element", "<tiff:Orientation>6</tiff:Orientation>", "Orientation", "Rotate 90 CW"},
        {"description attribute", "", "Orientation", "Rotate 270 CW"},
        {"number outside the list", "<tiff:Orientation>9</tiff:Orientation>", "Orientation", ""},
        {"text kept as written", "<exif:MeteringMode>Spot</exif:MeteringMode>", "MeteringMode", "Spot"},
        {"signed number kept", "<exif:MeteringMode>+5</exif:MeteringMode>", "MeteringMode", "+5"},
        {"other prefix, same namespace", "<e:MeteringMode" + otherPrefix + ">5</e:MeteringMode>", "MeteringMode",
         "Multi-segment"},
        {"another schema's field of the same name", "<crs:Contrast" + cameraRaw + ">1</crs:Contrast>", "Contrast", "1"},
        {"undeclared prefix", "<u:Contrast>1</u:Contrast>", "Contrast", "1"},
    };
    for (const ValueCaseXmp& c : cases) {
        // Only the row with empty Properties gets the attribute.
        const std::string attributes = c.Properties.empty() ? "tiff:Orientation=\"8\"" : "";
        EXPECT_EQ(LoadXmp(Packet(Description(attributes, c.Properties)))->GetValue(c.Key), c.Expected) << c.Label;
    }
}

// The Flash structure, in each form XMP allows, reads as the EXIF Flash value its fields make up: Fired, Return,
// Mode, Function and RedEyeMode, missing ones 0. A structure that makes up no value keeps the texts as read.
TEST(Xmp, FlashStructureReadsAsTheExifFlashValue) {
    // The fields pack as in the EXIF Flash value: Fired in bit 0, Return in bits 1-2, Mode in bits
    // 3-4, Function in bit 5 and RedEyeMode in bit 6. The first row gives 1 + 3*2 + 3*8 = 31, and
    // the plain 25 is 1 + 3*8. Return 1 alone gives 2, which is outside the list, so the text is
    // empty.
    const struct {
        const char* Label;
        std::string Property;
        const char* Expected;
    } rows[] = {
        {"resource fields, as exiftool writes them",
         "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired>True</exif:Fired><exif:Function>False</exif:Function>"
         "<exif:Mode>3</exif:Mode><exif:RedEyeMode>False</exif:RedEyeMode><exif:Return>3</exif:Return></exif:Flash>",
         "Auto, Fired, Return detected"},
        {"empty element with attributes",
         "<exif:Flash exif:Fired=\"False\" exif:Return=\"0\" exif:Mode=\"2\" exif:Function=\"False\""
         " exif:RedEyeMode=\"False\"/>",
         "Off, Did not fire"},
        {"inner description",
         "<exif:Flash><rdf:Description><exif:Fired>true</exif:Fired><exif:RedEyeMode>True</exif:RedEyeMode>"
         "</rdf:Description></exif:Flash>",
         "Fired, Red-eye reduction"},
        {"inner description's attributes", "<exif:Flash><rdf:Description exif:Function=\"True\"/></exif:Flash>",
         "No flash function"},
        {"a plain number", "<exif:Flash>25</exif:Flash>", "Auto, Fired"},
        {"a value outside the list", "<exif:Flash exif:Return=\"1\"/>", ""},
        {"a field of another kind", "<exif:Flash exif:Fired=\"yes\" exif:Mode=\"2\"/>", ""},
        {"a mode out of range",
         "<exif:Flash rdf:parseType=\"Resource\"><exif:Mode>4</exif:Mode>"
         "<exif:Fired>False</exif:Fired></exif:Flash>",
         "False"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LoadXmp(Packet(Description("", row.Property)))->GetValue("Flash"), row.Expected) << row.Label;
    // The second row is loaded again to show that the Flash conversion leaves its field keys, such
    // as FlashMode, in place.
    const auto attributes = LoadXmp(Packet(Description("", rows[1].Property)));
    EXPECT_EQ(attributes->GetValue("FlashMode"), "2") << "the fields are kept as well";
}

// 16 << 20 is 16777216 bytes. The packet is padded with spaces to exactly that size and to one
// byte more; only the larger is refused, and it stores no values.
TEST(Xmp, PacketsUpTo16MiBAreReadAndLargerOnesRefused) {
    const std::string packet = Packet(Description("xmp:Rating=\"5\"", ""));
    for (const std::size_t size : {std::size_t{16} << 20, (std::size_t{16} << 20) + 1}) {
        TXmp xmp;
        const std::string bytes = packet + std::string(size - packet.size(), ' ');
        // ErrorOf gives the exception's text, or "(no error)" when nothing is thrown.
        const std::string error = ErrorOf([&] { LoadInto(xmp, bytes); });
        EXPECT_EQ(xmp.GetValue("Rating"), size == 16u << 20 ? "5" : "") << size;
        EXPECT_EQ(error, size == 16u << 20 ? "(no error)" : "Byte count 16777217 exceeds the limit of 16777216");
    }
}

// Namespace declarations such as xmlns:dc and an empty rdf:about add no keys, so only the three
// properties count. A non-empty about does become About.
TEST(Xmp, DescriptionAttributesAreKeysExceptNamespaceDeclarations) {
    const auto xmp = LoadXmp(
        Packet(Description("xmp:Rating=\"5\" exif:ExposureTime=\"1/250\"", "<dc:format>image/jpeg</dc:format>")));
    EXPECT_EQ(xmp->GetValue("Rating"), "5");
    EXPECT_EQ(xmp->GetValue("ExposureTime"), "1/250");
    EXPECT_EQ(xmp->GetValue("Format"), "image/jpeg");
    EXPECT_EQ(xmp->Values.Find("About"), nullptr);
    EXPECT_EQ(xmp->Values.Find("Dc"), nullptr);
    EXPECT_EQ(xmp->Values.Count(), 3u);

    const auto about = LoadXmp(
        Packet("<rdf:Description rdf:about=\"uuid:1\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"2\"/>"));
    EXPECT_EQ(about->GetValue("About"), "uuid:1");
    EXPECT_EQ(about->GetValue("Rating"), "2");
}

// A packet is read only when a begin marker or xmpmeta element sits at the first byte, optionally
// after a UTF-8 byte-order mark. A declaration or a space in front, or a begin marker with no end
// marker, reads nothing. UTF-16 is read in either byte order, but a four-byte mark after the begin
// quote is not.
TEST(Xmp, OnlyPacketsWithARecognisedBeginningAreRead) {
    const std::string description = Description("xmp:Rating=\"5\"", "");
    struct {
        const char* Label;
        std::string Bytes;
        const char* Rating;
    } const cases[] = {
        {"wrapped packet", Packet(description), "5"},
        {"bare xmpmeta", XmpMeta(description), "5"},
        {"bare xmpmeta with a byte-order mark", "\xEF\xBB\xBF" + XmpMeta(description), "5"},
        {"XML declaration first", "<?xml version=\"1.0\"?>" + XmpMeta(description), ""},
        {"white space first", " " + XmpMeta(description), ""},
        {"begin marker without end marker", std::string(kPacketStart) + XmpMeta(description), ""},
        {"little-endian UTF-16", Utf16Packet(description, false), "5"},
        {"big-endian UTF-16", Utf16Packet(description, true), "5"},
        {"UTF-32 is not read", Utf16Xmp("<?xpacket begin=\"", false) + std::string("\0\0\xFE\xFF", 4), ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadXmp(c.Bytes)->GetValue("Rating"), c.Rating) << c.Label;
}

// The message joins a fixed prefix with the XML parser's own description of the failure.
TEST(Xmp, MalformedXmlRaisesTheReadErrorWithTheParsersDescription) {
    EXPECT_EQ(ErrorOf([] { LoadXmp(Packet("<rdf:Description><xmp:Rating>5</xmp:Label></rdf:Description>")); }),
              "XMP packet is not well-formed XML: Start-end tags mismatch");
}

// A second load into the same reader merges: Rating keeps the first packet's 5, and only the new
// Label is added.
TEST(Xmp, ASecondPacketAddsOnlyNewKeys) {
    TXmp xmp;
    LoadInto(xmp, Packet(Description("xmp:Rating=\"5\"", "")));
    LoadInto(xmp, Packet(Description("xmp:Rating=\"1\" xmp:Label=\"Red\"", "")));
    EXPECT_EQ(xmp.GetValue("Rating"), "5");
    EXPECT_EQ(xmp.GetValue("Label"), "Red");
}

// ReadRdfNode takes an RDF element from any parsed document. The cc:Work node with rdf:about is
// read as a description, while the title inside rdf:Other is not.
TEST(Xmp, RdfNodeOfAnotherDocumentIsRead) {
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata>"
                            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                            "xmlns:cc=\"http://creativecommons.org/ns#\" "
                            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                            "<cc:Work rdf:about=\"\"><dc:format>image/svg+xml</dc:format></cc:Work>"
                            "<rdf:Other><dc:title>ignored</dc:title></rdf:Other>"
                            "</rdf:RDF></metadata></svg>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(svg.c_str()));
    TXmp xmp;
    xmp.ReadRdfNode(document.child("svg").child("metadata").child("rdf:RDF"));
    EXPECT_EQ(xmp.GetValue("Format"), "image/svg+xml");
    EXPECT_EQ(xmp.GetValue("Title"), "");
}

namespace {

// A chunk as the stream sees it: the hex digest of the whole packet, its full length and this
// chunk's offset as big-endian 32-bit values, then the chunk's bytes.
std::string ChunkXmp(std::string_view digest, std::uint32_t fullLength, std::uint32_t offset, std::string_view data) {
    ByteWriter w;
    w.Append(digest).U32BE(fullLength).U32BE(offset).Append(data);
    return w.Str();
}

// Every chunk is loaded into one TXmpExtended before Assemble, so chunks may arrive in any order;
// Assemble then joins them and reads the result.
std::unique_ptr<TXmpExtended> Assemble(const std::vector<std::string>& chunks) {
    auto extended = std::make_unique<TXmpExtended>();
    for (const std::string& chunk : chunks)
        LoadInto(*extended, chunk);
    extended->Assemble();
    return extended;
}

struct ExtendedPacket {
    std::string Text = XmpMeta(Description("xmp:Rating=\"4\"", "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li>"
                                                               "<rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>"));
    // The MD5 hex digest of the whole text, which each chunk must carry to count.
    std::string Digest = DigestHex(Text, TDigestAlgorithm::MD5, true);
    std::uint32_t Length = static_cast<std::uint32_t>(Text.size());

    // The packet in three chunks of about a third each.
    std::string Part(std::size_t index) const {
        // Rounds up so three parts cover every byte: a 301-byte text gives 101, 101 and 99,
        // because substr stops at the end.
        const std::size_t third = (Text.size() + 2) / 3;
        return ChunkXmp(Digest, Length, static_cast<std::uint32_t>(index * third),
                        std::string_view(Text).substr(index * third, third));
    }
};

} // namespace

TEST(XmpExtended, ChunksInAnyOrderAssembleThePacket) {
    const ExtendedPacket packet;
    const auto inOrder = Assemble({packet.Part(0), packet.Part(1), packet.Part(2)});
    const auto shuffled = Assemble({packet.Part(2), packet.Part(0), packet.Part(1)});
    EXPECT_EQ(inOrder->GetValue("Rating"), "4");
    EXPECT_EQ(inOrder->GetValue("Creator"), "Ann, Bob");
    EXPECT_EQ(shuffled->Values.Values(), inOrder->Values.Values());

    // A single whole chunk with a lower-case digest still assembles, so digest matching ignores
    // case.
    std::string lowerDigest = packet.Digest;
    for (char& c : lowerDigest)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string whole = ChunkXmp(lowerDigest, packet.Length, 0, packet.Text);
    EXPECT_EQ(Assemble({whole})->GetValue("Rating"), "4");
}

TEST(XmpExtended, WrongDigestOrMissingChunkAddsNothing) {
    const ExtendedPacket packet;
    std::string wrongDigest = packet.Digest;
    // Only the first character changes, and it stays a hex digit. A wrong digest, a missing middle
    // chunk or no chunks at all each leave the values empty.
    wrongDigest[0] = wrongDigest[0] == '0' ? '1' : '0';
    EXPECT_EQ(Assemble({ChunkXmp(wrongDigest, packet.Length, 0, packet.Text)})->Values.Count(), 0u);
    EXPECT_EQ(Assemble({packet.Part(0), packet.Part(2)})->Values.Count(), 0u);
    EXPECT_EQ(Assemble({})->Values.Count(), 0u);
}

TEST(XmpExtended, ChunksThatDoNotFitTheAnnouncedPacketAreDropped) {
    const ExtendedPacket packet;
    const std::vector<std::string> strays = {
        ChunkXmp(packet.Digest, packet.Length, packet.Length - 10, std::string(11, '<')), // runs past the end
        ChunkXmp(packet.Digest, packet.Length, 0xFFFFFFF0u, std::string(0x20, '<')),      // offset wraps around
        ChunkXmp(packet.Digest, packet.Length + 1, 0, std::string(5, '<')),               // another full length
        ChunkXmp(packet.Digest, 0xFFFFFFFFu, 0, "<"),                                     // beyond the cap
    };
    // The strays share the good digest and sit between the good parts. The expected creators show
    // those parts survive them; in 32-bit arithmetic the wrapping stray's 0xFFFFFFF0 + 0x20 comes
    // to 0x10.
    std::vector<std::string> chunks = {packet.Part(1)};
    chunks.insert(chunks.end(), strays.begin(), strays.end());
    chunks.push_back(packet.Part(0));
    chunks.push_back(packet.Part(2));
    EXPECT_EQ(Assemble(chunks)->GetValue("Creator"), "Ann, Bob");

    TXmpExtended extended;
    // 20 characters are fewer than the digest plus the two 32-bit fields, so the chunk's own
    // header is cut short and raises.
    EXPECT_THROW(LoadInto(extended, packet.Digest.substr(0, 20)), TMetaReadError);
}

namespace {

// Collects all of a shell command's standard output, or returns an empty string if the pipe cannot
// be opened; the status from pclose is not checked.
std::string CommandOutputXmp(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t count = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

} // namespace

TEST(Xmp, SidecarWrittenByExifToolGivesTheSameValues) {
    // The test is skipped, not failed, when exiftool cannot be run.
    if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool is missing";
    const TempDir dir;
    const std::string path = dir / "side.xmp";
    // Writes a sidecar into the temporary directory with two creators, a title, a rating and a
    // UTF-8 city.
    const std::string write = "exiftool -q -o '" + path +
                              "' '-XMP-dc:Creator=Ann' '-XMP-dc:Creator=Bob' '-XMP-dc:Title=Sea view' "
                              "'-XMP-xmp:Rating=3' '-XMP-photoshop:City=Z\xC3\xBCrich'";
    ASSERT_EQ(std::system(write.c_str()), 0);
    // -j prints a JSON array with one object per file, and -n gives numeric values, so Rating
    // parses as an int.
    const auto oracle = nlohmann::json::parse(CommandOutputXmp("exiftool -j -n '" + path + "'")).at(0);

    TXmp xmp;
    xmp.LoadFromFile(path);
    // The reader joins the two creators with ", ", while the tool lists them as an array.
    EXPECT_EQ(xmp.GetValue("Creator"),
              oracle.at("Creator").at(0).get<std::string>() + ", " + oracle.at("Creator").at(1).get<std::string>());
    EXPECT_EQ(xmp.GetValue("Title"), oracle.at("Title").get<std::string>());
    EXPECT_EQ(xmp.GetValue("Rating"), std::to_string(oracle.at("Rating").get<int>()));
    EXPECT_EQ(xmp.GetValue("City"), oracle.at("City").get<std::string>());
}
