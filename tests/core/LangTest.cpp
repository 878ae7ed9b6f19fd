/*
 * Tests the reader for gettext-style binary catalogues, the status code groups and texts,
 * switching between languages and listing the available catalogues. The catalogue tests build
 * catalogues in memory with BuildMo, then damage chosen bytes or cut them short, and expect
 * FromBytes either to parse or to throw EMoCatalogError. LangTest points the program folder at a
 * temporary directory whose "Lang" subfolder holds the catalogues. It resets TLang before and
 * after each test, so no chosen language or cached state carries over. The listing tests write
 * dummy files, since listing looks only at file names.
 */
#include "core/Lang.h"

#include "core/DataPaths.h"
#include "core/MoCatalog.h"
#include "platform/Unicode.h"
#include "support/MoCatalogWriter.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

namespace qorv {
namespace {

using test::TempDir;
using testing::ElementsAre;
using testing::IsEmpty;

using test::BuildMo;
using test::MoEntries;

// Writes value little-endian at offset at: 0x00020000 written at 4 stores the bytes 00 00 02 00.
void Put32Le(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The empty original holds the header. A key made of a context, the byte 0x04 and an original is
// found by the two-argument Lookup, and an empty translation stands for an untranslated text.
const MoEntries kSample = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Invalid tag", "Ung\xC3\xBCltiger Tag"},
    {"lang.month_05_short\x04May", "Mai."},
    {"May", "Mai"},
    {"Untranslated", ""},
};

// ---- The catalogue reader

TEST(MoCatalog, ReadsBothByteOrders) {
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const TMoCatalog catalogue = TMoCatalog::FromBytes(BuildMo(kSample, bigEndian));
        EXPECT_EQ(catalogue.Lookup("Invalid tag"), "Ung\xC3\xBCltiger Tag");
        EXPECT_EQ(catalogue.Lookup("May"), "Mai");
        EXPECT_EQ(catalogue.Lookup("lang.month_05_short", "May"), "Mai.");
        EXPECT_EQ(catalogue.Lookup("lang.month_05_long", "May"), std::nullopt);
        // The header is no translation, and an empty translation means "not translated".
        EXPECT_EQ(catalogue.Lookup(""), std::nullopt);
        EXPECT_EQ(catalogue.Lookup("Untranslated"), std::nullopt);
        // Lookup compares originals exactly, so a different letter case finds nothing.
        EXPECT_EQ(catalogue.Lookup("invalid tag"), std::nullopt);
        EXPECT_EQ(catalogue.Count(), 4u);
    }
}

TEST(MoCatalog, UnsortedAndDuplicateOriginalsKeepTheFirst) {
    // Originals are given out of order with "b" twice, so lookup cannot depend on a sorted table;
    // the first "b" wins and the duplicate is not counted.
    const TMoCatalog catalogue = TMoCatalog::FromBytes(BuildMo({{"b", "2"}, {"a", "1"}, {"b", "3"}}));
    EXPECT_EQ(catalogue.Lookup("a"), "1");
    EXPECT_EQ(catalogue.Lookup("b"), "2");
    EXPECT_EQ(catalogue.Count(), 2u);
}

TEST(MoCatalog, AcceptsRevisionOneAndAnEmptyCatalogue) {
    // 0x00010001 is major revision 1 with minor revision 1 and is accepted, while major revision 2
    // below is refused.
    EXPECT_EQ(TMoCatalog::FromBytes(BuildMo({{"a", "1"}}, false, 0x00010001)).Lookup("a"), "1");
    EXPECT_EQ(TMoCatalog::FromBytes(BuildMo({})).Count(), 0u);
}

TEST(MoCatalog, RefusesMalformedCatalogues) {
    const std::string good = BuildMo({{"a", "1"}, {"bb", "22"}});
    // Layout of `good`: header 0-27, originals table 28-43, translations table 44-59, strings from 60.
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Each case copies the good catalogue and overwrites one 32-bit little-endian field.
    const auto patched = [&good](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        Put32Le(bytes, at, value);
        return bytes;
    };
    cases.push_back({"empty", ""});
    // 27 bytes is one short of the 28-byte header.
    cases.push_back({"shorter than the header", good.substr(0, 27)});
    cases.push_back({"wrong magic", patched(0, 0x12345678)});
    cases.push_back({"unknown major revision", patched(4, 0x00020000)});
    // Offset 8 holds the string count; 0xFFFFFFFF entries of 8 bytes cannot fit in a file this
    // small.
    cases.push_back({"more strings than the file holds", patched(8, 0xFFFFFFFF)});
    cases.push_back({"originals table past the end", patched(12, 0xFFFFFFF0)});
    // The 16-byte table placed 8 bytes before the end overruns the file by 8 bytes.
    cases.push_back({"translations table past the end", patched(16, static_cast<std::uint32_t>(good.size() - 8))});
    // Offsets 28 and 32 are the length and the offset of the first original in its table.
    cases.push_back({"string offset past the end", patched(32, 0xFFFFFFF0)});
    cases.push_back({"string length past the end", patched(28, 0x7FFFFFFF)});
    // With length 0xFFFFFFFF the offset plus the length wraps around in 32 bits, and the result
    // must still be refused.
    cases.push_back({"offset plus length wraps around", patched(28, 0xFFFFFFFF)});
    cases.push_back({"string without its zero byte", patched(28, 2)}); // "a" read as 2 bytes ends on "b"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(TMoCatalog::FromBytes(c.bytes), EMoCatalogError);
    }
    // The last byte of a catalogue is the zero byte of its last string, so every shorter prefix is damaged.
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_THROW(TMoCatalog::FromBytes(good.substr(0, length)), EMoCatalogError) << "prefix " << length;
}

TEST(MoCatalog, SurvivesEveryDamagedByte) {
    // Whatever a single byte of the header or the tables holds, the reader either parses or refuses.
    const std::string good = BuildMo(kSample);
    // 28 + 8 * 2 * 5 = 108 bytes covers the header and both tables of the five-entry sample; the
    // string bytes are left intact.
    for (std::size_t at = 0; at < 28 + 8 * 2 * kSample.size(); ++at)
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::string bytes = good;
            bytes[at] = static_cast<char>(value);
            // Parsing and refusing both pass; any other exception or a crash fails the test.
            try {
                const TMoCatalog catalogue = TMoCatalog::FromBytes(bytes);
                (void)catalogue.Lookup("May");
            } catch (const EMoCatalogError&) {
            }
        }
}

TEST(MoCatalog, LoadFromFileRefusesMissingAndOversizedFiles) {
    TempDir dir;
    EXPECT_EQ(TMoCatalog::LoadFromFile(dir.WriteFile("de.mo", BuildMo(kSample))).Lookup("May"), "Mai");
    EXPECT_THROW(TMoCatalog::LoadFromFile(dir / "missing.mo"), EMoCatalogError);
    // A folder with a .mo name is refused like a missing file.
    EXPECT_THROW(TMoCatalog::LoadFromFile(dir.MakeDir("folder.mo")), EMoCatalogError);
    const std::string huge = dir.WriteFile("huge.mo", BuildMo(kSample));
    // Growing the file one byte past kMaxFileSize is enough for it to be refused, whatever its
    // contents.
    std::filesystem::resize_file(huge, TMoCatalog::kMaxFileSize + 1);
    EXPECT_THROW(TMoCatalog::LoadFromFile(huge), EMoCatalogError);
}

// ---- Status codes

TEST(LangStatus, Groups) {
    const std::vector<int> nonError = {100, 115, 122, 125, 127, 128, 129, 130};
    const std::vector<int> qualifiedOk = {128, 129, 130};
    // Every code from 0 to 200 is checked, so a code outside the two lists must belong to neither
    // group; the qualified OK codes are also non-error codes.
    for (int code = 0; code <= 200; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(IsNonErrorStatus(code), std::count(nonError.begin(), nonError.end(), code) == 1);
        EXPECT_EQ(IsQualifiedOkStatus(code), std::count(qualifiedOk.begin(), qualifiedOk.end(), code) == 1);
    }
}

class LangTest : public testing::Test {
protected:
    // Catalogues are looked for under the program folder, so pointing it at the temporary
    // directory keeps each test to its own files.
    void SetUp() override {
        SetProgramFolderForTesting(dir.Path());
        TLang::ResetForTesting();
    }
    void TearDown() override {
        // Resetting again and clearing the folder leave no language or cached state for the next
        // test.
        TLang::ResetForTesting();
        SetProgramFolderForTesting("");
    }
    void WriteCatalogue(const std::string& fileName, const MoEntries& entries) {
        dir.WriteFile("Lang/" + fileName, BuildMo(entries));
    }

    TempDir dir;
};

// One row for each code from 100 to 130, in order; an empty text marks a code without a message.
const std::vector<std::pair<int, std::string>> kEnglishStatusTexts = {
    {100, "OK"},
    {101, "Unknown error"},
    {102, "<>:\"/\\|*? is not supported in filenames"},
    {103, "Folders cannot be copied"},
    {104, "Filename too long"},
    {105, "File already exists"},
    {106, ""},
    {107, "Cannot find source file"},
    {108, "Filename not specified"},
    {109, "Possibility of multiple files with the same name"},
    {110, ""},
    {111, ""},
    {112, ""},
    {113, ""},
    {114, "Invalid timestamp"},
    {115, "Extension changed"},
    {116, "Invalid tag"},
    {117, "Invalid regular expression"},
    {118, "Pattern not found"},
    {119, "No result from geo server"},
    {120, "Invalid result from geo server"},
    {121, ""},
    {122, "No GPS information found"},
    {123, "Folders cannot be moved or copied to a different drive"},
    {124, "Invalid script"},
    {125, "ExifTool error"},
    {126, ""},
    {127, "Ignore on duplication"},
    {128, "OK, file pair"},
    {129, "OK, name override"},
    {130, "OK, collision rule applied"},
};

TEST_F(LangTest, StatusTextsAreEmptyUntilALanguageIsSet) {
    // Before SetLanguage every text is empty, English included.
    for (const std::string& text : StatusTexts())
        EXPECT_EQ(text, "");
    TLang::SetLanguage("en");
    ASSERT_EQ(kEnglishStatusTexts.size(), static_cast<std::size_t>(kStatusCodeCount));
    for (const auto& [code, text] : kEnglishStatusTexts) {
        // StatusTexts is indexed from code 100, so code 116 is entry 16.
        EXPECT_EQ(StatusTexts()[code - 100], text) << code;
        EXPECT_EQ(StatusText(code), text) << code;
    }
    // Codes outside 100 to 130, negative ones included, give an empty text.
    for (int code : {0, 99, 131, -100})
        EXPECT_EQ(StatusText(code), "") << code;
}

TEST_F(LangTest, SwitchToACatalogueRefillsTheStatusTexts) {
    // Code 100 is translated through its "lang.err_100" context and 116 through its plain English
    // text. 102 is translated only in the words after its symbol list, and the symbols are kept as
    // they are.
    WriteCatalogue("de.mo", {{"lang.err_100\x04OK", "OK (de)"},
                             {"Invalid tag", "Ung\xC3\xBCltiger Tag"},
                             {"is not supported in filenames", "ist in Dateinamen nicht erlaubt"}});
    TLang::SetLanguage("de");
    EXPECT_EQ(TLang::CurrentLanguage(), "de");
    EXPECT_EQ(StatusText(100), "OK (de)");
    EXPECT_EQ(StatusText(116), "Ung\xC3\xBCltiger Tag");
    EXPECT_EQ(StatusText(102), "<>:\"/\\|*? ist in Dateinamen nicht erlaubt");
    EXPECT_EQ(StatusText(105), "File already exists"); // not in the catalogue
    // Codes without an English text stay empty even when a catalogue is loaded.
    for (int code : {106, 110, 111, 112, 113, 121, 126})
        EXPECT_EQ(StatusText(code), "") << code;

    // Back to a language without a catalogue: English again, not the previous language's leftovers.
    TLang::SetLanguage("en");
    EXPECT_EQ(StatusText(100), "OK");
    EXPECT_EQ(StatusText(116), "Invalid tag");
}

TEST_F(LangTest, TextsAreLookedUpByKeyThenByEnglishText) {
    WriteCatalogue("de.mo", {{"lang.month_05_short\x04May", "Mai."},
                             {"May", "Mai"},
                             {"Path", "Pfad"},
                             {"lang.txtbatchmoderename\x04Rename", "Umbenennen"}});
    // Before a language is chosen, lookups by key give the English text.
    EXPECT_EQ(LangText("lang.month_05_short"), "May");
    EXPECT_EQ(TranslateText("column.columnnamepath", "Path"), "Path");
    TLang::SetLanguage("de");
    EXPECT_EQ(LangText("lang.month_05_short"), "Mai.");
    // No context entry exists for the long month, so the plain original "May" is used.
    EXPECT_EQ(LangText("lang.month_05_long"), "Mai");
    EXPECT_EQ(LangText("lang.txtfolder"), "Folder");
    EXPECT_EQ(TranslateText("column.columnnamepath", "Path"), "Pfad");
    // A text missing from the catalogue falls back to the English text given.
    EXPECT_EQ(TranslateText("column.columnnameext", "Extension"), "Extension");
    EXPECT_EQ(BatchModeCaption(0), "Umbenennen");
    // An unknown key throws rather than giving an empty text.
    EXPECT_THROW(LangText("lang.nosuchtext"), std::out_of_range);
}

TEST_F(LangTest, BatchModeCaptions) {
    EXPECT_EQ(BatchModeCaption(0), "Rename");
    EXPECT_EQ(BatchModeCaption(1), "Move");
    EXPECT_EQ(BatchModeCaption(2), "Copy");
    // 3 and -1 lie on both sides of the valid range 0 to 2, and the message names the mode.
    for (int mode : {3, -1}) {
        try {
            BatchModeCaption(mode);
            ADD_FAILURE() << mode;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Unknown batch mode (" + std::to_string(mode) + ")");
        }
    }
}

TEST_F(LangTest, CatalogueIsFoundWithoutRegardToLetterCase) {
    // pt_BR.mo is the only Portuguese file, so any spelling of its code finds it: a hyphen or an
    // underscore, and any letter case.
    WriteCatalogue("pt_BR.mo", {{"OK", "OK (pt-br)"}});
    WriteCatalogue("de.mo", {{"OK", "OK (de)"}});
    WriteCatalogue("DE.mo", {{"OK", "OK (DE)"}});
    // For "De", both de.mo and DE.mo match without regard to case, and "DE.mo" comes first because
    // 'D' (0x44) sorts below 'd' (0x64).
    for (const auto& [code, expected] : std::vector<std::pair<std::string, std::string>>{
             {"pt-br", "OK (pt-br)"},
             {"PT-BR", "OK (pt-br)"},
             {"pt_br", "OK (pt-br)"},
             {"de", "OK (de)"},
             {"DE", "OK (DE)"}, // an exact match wins
             {"De", "OK (DE)"}, // otherwise the first name in byte order
         }) {
        TLang::SetLanguage(code);
        EXPECT_EQ(StatusText(100), expected) << code;
        // CurrentLanguage keeps the code as it was passed, not the file name that was found.
        EXPECT_EQ(TLang::CurrentLanguage(), code);
    }
}

TEST_F(LangTest, MissingDamagedOrOutsideCataloguesLeaveEnglish) {
    WriteCatalogue("de.mo", {{"OK", "OK (de)"}});
    // fr.mo is cut to 40 bytes and it.mo is not a catalogue, so both fail to load. evil.mo lies
    // outside Lang and es.mo lies in a subfolder, so "../evil" and "sys/es" must not reach them.
    dir.WriteFile("Lang/fr.mo", BuildMo({{"OK", "OK (fr)"}}).substr(0, 40));
    dir.WriteFile("Lang/it.mo", "not a catalogue");
    dir.WriteFile("evil.mo", BuildMo({{"OK", "OK (evil)"}}));
    dir.WriteFile("Lang/sys/es.mo", BuildMo({{"OK", "OK (sys)"}}));
    for (const std::string code : {"fr", "it", "xx", "../evil", "sys/es", "", "de/"}) {
        // Loading de first in each round shows that a failed switch drops the previous language
        // instead of keeping it.
        TLang::SetLanguage("de");
        ASSERT_EQ(StatusText(100), "OK (de)");
        TLang::SetLanguage(code);
        EXPECT_EQ(StatusText(100), "OK") << code;
        EXPECT_EQ(TLang::CurrentLanguage(), code);
    }
}

TEST_F(LangTest, IsDefaultLanguage) {
    // With no language set the default applies. After that, only the exact code "en" counts, so
    // "EN" and "en-us" do not.
    EXPECT_TRUE(TLang::IsDefaultLanguage());
    EXPECT_EQ(TLang::CurrentLanguage(), "");
    for (const auto& [code, isDefault] :
         std::vector<std::pair<std::string, bool>>{{"en", true}, {"EN", false}, {"de", false}, {"en-us", false}}) {
        TLang::SetLanguage(code);
        EXPECT_EQ(TLang::IsDefaultLanguage(), isDefault) << code;
    }
}

// ---- The language list

std::vector<std::pair<std::string, std::string>> Pairs(const std::vector<TLanguageName>& languages) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const TLanguageName& language : languages)
        out.emplace_back(language.Code, language.Name);
    return out;
}

using CodeName = std::pair<std::string, std::string>;

TEST_F(LangTest, ListsKnownCataloguesSortedByName) {
    // Listing keeps files whose code is known and whose extension is .mo in any letter case,
    // turning underscores into hyphens and lowering the case. xx, fr.po, es.mo.bak, .hidden.mo,
    // sys/es.mo and the ru.mo folder are dropped, and pt_BR and pt_br give one entry.
    for (const char* name : {"de.mo", "nl.mo", "pt_BR.mo", "pt_br.mo", "en.mo", "EN_us.mo", "it.MO", "xx.mo", "fr.po",
                             "es.mo.bak", ".hidden.mo", "sys/es.mo"})
        dir.WriteFile(std::string("Lang/") + name, "any bytes: listing does not read catalogues");
    dir.MakeDir("Lang/ru.mo");
    // The order is by English name, so nl, Dutch, comes first.
    EXPECT_THAT(Pairs(ListLanguageCatalogues(dir / "Lang")),
                ElementsAre(CodeName{"nl", "Dutch"}, CodeName{"en", "English"},
                            CodeName{"en-us", "English (United States)"}, CodeName{"de", "German"},
                            CodeName{"it", "Italian"}, CodeName{"pt-br", "Portuguese (Brazil)"}));
    // A missing folder gives an empty list, not an error.
    EXPECT_THAT(ListLanguageCatalogues(dir / "NoLang"), IsEmpty());
}

TEST_F(LangTest, KnowsEveryLanguageCode) {
    const std::string codes =
        "aa ab ae af ak am an ar ar-ae ar-bh ar-dz ar-eg ar-iq ar-jo ar-kw ar-lb ar-ly ar-ma ar-om ar-qa ar-sa ar-sy "
        "ar-tn ar-ye as av ay az ba be bg bh bi bm bn bo br bs ca ce ch co cr cs cu cv cy da de de-at de-ch de-de "
        "de-li de-lu div dv dz ee el en en-au en-bz en-ca en-cb en-gb en-ie en-jm en-nz en-ph en-tt en-us en-za "
        "en-zw eo es es-ar es-bo es-cl es-co es-cr es-do es-ec es-es es-gt es-hn es-mx es-ni es-pa es-pe es-pr "
        "es-py es-sv es-us es-uy es-ve et eu fa ff fi fj fo fr fr-be fr-ca fr-ch fr-fr fr-lu fr-mc fy ga gd gl gn "
        "gu gv ha he hi ho hr hr-ba hr-hr ht hu hy hz ia id ie ig ii ik in io is it it-ch it-it iu iw ja ji jv jw "
        "ka kg ki kj kk kl km kn ko kok kr ks ku kv kw ky kz la lb lg li ln lo ls lt lu lv mg mh mi mk ml mn mo mr "
        "ms ms-bn ms-my mt my na nb nb-no nd ne ng nl nl-be nl-nl nn no nr ns nv ny oc oj om or os pa pi pl ps pt "
        "pt-br pt-pt qu qu-bo qu-ec qu-pe rm rn ro ru rw sa sb sc sd se se-fi se-no se-se sg sh si sk sl sm sn so "
        "sq sr sr-ba sr-sp ss st su sv sv-fi sv-se sw sx syr ta te tg th ti tk tl tn to tr ts tt tw ty ug uk ur us "
        "uz ve vi vo wa wo xh yi yo za zh zh-cn zh-hk zh-mo zh-sg zh-tw zu";
    std::istringstream in(codes);
    std::size_t count = 0;
    for (std::string code; in >> code; ++count) {
        std::string fileName = code;
        std::replace(fileName.begin(), fileName.end(), '-', '_');
        // File names use underscores where the codes have hyphens.
        dir.WriteFile("Lang/" + fileName + ".mo");
    }
    // The count checks the code list itself: 285 codes, each expected once in the result.
    ASSERT_EQ(count, 285u);
    const std::vector<TLanguageName> languages = ListLanguageCatalogues(dir / "Lang");
    EXPECT_EQ(languages.size(), 285u);

    // The rows whose names do not follow from the language and region rule.
    const std::vector<CodeName> irregular = {
        {"az", "Azeri"},
        {"bh", "Bihari"},
        {"dz", "Bhutani"},
        {"fa", "Farsi"},
        {"ik", "Inupiak"},
        {"in", "Indonesian"},
        {"iw", "Hebrew"},
        {"ji", "Yiddish"},
        {"jw", "Javanese"},
        {"km", "Cambodian"},
        {"kz", "Kyrgyz"},
        {"lo", "Laothian"},
        {"ls", "Slovenian"},
        {"mk", "FYRO Macedonian"},
        {"mo", "Moldavian"},
        {"nb", "Norwegian (Bokmal)"},
        {"nb-no", "Norwegian (Bokmal)"},
        {"nn", "Norwegian (Nynorsk)"},
        {"ne", "Nepali (India)"},
        {"om", "(Afan)/Oromoor/Oriya"},
        {"ps", "Pashto/Pushto"},
        {"rm", "Rhaeto-Romanic"},
        {"rn", "Kirundi"},
        {"sb", "Sorbian"},
        {"sg", "Sangro"},
        {"sh", "Serbo-Croatian"},
        {"si", "Singhalese"},
        {"ss", "Siswati"},
        {"st", "Sesotho"},
        {"sx", "Sutu"},
        {"us", "English"},
        {"en-cb", "English (Caribbean)"},
        {"sr-sp", "Serbian (Serbia and Montenegro)"},
        {"zh-cn", "Chinese (China)"},
        {"zh-tw", "Chinese (Traditional)"},
        {"zh-hk", "Chinese (Hong Kong SAR)"},
        {"zh-mo", "Chinese (Macau SAR)"},
        {"ms-bn", "Malay (Brunei Darussalam)"},
        {"hr-ba", "Croatian (Bosnia and Herzegovina)"},
        {"ar-ae", "Arabic (U.A.E.)"},
        {"pt-br", "Portuguese (Brazil)"},
    };
    const auto pairs = Pairs(languages);
    // Each irregular row must appear exactly as written, code and name together.
    for (const CodeName& row : irregular)
        EXPECT_NE(std::find(pairs.begin(), pairs.end(), row), pairs.end()) << row.first;
    // Sorted by name, letter case of ASCII letters ignored.
    for (std::size_t i = 1; i < languages.size(); ++i)
        EXPECT_LE(AsciiLowerCase(languages[i - 1].Name), AsciiLowerCase(languages[i].Name)) << i;
}

TEST_F(LangTest, LanguageListIsKeptForTheLifeOfTheProcess) {
    // The first GetLanguages call fixes the list, so nl.mo written afterwards is not seen until
    // ResetForTesting.
    WriteCatalogue("de.mo", {});
    EXPECT_THAT(Pairs(TLang::GetLanguages()), ElementsAre(CodeName{"de", "German"}));
    WriteCatalogue("nl.mo", {});
    EXPECT_THAT(Pairs(TLang::GetLanguages()), ElementsAre(CodeName{"de", "German"}));
}

} // namespace
} // namespace qorv
