/*
 * Keeps the module's current language and turns text keys into display texts. The language state
 * is made on first use and holds the chosen code, the MO catalogue loaded for it, the status texts
 * built from that catalogue, and a cached list of the catalogues on disk. TLang::SetLanguage loads
 * the catalogue from the language data folder and then rebuilds the status texts, so StatusText
 * and StatusTexts reflect the language of the last SetLanguage or RefreshStatusTexts call.
 * LangText and TranslateText find a key in the built-in English table and ask the catalogue for a
 * translation, falling back to the English. ListLanguageCatalogues and GetLanguages turn the
 * folder's ".mo" files into named entries for the language list.
 */
#include "core/Lang.h"

#include "base/NameTexts.h"
#include "core/DataPaths.h"
#include "core/FolderListing.h"
#include "core/MoCatalog.h"
#include "platform/FolderEntries.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace qorv {

namespace {

// One row of kTexts. The key is passed to the catalogue as message context, and the English text
// is both what the catalogue is asked to translate and what is returned when it has no
// translation.
struct TranslatableText {
    // Keys must be unique, because LangText and RefreshStatusTexts both take the first row whose
    // key matches.
    std::string_view Key;
    std::string_view English;
};

// The module's translatable strings with their English defaults. Catalogues find them by key (their message
// context) and English text.
constexpr TranslatableText kTexts[] = {
    // Status texts. Code 102's text is the forbidden characters followed by this one.
    {"lang.err_100", "OK"},
    {"lang.err_101", "Unknown error"},
    {"lang.err_102", "is not supported in filenames"},
    {"lang.err_103", "Folders cannot be copied"},
    {"lang.err_104", "Filename too long"},
    {"lang.err_105", "File already exists"},
    {"lang.err_107", "Cannot find source file"},
    {"lang.err_108", "Filename not specified"},
    {"lang.err_109", "Possibility of multiple files with the same name"},
    {"lang.err_114", "Invalid timestamp"},
    {"lang.err_115", "Extension changed"},
    {"lang.err_116", "Invalid tag"},
    {"lang.err_117", "Invalid regular expression"},
    {"lang.err_118", "Pattern not found"},
    {"lang.err_119", "No result from geo server"},
    {"lang.err_120", "Invalid result from geo server"},
    {"lang.err_122", "No GPS information found"},
    {"lang.err_123", "Folders cannot be moved or copied to a different drive"},
    {"lang.err_124", "Invalid script"},
    {"lang.err_125", "ExifTool error"},
    {"lang.err_127", "Ignore on duplication"},
    {"lang.err_128", "OK, file pair"},
    {"lang.err_129", "OK, name override"},
    {"lang.err_130", "OK, collision rule applied"},
    {"lang.err_fieldwriteerror", "Could not verify field write"},
    {"lang.err_fieldwritefailed", "Field write failed"},
    // Image date fields.
    {"lang.exifdate_createdate", "Create date"},
    {"lang.exifdate_datecreated", "Date created"},
    {"lang.exifdate_datedigitized", "Date digitized"},
    {"lang.exifdate_dateoriginal", "Date original"},
    {"lang.exifdate_datetaken", "Date taken"},
    {"lang.exifdate_gpsdatetime", "GPS DateTime"},
    {"lang.exifdate_modifydate", "Modify date"},
    // Method display names.
    {"lang.methodname_add", "Add"},
    {"lang.methodname_list", "List"},
    {"lang.methodname_listreplace", "List replace"},
    {"lang.methodname_move", "Move"},
    {"lang.methodname_newcase", "New Case"},
    {"lang.methodname_newname", "New Name"},
    {"lang.methodname_remove", "Remove"},
    {"lang.methodname_removepattern", "Remove pattern"},
    {"lang.methodname_renumber", "Renumber"},
    {"lang.methodname_replace", "Replace"},
    {"lang.methodname_script", "Script"},
    {"lang.methodname_swap", "Swap"},
    {"lang.methodname_timestamp", "Timestamp"},
    {"lang.methodname_trim", "Trim"},
    // Calendar words; day 1 is Monday.
    {"lang.day_long_1", "Monday"},
    {"lang.day_long_2", "Tuesday"},
    {"lang.day_long_3", "Wednesday"},
    {"lang.day_long_4", "Thursday"},
    {"lang.day_long_5", "Friday"},
    {"lang.day_long_6", "Saturday"},
    {"lang.day_long_7", "Sunday"},
    {"lang.day_short_1", "Mon"},
    {"lang.day_short_2", "Tue"},
    {"lang.day_short_3", "Wed"},
    {"lang.day_short_4", "Thu"},
    {"lang.day_short_5", "Fri"},
    {"lang.day_short_6", "Sat"},
    {"lang.day_short_7", "Sun"},
    {"lang.month_01_long", "January"},
    {"lang.month_02_long", "February"},
    {"lang.month_03_long", "March"},
    {"lang.month_04_long", "April"},
    {"lang.month_05_long", "May"},
    {"lang.month_06_long", "June"},
    {"lang.month_07_long", "July"},
    {"lang.month_08_long", "August"},
    {"lang.month_09_long", "September"},
    {"lang.month_10_long", "October"},
    {"lang.month_11_long", "November"},
    {"lang.month_12_long", "December"},
    {"lang.month_01_short", "Jan"},
    {"lang.month_02_short", "Feb"},
    {"lang.month_03_short", "Mar"},
    {"lang.month_04_short", "Apr"},
    {"lang.month_05_short", "May"},
    {"lang.month_06_short", "Jun"},
    {"lang.month_07_short", "Jul"},
    {"lang.month_08_short", "Aug"},
    {"lang.month_09_short", "Sep"},
    {"lang.month_10_short", "Oct"},
    {"lang.month_11_short", "Nov"},
    {"lang.month_12_short", "Dec"},
    // Ordinals.
    {"lang.nth1", "1st"},
    {"lang.nth2", "2nd"},
    {"lang.nth3", "3rd"},
    {"lang.nth4", "4th"},
    {"lang.nth5", "5th"},
    {"lang.nth6", "6th"},
    {"lang.nth7", "7th"},
    {"lang.nth8", "8th"},
    {"lang.nth9", "9th"},
    // Script console filters.
    {"lang.jsconsolefiltereverything", "Everything"},
    {"lang.jsconsolefilterfilenamematch", "Filename match"},
    {"lang.jsconsolefilterfilenameregexmatch", "Filename match (regex)"},
    {"lang.jsconsolefilteritemnumber", "Item number"},
    // Questions, errors and information.
    {"lang.inputmessagedescription", "Change method description"},
    {"lang.msg_confirm_clearmethodlist", "Clear method list?"},
    {"lang.msg_confirm_clearrecentmethods", "Clear list of recently used method lists?"},
    {"lang.msg_confirm_importoldsettings",
     "Settings from version %s has been found.\n\nDo you want to import these settings?"},
    {"lang.msg_confirm_overwritefile",
     "Overwrite file?\n\nYou are about to overwrite the file \"%s\". Do you want to continue?"},
    {"lang.msg_confirm_startbatchwrite", "Start changing metadata?\n\nThis action cannot be reverted"},
    {"lang.msg_error_cannotaddsomanyfiles",
     "Cannot add files. You cannot add more than %d items to the list.\n\nThe limit can be increased in the "
     "settings window, but doing so, might impact performance negatively."},
    {"lang.msg_error_filenotfound", "File not found"},
    {"lang.msg_error_invalidfolder", "Error\n\nNot a valid folder."},
    {"lang.msg_error_listisempty", "List is empty"},
    {"lang.msg_error_maximumitemcapacity", "This functionality has a maximum capacity of %d items"},
    {"lang.msg_error_toomanycolumns", "Too many columns: %d. Maximum is %d"},
    {"lang.msg_info_batchmodenotsupportedforfolders", "The selected batch mode is not supported for use with folders."},
    {"lang.msg_info_batchwritemetadatacompleted",
     "Batch write completed.\n\n%d items processed.\n%d OK.\n%d not changed.\n%d errors."},
    {"lang.msg_info_itemsalreadyinlist", "%d of the items are already in the list"},
    {"lang.msg_info_pairrenamingnotrecommened", "It is recommended to turn off pair renaming when using this method."},
    {"lang.msg_info_unsupportedextensions", "These file extensions are not supported"},
    {"lang.msg_warn_toomanymethods", "The list contains %d methods. Only the first %d will me loaded."},
    // Words for windows and lists.
    {"lang.txtaddfiles", "Add files"},
    {"lang.txtaddingfiles", "Adding files..."},
    {"lang.txtall", "All"},
    {"lang.txtallfiles", "All files"},
    {"lang.txtanalyzingfiles", "Analyzing files..."},
    {"lang.txtbatchmodecopy", "Copy"},
    {"lang.txtbatchmodemove", "Move"},
    {"lang.txtbatchmoderename", "Rename"},
    {"lang.txtblank", "Blank"},
    {"lang.txtcompact", "Compact"},
    {"lang.txtdescription", "Description"},
    {"lang.txtend", "End"},
    {"lang.txterrors", "Errors"},
    {"lang.txtfilename", "Filename"},
    {"lang.txtfiles", "Files"},
    {"lang.txtfolder", "Folder"},
    {"lang.txtfolders", "Folders"},
    {"lang.txtgoterrors", "Got Errors"},
    {"lang.txtitems", "Items"},
    {"lang.txtless", "Less"},
    {"lang.txtloadlist", "Load list"},
    {"lang.txtmetadata", "Metadata"},
    {"lang.txtmore", "More"},
    {"lang.txtnamecollisionrule_appendcharacter", "Append character"},
    {"lang.txtnamecollisionrule_appendimgsubsec", "Append image sub second"},
    {"lang.txtnamecollisionrule_appendnumber", "Append number"},
    {"lang.txtnamecollisionrule_appendpattern", "Append pattern"},
    {"lang.txtnamecollisionrule_fail", "Fail"},
    {"lang.txtnamecollisionrule_ignore", "Ignore"},
    {"lang.txtnamecollisionrule_newname", "New name"},
    {"lang.txtnewvalue", "New value"},
    {"lang.txtnochange", "No change"},
    {"lang.txtnomethods", "No methods in use.\n\nClick the Add button to add new methods."},
    {"lang.txtnormal", "Normal"},
    {"lang.txtok", "OK"},
    {"lang.txtoriginalvalue", "Original value"},
    {"lang.txtoverwrite", "Overwrite"},
    {"lang.txtstart", "Start"},
    {"lang.txtstartandend", "Start and end"},
    {"lang.txtstatus", "Status"},
    {"lang.txtsupercompact", "Super compact"},
    {"lang.txttextlist", "Text list"},
    {"lang.txtvalue", "Value"},
};

// One entry of the language list. Lookup compares the code exactly, so codes here must be lower
// case with '-', the form ListLanguageCatalogues derives from file names.
struct LanguageRow {
    std::string_view Code;
    std::string_view Name;
};

// Every language code the language list knows, with its English name. Some codes are old or unusual forms
// ("iw", "in", "ji", "kz") that catalogues may still carry.
constexpr LanguageRow kLanguageNames[] = {
    {"aa", "Afar"},
    {"ab", "Abkhazian"},
    {"ae", "Avestan"},
    {"af", "Afrikaans"},
    {"ak", "Akan"},
    {"am", "Amharic"},
    {"an", "Aragonese"},
    {"ar", "Arabic"},
    {"ar-ae", "Arabic (U.A.E.)"},
    {"ar-bh", "Arabic (Bahrain)"},
    {"ar-dz", "Arabic (Algeria)"},
    {"ar-eg", "Arabic (Egypt)"},
    {"ar-iq", "Arabic (Iraq)"},
    {"ar-jo", "Arabic (Jordan)"},
    {"ar-kw", "Arabic (Kuwait)"},
    {"ar-lb", "Arabic (Lebanon)"},
    {"ar-ly", "Arabic (Libya)"},
    {"ar-ma", "Arabic (Morocco)"},
    {"ar-om", "Arabic (Oman)"},
    {"ar-qa", "Arabic (Qatar)"},
    {"ar-sa", "Arabic (Saudi Arabia)"},
    {"ar-sy", "Arabic (Syria)"},
    {"ar-tn", "Arabic (Tunisia)"},
    {"ar-ye", "Arabic (Yemen)"},
    {"as", "Assamese"},
    {"av", "Avaric"},
    {"ay", "Aymara"},
    {"az", "Azeri"},
    {"ba", "Bashkir"},
    {"be", "Belarusian"},
    {"bg", "Bulgarian"},
    {"bh", "Bihari"},
    {"bi", "Bislama"},
    {"bm", "Bambara"},
    {"bn", "Bengali"},
    {"bo", "Tibetan"},
    {"br", "Breton"},
    {"bs", "Bosnian"},
    {"ca", "Catalan"},
    {"ce", "Chechen"},
    {"ch", "Chamorro"},
    {"co", "Corsican"},
    {"cr", "Cree"},
    {"cs", "Czech"},
    {"cu", "Church Slavic"},
    {"cv", "Chuvash"},
    {"cy", "Welsh"},
    {"da", "Danish"},
    {"de", "German"},
    {"de-at", "German (Austria)"},
    {"de-ch", "German (Switzerland)"},
    {"de-de", "German (Germany)"},
    {"de-li", "German (Liechtenstein)"},
    {"de-lu", "German (Luxembourg)"},
    {"div", "Divehi"},
    {"dv", "Divehi"},
    {"dz", "Bhutani"},
    {"ee", "Ewe"},
    {"el", "Greek"},
    {"en", "English"},
    {"en-au", "English (Australia)"},
    {"en-bz", "English (Belize)"},
    {"en-ca", "English (Canada)"},
    {"en-cb", "English (Caribbean)"},
    {"en-gb", "English (United Kingdom)"},
    {"en-ie", "English (Ireland)"},
    {"en-jm", "English (Jamaica)"},
    {"en-nz", "English (New Zealand)"},
    {"en-ph", "English (Philippines)"},
    {"en-tt", "English (Trinidad and Tobago)"},
    {"en-us", "English (United States)"},
    {"en-za", "English (South Africa)"},
    {"en-zw", "English (Zimbabwe)"},
    {"eo", "Esperanto"},
    {"es", "Spanish"},
    {"es-ar", "Spanish (Argentina)"},
    {"es-bo", "Spanish (Bolivia)"},
    {"es-cl", "Spanish (Chile)"},
    {"es-co", "Spanish (Colombia)"},
    {"es-cr", "Spanish (Costa Rica)"},
    {"es-do", "Spanish (Dominican Republic)"},
    {"es-ec", "Spanish (Ecuador)"},
    {"es-es", "Spanish (Spain)"},
    {"es-gt", "Spanish (Guatemala)"},
    {"es-hn", "Spanish (Honduras)"},
    {"es-mx", "Spanish (Mexico)"},
    {"es-ni", "Spanish (Nicaragua)"},
    {"es-pa", "Spanish (Panama)"},
    {"es-pe", "Spanish (Peru)"},
    {"es-pr", "Spanish (Puerto Rico)"},
    {"es-py", "Spanish (Paraguay)"},
    {"es-sv", "Spanish (El Salvador)"},
    {"es-us", "Spanish (United States)"},
    {"es-uy", "Spanish (Uruguay)"},
    {"es-ve", "Spanish (Venezuela)"},
    {"et", "Estonian"},
    {"eu", "Basque"},
    {"fa", "Farsi"},
    {"ff", "Fulah"},
    {"fi", "Finnish"},
    {"fj", "Fijian"},
    {"fo", "Faroese"},
    {"fr", "French"},
    {"fr-be", "French (Belgium)"},
    {"fr-ca", "French (Canada)"},
    {"fr-ch", "French (Switzerland)"},
    {"fr-fr", "French (France)"},
    {"fr-lu", "French (Luxembourg)"},
    {"fr-mc", "French (Monaco)"},
    {"fy", "Frisian"},
    {"ga", "Irish"},
    {"gd", "Scottish Gaelic"},
    {"gl", "Galician"},
    {"gn", "Guarani"},
    {"gu", "Gujarati"},
    {"gv", "Manx"},
    {"ha", "Hausa"},
    {"he", "Hebrew"},
    {"hi", "Hindi"},
    {"ho", "Hiri Motu"},
    {"hr", "Croatian"},
    {"hr-ba", "Croatian (Bosnia and Herzegovina)"},
    {"hr-hr", "Croatian (Croatia)"},
    {"ht", "Haitian"},
    {"hu", "Hungarian"},
    {"hy", "Armenian"},
    {"hz", "Herero"},
    {"ia", "Interlingua"},
    {"id", "Indonesian"},
    {"ie", "Interlingue"},
    {"ig", "Igbo"},
    {"ii", "Sichuan Yi"},
    {"ik", "Inupiak"},
    {"in", "Indonesian"},
    {"io", "Ido"},
    {"is", "Icelandic"},
    {"it", "Italian"},
    {"it-ch", "Italian (Switzerland)"},
    {"it-it", "Italian (Italy)"},
    {"iu", "Inuktitut"},
    {"iw", "Hebrew"},
    {"ja", "Japanese"},
    {"ji", "Yiddish"},
    {"jv", "Javanese"},
    {"jw", "Javanese"},
    {"ka", "Georgian"},
    {"kg", "Kongo"},
    {"ki", "Kikuyu"},
    {"kj", "Kuanyama"},
    {"kk", "Kazakh"},
    {"kl", "Greenlandic"},
    {"km", "Cambodian"},
    {"kn", "Kannada"},
    {"ko", "Korean"},
    {"kok", "Konkani"},
    {"kr", "Kanuri"},
    {"ks", "Kashmiri"},
    {"ku", "Kurdish"},
    {"kv", "Komi"},
    {"kw", "Cornish"},
    {"ky", "Kyrgyz"},
    {"kz", "Kyrgyz"},
    {"la", "Latin"},
    {"lb", "Luxembourgish"},
    {"lg", "Ganda"},
    {"li", "Limburgish"},
    {"ln", "Lingala"},
    {"lo", "Laothian"},
    {"ls", "Slovenian"},
    {"lt", "Lithuanian"},
    {"lu", "Luba-Katanga"},
    {"lv", "Latvian"},
    {"mg", "Malagasy"},
    {"mh", "Marshallese"},
    {"mi", "Maori"},
    {"mk", "FYRO Macedonian"},
    {"ml", "Malayalam"},
    {"mn", "Mongolian"},
    {"mo", "Moldavian"},
    {"mr", "Marathi"},
    {"ms", "Malay"},
    {"ms-bn", "Malay (Brunei Darussalam)"},
    {"ms-my", "Malay (Malaysia)"},
    {"mt", "Maltese"},
    {"my", "Burmese"},
    {"na", "Nauru"},
    {"nb", "Norwegian (Bokmal)"},
    {"nb-no", "Norwegian (Bokmal)"},
    {"nd", "North Ndebele"},
    {"ne", "Nepali (India)"},
    {"ng", "Ndonga"},
    {"nl", "Dutch"},
    {"nl-be", "Dutch (Belgium)"},
    {"nl-nl", "Dutch (Netherlands)"},
    {"nn", "Norwegian (Nynorsk)"},
    {"no", "Norwegian"},
    {"nr", "South Ndebele"},
    {"ns", "Northern Sotho"},
    {"nv", "Navajo"},
    {"ny", "Chichewa"},
    {"oc", "Occitan"},
    {"oj", "Ojibwa"},
    {"om", "(Afan)/Oromoor/Oriya"},
    {"or", "Oriya"},
    {"os", "Ossetian"},
    {"pa", "Punjabi"},
    {"pi", "Pali"},
    {"pl", "Polish"},
    {"ps", "Pashto/Pushto"},
    {"pt", "Portuguese"},
    {"pt-br", "Portuguese (Brazil)"},
    {"pt-pt", "Portuguese (Portugal)"},
    {"qu", "Quechua"},
    {"qu-bo", "Quechua (Bolivia)"},
    {"qu-ec", "Quechua (Ecuador)"},
    {"qu-pe", "Quechua (Peru)"},
    {"rm", "Rhaeto-Romanic"},
    {"rn", "Kirundi"},
    {"ro", "Romanian"},
    {"ru", "Russian"},
    {"rw", "Kinyarwanda"},
    {"sa", "Sanskrit"},
    {"sb", "Sorbian"},
    {"sc", "Sardinian"},
    {"sd", "Sindhi"},
    {"se", "Northern Sami"},
    {"se-fi", "Northern Sami (Finland)"},
    {"se-no", "Northern Sami (Norway)"},
    {"se-se", "Northern Sami (Sweden)"},
    {"sg", "Sangro"},
    {"sh", "Serbo-Croatian"},
    {"si", "Singhalese"},
    {"sk", "Slovak"},
    {"sl", "Slovenian"},
    {"sm", "Samoan"},
    {"sn", "Shona"},
    {"so", "Somali"},
    {"sq", "Albanian"},
    {"sr", "Serbian"},
    {"sr-ba", "Serbian (Bosnia and Herzegovina)"},
    {"sr-sp", "Serbian (Serbia and Montenegro)"},
    {"ss", "Siswati"},
    {"st", "Sesotho"},
    {"su", "Sundanese"},
    {"sv", "Swedish"},
    {"sv-fi", "Swedish (Finland)"},
    {"sv-se", "Swedish (Sweden)"},
    {"sw", "Swahili"},
    {"sx", "Sutu"},
    {"syr", "Syriac"},
    {"ta", "Tamil"},
    {"te", "Telugu"},
    {"tg", "Tajik"},
    {"th", "Thai"},
    {"ti", "Tigrinya"},
    {"tk", "Turkmen"},
    {"tl", "Tagalog"},
    {"tn", "Tswana"},
    {"to", "Tonga"},
    {"tr", "Turkish"},
    {"ts", "Tsonga"},
    {"tt", "Tatar"},
    {"tw", "Twi"},
    {"ty", "Tahitian"},
    {"ug", "Uighur"},
    {"uk", "Ukrainian"},
    {"ur", "Urdu"},
    {"us", "English"},
    {"uz", "Uzbek"},
    {"ve", "Venda"},
    {"vi", "Vietnamese"},
    {"vo", "Volapuk"},
    {"wa", "Walloon"},
    {"wo", "Wolof"},
    {"xh", "Xhosa"},
    {"yi", "Yiddish"},
    {"yo", "Yoruba"},
    {"za", "Zhuang"},
    {"zh", "Chinese"},
    {"zh-cn", "Chinese (China)"},
    {"zh-hk", "Chinese (Hong Kong SAR)"},
    {"zh-mo", "Chinese (Macau SAR)"},
    {"zh-sg", "Chinese (Singapore)"},
    {"zh-tw", "Chinese (Traditional)"},
    {"zu", "Zulu"},
};

// The nine characters that new names may not hold, in the order the status text shows them.

struct LanguageState {
    // The code exactly as given to SetLanguage. It is kept even when no catalogue could be loaded
    // for it.
    std::string code;
    // Null when no catalogue file was found for the code or it could not be read; TranslateText
    // then returns the English text.
    std::unique_ptr<TMoCatalog> catalogue;
    // Indexed by status code minus kFirstStatusCode. Only RefreshStatusTexts fills it.
    TStatusTexts statusTexts;
    // Holds no value until GetLanguages first lists the folder. After that it is reused as is, and
    // only ResetForTesting clears it.
    std::optional<std::vector<TLanguageName>> languages;
};

// A function-local static is made on its first use, so callers in other files never see it before
// it is constructed, whatever the static initialisation order.
LanguageState& State() {
    static LanguageState state;
    return state;
}

// Linear search for an exact code match. An unknown code gives an empty view, which
// ListLanguageCatalogues treats as a file to leave out.
std::string_view FindLanguageName(std::string_view code) {
    for (const LanguageRow& row : kLanguageNames)
        if (row.Code == code) return row.Name;
    return {};
}

// "A" and "a" equal, every other byte by its value: the order of the language list.
bool NameLess(std::string_view a, std::string_view b) {
    // Bytes are compared as unsigned values after ASCII lowering, so any byte of 0x80 or above
    // (non-ASCII UTF-8) sorts after every ASCII letter. A name that is a prefix of another sorts
    // first: "Arabic" comes before "Arabic (Algeria)".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
    });
}

// The catalogue file of `fileName` in `folder`, letter case ignored (an exact match first, then the first
// name in byte order, so the choice does not depend on the order of the folder). Only the folder's own
// entries are compared, so a code can never name a file elsewhere.
std::optional<std::string> FindCatalogueFile(const std::string& folder, const std::string& fileName) {
    std::optional<std::string> bestName;
    bool exact = false;
    // The listing is given the folder with a trailing '/'; an empty folder text is passed on
    // empty.
    const std::string listed = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    ForEachFolderEntry(listed, true, [&](std::string_view name, TFolderEntryKind kind) {
        // Once an exact match has been seen, every later entry is ignored. Entries that are not
        // files, or whose names differ from fileName in more than ASCII letter case, never count.
        if (exact || kind != TFolderEntryKind::File || !SameTextAscii(name, fileName)) return;
        exact = name == fileName;
        // Example, looking for "de.mo": if "de.MO" and then "DE.mo" are listed, "DE.mo" is kept
        // because 'D' is below 'd'. If "de.mo" itself appears, it replaces either of them and ends
        // the search.
        if (exact || !bestName || name < *bestName) bestName = std::string(name);
    });
    if (!bestName) return std::nullopt;
    // Joins the folder as given, not the slash-ended form, with the entry's own spelling of the
    // name.
    return (std::filesystem::path(folder) / *bestName).string();
}

std::unique_ptr<TMoCatalog> LoadCatalogue(std::string_view code) {
    std::string fileName(code);
    // Catalogue files use '_' where codes use '-', so "pt-br" is looked for as "pt_br.mo", with
    // letter case ignored.
    std::replace(fileName.begin(), fileName.end(), '-', '_');
    fileName += ".mo";
    const std::optional<std::string> path = FindCatalogueFile(GetDataPath(TDataPathKind::LanguageFolder), fileName);
    if (!path) return nullptr;
    // Only EMoCatalogError is caught here; any other exception from loading reaches SetLanguage's
    // caller.
    try {
        return std::make_unique<TMoCatalog>(TMoCatalog::LoadFromFile(*path));
    } catch (const EMoCatalogError&) {
        return nullptr; // a damaged catalogue is as good as none: the texts stay English
    }
}

} // namespace

// The reference stays valid for the life of the program, but its strings change on each
// RefreshStatusTexts.
const TStatusTexts& StatusTexts() {
    return State().statusTexts;
}

const std::string& StatusText(int code) {
    // Static so that an out-of-range code can still be answered with a reference.
    static const std::string empty;
    // Valid codes run from kFirstStatusCode to kFirstStatusCode + kStatusCodeCount - 1. Any other
    // code gets the empty text, not an error.
    if (code < kFirstStatusCode || code >= kFirstStatusCode + kStatusCodeCount) return empty;
    return State().statusTexts[code - kFirstStatusCode];
}

// True for kStatusOk, kStatusExtensionChanged, kStatusNoGpsInformation and kStatusExifToolError,
// and for every code from kStatusIgnoredDuplicate through kStatusCollisionRuleApplied. The range
// test depends on those codes being numbered in that order.
bool IsNonErrorStatus(int code) {
    return code == kStatusOk || code == kStatusExtensionChanged || code == kStatusNoGpsInformation ||
           code == kStatusExifToolError || (code >= kStatusIgnoredDuplicate && code <= kStatusCollisionRuleApplied);
}

// Because this is a range test, any code numbered between kStatusFilePair and
// kStatusCollisionRuleApplied counts as qualified OK, and through IsNonErrorStatus also as a
// non-error.
bool IsQualifiedOkStatus(int code) {
    return code >= kStatusFilePair && code <= kStatusCollisionRuleApplied;
}

// Tries twice: first the key as message context together with the English text, then the English
// text with no context. An empty English text is returned without asking the catalogue, and a text
// the catalogue lacks comes back in English.
std::string TranslateText(std::string_view key, std::string_view english) {
    const TMoCatalog* catalogue = State().catalogue.get();
    if (catalogue && !english.empty()) {
        // An empty key skips the lookup that uses a context.
        if (!key.empty())
            if (const auto text = catalogue->Lookup(key, english)) return std::string(*text);
        if (const auto text = catalogue->Lookup(english)) return std::string(*text);
    }
    return std::string(english);
}

// Only keys listed in kTexts are known. An unknown key throws std::out_of_range instead of giving
// an empty text, so a misspelt key fails at its first use.
std::string LangText(std::string_view key) {
    for (const TranslatableText& text : kTexts)
        if (text.Key == key) return TranslateText(text.Key, text.English);
    throw std::out_of_range("Unknown text key: " + std::string(key));
}

// Mode 0 is rename, 1 is move and 2 is copy. Any other value throws std::runtime_error naming the
// mode.
std::string BatchModeCaption(int mode) {
    switch (mode) {
    case 0:
        return LangText("lang.txtbatchmoderename");
    case 1:
        return LangText("lang.txtbatchmodemove");
    case 2:
        return LangText("lang.txtbatchmodecopy");
    default:
        throw std::runtime_error("Unknown batch mode (" + std::to_string(mode) + ")");
    }
}

std::vector<TLanguageName> ListLanguageCatalogues(const std::string& folder) {
    std::vector<std::string> files;
    ListFolderFilesWithMask(folder, false, files, "*.mo");
    std::vector<TLanguageName> languages;
    for (const std::string& path : files) {
        // rfind gives npos when the path has no '/', and npos + 1 wraps to 0, so in that case the
        // whole path is taken as the file name.
        std::string code = path.substr(path.rfind('/') + 1);
        // Drops the extension and lowers the letter case. "PT_BR.mo" becomes "pt_br", then "pt-br"
        // on the next line, which is found as "Portuguese (Brazil)".
        code = AsciiLowerCase(code.substr(0, code.rfind('.')));
        std::replace(code.begin(), code.end(), '_', '-');
        const std::string_view name = FindLanguageName(code);
        // Files whose code is not in kLanguageNames are left out of the list.
        if (name.empty()) continue;
        // Two files with the same code, for example differing only in letter case, give a single
        // entry: the first one listed.
        const bool listed = std::any_of(languages.begin(), languages.end(),
                                        [&code](const TLanguageName& language) { return language.Code == code; });
        if (!listed) languages.push_back({std::move(code), std::string(name)});
    }
    // The sort is stable, so names that compare equal keep the order their files were listed in,
    // such as "Hebrew" from both "he" and "iw", or "Indonesian" from "id" and "in".
    std::stable_sort(languages.begin(), languages.end(),
                     [](const TLanguageName& a, const TLanguageName& b) { return NameLess(a.Name, b.Name); });
    return languages;
}

void TLang::SetLanguage(std::string_view code) {
    LanguageState& state = State();
    // The catalogue is loaded before the code is stored. A code with no readable catalogue leaves
    // the catalogue null, so every text falls back to English while CurrentLanguage still reports
    // the code.
    state.catalogue = LoadCatalogue(code);
    state.code = std::string(code);
    // Status texts are stored strings, so they must be rebuilt whenever the catalogue changes;
    // otherwise StatusText would keep giving the previous language.
    RefreshStatusTexts();
}

// Only an empty code or exactly "en" counts as the default; "en-us" and "EN" do not.
bool TLang::IsDefaultLanguage() {
    const std::string& code = State().code;
    return code.empty() || code == "en";
}

// Empty until SetLanguage is first called.
const std::string& TLang::CurrentLanguage() {
    return State().code;
}

const std::vector<TLanguageName>& TLang::GetLanguages() {
    LanguageState& state = State();
    // Built on the first call from the language data folder. Later calls return the same vector,
    // so catalogues added to the folder afterwards are not listed.
    if (!state.languages) state.languages = ListLanguageCatalogues(GetDataPath(TDataPathKind::LanguageFolder));
    return *state.languages;
}

void TLang::RefreshStatusTexts() {
    TStatusTexts& texts = State().statusTexts;
    for (int i = 0; i < kStatusCodeCount; ++i) {
        const int code = kFirstStatusCode + i;
        // Each code's key is "lang.err_" followed by its number, so 105 gives "lang.err_105". A
        // code in the range with no row in kTexts gets an empty text.
        const std::string key = "lang.err_" + std::to_string(code);
        const auto row = std::find_if(std::begin(kTexts), std::end(kTexts),
                                      [&key](const TranslatableText& text) { return text.Key == key; });
        texts[i] = row == std::end(kTexts) ? std::string() : TranslateText(row->Key, row->English);
    }
    // The forbidden characters and a space are put in front after translation, so catalogues
    // translate only the words. Calling this again does not double the prefix, because the loop
    // above first rewrites every entry from the catalogue.
    texts[kStatusForbiddenCharacter - kFirstStatusCode] =
        std::string(kForbiddenNameChars) + " " + texts[kStatusForbiddenCharacter - kFirstStatusCode];
}

// Replaces the whole state with a default one: empty code, no catalogue, default status texts and
// no cached language list.
void TLang::ResetForTesting() {
    State() = LanguageState();
}

} // namespace qorv
