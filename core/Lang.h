// The program's translatable texts, the current language and the table of item status texts.
// Translations are gettext catalogues in the language folder, one per language code ("de.mo", "pt_BR.mo").
// Nothing here needs a GUI: without a catalogue every text is its English default.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// ---- Item status codes

inline constexpr int kFirstStatusCode = 100;
inline constexpr int kStatusCodeCount = 31; // 100 to 130
using TStatusTexts = std::array<std::string, kStatusCodeCount>;

// The codes the engine sets by name (the status table names the others only by number).
inline constexpr int kStatusOk = 100;
inline constexpr int kStatusUnknownError = 101;
// Codes from here on are errors unless IsNonErrorStatus says otherwise.
inline constexpr int kStatusFirstError = 101;
inline constexpr int kStatusForbiddenCharacter = 102;
// Only files are copied: a folder item of a copy run. A code the status table left free, so no stored status
// or translated text of another meaning is taken over.
inline constexpr int kStatusFolderNotCopied = 103;
inline constexpr int kStatusNameTooLong = 104;
inline constexpr int kStatusAlreadyExists = 105;
inline constexpr int kStatusSourceNotFound = 107;
inline constexpr int kStatusNoName = 108;
inline constexpr int kStatusDuplicate = 109;
inline constexpr int kStatusInvalidTimestamp = 114;
inline constexpr int kStatusExtensionChanged = 115;
inline constexpr int kStatusInvalidTag = 116;
inline constexpr int kStatusInvalidRegex = 117;
inline constexpr int kStatusPatternNotFound = 118;
inline constexpr int kStatusNoGeoResult = 119;
inline constexpr int kStatusInvalidGeoResult = 120;
inline constexpr int kStatusNoGpsInformation = 122;
inline constexpr int kStatusOtherDrive = 123;
inline constexpr int kStatusInvalidScript = 124;
inline constexpr int kStatusExifToolError = 125;
inline constexpr int kStatusIgnoredDuplicate = 127;
inline constexpr int kStatusFilePair = 128;
inline constexpr int kStatusNameOverride = 129;
inline constexpr int kStatusCollisionRuleApplied = 130;

// The texts of the status codes 100 to 130, indexed by code minus 100. Every text is empty until the first
// TLang::SetLanguage (or TLang::RefreshStatusTexts); codes 106, 110 to 113, 121 and 126 never have one.
const TStatusTexts& StatusTexts();
// The table text of one code; empty outside 100 to 130.
const std::string& StatusText(int code);

// True for the codes that are not errors: 100, 115, 122, 125 and 127 to 130.
bool IsNonErrorStatus(int code);
// True for the codes that are OK with a qualification: 128 to 130.
bool IsQualifiedOkStatus(int code);

// ---- Translatable texts

// The text of a translatable string in the current language. `key` names the string ("lang.txtfolder",
// "column.columnnamepath"); the catalogue's translation of `english` in the context `key` is taken, else its
// translation of `english` alone, else `english` itself.
std::string TranslateText(std::string_view key, std::string_view english);
// The current text of one of this module's strings, by its key ("lang.txtfolder" gives "Folder" in English).
// A key the module does not hold raises std::out_of_range.
std::string LangText(std::string_view key);

// The window caption of a batch mode (0 rename, 1 move, 2 copy) in the current language; any other mode
// raises std::runtime_error "Unknown batch mode (%d)".
std::string BatchModeCaption(int mode);

// ---- Languages

struct TLanguageName {
    std::string Code; // lower case, regions joined by "-" ("pt-br")
    std::string Name; // English name ("Portuguese (Brazil)")
};

// The languages that have a catalogue directly in `folder`: one entry per "*.mo" file whose name (lower-cased,
// "_" read as "-") is a known language code, sorted by name (ASCII letters compared without case). A code
// whose catalogue exists in several letter cases is listed once. A missing folder gives an empty list.
std::vector<TLanguageName> ListLanguageCatalogues(const std::string& folder);

// Class-level operations only: the language is process state.
class TLang {
public:
    TLang() = delete;

    // Switches to the language `code` ("de", "pt-br"): its catalogue (the code with "-" replaced by "_", plus
    // ".mo", found in the language folder without regard to letter case) translates every text from now on,
    // and the status texts are refilled. A missing or damaged catalogue leaves the English texts; nothing is
    // reported. The desktop program re-translates its open windows and its widget texts itself afterwards.
    static void SetLanguage(std::string_view code);
    // True when no language has been set or the current code is exactly "en".
    static bool IsDefaultLanguage();
    // The current language code; empty until SetLanguage.
    static const std::string& CurrentLanguage();
    // The languages of the language folder (ListLanguageCatalogues), worked out on the first call and kept for
    // the life of the process.
    static const std::vector<TLanguageName>& GetLanguages();
    // Refills StatusTexts from the current translations.
    static void RefreshStatusTexts();

    // Tests only: back to the state at start (no language, no catalogue, empty status texts, no language list).
    static void ResetForTesting();
};

} // namespace qorv
