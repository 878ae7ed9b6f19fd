/*
 * Turns the constant lists below into lookup tables, built once on first use and then only read: a
 * tag-number-to-name map for each directory kind (main, GPS, maker note), a number-to-text map for
 * each enumerated tag, and a lower-case-name-to-tag map for the enumerated main tags. Every public
 * function reaches the tables through Tables(), so no call order is needed. The name map for a
 * directory kind is chosen by the numeric value of TExifTable, so the order of Names in the
 * constructor must stay Main, GPS, maker note. Names and texts are string_views into string
 * literals, so the views handed out stay valid for the whole program.
 */
#include "metadata/blocks/ExifTagNames.h"

#include "platform/Unicode.h"

#include <initializer_list>
#include <iterator>
#include <string>
#include <unordered_map>

namespace qorv::blocks {

namespace {

// One row of a name list. The same tag number can mean different things in different tables, so
// each table has its own list.
struct TTagName {
    std::uint16_t Tag;
    std::string_view Name;
};

// Image directories and the EXIF sub-directory, under the tag names of TIFF 6.0 and EXIF 3.0. Strip and tile
// layout, colour calibration and the pointer tags the parser follows are left out on purpose: they are never
// values.
constexpr TTagName kMainNames[] = {
    {256, "ImageWidth"},
    {257, "ImageLength"},
    {258, "BitsPerSample"},
    {259, "Compression"},
    {262, "PhotometricInterpretation"},
    {274, "Orientation"},
    {277, "SamplesPerPixel"},
    {282, "XResolution"},
    {283, "YResolution"},
    {284, "PlanarConfiguration"},
    {296, "ResolutionUnit"},
    {530, "YCbCrSubSampling"},
    {531, "YCbCrPositioning"},
    {270, "ImageDescription"},
    {271, "Make"},
    {272, "Model"},
    {305, "Software"},
    {306, "DateTime"},
    {315, "Artist"},
    {33432, "Copyright"},
    {36864, "ExifVersion"},
    {40960, "FlashpixVersion"},
    {40961, "ColorSpace"},
    {42240, "Gamma"},
    {37122, "CompressedBitsPerPixel"},
    {40962, "PixelXDimension"},
    {40963, "PixelYDimension"},
    {37510, "UserComment"},
    {40964, "RelatedSoundFile"},
    {36867, "DateTimeOriginal"},
    {36868, "DateTimeDigitized"},
    {36880, "OffsetTime"},
    {36881, "OffsetTimeOriginal"},
    {36882, "OffsetTimeDigitized"},
    {37520, "SubSecTime"},
    {37521, "SubSecTimeOriginal"},
    {37522, "SubSecTimeDigitized"},
    {37888, "Temperature"},
    {37889, "Humidity"},
    {37890, "Pressure"},
    {37891, "WaterDepth"},
    {37892, "Acceleration"},
    {37893, "CameraElevationAngle"},
    {42016, "ImageUniqueID"},
    {42032, "CameraOwnerName"},
    {42033, "BodySerialNumber"},
    {42034, "LensSpecification"},
    {42035, "LensMake"},
    {42036, "LensModel"},
    {42037, "LensSerialNumber"},
    {42038, "ImageTitle"},
    {42039, "Photographer"},
    {42040, "ImageEditor"},
    {42041, "CameraFirmware"},
    {42042, "RAWDevelopingSoftware"},
    {42043, "ImageEditingSoftware"},
    {42044, "MetadataEditingSoftware"},
    {33434, "ExposureTime"},
    {33437, "FNumber"},
    {34850, "ExposureProgram"},
    {34852, "SpectralSensitivity"},
    {34855, "PhotographicSensitivity"},
    {34856, "OECF"},
    {34864, "SensitivityType"},
    {34865, "StandardOutputSensitivity"},
    {34866, "RecommendedExposureIndex"},
    {34867, "ISOSpeed"},
    {34868, "ISOSpeedLatitudeyyy"},
    {34869, "ISOSpeedLatitudezzz"},
    {37377, "ShutterSpeedValue"},
    {37378, "ApertureValue"},
    {37379, "BrightnessValue"},
    {37380, "ExposureBiasValue"},
    {37381, "MaxApertureValue"},
    {37382, "SubjectDistance"},
    {37383, "MeteringMode"},
    {37384, "LightSource"},
    {37385, "Flash"},
    {37386, "FocalLength"},
    {37396, "SubjectArea"},
    {41483, "FlashEnergy"},
    {41484, "SpatialFrequencyResponse"},
    {41486, "FocalPlaneXResolution"},
    {41487, "FocalPlaneYResolution"},
    {41488, "FocalPlaneResolutionUnit"},
    {41492, "SubjectLocation"},
    {41493, "ExposureIndex"},
    {41495, "SensingMethod"},
    {41728, "FileSource"},
    {41985, "CustomRendered"},
    {41986, "ExposureMode"},
    {41987, "WhiteBalance"},
    {41988, "DigitalZoomRatio"},
    {41989, "FocalLengthIn35mmFilm"},
    {41990, "SceneCaptureType"},
    {41991, "GainControl"},
    {41992, "Contrast"},
    {41993, "Saturation"},
    {41994, "Sharpness"},
    {41995, "DeviceSettingDescription"},
    {41996, "SubjectDistanceRange"},
    {42080, "CompositeImage"},
    {42081, "SourceImageNumberOfCompositeImage"},
    {42082, "SourceExposureTimesOfCompositeImage"},
};

// GPS tags are numbered 0 to 31 without gaps, so the name is the tag's index.
constexpr std::string_view kGpsNames[] = {
    "GPSVersionID",       "GPSLatitudeRef",
    "GPSLatitude",        "GPSLongitudeRef",
    "GPSLongitude",       "GPSAltitudeRef",
    "GPSAltitude",        "GPSTimeStamp",
    "GPSSatellites",      "GPSStatus",
    "GPSMeasureMode",     "GPSDOP",
    "GPSSpeedRef",        "GPSSpeed",
    "GPSTrackRef",        "GPSTrack",
    "GPSImgDirectionRef", "GPSImgDirection",
    "GPSMapDatum",        "GPSDestLatitudeRef",
    "GPSDestLatitude",    "GPSDestLongitudeRef",
    "GPSDestLongitude",   "GPSDestBearingRef",
    "GPSDestBearing",     "GPSDestDistanceRef",
    "GPSDestDistance",    "GPSProcessingMethod",
    "GPSAreaInformation", "GPSDateStamp",
    "GPSDifferential",    "GPSHPositioningError",
};

// The Nikon maker note's own directory. Several names repeat main-table names; the maker note is a child
// reader, so the EXIF value of such a name is found first.
constexpr TTagName kMakerNoteNames[] = {
    {3, "ColorMode"},           {4, "Quality"},
    {5, "WhiteBalance"},        {6, "Sharpness"},
    {7, "FocusMode"},           {8, "FlashSetting"},
    {9, "FlashType"},           {15, "ISOSelection"},
    {26, "ImageProcessing"},    {55, "MechanicalShutterCount"},
    {128, "ImageAdjustment"},   {129, "ToneComp"},
    {130, "AuxiliaryLens"},     {133, "ManualFocusDistance"},
    {134, "DigitalZoom"},       {141, "ColorHue"},
    {143, "SceneMode"},         {144, "LightSource"},
    {149, "NoiseReduction"},    {156, "SceneAssist"},
    {162, "ImageDataSize"},     {165, "ImageCount"},
    {166, "DeletedImageCount"}, {167, "ShutterCount"},
    {169, "ImageOptimization"}, {170, "Saturation"},
    {171, "VariProgram"},       {172, "ImageStabilization"},
    {173, "AFResponse"},        {179, "ToningEffect"},
};

using TNameMap = std::unordered_map<std::uint16_t, std::string_view>;
using TTextMap = std::unordered_map<std::uint32_t, std::string_view>;

// One number and its text. Number is 32 bits wide to match the number type ExifValueText is given.
struct TValueText {
    std::uint32_t Number;
    std::string_view Text;
};
// Tags that share one list of texts, so a list is written once. For example, 296 and 41488 both
// use the resolution units, and 41992 to 41994 all use Normal, Low and High.
struct TEnumeration {
    std::initializer_list<std::uint16_t> Tags;
    std::initializer_list<TValueText> Texts;
};

// Texts of enumerated tags; the lists are read once, into the tables below.
void AddEnumerations(std::unordered_map<std::uint16_t, TTextMap>& texts) {
    // A local array that is built on each call; the TExifTables constructor is its only caller,
    // and that runs once.
    const TEnumeration enumerations[] = {
        {{259}, {{1, "uncompressed"}, {6, "JPEG"}}},
        {{274},
         {{1, "Horizontal (normal)"},
          {2, "Mirror horizontal"},
          {3, "Rotate 180"},
          {4, "Mirror vertical"},
          {5, "Mirror horizontal and rotate 270 CW"},
          {6, "Rotate 90 CW"},
          {7, "Mirror horizontal and rotate 90 CW"},
          {8, "Rotate 270 CW"}}},
        {{296, 41488}, {{1, "None"}, {2, "inches"}, {3, "cm"}, {4, "mm"}, {5, "um"}}},
        {{34850},
         {{0, "Not Defined"},
          {1, "Manual"},
          {2, "Program AE"},
          {3, "Aperture-priority AE"},
          {4, "Shutter speed priority AE"},
          {5, "Creative (Slow speed)"},
          {6, "Action (High speed)"},
          {7, "Portrait"},
          {8, "Landscape"},
          {9, "Bulb"}}},
        {{34864},
         {{0, "Unknown"},
          {1, "Standard Output Sensitivity"},
          {2, "Recommended Exposure Index"},
          {3, "ISO Speed"},
          {4, "Standard Output Sensitivity and Recommended Exposure Index"},
          {5, "Standard Output Sensitivity and ISO Speed"},
          {6, "Recommended Exposure Index and ISO Speed"},
          {7, "Standard Output Sensitivity, Recommended Exposure Index and ISO Speed"}}},
        {{37383},
         {{0, "Unknown"},
          {1, "Average"},
          {2, "Center-weighted average"},
          {3, "Spot"},
          {4, "Multi-spot"},
          {5, "Multi-segment"},
          {6, "Partial"},
          {255, "Other"}}},
        {{37384},
         {{0, "Unknown"},
          {1, "Daylight"},
          {2, "Fluorescent"},
          {3, "Tungsten (Incandescent)"},
          {4, "Flash"},
          {9, "Fine Weather"},
          {10, "Cloudy"},
          {11, "Shade"},
          {12, "Daylight Fluorescent"},
          {13, "Day White Fluorescent"},
          {14, "Cool White Fluorescent"},
          {15, "White Fluorescent"},
          {16, "Warm White Fluorescent"},
          {17, "Standard Light A"},
          {18, "Standard Light B"},
          {19, "Standard Light C"},
          {20, "D55"},
          {21, "D65"},
          {22, "D75"},
          {23, "D50"},
          {24, "ISO Studio Tungsten"},
          {255, "Other"}}},
        {{37385},
         {{0, "No Flash"},
          {1, "Fired"},
          {5, "Fired, Return not detected"},
          {7, "Fired, Return detected"},
          {8, "On, Did not fire"},
          {9, "On, Fired"},
          {13, "On, Return not detected"},
          {15, "On, Return detected"},
          {16, "Off, Did not fire"},
          {20, "Off, Did not fire, Return not detected"},
          {24, "Auto, Did not fire"},
          {25, "Auto, Fired"},
          {29, "Auto, Fired, Return not detected"},
          {31, "Auto, Fired, Return detected"},
          {32, "No flash function"},
          {48, "Off, No flash function"},
          {65, "Fired, Red-eye reduction"},
          {69, "Fired, Red-eye reduction, Return not detected"},
          {71, "Fired, Red-eye reduction, Return detected"},
          {73, "On, Red-eye reduction"},
          {77, "On, Red-eye reduction, Return not detected"},
          {79, "On, Red-eye reduction, Return detected"},
          {80, "Off, Red-eye reduction"},
          {88, "Auto, Did not fire, Red-eye reduction"},
          {89, "Auto, Fired, Red-eye reduction"},
          {93, "Auto, Fired, Red-eye reduction, Return not detected"},
          {95, "Auto, Fired, Red-eye reduction, Return detected"}}},
        {{40961},
         {{1, "sRGB"}, {2, "Adobe RGB"}, {65533, "Wide Gamut RGB"}, {65534, "ICC Profile"}, {65535, "Uncalibrated"}}},
        {{41495},
         {{1, "Monochrome area"},
          {2, "One-chip color area"},
          {3, "Two-chip color area"},
          {4, "Three-chip color area"},
          {5, "Color sequential area"},
          {6, "Monochrome linear"},
          {7, "Trilinear"},
          {8, "Color sequential linear"}}},
        {{41728}, {{1, "Film Scanner"}, {2, "Reflection Print Scanner"}, {3, "Digital Camera"}}},
        {{41986}, {{0, "Auto"}, {1, "Manual"}, {2, "Auto bracket"}}},
        {{41987}, {{0, "Auto"}, {1, "Manual"}}},
        {{41990}, {{0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night"}, {4, "Other"}}},
        {{41991}, {{0, "None"}, {1, "Low gain up"}, {2, "High gain up"}, {3, "Low gain down"}, {4, "High gain down"}}},
        {{41992, 41993, 41994}, {{0, "Normal"}, {1, "Low"}, {2, "High"}}},
        {{42080},
         {{0, "unknown"},
          {1, "non-composite image"},
          {2, "General composite image"},
          {3, "Composite image captured when shooting"}}},
    };
    // Each tag of a row gets each text of that row, and texts[tag] creates the tag's map on first
    // use. For example, the {296, 41488} row gives both tags the same five entries. emplace keeps
    // the first text for a number, so if a tag were listed in two rows, the earlier row's text
    // would win.
    for (const TEnumeration& enumeration : enumerations)
        for (const std::uint16_t tag : enumeration.Tags)
            for (const TValueText& text : enumeration.Texts)
                texts[tag].emplace(text.Number, text.Text);
}

// The tables behind every lookup in this file, filled once by the constructor and then only read.
struct TExifTables {
    // Indexed by TExifTable: 0 main, 1 GPS, 2 maker note.
    TNameMap Names[3];
    std::unordered_map<std::uint16_t, TTextMap> Texts;
    // Lower-case names of the enumerated main tags.
    std::unordered_map<std::string, std::uint16_t> EnumeratedTags;

    // The enumerated names must be collected after AddEnumerations has filled Texts, because each
    // main tag is tested against Texts. With emplace, a tag number that appears twice in a list
    // keeps its first name.
    TExifTables() {
        for (const TTagName& row : kMainNames)
            Names[0].emplace(row.Tag, row.Name);
        // The GPS name for a tag is found by its position: tag 0 gets "GPSVersionID" and tag 31
        // gets "GPSHPositioningError", 32 entries in all.
        for (std::uint16_t tag = 0; tag < std::size(kGpsNames); ++tag)
            Names[1].emplace(tag, kGpsNames[tag]);
        // Maker-note names that repeat main-table names, such as "WhiteBalance", live only in
        // Names[2], so they never reach EnumeratedTags.
        for (const TTagName& row : kMakerNoteNames)
            Names[2].emplace(row.Tag, row.Name);
        AddEnumerations(Texts);
        // Only main-table names are made lower case and indexed. For example, "Orientation" is
        // stored as "orientation" mapped to 274. Names of main tags without texts, such as "Make",
        // are left out, so a lookup of them gives nullopt.
        for (const TTagName& row : kMainNames)
            if (Texts.contains(row.Tag)) EnumeratedTags.emplace(AsciiLowerCase(row.Name), row.Tag);
    }
};

// Built on first use; the function-local static makes that safe when several threads read files at once.
const TExifTables& Tables() {
    // Built by the first caller; every later call returns the same object.
    static const TExifTables tables;
    return tables;
}

} // namespace

std::string_view ExifTagName(TExifTable table, std::uint16_t tag) {
    // The enum value picks the map directly, as the order of Names in the constructor requires.
    const TNameMap& names = Tables().Names[static_cast<std::size_t>(table)];
    const auto found = names.find(tag);
    // An empty view means the table does not hold this tag; a stored name is never empty, so an
    // empty result cannot be mistaken for a name.
    return found == names.end() ? std::string_view() : found->second;
}

std::size_t ExifTagNameCount(TExifTable table) {
    // Counts distinct tag numbers, so two rows with the same number would count once. For GPS the
    // count is 32.
    return Tables().Names[static_cast<std::size_t>(table)].size();
}

bool IsEnumeratedExifTag(std::uint16_t tag) {
    // Tests only the tag, not any number. This is true for each tag that appears in an enumeration
    // row, including 41488, which gets its texts from the row it shares with 296.
    return Tables().Texts.contains(tag);
}

// Two lookups, first the tag and then the number; a miss at either step gives an empty view. For
// example, tag 274 with number 6 gives "Rotate 90 CW", and number 9 gives empty because
// Orientation lists only 1 to 8.
std::string_view ExifValueText(std::uint16_t tag, std::uint32_t number) {
    const auto& texts = Tables().Texts;
    const auto list = texts.find(tag);
    // A tag with no texts returns here, before any lookup of the number.
    if (list == texts.end()) return {};
    const auto found = list->second.find(number);
    return found == list->second.end() ? std::string_view() : found->second;
}

// The query is lower-cased with the same AsciiLowerCase used to build the keys, so "ORIENTATION",
// "Orientation" and "orientation" all give 274.
std::optional<std::uint16_t> EnumeratedExifTagNamed(std::string_view name) {
    const auto& tags = Tables().EnumeratedTags;
    // A temporary lower-case string is built for every call.
    const auto found = tags.find(AsciiLowerCase(name));
    if (found == tags.end()) return std::nullopt;
    return found->second;
}

} // namespace qorv::blocks
