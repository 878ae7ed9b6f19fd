/*
 * Builds the tag catalogue as data for the insert-tag pages. Each page holds its object names,
 * caption, help keyword, a metadata category bit (-1 for none) and its entries. Each entry pairs a
 * display text with the text to insert, an optional translated description and an optional hint.
 * Gap entries split a page into groups. MoreTagTexts lists a category's dictionary names that a
 * page does not show yet. The favourite helpers edit a plain list of tag texts in place, refuse
 * duplicates, and return false whenever the list is left unchanged.
 */
#include "gui/core/TagCatalogue.h"

#include "gui/core/GuiText.h"
#include "metadata/MetaData.h"

#include <algorithm>

namespace qorv {

QString TTagEntry::Caption() const {
    // With a description the caption reads "<Name> - File name without extension"; without one it
    // is the bare tag text.
    return Description.isEmpty() ? Text : Text + " - " + Description;
}

namespace {

TTagEntry Plain(const QString& text) {
    // Inserts exactly what it shows, with no description or hint.
    return {text, text, {}, {}};
}

TTagEntry Described(const QString& text, const QString& insertText, std::string_view key, std::string_view english,
                    const QString& hint = {}) {
    // The translation key is prefixed with "inserttagu.", and `english` is the fallback text. An
    // empty `insertText` inserts the tag as shown: "<Name>" inserts "<Name>".
    return {text, insertText.isEmpty() ? text : insertText, Tr("inserttagu." + std::string(key), english), hint};
}

// Date and time entries insert a format so that the user sees where to change it.
TTagEntry DateEntry(const QString& text) {
    // chopped(1) drops the closing ">", so "<Date>" inserts "<Date:yyyy-mm-dd>" and "<Date
    // Created>" inserts "<Date Created:yyyy-mm-dd>". The text must end in ">".
    return {text, text.chopped(1) + ":yyyy-mm-dd>", {}, {}};
}

TTagEntry TimeEntry(const QString& text) {
    // Same pattern as DateEntry: "<Time Modified>" inserts "<Time Modified:hh-nn-ss>".
    return {text, text.chopped(1) + ":hh-nn-ss>", {}, {}};
}

TTagEntry Gap() {
    // A gap has empty texts and only marks a break between groups of entries.
    TTagEntry gap;
    gap.Gap = true;
    return gap;
}

void AddPlain(std::vector<TTagEntry>& entries, std::initializer_list<const char*> texts) {
    // Each pointer becomes a Plain entry, in the order given.
    for (const char* text : texts)
        entries.push_back(Plain(text));
}

std::vector<TTagEntry> DefaultEntries() {
    // Where a start value is filled in, such as "<Inc Nr>" inserting "<Inc Nr:1>", the hint spells
    // out every parameter the tag takes.
    return {
        Described("<Inc Nr>", "<Inc Nr:1>", "tagdescriptionincnr", "Incrementing number", "<Inc Nr:Start:Step>"),
        Described("<Inc NrDir>", "<Inc NrDir:1>", "tagdescriptionincnrdir", "Incrementing number per folder",
                  "<Inc NrDir:Start:Step>"),
        Described("<Inc Alpha>", "<Inc Alpha:A>", "tagdescriptionincalpha", "Incrementing letter",
                  "<Inc Alpha:Start:Step>"),
        Described("<Name>", {}, "tagdescriptionname", "File name without extension"),
        Described("<Ext>", {}, "tagdescriptionext", "File extension without the dot"),
        Described("<FolderName>", "<FolderName:1>", "tagdescriptionfoldername", "Folder name", "<FolderName:Index>"),
        Described("<Num Files>", {}, "tagdescriptionnumfiles", "Total number of files in the folder"),
        Described("<Num Dirs>", {}, "tagdescriptionnumdirs", "Total number of folders in the folder"),
        Described("<Num Items>", {}, "tagdescriptionnumitems", "Total number of files in the list"),
        Described("<Word>", "<Word:1>", "tagdescriptionword", "Indexed word of the filename", "<Word:Index>"),
        Plain("<MediaType>"),
    };
}

std::vector<TTagEntry> AdvancedEntries() {
    // Most of these tags need parameters, so they insert a sample value and give the full form in
    // the hint. "<Rand>" inserts itself as shown.
    return {
        Described("<ExifTool>", "<ExifTool:tagname>", "tagdescriptionexiftool", "Value from ExifTool",
                  "<ExifTool:Value> ExifTool is an external program with support for additional image and document "
                  "file formats"),
        Described("<Substr>", "<Substr:1:1>", "tagdescriptionsubstr", "Substring", "<Substr:Position:Count:Start>"),
        Described("<RSubstr>", "<RSubstr:1:1>", "tagdescriptionrsubstr", "Substring - right",
                  "<RSubstr:Position:Count:Start>"),
        Described("<Switch>", "<Switch:A:B>", "tagdescriptionswitch", "List of values to cycle through",
                  "<Switch:Value1:Value2:Value3>"),
        Described("<->", "<-: - >", "tagdescriptiondelimiter", "Delimiter", "<-:Delimiter>"),
        Described("<Csv>", "<Csv:1>", "tagdescriptioncsv", "From imported CSV file", "<Csv:Column>"),
        Described("<Rand>", {}, "tagdescriptionrand", "Random number", "<Rand:Min:Max>"),
        Described("<Rand Str>", "<Rand Str:8>", "tagdescriptionrandstr", "Random string", "<Rand Str:Min:Max>"),
        Described("<Inc Hex>", "<Inc Hex:1>", "tagdescriptioninchex", "Incrementing hex numbers",
                  "<Inc Hex:Start:Step>"),
        Described("<Inc Roman>", "<Inc Roman:1>", "tagdescriptionincroman", "Incrementing roman numerals",
                  "<Inc Roman:Start:Step>"),
        Described("<Dec Nr>", "<Dec Nr:1>", "tagdescriptiondecnr", "Decrementing number"),
    };
}

std::vector<TTagEntry> TimeEntries() {
    // Built in groups: the plain date and time tags first, then one group each for Created and
    // Modified.
    std::vector<TTagEntry> entries{DateEntry("<Date>"), TimeEntry("<Time>")};
    AddPlain(entries, {"<Year>", "<Month>", "<Day>", "<Hour>", "<Min>", "<Sec>", "<UnixTimestamp>"});
    // Each suffix adds a gap, a date, a time and seven parts, ten entries in all. With the nine
    // base entries that gives 29, for example "<Year" + " Created>" making "<Year Created>".
    for (const QString suffix : {" Created>", " Modified>"}) {
        entries.push_back(Gap());
        entries.push_back(DateEntry("<Date" + suffix));
        entries.push_back(TimeEntry("<Time" + suffix));
        for (const char* part : {"<Year", "<Month", "<Day", "<Hour", "<Min", "<Sec", "<UnixTimestamp"})
            entries.push_back(Plain(part + suffix));
    }
    return entries;
}

std::vector<TTagEntry> ImageEntries() {
    std::vector<TTagEntry> entries;
    AddPlain(entries,
             {"<Img Year>", "<Img Month>", "<Img Day>", "<Img Hour>", "<Img Min>", "<Img Sec>", "<Img SubSec>"});
    // The Original and Create date and time tags insert a format like DateEntry and TimeEntry,
    // while the Img parts above insert themselves.
    entries.push_back(DateEntry("<Img DateOriginal>"));
    entries.push_back(DateEntry("<Img DateCreate>"));
    entries.push_back(TimeEntry("<Img TimeOriginal>"));
    entries.push_back(TimeEntry("<Img TimeCreate>"));
    entries.push_back(Gap());
    AddPlain(entries, {"<Img DPI>", "<Width>", "<Height>"});
    entries.push_back(Gap());
    AddPlain(entries, {"<Author>", "<Copyright>", "<Subject>", "<Title>"});
    return entries;
}

std::vector<TTagEntry> VideoEntries() {
    std::vector<TTagEntry> entries;
    AddPlain(entries, {"<Width>", "<Height>", "<FrameRate>", "<Title>", "<Genre>"});
    entries.push_back(Gap());
    entries.push_back(DateEntry("<Video Date>"));
    entries.push_back(TimeEntry("<Video Time>"));
    AddPlain(entries, {"<Video Date Year>", "<Video Date Month>", "<Video Date Day>", "<Video Date Hour>",
                       "<Video Date Min>", "<Video Date Sec>"});
    entries.push_back(Gap());
    entries.push_back(Plain("<Duration>"));
    // Only the three duration parts carry descriptions; "<Duration>" above is plain.
    entries.push_back(Described("<Duration Hour>", {}, "tagdescriptiondurationhour", "Video play time (Hour)"));
    entries.push_back(Described("<Duration Min>", {}, "tagdescriptiondurationmin", "Video play time (Minutes)"));
    entries.push_back(Described("<Duration Sec>", {}, "tagdescriptiondurationsec", "Video play time (Seconds)"));
    return entries;
}

std::vector<TTagEntry> DocEntries() {
    std::vector<TTagEntry> entries;
    AddPlain(entries, {"<Pages>", "<Creator>", "<Title>", "<Subject>"});
    // These fields take an index, so each carries a hint such as "<FromEmail:Index>" but inserts
    // the bare tag.
    for (const char* field : {"FromEmail", "FromName", "ToEmail", "ToName", "CcEmail", "CcName"}) {
        const QString name = field;
        entries.push_back({"<" + name + ">", "<" + name + ">", {}, "<" + name + ":Index>"});
    }
    return entries;
}

std::vector<TTagEntry> GpsEntries() {
    std::vector<TTagEntry> entries{
        Described("<GPS Country>", {}, "tagdescriptiongpscountry", "Country where picture was taken"),
        Plain("<GPS Country Short>"),
        Described("<GPS City>", {}, "tagdescriptiongpscity", "City where picture was taken"),
        Described("<GPS State>", {}, "tagdescriptiongpsstate", "State where picture was taken"),
        Plain("<GPS State Short>"),
    };
    // Latitude and longitude share their five parts and the descriptions' wording.
    struct TAxis {
        const char* Tag;
        const char* Key;
        const char* English;
    };
    // Each axis adds a gap and five entries. Their keys are built from "tagdescriptiongps" plus
    // the axis key and a part, so "lat" with "deg" becomes "tagdescriptiongpslatdeg" and the tag
    // "<GPS Lat Deg>".
    for (const TAxis axis : {TAxis{"Lat", "lat", "Latitude"}, TAxis{"Lng", "lng", "Longitude"}}) {
        entries.push_back(Gap());
        const std::string key = std::string("tagdescriptiongps") + axis.Key;
        const QString tag = QString("<GPS ") + axis.Tag;
        entries.push_back(Described(tag + ">", {}, key, axis.English));
        entries.push_back(Described(tag + " Deg>", {}, key + "deg", std::string(axis.English) + " degrees"));
        entries.push_back(Described(tag + " Min>", {}, key + "min", std::string(axis.English) + " minutes"));
        entries.push_back(Described(tag + " Sec>", {}, key + "sec", std::string(axis.English) + " seconds"));
        entries.push_back(Described(tag + " Dir>", {}, key + "dir", std::string(axis.English) + " direction"));
    }
    entries.push_back(Gap());
    entries.push_back(Described("<GPS Alt>", {}, "tagdescriptiongpsalt", "Altitude"));
    return entries;
}

std::vector<TTagEntry> PlainEntries(std::initializer_list<const char*> texts) {
    std::vector<TTagEntry> entries;
    AddPlain(entries, texts);
    return entries;
}

} // namespace

std::vector<TTagPage> TagCatalogue() {
    std::vector<TTagPage> pages;
    // Pages are appended in call order, and that order is the returned order.
    const auto page = [&pages](const char* sheet, const char* caption, const char* scrollBox, const char* help,
                               int mediaBit, std::vector<TTagEntry> entries) {
        pages.push_back({sheet, caption, scrollBox, help, mediaBit, std::move(entries)});
    };
    // The Fav page is built with no entries.
    page("tsFav", "Fav", "ScrollBox14", "tags", -1, {});
    page("TabSheet1", "Default", "ScrollBox1", "tags_default", -1, DefaultEntries());
    page("TabSheet7", "Advanced", "ScrollBox7", "tags_advanced", -1, AdvancedEntries());
    page("TabSheet4", "Time", "ScrollBox4", "tags_datetime", -1, TimeEntries());
    // Only Image (2), Video (3), Audio (4) and Doc (5) carry a category bit; every other page
    // passes -1.
    page("TabSheet3", "Image", "ScrollBox3", "tags_image", 2, ImageEntries());
    page("Video", "Video", "ScrollBox10", "tags_video", 3, VideoEntries());
    page("tsDocument", "Doc", "ScrollBox12", "tags_docs", 5, DocEntries());
    page("TabSheet2", "Audio", "ScrollBox2", "tags_audio", 4,
         PlainEntries({"<Album>", "<Artist>", "<Genre>", "<Title>", "<Audio Year>", "<Track>", "<TrackCount>", "<Disc>",
                       "<DiscCount>"}));
    page("tsGPS", "GPS", "ScrollBox8", "tags_gps", -1, GpsEntries());
    page("Filesize", "Filesize", "ScrollBox9", "tags_filesize", -1,
         PlainEntries(
             {"<Filesize Text>", "<Filesize B>", "<Filesize KB>", "<Filesize MB>", "<Filesize GB>", "<Filesize TB>"}));
    page("tsChecksum", "Checksum", "ScrollBox11", "tags_checksum", -1, PlainEntries({"<MD5>", "<SHA1>"}));
    page("tsExe", "Exe", "ScrollBox13", "tags_exe", -1,
         PlainEntries({"<Exe Product>", "<Exe Version>", "<Exe VersionMajor>", "<Exe VersionMinor>",
                       "<Exe FileVersion>", "<Exe Company>", "<Exe Description>"}));
    return pages;
}

QStringList MoreTagTexts(int bit, const QStringList& pageCaptions) {
    QStringList present;
    // Strips the first and last character of each caption, so "<Width>" becomes "Width", the form
    // the dictionary's names are compared in.
    for (const QString& caption : pageCaptions)
        present.append(caption.mid(1, caption.size() - 2));
    QStringList texts;
    for (const std::string& name : TMetaDataDictionary::GetCategoryKeyNames(bit))
        if (!present.contains(Q(name))) texts.append("<" + Q(name) + ">");
    return texts;
}

bool AddFavourite(std::vector<std::string>& favourites, const std::string& text) {
    // A text already in the list is not added again; the list keeps its order.
    if (std::find(favourites.begin(), favourites.end(), text) != favourites.end()) return false;
    favourites.push_back(text);
    return true;
}

bool RemoveFavourite(std::vector<std::string>& favourites, const std::string& text) {
    // Only the first occurrence is removed.
    const auto found = std::find(favourites.begin(), favourites.end(), text);
    if (found == favourites.end()) return false;
    favourites.erase(found);
    return true;
}

bool MoveFavourite(std::vector<std::string>& favourites, const std::string& text, TFavouriteMove move) {
    const auto found = std::find(favourites.begin(), favourites.end(), text);
    if (found == favourites.end()) return false;
    const auto index = static_cast<std::size_t>(found - favourites.begin());
    // The text was found, so the list holds at least one item and `last` cannot wrap below zero.
    const std::size_t last = favourites.size() - 1;
    std::size_t target = index;
    switch (move) {
    case TFavouriteMove::Top:
        target = 0;
        break;
    case TFavouriteMove::Up:
        target = index > 0 ? index - 1 : 0;
        break;
    case TFavouriteMove::Down:
        target = std::min(index + 1, last);
        break;
    case TFavouriteMove::Bottom:
        target = last;
        break;
    }
    // A move that changes nothing returns false, such as Up on the first item, Down on the last,
    // or any move in a one-item list.
    if (target == index) return false;
    std::string moved = std::move(*found);
    // `target` still indexes the shortened list correctly. Moving "a" of [a,b,c] to the bottom
    // erases it to give [b,c], then inserts at 2 to give [b,c,a].
    favourites.erase(found);
    favourites.insert(favourites.begin() + static_cast<std::ptrdiff_t>(target), std::move(moved));
    return true;
}

} // namespace qorv
