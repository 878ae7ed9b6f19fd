#include "core/RenInfo.h"

#include "base/DateTexts.h"
#include "base/ValueTexts.h"
#include "core/Config.h"
#include "core/ItemFacts.h"
#include "core/Lang.h"
#include "metadata/ExifToolMeta.h"
#include "metadata/MetaFileFactory.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

namespace qorv {

namespace {

// Where a song's disc number may be: ID3v2.3/2.4 "TPOS" is stored as "Part of a set", a Vorbis comment
// DISCNUMBER (FLAC, Ogg, Opus) as "Discnumber", MP4's "disk" as "Disk".
const std::initializer_list<std::string_view> kDiscSources = {"disc",          "disknumber", "partofset",
                                                              "part of a set", "discnumber", "disk"};

std::string DegreesText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// ---- Kind values: each reads the reader's fields, stores the result back under a fixed name and returns it.

std::int32_t StoreFirstInteger(TMetaData* reader, std::string_view name,
                               std::initializer_list<std::string_view> sources) {
    if (!reader) return 0;
    const std::int32_t value = reader->GetFirstInteger(sources);
    reader->AddInteger(name, value);
    return value;
}

std::string StoreFirstValue(TMetaData* reader, std::string_view name, std::initializer_list<std::string_view> sources) {
    if (!reader) return {};
    std::string value = reader->GetFirstValue(sources);
    reader->AddValue(name, value);
    return value;
}

// A date that no form reads counts as absent, so the next source's date is taken (an XMP CreateDate of free
// text gives way to the EXIF DateTimeOriginal). Without any date the first text is kept, to show what is there.
std::string StoreFirstDateValue(TMetaData* reader, std::string_view name,
                                std::initializer_list<std::string_view> sources) {
    if (!reader) return {};
    std::string value = reader->GetFirstDateValue(sources);
    reader->AddValue(name, value);
    return value;
}

// The picture's size as its own header gives it (JPEG frame header, PNG header, TIFF first directory …: the
// reader's own values) wins over the EXIF and XMP fields of its child readers, which still name the camera's size
// after a photo was resized. Those fields are the fall-back for readers that have no header size.
std::int32_t StoreImageSize(TMetaData* reader, std::string_view name, std::initializer_list<std::string_view> ownNames,
                            std::initializer_list<std::string_view> sources) {
    if (!reader) return 0;
    for (const std::string_view own : ownNames)
        if (const std::string* value = reader->Values.Find(own))
            if (const std::int32_t size = MetaTextToInteger(*value); size > 0) {
                reader->AddInteger(name, size);
                return size;
            }
    return StoreFirstInteger(reader, name, sources);
}

void StoreChannelFacts(TMetaData* reader) {
    if (!reader) return;
    StoreFirstInteger(reader, "Channels", {"audiochannels", "channels"});
    StoreFirstInteger(reader, "SampleRate", {"audiosamplerate", "samplerate"});
    const std::int32_t channels = reader->GetInteger("audiochannels");
    if (channels > 0) reader->AddValue("AudioChannelsText", AudioChannelsText(channels));
}

struct NumberPair {
    bool Present = false;
    std::int32_t First = 0;
    std::int32_t Second = 0;
};

// "3/12", "3\12", "3 of 12" and "3 12" give 3 and 12; "3" gives 3 and 0, and so does "3/12/x": only a text of
// exactly two parts has a total.
NumberPair ReadNumberPair(std::string_view text) {
    NumberPair pair;
    if (text.empty()) return pair;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t separator = 0;
        if (text[pos] == '/' || text[pos] == '\\')
            separator = 1;
        else if (text.substr(pos, 4) == " of ")
            separator = 4;
        else if (text[pos] == ' ')
            separator = 1;
        if (separator == 0) {
            ++pos;
            continue;
        }
        parts.push_back(text.substr(start, pos - start));
        pos += separator;
        start = pos;
    }
    parts.push_back(text.substr(start));
    pair.Present = true;
    pair.First = MetaTextToInteger(parts[0]);
    if (parts.size() == 2) pair.Second = MetaTextToInteger(parts[1]);
    return pair;
}

struct TDateFieldPair {
    std::string_view Date;
    std::string_view SubSecond;
};

// By "image.datefield": the field MediaDate is read from, and the one that holds its sub-second text.
constexpr TDateFieldPair kImageDateFields[] = {
    {"DateTaken", "DateTakenSubSecond"},
    {"TimeDigitized", "SubSecTimeDigitized"},
    {"DateTimeOriginal", "SubSecTimeOriginal"},
    {"GPSDateTime", ""},
    {"ModifyDate", ""},
    {"DateCreated", ""},
    {"CreateDate", "SubSecCreateDate"},
};

// The date taken, stored back into the reader, and the media date with its sub-second text as
// "image.datefield" chooses. Every name read here is one MetaNeedHoldsKey keeps for MediaDate.
void LoadImageDate(TMetaData* reader, TRenInfoDetails& details) {
    StoreFirstDateValue(reader, "DateTaken",
                        {"createdate", "datetimeoriginal", "datecreated", "creationdate", "datetime"});
    StoreFirstValue(reader, "DateTakenSubSecond", {"subseccreatedate", "subsectimeoriginal"});
    const auto choice = static_cast<std::size_t>(Config().ImageDateField);
    const TDateFieldPair& fields = kImageDateFields[choice < std::size(kImageDateFields) ? choice : 0];
    details.MediaDate = reader ? reader->GetDateTime(fields.Date) : 0;
    details.MediaDateSubSecond =
        reader && !fields.SubSecond.empty() ? reader->GetValue(fields.SubSecond) : std::string();
}

} // namespace

bool TRenInfo::IsKindSwitchedOff() const {
    const TConfig& config = Config();
    return (IsImage && config.ImageDontAnalyze) || (IsAudio && config.MusicDontAnalyze) ||
           (IsVideo && config.VideoDontAnalyze) || (IsDocument && config.DocumentDontAnalyze);
}

void TRenInfo::ReloadMetadata() {
    Reader.reset();
    Reader = TMetaFileFactory::CreateReaderForFile(MetadataPath());
}

void TRenInfo::LoadImageInfo(TMetaNeed need) {
    TMetaData* reader = Reader.get();
    TRenInfoDetails& details = EditDetails();
    if (need != TMetaNeed::Everything) {
        LoadImageDate(reader, details);
        return;
    }
    details.Width = StoreImageSize(reader, "Width", {"imagewidth"}, {"width", "pixelxdimension", "imagewidth"});
    details.Height = StoreImageSize(reader, "Height", {"imageheight", "imagelength"},
                                    {"height", "pixelydimension", "imageheight", "imagelength"});
    StoreFirstValue(reader, "Author", {"artist", "author", "creator"});
    StoreFirstValue(reader, "Copyright", {"copyright", "copyrightnotice", "rights"});
    StoreFirstValue(reader, "Subject", {"subject", "imagedescription"});
    StoreFirstValue(reader, "Title", {"title", "imagedescription", "description"});
    StoreFirstValue(reader, "Model", {"model", "cameramodel"});
    const std::int32_t resolution = reader ? reader->GetInteger("xresolution") : 0;
    details.XResolution = resolution == 0 ? 72 : resolution;
    LoadImageDate(reader, details);
    LoadGpsInfo();
}

void TRenInfo::LoadAudioInfo(TMetaNeed need) {
    TMetaData* reader = Reader.get();
    if (!reader) return;
    // A year written as a whole date ("2019-05-04", as some taggers put in YEAR) is its year.
    const std::string year = reader->GetValue("Year");
    const std::string leadingYear = MetaYearText(year);
    const NumberPair track = ReadNumberPair(reader->GetFirstValue({"track", "tracknumber", "track number"}));
    const NumberPair disc = ReadNumberPair(reader->GetFirstValue(kDiscSources));
    // A run that reads by field asks only the reader: the details (a block of their own per item) stay unmade.
    if (need == TMetaNeed::Fields) {
        reader->AddInteger("Track", track.First);
        reader->AddInteger("TrackCount", track.Second);
        reader->AddInteger("Disc", disc.First);
        reader->AddInteger("DiscCount", disc.Second);
    } else {
        TRenInfoDetails& details = EditDetails();
        details.Year = leadingYear.empty() ? year : leadingYear;
        if (track.Present) {
            details.Track = track.First;
            details.TrackCount = track.Second;
        }
        reader->AddInteger("Track", details.Track);
        reader->AddInteger("TrackCount", details.TrackCount);
        if (disc.Present) {
            details.Disc = disc.First;
            details.DiscCount = disc.Second;
        }
        reader->AddInteger("Disc", details.Disc);
        reader->AddInteger("DiscCount", details.DiscCount);
    }
    StoreFirstValue(reader, "Artist", {"artist", "lead performer", "author"});
    StoreFirstValue(reader, "Album", {"album", "albumtitle"});
    StoreChannelFacts(reader);
}

TMetaFields MetaFieldsWithSources(std::vector<std::string> names) {
    // What LoadAudioInfo stores back into the reader, and the fields it takes each from.
    struct TDerived {
        std::string_view Name;
        std::initializer_list<std::string_view> Sources;
    };
    static const TDerived kDerived[] = {
        {"track", {"track", "tracknumber", "track number"}},
        {"trackcount", {"track", "tracknumber", "track number"}},
        {"disc", kDiscSources},
        {"disccount", kDiscSources},
        {"artist", {"artist", "lead performer", "author"}},
        {"album", {"album", "albumtitle"}},
        {"channels", {"audiochannels", "channels"}},
        {"samplerate", {"audiosamplerate", "samplerate"}},
        {"audiochannelstext", {"audiochannels"}},
    };
    const std::size_t asked = names.size();
    for (std::size_t i = 0; i < asked; ++i) {
        const std::string key = AsciiLowerCase(names[i]);
        for (const TDerived& derived : kDerived)
            if (derived.Name == key) names.insert(names.end(), derived.Sources.begin(), derived.Sources.end());
    }
    return std::make_shared<const TMetaFieldSet>(std::move(names));
}

void TRenInfo::LoadVideoInfo() {
    TMetaData* reader = Reader.get();
    TRenInfoDetails& details = EditDetails();
    details.Width = StoreFirstInteger(reader, "Width", {"imagewidth", "sourceimagewidth", "width"});
    details.Height = StoreFirstInteger(reader, "Height", {"imageheight", "sourceimageheight", "height"});
    details.FrameRate = StoreFirstValue(reader, "FrameRate", {"videoframerate", "framerate"});
    // Matroska and WebM keep their date as "DateUTC", WMV as "CreationDate"; both come after the fields that
    // MP4 and QuickTime files hold, so those keep the date they had.
    StoreFirstDateValue(
        reader, "DateTaken",
        {"mediacreatedate", "createdate", "datetimeoriginal", "creationtime", "modifytime", "dateutc", "creationdate"});
    details.MediaDate = reader ? reader->GetDateTime("DateTaken") : 0;
    StoreChannelFacts(reader);
    LoadGpsInfo();
}

void TRenInfo::LoadDocumentInfo() {
    StoreFirstInteger(Reader.get(), "Pages", {"pages", "pagecount", "slides"});
}

void TRenInfo::LoadGpsInfo() {
    if (Details().GpsRead) return;
    TRenInfoDetails& d = EditDetails();
    d.GpsRead = true;
    if (!Reader) return;
    const std::string latitude = Reader->GetValue("GPSLatitude");
    const std::string longitude = Reader->GetValue("GPSLongitude");
    d.HasGps = !latitude.empty() && !longitude.empty();
    if (!d.HasGps) return;

    const TGpsCoordinate lat = ParseGpsCoordinate(latitude);
    const TGpsCoordinate lon = ParseGpsCoordinate(longitude);
    // A coordinate that cannot be read gives no direction; its zeros beside a readable other half would be a
    // place on the equator or the prime meridian that the file does not hold.
    if (lat.Ref.empty() || lon.Ref.empty()) {
        d.HasGps = false;
        return;
    }
    d.LatDegrees = lat.Degrees;
    d.LatMinutes = lat.Minutes;
    d.LatSeconds = lat.Seconds;
    d.LatRef = lat.Ref;
    d.LonDegrees = lon.Degrees;
    d.LonMinutes = lon.Minutes;
    d.LonSeconds = lon.Seconds;
    d.LonRef = lon.Ref;
    // A position at exactly 0,0 is what cameras write when they have no fix.
    const auto roundsToZero = [](double value) { return std::nearbyint(value) == 0; };
    if (roundsToZero(d.LatDegrees) && roundsToZero(d.LatMinutes) && roundsToZero(d.LatSeconds) &&
        roundsToZero(d.LonDegrees) && roundsToZero(d.LonMinutes) && roundsToZero(d.LonSeconds))
        d.HasGps = false;
    d.Altitude = SignedAltitude(Reader->GetValue("GPSAltitude"), Reader->GetValue("GPSAltitudeRef"));
}

void TRenInfo::CompleteMetadata() {
    if (!Reader || Reader->Need == TMetaNeed::Everything) return;
    ReloadMetadata();
    LoadMetadata(TMetaNeed::Everything);
}

void TRenInfo::CompleteMetadataFor(std::string_view key) const {
    // Items are made by new and never const themselves: a const view that asks for a value the first read left
    // out gets it as any other asker would.
    if (Reader && !MetaNeedHoldsKey(Reader->Need, key, Reader->Fields.get()))
        const_cast<TRenInfo*>(this)->CompleteMetadata();
}

std::string TRenInfo::GetMetaValue(std::string_view key) const {
    CompleteMetadataFor(key);
    return Reader ? Reader->GetValue(key) : std::string();
}

std::int32_t TRenInfo::GetMetaInt(std::string_view key) const {
    CompleteMetadataFor(key);
    return Reader ? Reader->GetInteger(key) : 0;
}

TDateTime TRenInfo::GetMetaDateTime(std::string_view key) const {
    CompleteMetadataFor(key);
    return Reader ? Reader->GetDateTime(key) : 0;
}

namespace {

// The siblings (the item alone when it has none) that pass the filter and are not read yet.
template <class Filter> std::vector<TRenInfo*> UnreadExifToolItems(TRenInfo& item, Filter filter) {
    std::vector<TRenInfo*> unread;
    if (!item.SiblingItems || item.SiblingItems->empty()) {
        if (!item.Details().ExifToolLoaded && filter(item)) unread.push_back(&item);
        return unread;
    }
    // Entries may still be empty while a list is being made.
    for (const std::unique_ptr<TRenInfo>& sibling : *item.SiblingItems)
        if (sibling && !sibling->Details().ExifToolLoaded && filter(*sibling)) unread.push_back(sibling.get());
    return unread;
}

} // namespace

void TRenInfo::LoadExifToolValues() {
    try {
        ReadItemsWithExifTool(UnreadExifToolItems(*this, [](const TRenInfo&) { return true; }));
    } catch (const std::exception&) {
        // An item without ExifTool values is still renamed; the tag that wanted one shows it empty.
    }
}

void TRenInfo::LoadExifToolValuesForList() {
    const std::vector<TRenInfo*> unread = UnreadExifToolItems(*this, [](const TRenInfo& candidate) {
        return dynamic_cast<const TExifToolMeta*>(candidate.Reader.get()) && !candidate.IsKindSwitchedOff();
    });
    if (unread.empty()) return;
    ReadItemsWithExifTool(unread);
}

void TRenInfo::ReloadExifToolValues() {
    TRenInfoDetails& details = EditDetails();
    details.ExifToolLoaded = false;
    details.ExifToolValues.Clear();
    LoadExifToolValues();
}

TMetaDataDictionary& TRenInfo::GetMetaDictionary() {
    if (!Details().ExifToolLoaded && OnExifToolNeeded) OnExifToolNeeded(*this);
    return EditDetails().ExifToolValues;
}

std::string TRenInfo::ExifToolValue(std::string_view key) {
    return GetMetaDictionary().GetValue(key);
}

std::string TRenInfo::GetLatitudeText() const {
    const TRenInfoDetails& d = Details();
    return DegreesText(GpsToDecimal(d.LatDegrees, d.LatMinutes, d.LatSeconds, d.LatRef));
}

std::string TRenInfo::GetLongitudeText() const {
    const TRenInfoDetails& d = Details();
    return DegreesText(GpsToDecimal(d.LonDegrees, d.LonMinutes, d.LonSeconds, d.LonRef));
}

void TRenInfo::RequestLocation() {
    if (Details().HasGps && !Details().LocationLookedUp && OnLocationNeeded) OnLocationNeeded(*this);
}

std::string TRenInfo::GetCity() {
    RequestLocation();
    return Details().City;
}

std::string TRenInfo::GetState() {
    RequestLocation();
    return Details().State;
}

std::string TRenInfo::GetStateShort() {
    RequestLocation();
    return Details().StateShort;
}

std::string TRenInfo::GetCountry() {
    RequestLocation();
    return Details().Country;
}

std::string TRenInfo::GetCountryShort() {
    RequestLocation();
    return Details().CountryShort;
}

} // namespace qorv
