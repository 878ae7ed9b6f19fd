#include "methods/MethodPersist.h"

#include "base/TextEdits.h"
#include "core/DataPaths.h"
#include "methods/MethodFactory.h"
#include "platform/CodeSets.h"
#include "platform/FileReads.h"
#include "platform/Unicode.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <istream>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;
using TMethods = TBatchMethodPersist::TMethods;

// Keys of the JSON form, in the order the writer puts them.
constexpr const char* kKeyType = "type";
constexpr const char* kKeyProgram = "program";
constexpr const char* kKeyVersion = "version";
constexpr const char* kKeyBatchMode = "batchmode";
constexpr const char* kKeyListOutputFolder = "outputfolder";
constexpr const char* kKeyPairRename = "pairrename";
constexpr const char* kKeyCollisionRule = "namecollision.rule";
constexpr const char* kKeyCollisionSeparator = "namecollision.separator";
constexpr const char* kKeyCollisionPattern = "namecollision.pattern";
constexpr const char* kKeyCollisionStartValue = "namecollision.startvalue";
constexpr const char* kKeyMethods = "methods";
constexpr const char* kTypePreset = "preset";

// Sections and keys of the INI form.
constexpr std::string_view kSectionMethods = "methods";
constexpr std::string_view kSectionCollision = "namecollision";
constexpr std::string_view kSectionHeader = "header";
constexpr std::string_view kIniRule = "rule";
constexpr std::string_view kIniSeparator = "separator";
constexpr std::string_view kIniPattern = "pattern";
constexpr std::string_view kIniBatchMode = "batchmode";
constexpr std::string_view kIniOutputFolder = "outputfolder";
constexpr std::string_view kIniPairRename = "pairrename";

// Rule keywords whose stored fields depend on the rule.
constexpr std::string_view kRuleFail = "fail";
constexpr std::string_view kRuleIgnore = "ignore";
constexpr std::string_view kRuleAppendNumber = "append_number";
constexpr std::string_view kRuleAppendCharacter = "append_character";
constexpr std::string_view kRuleAppendPattern = "append_pattern";
constexpr std::string_view kRuleNewName = "newname";

constexpr std::string_view kDefaultSeparator = "_";

// Method lists nest a few levels (list, method, condition, a method's lists). The limit stops hostile nesting
// before it reaches code that walks the tree recursively: copying a JSON object recurses into its values.
constexpr int kMaxJsonDepth = 64;

// How many leading bytes decide between the two forms.
constexpr std::size_t kSniffBytes = 10;

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16Le = "\xFF\xFE";
constexpr std::string_view kBomUtf16Be = "\xFE\xFF";

// A kind named in a skip warning is shown up to this many bytes: the text comes from the file.
constexpr std::size_t kMaxShownKindBytes = 80;

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

[[noreturn]] void FailToOpen(const std::string& fileName, int error) {
    throw EMethodListFileError("Unable to open method list " + Quoted(fileName) + ": " +
                               (error ? std::strerror(error) : "the file cannot be opened"));
}

[[noreturn]] void FailToRead(const std::string& fileName, const std::string& reason) {
    throw EMethodListFileError("Unable to read method list " + Quoted(fileName) + ": " + reason);
}

[[noreturn]] void FailTooLarge(const std::string& fileName) {
    FailToRead(fileName, "the file is larger than " + std::to_string(TBatchMethodPersist::MaxFileSize >> 20) + " MB");
}

// Runs `read` and turns whatever it raises about the file's content into one error that names the file. The
// cause stays reachable as the nested exception.
template <class Read> void GuardContent(const std::string& fileName, Read&& read) {
    try {
        read();
    } catch (const EMethodListFileError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        std::throw_with_nested(EMethodListFileError("Invalid method list " + Quoted(fileName) + ": " + error.what()));
    }
}

// The whole file; a folder, or a file above the size limit, is refused unread.
std::string ReadListFile(const std::string& fileName) {
    std::string bytes;
    switch (ReadWholeFileInto(fileName, TBatchMethodPersist::MaxFileSize, bytes)) {
    case TWholeFileRead::Done:
        break;
    case TWholeFileRead::CannotOpen:
    case TWholeFileRead::NotAFile:
        FailToOpen(fileName, errno);
    case TWholeFileRead::TooLarge:
        FailTooLarge(fileName);
    case TWholeFileRead::ReadFailed:
        FailToRead(fileName, errno ? std::strerror(errno) : "read error");
    }
    return bytes;
}

// The rest of the stream, never more than the size limit.
std::string ReadAll(std::istream& stream, const std::string& fileName) {
    std::string bytes;
    char buffer[65536];
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(stream.gcount()));
        if (bytes.size() > TBatchMethodPersist::MaxFileSize) FailTooLarge(fileName);
    }
    if (stream.bad()) FailToRead(fileName, errno ? std::strerror(errno) : "read error");
    return bytes;
}

// ---- Telling the two forms apart

// How a method-list file is encoded, as far as its first bytes tell: a byte-order mark, or, without one, the
// pattern of UTF-16 (the previous version wrote its INI files in UTF-16 little-endian without a mark). Anything
// else is bytes of an 8-bit encoding, UTF-8 or the old code page.
enum class TListEncoding { Bytes, Utf16Le, Utf16Be };

struct TGuessedEncoding {
    TListEncoding Encoding = TListEncoding::Bytes;
    std::size_t MarkSize = 0; // the byte-order mark's bytes, which the text does not include
};

// UTF-16 text of any language begins with characters whose one byte is zero, a section header or JSON's "{"
// among them: two code units of a zero and a non-zero byte tell the byte order. Text in an 8-bit encoding
// holds no zero bytes at all.
TGuessedEncoding GuessListEncoding(std::string_view head) {
    if (head.starts_with(kBomUtf8)) return {TListEncoding::Bytes, kBomUtf8.size()};
    if (head.starts_with(kBomUtf16Le)) return {TListEncoding::Utf16Le, kBomUtf16Le.size()};
    if (head.starts_with(kBomUtf16Be)) return {TListEncoding::Utf16Be, kBomUtf16Be.size()};
    if (head.size() < 4) return {};
    const auto zero = [&](std::size_t i) { return head[i] == '\0'; };
    if (!zero(0) && zero(1) && !zero(2) && zero(3)) return {TListEncoding::Utf16Le, 0};
    if (zero(0) && !zero(1) && zero(2) && !zero(3)) return {TListEncoding::Utf16Be, 0};
    return {};
}

// The INI form starts with a section header: "[" and a letter (or one of the characters between "Z" and
// "a") as the first two characters. Both are ASCII, so UTF-8 and Windows-1252 bytes can be compared as they
// stand; UTF-16 is compared by code unit.
bool StartsLikeIni(std::string_view head) {
    const TGuessedEncoding guess = GuessListEncoding(head);
    head.remove_prefix(guess.MarkSize);
    unsigned first = 0;
    unsigned second = 0;
    if (guess.Encoding != TListEncoding::Bytes) {
        if (head.size() < 4) return false;
        const bool little = guess.Encoding == TListEncoding::Utf16Le;
        const auto unit = [&](std::size_t i) {
            const auto lo = static_cast<unsigned char>(head[little ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(head[little ? i + 1 : i]);
            return static_cast<unsigned>(hi << 8 | lo);
        };
        first = unit(0);
        second = unit(2);
    } else {
        if (head.size() < 2) return false;
        first = static_cast<unsigned char>(head[0]);
        second = static_cast<unsigned char>(head[1]);
    }
    return first == '[' && second >= 65 && second <= 122;
}

// ---- Text encodings of the INI form

// The UTF-8 form of `bytes`; nullopt for bytes the source encoding does not define. With `keepUndefinedBytes`
// such a byte becomes the code point of the same number instead, as Windows reads the five bytes that
// Windows-1252 leaves undefined.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* from, bool keepUndefinedBytes) {
    TCodeSetConverter converter("UTF-8", from);
    if (!converter.Ok()) throw std::runtime_error(std::string("no conversion from ") + from + " is available");
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    while (!bytes.empty()) {
        int error = 0;
        if (converter.Convert(bytes, out, error) != static_cast<std::size_t>(-1)) continue;
        if (error != EILSEQ || !keepUndefinedBytes) return std::nullopt;
        Utf8Append(out, static_cast<unsigned char>(bytes.front()));
        bytes.remove_prefix(1);
    }
    return out;
}

// The INI text as UTF-8: a byte-order mark or the pattern of UTF-16 decides; otherwise bytes that are valid
// UTF-8 are taken as they are and anything else is read as Windows-1252, the code page old lists were written
// in.
std::string DecodeIniText(std::string_view bytes) {
    const TGuessedEncoding guess = GuessListEncoding(bytes.substr(0, kSniffBytes));
    bytes.remove_prefix(guess.MarkSize);
    if (guess.Encoding != TListEncoding::Bytes) {
        const bool little = guess.Encoding == TListEncoding::Utf16Le;
        auto text = ConvertToUtf8(bytes, little ? "UTF-16LE" : "UTF-16BE", false);
        if (!text) throw std::runtime_error(std::string("the text is not valid UTF-16") + (little ? "LE" : "BE"));
        return std::move(*text);
    }
    if (guess.MarkSize > 0 || IsValidUtf8(bytes)) return std::string(bytes);
    auto text = ConvertToUtf8(bytes, "WINDOWS-1252", true);
    if (!text) throw std::runtime_error("the text cannot be read as Windows-1252");
    return std::move(*text);
}

// ---- The INI form

struct TIniEntry {
    std::string_view Key;
    std::string_view Value;
    bool HasKey = false; // false for a line without "=": it has an empty value and answers to no key
};

struct TIniSection {
    std::string_view Name;
    std::vector<TIniEntry> Entries;
};

// Blanks and control characters at both ends go, as INI readers have always trimmed lines, keys and values.
std::string_view TrimIni(std::string_view text) {
    return TrimBlanksAndControls(text);
}

// Sections in file order; lines before the first section and ";" comments belong to none. Lines end at CR,
// LF or CR LF. The views point into `text`.
std::vector<TIniSection> ParseIni(std::string_view text) {
    std::vector<TIniSection> sections;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = TrimIni(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        if (sections.empty()) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            sections.back().Entries.push_back({});
        else
            sections.back().Entries.push_back(
                {TrimIni(line.substr(0, equals)), TrimIni(line.substr(equals + 1)), true});
    }
    return sections;
}

// The first section of that name (letter case ignored); a later one of the same name is never read.
const TIniSection* FindSection(const std::vector<TIniSection>& sections, std::string_view name) {
    for (const TIniSection& section : sections)
        if (SameTextAscii(section.Name, name)) return &section;
    return nullptr;
}

// The value of the key's first line in the section, or nullopt when the key is not there.
std::optional<std::string> IniValue(const std::vector<TIniSection>& sections, std::string_view sectionName,
                                    std::string_view key) {
    const TIniSection* section = FindSection(sections, sectionName);
    if (!section) return std::nullopt;
    for (const TIniEntry& entry : section->Entries)
        if (entry.HasKey && SameTextAscii(entry.Key, key)) return std::string(entry.Value);
    return std::nullopt;
}

// ---- Loading

// A list under construction: it starts from the caller's values and reaches the caller only when the whole
// file has been read, so a failure half-way leaves the caller's list as it was.
// The warning for a method object that no kind answers to. The kind comes from the file and is kept as it is
// there, control characters included: whoever shows the warning escapes it as every text it prints. A long
// kind is cut at a character border.
std::string ShownWord(std::string_view word) {
    std::string shown(word.substr(0, kMaxShownKindBytes));
    if (word.size() > kMaxShownKindBytes) {
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
            shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0) shown.pop_back();
        shown += "...";
    }
    return shown;
}

std::string SkippedMethodWarning(const std::string& fileName, std::size_t position, std::string_view kind) {
    const std::string where = "(method " + std::to_string(position) + " of method list " + Quoted(fileName) + ")";
    if (kind.empty()) return "Method without a \"methodname\" skipped " + where;
    return "Unknown method \"" + ShownWord(kind) + "\" skipped " + where;
}

// Every JSON number is of one kind; whether an integer key takes it is asked apart (HeldByIntegerKey).
bool SameJsonKind(const Json& a, const Json& b) {
    return (a.is_number() && b.is_number()) || a.type() == b.type();
}

// A number where the program writes a whole one must be one its integer readers take (JsonInt32): a fraction or a
// number beyond 32 bits is a value of the wrong type as much as a text is, and is read as the key's default.
bool HeldByIntegerKey(const Json& given, const Json& written) {
    return !written.is_number_integer() || !given.is_number() || JsonInt32(given).has_value();
}

std::string JsonKindName(const Json& value) {
    if (value.is_string()) return "a string";
    if (value.is_boolean()) return "a Boolean";
    if (value.is_number()) return "a number";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return "null";
}

void CollectWrongJsonTypes(const Json& given, const Json& written, const std::string& prefix,
                           TBatchMethodPersist::TWrongTypes& found) {
    for (const auto& [key, value] : given.items()) {
        const auto expected = written.find(key);
        if (expected == written.end()) continue;
        if (!SameJsonKind(value, *expected))
            found.emplace_back(prefix + key, JsonKindName(value) + ", not " + JsonKindName(*expected));
        else if (!HeldByIntegerKey(value, *expected))
            found.emplace_back(prefix + key, value.dump() + ", not a whole number from " +
                                                 std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
                                                 std::to_string(std::numeric_limits<std::int32_t>::max()));
        else if (value.is_object())
            CollectWrongJsonTypes(value, *expected, prefix + key + ".", found);
    }
}

// A value of the wrong JSON type is read as the key's default and the method is kept; the warning says so, as
// a skipped method is reported, so that a list whose field was dropped is not taken for one that ran as written.
// The method's own stored form gives the type of each key, as its readers take exactly the types it writes; the
// two base keys it leaves out when they hold nothing (an empty description, an inactive condition) are added.
void NoteWrongJsonTypes(const Json& given, const TBatchMethod& method, const std::string& fileName,
                        std::size_t position, std::vector<std::string>& warnings) {
    Json written = method.SaveToJSON();
    written[kKeyDescription] = method.Description;
    written[kKeyCondition] = method.Condition->SaveToJSON();
    for (const auto& [key, kinds] : TBatchMethodPersist::WrongJsonTypes(given, written))
        warnings.push_back("Field " + Quoted(key) + " holds " + kinds + ": its default is used (method " +
                           std::to_string(position) + ", " + Quoted(method.GetMethodName()) + ", of method list " +
                           Quoted(fileName) + ")");
}

struct TLoadedList {
    std::string FileName;
    std::vector<std::string> Warnings;
    TMethods Methods;
    std::unique_ptr<TNameCollisionRule> CollisionRule;
    TBatchMode BatchMode = BatchModeRename;
    std::string OutputFolder;
    bool PairRename = false;

    void HandOver(TMethods& methods, std::unique_ptr<TNameCollisionRule>& collisionRule, TBatchMode& batchMode,
                  std::string& outputFolder, bool& pairRename, std::vector<std::string>* warnings) {
        // Reserving first is the only step that can fail; the moves that follow cannot.
        methods.reserve(methods.size() + Methods.size());
        if (warnings) warnings->reserve(warnings->size() + Warnings.size());
        for (auto& method : Methods)
            methods.push_back(std::move(method));
        collisionRule = std::move(CollisionRule);
        batchMode = BatchMode;
        outputFolder = std::move(OutputFolder);
        pairRename = PairRename;
        if (warnings)
            for (auto& warning : Warnings)
                warnings->push_back(std::move(warning));
    }
};

std::unique_ptr<TNameCollisionRule> MakeRule(std::string_view keyword, std::string separator, std::string pattern,
                                             std::string startValue) {
    TNameCollisionRuleManager manager;
    manager.Separator = std::move(separator);
    manager.Pattern = std::move(pattern);
    manager.StartValue = std::move(startValue);
    return manager.CreateRule(manager.GetRuleInfoByKeyword(keyword));
}

// The text after nlohmann's "[json.exception.parse_error.101] " tag, which means nothing to a user.
std::string JsonReason(const nlohmann::json::exception& error) {
    const std::string_view text = error.what();
    const std::size_t tagEnd = text.starts_with("[json.exception.") ? text.find("] ") : std::string_view::npos;
    return std::string(tagEnd == std::string_view::npos ? text : text.substr(tagEnd + 2));
}

// The whole text as one JSON object; a text of nothing but blanks (after a UTF-8 byte-order mark) is an empty
// object.
Json ParseJsonObject(std::string_view bytes) {
    const std::string_view content = bytes.starts_with(kBomUtf8) ? bytes.substr(kBomUtf8.size()) : bytes;
    if (content.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json::object();
    const auto limitDepth = [](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth)
            throw std::runtime_error("the JSON text is nested more than " + std::to_string(kMaxJsonDepth) +
                                     " levels deep");
        return true;
    };
    Json root;
    try {
        root = Json::parse(bytes, limitDepth);
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(JsonReason(error));
    }
    if (!root.is_object()) throw std::runtime_error("the top-level JSON value is not an object");
    return root;
}

void ReadJsonMethods(const Json& root, TLoadedList& list) {
    const auto found = root.find(kKeyMethods);
    if (found == root.end()) return;
    if (!found->is_array()) throw std::runtime_error("\"methods\" is not a JSON array");
    std::size_t position = 0;
    for (const Json& element : *found) {
        ++position;
        if (!element.is_object())
            throw std::runtime_error("method " + std::to_string(position) + " is not a JSON object");
        // A name no kind answers to (or none at all) is a method of a later or foreign version, or a typo:
        // skipped, with a warning so that a run which then changes nothing is not taken for a good one.
        const std::string kind = JsonStringValue(element, kKeyMethodName);
        auto method = TBatchMethodPersist::CreateMethod(kind);
        if (!method) {
            list.Warnings.push_back(SkippedMethodWarning(list.FileName, position, kind));
            continue;
        }
        method->LoadFromJSON(element);
        NoteWrongJsonTypes(element, *method, list.FileName, position, list.Warnings);
        list.Methods.push_back(std::move(method));
    }
}

// A rule word no rule answers to (a typo such as "apend_number") gives the fail rule, as the format says; the
// warning says so, or a run would fail the collisions the user meant to number without a word about why.
void NoteUnknownRule(std::string_view keyword, TLoadedList& list) {
    if (keyword.empty()) return; // read as the default, which is what it gets
    const TNameCollisionRuleManager manager;
    const std::string lowered = AsciiLowerCase(keyword);
    for (const TNameCollisionRuleInfo& info : manager.Rules)
        if (info.Keyword == lowered) return;
    list.Warnings.push_back("Unknown name collision rule \"" + ShownWord(keyword) + "\": the rule \"" +
                            std::string(kRuleFail) + "\" is used (method list " + Quoted(list.FileName) + ")");
}

// The list's own fields of the wrong JSON type are read as if they were missing; the warning names each, as a
// method's field of the wrong type is named ("pairrename": "false" as a text keeps pairs as they were).
void NoteWrongHeaderTypes(const Json& root, TLoadedList& list) {
    const Json written = {{kKeyBatchMode, ""},          {kKeyListOutputFolder, ""},   {kKeyPairRename, false},
                          {kKeyCollisionRule, ""},      {kKeyCollisionSeparator, ""}, {kKeyCollisionPattern, ""},
                          {kKeyCollisionStartValue, ""}};
    for (const auto& [key, kinds] : TBatchMethodPersist::WrongJsonTypes(root, written))
        list.Warnings.push_back("Field " + Quoted(key) + " holds " + kinds + ": its default is used (method list " +
                                Quoted(list.FileName) + ")");
}

void ReadJsonList(const Json& root, TLoadedList& list) {
    NoteWrongHeaderTypes(root, list);
    if (const auto rule = root.find(kKeyCollisionRule); rule != root.end() && rule->is_string())
        NoteUnknownRule(rule->get<std::string>(), list);
    ReadJsonMethods(root, list);
    list.CollisionRule =
        MakeRule(JsonStringValue(root, kKeyCollisionRule, kRuleFail),
                 JsonStringValue(root, kKeyCollisionSeparator, kDefaultSeparator),
                 JsonStringValue(root, kKeyCollisionPattern), JsonStringValue(root, kKeyCollisionStartValue));
    if (const std::string mode = JsonStringValue(root, kKeyBatchMode); !mode.empty())
        list.BatchMode = ParseBatchMode(mode);
    list.OutputFolder = JsonStringValue(root, kKeyListOutputFolder, list.OutputFolder);
    list.PairRename = JsonBoolValue(root, kKeyPairRename, list.PairRename);
}

void ReadIniList(const std::vector<TIniSection>& sections, TLoadedList& list) {
    if (const TIniSection* methods = FindSection(sections, kSectionMethods)) {
        TNameValueList settings;
        std::size_t position = 0;
        for (const TIniEntry& entry : methods->Entries) {
            ++position;
            ParseLegacySettingsString(settings, entry.Value);
            const std::string kind = settings.Value(kKeyMethodName);
            auto method = TBatchMethodPersist::CreateMethod(kind);
            if (!method) {
                list.Warnings.push_back(SkippedMethodWarning(list.FileName, position, kind));
                continue;
            }
            method->LoadFromLegacyString(entry.Value);
            list.Methods.push_back(std::move(method));
        }
    }
    if (const auto rule = IniValue(sections, kSectionCollision, kIniRule)) NoteUnknownRule(*rule, list);
    // The INI form has no start value: the rule keeps the empty one of a new manager.
    list.CollisionRule =
        MakeRule(IniValue(sections, kSectionCollision, kIniRule).value_or(std::string(kRuleFail)),
                 IniValue(sections, kSectionCollision, kIniSeparator).value_or(std::string(kDefaultSeparator)),
                 IniValue(sections, kSectionCollision, kIniPattern).value_or(""), "");
    if (const auto mode = IniValue(sections, kSectionHeader, kIniBatchMode); mode && !mode->empty())
        list.BatchMode = ParseBatchMode(*mode);
    if (auto folder = IniValue(sections, kSectionHeader, kIniOutputFolder)) list.OutputFolder = std::move(*folder);
    if (const auto pair = IniValue(sections, kSectionHeader, kIniPairRename); pair && !pair->empty())
        list.PairRename = pair->front() == '1';
}

TLoadedList StartFrom(const std::string& fileName, TBatchMode batchMode, const std::string& outputFolder,
                      bool pairRename) {
    TLoadedList list;
    list.FileName = fileName;
    list.BatchMode = batchMode;
    list.OutputFolder = outputFolder;
    list.PairRename = pairRename;
    return list;
}

void LoadFromJsonBytes(const std::string& bytes, const std::string& fileName, TMethods& methods,
                       std::unique_ptr<TNameCollisionRule>& collisionRule, TBatchMode& batchMode,
                       std::string& outputFolder, bool& pairRename, std::vector<std::string>* warnings) {
    TLoadedList list = StartFrom(fileName, batchMode, outputFolder, pairRename);
    GuardContent(fileName, [&] { ReadJsonList(ParseJsonObject(bytes), list); });
    list.HandOver(methods, collisionRule, batchMode, outputFolder, pairRename, warnings);
}

void LoadFromIniBytes(const std::string& bytes, const std::string& fileName, TMethods& methods,
                      std::unique_ptr<TNameCollisionRule>& collisionRule, TBatchMode& batchMode,
                      std::string& outputFolder, bool& pairRename, std::vector<std::string>* warnings) {
    TLoadedList list = StartFrom(fileName, batchMode, outputFolder, pairRename);
    GuardContent(fileName, [&] {
        const std::string text = DecodeIniText(bytes);
        ReadIniList(ParseIni(text), list);
    });
    list.HandOver(methods, collisionRule, batchMode, outputFolder, pairRename, warnings);
}

// ---- Saving

bool RuleStores(std::string_view keyword, std::initializer_list<std::string_view> keywords) {
    for (std::string_view candidate : keywords)
        if (keyword == candidate) return true;
    return false;
}

} // namespace

TBatchMethodPersist::TWrongTypes TBatchMethodPersist::WrongJsonTypes(const Json& given, const Json& written) {
    TWrongTypes found;
    CollectWrongJsonTypes(given, written, "", found);
    return found;
}

std::unique_ptr<TBatchMethod> TBatchMethodPersist::CreateMethod(std::string_view name) {
    return TBatchMethodFactory::CreateMethod(name);
}

void TBatchMethodPersist::LoadFromFile(const std::string& fileName, TMethods& methods,
                                       std::unique_ptr<TNameCollisionRule>& collisionRule, TBatchMode& batchMode,
                                       std::string& outputFolder, bool& pairRename,
                                       std::vector<std::string>* warnings) {
    const std::string bytes = ReadListFile(fileName);
    const std::string_view head = std::string_view(bytes).substr(0, kSniffBytes);
    if (head.size() >= 2 && StartsLikeIni(head))
        LoadFromIniBytes(bytes, fileName, methods, collisionRule, batchMode, outputFolder, pairRename, warnings);
    else
        LoadFromJsonBytes(bytes, fileName, methods, collisionRule, batchMode, outputFolder, pairRename, warnings);
}

void TBatchMethodPersist::LoadFromJsonStream(std::istream& stream, const std::string& fileName, TMethods& methods,
                                             std::unique_ptr<TNameCollisionRule>& collisionRule, TBatchMode& batchMode,
                                             std::string& outputFolder, bool& pairRename,
                                             std::vector<std::string>* warnings) {
    LoadFromJsonBytes(ReadAll(stream, fileName), fileName, methods, collisionRule, batchMode, outputFolder, pairRename,
                      warnings);
}

void TBatchMethodPersist::LoadFromIniFile(const std::string& fileName, TMethods& methods,
                                          std::unique_ptr<TNameCollisionRule>& collisionRule, TBatchMode& batchMode,
                                          std::string& outputFolder, bool& pairRename,
                                          std::vector<std::string>* warnings) {
    LoadFromIniBytes(ReadListFile(fileName), fileName, methods, collisionRule, batchMode, outputFolder, pairRename,
                     warnings);
}

void TBatchMethodPersist::SaveToFile(const std::string& fileName, const TMethods& methods,
                                     const TNameCollisionRule* collisionRule, TBatchMode batchMode,
                                     const std::string& outputFolder, bool pairRename) {
    const TNameCollisionRuleManager manager;
    const std::string keyword =
        collisionRule ? manager.GetRuleInfoForRule(*collisionRule).Keyword : std::string(kRuleFail);

    Json root = Json::object();
    root[kKeyType] = kTypePreset;
    root[kKeyProgram] = std::string(ProductTitle);
    root[kKeyVersion] = ProgramVersion;
    root[kKeyBatchMode] = AsciiLowerCase(BatchModeName(batchMode));
    if (batchMode != BatchModeRename) root[kKeyListOutputFolder] = outputFolder;
    root[kKeyPairRename] = pairRename;
    root[kKeyCollisionRule] = keyword;
    if (collisionRule) {
        if (!RuleStores(keyword, {kRuleFail, kRuleIgnore})) root[kKeyCollisionSeparator] = collisionRule->Separator;
        if (RuleStores(keyword, {kRuleAppendPattern, kRuleNewName}))
            root[kKeyCollisionPattern] = collisionRule->Pattern;
        if (RuleStores(keyword, {kRuleAppendNumber, kRuleAppendCharacter}))
            root[kKeyCollisionStartValue] = collisionRule->StartValue;
    }
    Json& list = root[kKeyMethods] = Json::array();
    for (const auto& method : methods)
        if (method) list.push_back(method->SaveToJSON());

    // Indent 2, UTF-8 without a byte-order mark, replaced atomically. A text that is not valid UTF-8 (a
    // description copied from a name in another encoding) is written with U+FFFD in place of its bad bytes
    // rather than failing the whole save.
    WriteJsonToFile(fileName, root, {}, 2);
}

} // namespace qorv
