// The metadata model: stored values, child readers by priority, the key registry, the text conversions and the
// embedded thumbnail.
#include "metadata/MetaData.h"

#include "metadata/MetaKeyRegistry.h"
#include "platform/DateTime.h"
#include "platform/Unicode.h"
#include "support/ScopedTimeZone.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace qorv {
namespace {

// Readers of their own class, as embedded-block parsers are.
class TFirstChild final : public TMetaData {
public:
    // ClassName() reports this name, as the check on Children[0] shows, so tests can tell child
    // readers apart by class.
    static constexpr std::string_view kClassName = "TFirstChild";
};
class TSecondChild final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TSecondChild";
};
// Not final and without a name of its own, so that TDerivedChild can show that FindReader matches
// only the exact class and never a subclass.
class TThirdChild : public TMetaData {};
class TDerivedChild final : public TThirdChild {};

// Gives the registry's display name for a key, which is the first spelling ever stored, or an
// empty string when the key was never stored.
std::string FindMetaKeyName(std::string_view key) {
    const std::optional<TMetaKey> entry = FindMetaKey(key);
    return entry ? entry->DisplayName : std::string();
}

// Builds a TDateTime from calendar parts with the last part zero, so the expected values below can
// be written as plain local times.
TDateTime AtMetaData(int year, int month, int day, int hour, int minute, int second) {
    return EncodeDateTime(DateTimeParts{year, month, day, hour, minute, second, 0});
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Rows show the rules. Only the part up to the first colon is dropped, so "a:b:c" gives "B:c". A
// name starting with '#' gives an empty key, even after a prefix. '-' and '_' are removed and the
// next letter is raised. A non-ASCII first letter stays as it is.
TEST(MetaDataTest, NormalizeKeyOfNamesFromFiles) {
    const struct {
        const char* Name;
        const char* Key;
    } rows[] = {
        {"exif:DateTimeOriginal", "DateTimeOriginal"},
        {"max_aperture-value", "MaxApertureValue"},
        {"a:b:c", "B:c"},
        {"#comment", ""},
        {"x:#comment", ""},
        {"-lead", "Lead"},
        {"trail_", "Trail"},
        {"ünïcode-name", "ünïcodeName"},
        {"", ""},
    };
    // NormalizeKey is called on a const, default-built reader, so it needs no stored state.
    const TMetaData reader;
    for (const auto& row : rows)
        EXPECT_EQ(reader.NormalizeKey(row.Name), row.Key) << row.Name;
}

// The reader's AddValue drops names and values that the dictionary's own AddValue would keep.
// Blank-only values are dropped, and so are empty names. AddInteger skips 0 but stores negatives.
TEST(MetaDataTest, AddValueTrimsTheEndAndSkipsEmptyValuesAndNames) {
    TMetaData reader;
    reader.AddValue("Title", "abc \r\n");
    reader.AddValue("Blank", "  ");
    reader.AddValue("", "nameless");
    reader.AddInteger("Width", 0);
    reader.AddInteger("Height", -3);
    // "#comment" normalizes to an empty name, so this value is refused like the nameless one.
    reader.AddValue(reader.NormalizeKey("#comment"), "refused");
    EXPECT_EQ(reader.Values.GetValue("title"), "abc");
    EXPECT_EQ(reader.Values.Find("blank"), nullptr);
    EXPECT_EQ(reader.Values.Find("width"), nullptr);
    EXPECT_EQ(reader.GetValue("HEIGHT"), "-3");
    // Only Title and Height remain.
    EXPECT_EQ(reader.Values.Count(), 2u);
}

TEST(MetaDataTest, TheFirstValueOfAKeyStaysAndOnlyReplaceChangesIt) {
    TMetaData reader;
    reader.AddValue("MetaModelArtist", "A");
    // The second spelling finds the stored key regardless of capitals, so its value is ignored
    // instead of added.
    reader.AddValue("metamodelartist", "B");
    EXPECT_EQ(reader.GetValue("METAMODELARTIST"), "A");
    EXPECT_EQ(FindMetaKeyName("metamodelartist"), "MetaModelArtist");
    reader.Values.ReplaceValue("MetaModelArtist", "C");
    // ReplaceValue changes only a stored key and never adds one.
    reader.Values.ReplaceValue("metamodelabsent", "D");
    EXPECT_EQ(reader.GetValue("metamodelartist"), "C");
    EXPECT_EQ(reader.Values.Find("metamodelabsent"), nullptr);
}

TEST(MetaDataTest, KeysOfAnyLengthAreFoundWhateverTheirCapitals) {
    // Keys lowered on the stack up to 64 bytes, on the heap beyond; only A to Z are lowered.
    const std::string key64 = "Key" + std::string(60, 'X') + "q";
    // key64 is 3 + 60 + 1 = 64 bytes long and key65 is 65, one on each side of the 64-byte stack
    // limit. longKey is 204 bytes long.
    const std::string key65 = key64 + "Z";
    const std::string longKey = "Long" + std::string(200, 'Y');
    TMetaData reader;
    auto& child = reader.Children.GetOrAddReader<TFirstChild>(1);
    reader.AddValue(key64, "64");
    reader.AddValue(key65, "65");
    child.AddValue(longKey, "child");
    // Ä and É are outside A to Z, so the upper-case ask "ÄÉTITLE" matches and the lower-case
    // "äétitle" does not.
    reader.AddValue("ÄÉtitle", "accents");
    const struct {
        std::string Asked;
        const char* Value;
    } rows[] = {
        {AsciiLowerCase(key64), "64"},  {AsciiUpperCase(key64), "64"},     {key65, "65"},
        {AsciiLowerCase(key65), "65"},  {AsciiUpperCase(longKey), "child"}, {"ÄÉTITLE", "accents"},
        {"äétitle", ""},                {key64.substr(0, 63), ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(reader.GetValue(row.Asked), row.Value) << row.Asked;
        // Find looks only at the reader's own values. It must fail for the key held by the child
        // and for the rows that expect no value.
        EXPECT_EQ(reader.Values.Find(row.Asked) != nullptr, row.Asked != AsciiUpperCase(longKey) && *row.Value)
            << row.Asked;
    }
    // The replacement is asked in upper case for the 65-byte key, so it goes through the longer
    // lowering path.
    reader.Values.ReplaceValue(AsciiUpperCase(key65), "replaced");
    EXPECT_EQ(reader.GetValue(key65), "replaced");
    // Three own keys: key64, key65 and ÄÉtitle. The child's value is not counted.
    EXPECT_EQ(reader.Values.Count(), 3u);
}

TEST(MetaDataTest, EveryStoredKeyIsFoundAndNoOtherEvenAfterClear) {
    // Absent names are turned away before the hash; none of that may hide a stored key, whatever its length,
    // letters or the path it was stored by.
    TMetaDataDictionary values;
    // The empty name is stored here: the dictionary's AddValue accepts it, unlike the reader's
    // AddValue at the nameless row above.
    std::vector<std::string> keys = {"", "a", "Z", "year", "Title", "AudioSampleRate", "lead performer"};
    // Adds "aaKey" up to 27 'z's plus "Key", so the lengths run from 5 to 30 bytes and every first
    // letter from a to z is covered.
    for (char c = 'a'; c <= 'z'; ++c)
        keys.push_back(std::string(static_cast<std::size_t>(c - 'a' + 2), c) + "Key");
    // The second round refills the dictionary after Clear, so that Clear is shown to leave it
    // usable and empty.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& key : keys)
            values.AddValue(key, "v");
        values.AddValue("x\ty", "v");
        // A value stored through AddCleanValue must be found the same way as one stored through
        // AddValue.
        values.AddCleanValue("Clean", "w");
        for (const std::string& key : keys) {
            EXPECT_NE(values.Find(AsciiUpperCase(key)), nullptr) << key;
            // Adding "s" makes a name one byte longer that was never stored. It must not match its
            // stored prefix.
            EXPECT_EQ(values.Find(key + "s"), nullptr) << key;
        }
        EXPECT_EQ(values.GetValue("x y"), "v"); // the tab in the name became a blank
        EXPECT_EQ(values.GetValue("CLEAN"), "w");
        EXPECT_EQ(values.Find("tracknumber"), nullptr);
        values.Clear();
        EXPECT_EQ(values.Find("year"), nullptr);
        // After Clear even the empty name, which was stored, is gone.
        EXPECT_EQ(values.Find(""), nullptr);
    }
}

TEST(MetaDataTest, ValuesAreValidUtf8WithoutControlCharacters) {
    // Each raw text must be stored as shown. A NUL cuts the rest of the text. Each byte of an
    // invalid or truncated sequence becomes one U+FFFD, so "half" plus two lone bytes gets two.
    // The dictionary does not trim, so the blank made from \x01 stays at the front.
    const struct {
        std::string Raw;
        std::string Stored;
    } rows[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\tb\nc", "a b c"},
        {std::string("cut\0here", 8), "cut"},
        {"bad\xFF", "bad\xEF\xBF\xBD"},
        {"half\xE2\x82", "half\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\x01lead", " lead"},
        // C1 controls are blanked like C0 ones; U+00A0 just above them is text.
        {"a\xC2\x80"
         "b\xC2\x9F"
         "c\xC2\xA0",
         "a b c\xC2\xA0"},
        // Direction marks, embeddings, overrides and isolates go; their neighbours U+200D and U+202F stay.
        {"photo\xE2\x80\xAEgpj.exe", "photogpj.exe"},
        {"\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD"
         "x"
         "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
         "x"},
        {"a\xE2\x80\x8D"
         "b\xE2\x80\xAF"
         "c\xE2\x81\xAA",
         "a\xE2\x80\x8D"
         "b\xE2\x80\xAF"
         "c\xE2\x81\xAA"},
    };
    for (const auto& row : rows) {
        TMetaDataDictionary values;
        values.AddValue("k", row.Raw);
        EXPECT_EQ(values.GetValue("k"), row.Stored) << row.Raw;
        // CleanMetaText applies the same rules as storing, so callers can clean text before they
        // compare it.
        EXPECT_EQ(CleanMetaText(row.Raw), row.Stored) << row.Raw;
    }
    // The reader's own trimming runs on the cleaned text: a NUL after blanks leaves no blank behind.
    TMetaData reader;
    // Cleaning cuts "text  \0rest" to "text  ", and the reader then trims that to "text".
    reader.AddValue("Comment", std::string("text  \0rest", 11));
    EXPECT_EQ(reader.GetValue("comment"), "text");
}

// A year is four digits at the start, after any leading blanks, followed by the end or a
// non-digit. So "20190504" is refused because its fifth character is a digit, and "201" and
// "19-05-04" are refused for having too few digits.
TEST(MetaDataTest, YearAtTheStartOfADateText) {
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"2019", "2019"},
        {"2019-05-04", "2019"},
        {"2019-05-04T10:00:00Z", "2019"},
        {"2019:05:04", "2019"},
        {" 2019", "2019"},
        {"", ""},
        {"201", ""},
        {"20190504", ""},
        {"May 2019", ""},
        {"19-05-04", ""},
    };
    for (const auto& [text, year] : rows)
        EXPECT_EQ(MetaYearText(text), year) << text;
}

// Children answer in rising priority, not in the order they were added: first (2) is asked before
// second (4).
TEST(MetaDataTest, OwnValuesWinThenChildrenByPriority) {
    TMetaData reader;
    reader.AddValue("Make", "own");
    auto& second = reader.Children.GetOrAddReader<TSecondChild>(4);
    auto& first = reader.Children.GetOrAddReader<TFirstChild>(2);
    second.AddValue("Make", "second");
    second.AddValue("Model", "second");
    second.AddValue("Lens", "second");
    first.AddValue("Model", "first");
    // Values.AddValue stores the empty value that the reader's AddValue would drop, so the next
    // child can be shown to answer.
    first.Values.AddValue("Lens", "");
    EXPECT_EQ(reader.GetValue("make"), "own");
    EXPECT_EQ(reader.GetValue("MODEL"), "first");
    EXPECT_EQ(reader.GetValue("lens"), "second") << "an empty child value lets the next child answer";
    EXPECT_EQ(reader.GetValue("absent"), "");
    ASSERT_EQ(reader.Children.Count(), 2u);
    // The children list is kept sorted by priority, so the child added later with priority 2 sits
    // at index 0.
    EXPECT_EQ(&reader.Children[0], &first);
    EXPECT_EQ(reader.Children[0].ClassName(), "TFirstChild");

    // An empty own value answers, whatever the children hold.
    reader.Values.AddValue("Model", "");
    EXPECT_EQ(reader.GetValue("model"), "");
}

// SetCategory before GetOrAddReader passes the category on to the new child and to its Values.
TEST(MetaDataTest, ChildListFindsExactClassesKeepsPrioritiesAndHandsChildrenOver) {
    TMetaData reader;
    reader.SetCategory(kCategoryImage);
    auto& third = reader.Children.GetOrAddReader<TThirdChild>(5);
    EXPECT_EQ(third.Category, kCategoryImage);
    EXPECT_EQ(third.Values.Category, kCategoryImage);
    EXPECT_EQ(reader.Children.FindReader<TDerivedChild>(), nullptr) << "a subclass is another class";
    // GetOrAddReader returns the existing child of that exact class and ignores the new priority
    // 1.
    EXPECT_EQ(&reader.Children.GetOrAddReader<TThirdChild>(1), &third);
    EXPECT_EQ(third.Priority, 5) << "an existing child keeps its priority";
    reader.Children.AddReader<TDerivedChild>(5);
    reader.Children.AddReader<TFirstChild>(1);
    // The priority-1 child sorts ahead of the two priority-5 children.
    EXPECT_EQ(reader.Children[0].Priority, 1);

    TMetaData other;
    // TakeReader hands ownership back and removes the child. A second take of the same child finds
    // nothing and returns null.
    std::unique_ptr<TMetaData> taken = reader.Children.TakeReader(third);
    ASSERT_EQ(taken.get(), &third);
    EXPECT_EQ(reader.Children.FindReader<TThirdChild>(), nullptr);
    EXPECT_EQ(reader.Children.TakeReader(third), nullptr);
    other.Children.AddReader(std::move(taken));
    // The object keeps its address through the move, so values added through the old reference are
    // seen by the new parent only.
    third.AddValue("Moved", "yes");
    EXPECT_EQ(other.GetValue("moved"), "yes");
    EXPECT_EQ(reader.GetValue("moved"), "");
}

// All dictionaries add to one shared key registry, which records the first spelling and every
// category a key was stored under.
TEST(MetaDataTest, TheKeyRegistryKeepsTheFirstSpellingAndEveryCategory) {
    TMetaDataDictionary image(kCategoryImage);
    TMetaDataDictionary audio(kCategoryAudio);
    TMetaDataDictionary exifTool(kCategoryExifTool);
    image.AddValue("RegistryShared", "1");
    audio.AddValue("REGISTRYSHARED", "2");
    exifTool.AddValue("RegistryToolOnly", "3");

    // The audio dictionary's upper-case spelling came second, so the registry keeps
    // "RegistryShared".
    EXPECT_EQ(FindMetaKeyName("registryshared"), "RegistryShared");
    EXPECT_TRUE(Contains(TMetaDataDictionary::GetCategoryKeyNames(2), "RegistryShared"));
    EXPECT_TRUE(Contains(TMetaDataDictionary::GetCategoryKeyNames(4), "RegistryShared"));
    EXPECT_FALSE(Contains(TMetaDataDictionary::GetCategoryKeyNames(3), "RegistryShared"));
    EXPECT_TRUE(Contains(TMetaDataDictionary::GetKeyNames(), "RegistryShared"));
    EXPECT_TRUE(TMetaDataDictionary::GetCategoryKeyNames(8).empty());

    // A key stored only under the ExifTool category is left out of GetKeyNames, though its
    // category lists it.
    EXPECT_FALSE(Contains(TMetaDataDictionary::GetKeyNames(), "RegistryToolOnly"));
    EXPECT_TRUE(Contains(TMetaDataDictionary::GetCategoryKeyNames(6), "RegistryToolOnly"));
    // Storing the key again in the image dictionary puts it into GetKeyNames. It is listed with
    // its first spelling, not the lower-case one.
    image.AddValue("registrytoolonly", "4");
    EXPECT_TRUE(Contains(TMetaDataDictionary::GetKeyNames(), "RegistryToolOnly")) << "an in-process reader has it";

    const std::vector<std::string> names = TMetaDataDictionary::GetKeyNames();
    // GetKeyNames is sorted with CompareTextAscii, which ignores case.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; }));
}

TEST(MetaDataTest, DisplayListUsesRegisteredNamesSortedWithoutCase) {
    // This dictionary registers "DisplayZeta" first, so the later lower-case "displayzeta" is
    // shown with this spelling.
    TMetaDataDictionary first;
    first.AddValue("DisplayZeta", "z");
    TMetaDataDictionary values;
    values.AddValue("displayzeta", "1");
    values.AddValue("displayalpha", "2");
    values.AddValue("DisplayBeta", "3");
    // Entries are "name=value" with the registry's spelling, sorted without case: alpha, Beta,
    // Zeta. "displayalpha" was registered in lower case, so it stays lower case.
    EXPECT_EQ(values.GetDisplayList(), (std::vector<std::string>{"displayalpha=2", "DisplayBeta=3", "DisplayZeta=1"}));
}

TEST(MetaDataTest, IntegerConversions) {
    // GetInteger reads the digits before a '.', so "12.9" gives 12. GetFirstInteger gives 0 for
    // any fraction. Both accept leading blanks and a '+'. Both give 0 for "12abc", for "1/250" and
    // for values past the int32 range such as 2147483648.
    const struct {
        const char* Text;
        std::int32_t Integer;
        std::int32_t FirstInteger;
    } rows[] = {
        {"1/250", 0, 0},
        {"12.9", 12, 0},
        {"-3", -3, -3},
        {"  42", 42, 42},
        {"+7", 7, 7},
        {"7.5", 7, 0},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", 0, 0},
        {"-2147483648", -2147483647 - 1, -2147483647 - 1},
        {"12abc", 0, 0},
        {"", 0, 0},
        {".5", 0, 0},
    };
    for (const auto& row : rows) {
        TMetaData reader;
        reader.Values.AddValue("n", row.Text);
        EXPECT_EQ(reader.GetInteger("n"), row.Integer) << row.Text;
        // "absent" has no value, so the second name is the one read.
        EXPECT_EQ(reader.GetFirstInteger({"absent", "n"}), row.FirstInteger) << row.Text;
    }
}

TEST(MetaDataTest, ParseDateTextOfItsThreeFormsAndItsFailures) {
    // Fixing the zone makes the expected local times hold on any machine. Berlin is at +02:00 in
    // June and at +01:00 in January.
    const test::ScopedTimeZone zone("Europe/Berlin");
    const TDateTime summer = AtMetaData(2021, 6, 30, 14, 5, 9);
    const struct {
        const char* Text;
        TDateTime Expected;
    } rows[] = {
        {"2021:06:30 14:05:09", summer},
        {"2021-06-30T14:05:09+02:00", summer},
        {"UTC 2021-06-30 12:05:09", summer},
        {"utc2021-06-30 12:05:09", summer},
        // The offset in force at that instant: winter time in January, not today's.
        {"UTC 2021-01-15 12:00:00", AtMetaData(2021, 1, 15, 13, 0, 0)},
        {"2021-06-30", EncodeDate(2021, 6, 30)},
        {"2021x06y30", EncodeDate(2021, 6, 30)},
        {"2021-06", EncodeDate(2021, 6, 1)},
        {"2021-06-30T14:05+02:00", AtMetaData(2021, 6, 30, 14, 5, 0)},
        {"2021:02:30 10:00:00", 0},
        {"2021:02:30", 0},
        {"2021-06-30 14:05", 0},
        {"2021:06:30 14:05:0", 0},
        {"2021:06:30 25:05:09", 0},
        {"abcd:06:30 14:05:09", 0},
        {"", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TMetaData::ParseDateText(row.Text), row.Expected) << row.Text;

    TMetaData reader;
    reader.AddValue("When", "2021:06:30 14:05:09");
    EXPECT_EQ(reader.GetDateTime("when"), summer);
    EXPECT_EQ(reader.GetDateTime("never"), 0);

    // A text no form reads gives way to the next value of the name, and to the next name, as an absent one does.
    TMetaData tree;
    // GetValue returns the first child's unreadable text, while GetDateTime skips it and reads the
    // priority-4 child's value.
    tree.Children.AddReader<TMetaData>(2).AddValue("DateTimeOriginal", "sometime in 2021");
    tree.Children.AddReader<TMetaData>(4).AddValue("DateTimeOriginal", "2021:06:30 14:05:09");
    EXPECT_EQ(tree.GetValue("datetimeoriginal"), "sometime in 2021");
    EXPECT_EQ(tree.GetDateTime("datetimeoriginal"), summer);
    tree.AddValue("CreateDate", "not known");
    // GetFirstDateValue returns the raw text of the first name whose value parses. If none parses,
    // it returns the first non-empty text. If there is none, it returns empty.
    EXPECT_EQ(tree.GetFirstDateValue({"createdate", "datetimeoriginal"}), "2021:06:30 14:05:09");
    EXPECT_EQ(tree.GetFirstDateValue({"createdate", "absent"}), "not known") << "without a date, the first text";
    EXPECT_EQ(tree.GetFirstDateValue({"absent"}), "");
}

// Thumbnails up to 64 MiB are copied; a longer one is not, though the file holds it (a sparse file here).
TEST(MetaDataTest, ReadThumbnailUpTo64MiB) {
    test::TempDir dir;
    const std::string path = dir.WriteFile("photo.bin");
    // cap is 64 << 20 = 67,108,864 bytes. The file is cap + 2 bytes, so offset 1 with length cap +
    // 1 still ends inside it. The second refusal therefore comes from the size limit, not the file
    // end.
    const std::int64_t cap = std::int64_t{64} << 20;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(cap + 2));
    TMetaData reader;
    reader.ThumbnailOffset = 1;
    reader.ThumbnailLength = cap;
    const auto thumbnail = reader.ReadThumbnail(path);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Size(), cap);
    reader.ThumbnailLength = cap + 1;
    EXPECT_EQ(reader.ReadThumbnail(path), nullptr);
}

TEST(MetaDataTest, ReadThumbnailOnlyWithinTheFile) {
    test::TempDir dir;
    const std::string path = dir.Path() + "/photo.bin";
    // Bytes follow i % 251, so a read from the wrong offset gives a different substring.
    std::string bytes(1200, 'x');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the reads.
    std::ofstream(path, std::ios::binary) << bytes;

    TMetaData reader;
    // With the default offset and length there is no thumbnail, and no file access is made.
    EXPECT_EQ(reader.ReadThumbnail(path), nullptr) << "no thumbnail";
    reader.ThumbnailOffset = 1000;
    reader.ThumbnailLength = 500;
    // 1000 + 500 = 1500 runs past the 1200-byte file. 1000 + 200 = 1200 ends exactly at its end
    // and is read.
    EXPECT_EQ(reader.ReadThumbnail(path), nullptr) << "beyond the end of the file";
    reader.ThumbnailLength = 200;
    const auto thumbnail = reader.ReadThumbnail(path);
    ASSERT_NE(thumbnail, nullptr);
    // The returned stream starts at position 0, not at the thumbnail's offset in the file.
    EXPECT_EQ(thumbnail->Position(), 0);
    EXPECT_EQ(thumbnail->Bytes(), bytes.substr(1000, 200));
    reader.ThumbnailOffset = -5;
    EXPECT_EQ(reader.ReadThumbnail(path), nullptr);
    // The largest int64 offset plus any length cannot be represented, and it gives null like any
    // other range outside the file.
    reader.ThumbnailOffset = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(reader.ReadThumbnail(path), nullptr);
    reader.ThumbnailOffset = 10;
    // A range that looks valid on a missing file throws TMetaReadError, while a bad range only
    // gives null.
    EXPECT_THROW(reader.ReadThumbnail(dir.Path() + "/missing"), TMetaReadError);
}

} // namespace
} // namespace qorv
