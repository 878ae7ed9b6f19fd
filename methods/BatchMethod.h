// The base of every renaming method: the settings all methods share (description, active flag, condition), the
// operations the runner, the method-list files and the desktop program call on every method, the shared part
// of both stored forms (a JSON object, and the key=value settings string of old method lists), and the
// apply-to rule by which a method picks the part of a new name it edits and puts it back.
#pragma once

#include "methods/MethodCondition.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv {

class EConvertError;
class TRenInfo;
class TRunContext;

// The key a stored method names its kind under, in both stored forms and in a method list's entries.
inline constexpr const char* kKeyMethodName = "methodname";
// Base keys of every method's JSON object besides "methodname" and "active".
inline constexpr const char* kKeyDescription = "description";
inline constexpr const char* kKeyCondition = "condition";
// A position or count that is left empty means before the first character, or one character. A new method holds
// it as well as a loaded one, so that what its editor shows, what it runs and what a saved list reloads agree.
inline constexpr const char* kDefaultPosition = "1";

// The items a method is applied to, in list order; borrowed from the item list.
using TRenInfoRefs = std::vector<TRenInfo*>;

// Raised for a stored setting a method cannot take ("ApplyTo not recognized (%s)").
class EBatchMethodError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which part of the new name a method edits. Stored as "name", "extension", "nameandextension".
enum class TApplyTo : std::uint8_t {
    Name = 0,
    Extension = 1,
    NameAndExtension = 2,
};

// Name/value pairs in the order they were first set: the decoded key=value settings of an old method list.
// Names compare with A to Z taken as a to z, as old lists were written by hand as often as by the program.
class TNameValueList {
public:
    using Pair = std::pair<std::string, std::string>;

    void Clear() { pairs_.clear(); }
    std::size_t Count() const { return pairs_.size(); }
    bool Contains(std::string_view name) const;
    // The value of `name`; empty when it is not in the list.
    std::string Value(std::string_view name) const;
    // Replaces the value of a name already in the list, else appends the pair.
    void SetValue(std::string_view name, std::string value);
    const std::vector<Pair>& Pairs() const { return pairs_; }

private:
    std::vector<Pair> pairs_;
};

// Decodes one settings string of an old method list: pairs written name:"value"; with optional blanks before
// a name, a double quote inside a value stored as "$?$34$:$" and a semicolon as "$?$59$:$". `list` is emptied
// first. Empty values are not stored. Never fails: text out of form yields fewer pairs or none.
void ParseLegacySettingsString(TNameValueList& list, std::string_view text);

// The text of a list of lines, as the methods that hold lines store them: each line followed by CR LF.
std::string StringListText(const std::vector<std::string>& lines);
// The lines of a text, split at CR LF, CR and LF; a break at the very end adds no empty line.
std::vector<std::string> SplitStringListText(std::string_view text);

class TBatchMethod {
public:
    // Active, with a new inactive condition.
    TBatchMethod();
    virtual ~TBatchMethod();
    TBatchMethod(const TBatchMethod&) = delete;
    TBatchMethod& operator=(const TBatchMethod&) = delete;

    std::string Description;
    bool Active = true;
    // Never null.
    std::unique_ptr<TBatchMethodCondition> Condition;

    // The method kind's name in the current language ("New Name").
    virtual std::string GetDisplayName() const = 0;
    // Computes the new names (or folders, or dates) of `items`. The base visits every item in order and hands
    // each one its condition lets through to ApplyItem, after one BeginApply; methods whose rules ignore the
    // condition or work on the list as a whole override this instead.
    virtual void Apply(const TRenInfoRefs& items, bool testOnly, TRunContext& context);
    // The method's own settings in the key=value form (the base ones are read by LoadFromLegacyString).
    virtual void LoadFromStrings(const TNameValueList& list) = 0;
    virtual void SaveToStrings(TNameValueList& list) const = 0;
    // The fixed lower-case id of the method kind ("newname").
    virtual std::string GetMethodName() const = 0;
    // Overrides call the base first, then read their own keys (by type: see the JSON readers below).
    virtual void LoadFromJSON(const nlohmann::ordered_json& object);
    // Overrides call the base first, then add their own keys, so a stored method begins with the base keys.
    virtual nlohmann::ordered_json SaveToJSON() const;

    // The runner's way to run a method: Apply, unless the method is inactive or there are no items.
    void ApplyIfActive(const TRenInfoRefs& items, bool testOnly, TRunContext& context);
    // Fills the method from one settings string of an old method list: "methoddescription", "active" ("1" or
    // absent is active, anything else inactive), then the method's own keys through LoadFromStrings.
    void LoadFromLegacyString(std::string_view text);

    // ---- Class-level helpers shared by the method classes

    // "name", "extension", "nameandextension"; a value above 2 raises "Unknown ApplyTo (%d)".
    static std::string ApplyToName(TApplyTo value);
    // The word lower-cased (A to Z); an empty word is name. Any other word raises
    // "ApplyTo not recognized (%s)" with the lower-cased word, blanks kept.
    static TApplyTo ParseApplyTo(std::string_view text);

    // The plain search texts of a setting: "/" and "\" both separate, and a last separator closes the final
    // text (so "a/b/" gives "a", "b" and an empty text).
    static std::vector<std::string> SplitSearchTexts(std::string_view text);

    // CR as "$?$13$:$", LF as "$?$10$:$" (and back), for values that may hold line breaks.
    static std::string EscapeLineBreaks(std::string_view text);
    static std::string UnescapeLineBreaks(std::string_view text);

    // `list` emptied, then one line per element of `array` in order: strings as they are, numbers and
    // booleans in their JSON form, anything else as an empty line. A null `array` only empties the list.
    static void JsonArrayToStrings(const nlohmann::ordered_json* array, std::vector<std::string>& list);
    static nlohmann::ordered_json StringsToJsonArray(const std::vector<std::string>& list);

    // The part of the item's NewName that a method edits: the whole name for a folder or name and extension,
    // the name without its extension for name, the extension without its dot for extension. A name whose only
    // dot is its first byte (".profile") has no extension.
    static std::string SelectApplyToPart(const TRenInfo& item, TApplyTo applyTo);
    // The same part as a view into the item's NewName, valid until NewName changes.
    static std::string_view ApplyToPartView(const TRenInfo& item, TApplyTo applyTo);
    // Puts an edited part back the same way: for name the current extension is appended again; for extension
    // the text becomes the extension (a dot is put in front of it when it has none).
    static void PutBackApplyToPart(TRenInfo& item, TApplyTo applyTo, std::string_view text);

protected:
    // A position or count number that 32 bits cannot hold fails the item it was read for, with the reason; the
    // method's other items and the later methods go on, as they do for a bad number in Renumber.
    static void FailItemForNumber(TRenInfo& item, const EConvertError& error);

    // Called once per Apply of the base, before the first item: work out what holds for every item.
    virtual void BeginApply(const TRenInfoRefs& items, bool testOnly, TRunContext& context);
    // One item that passed the condition, with its 0-based position in the list given to Apply.
    virtual void ApplyItem(TRenInfo& item, int index, TRunContext& context) = 0;
};

// ---- Reading a method's JSON keys by type: a missing key, or one holding another JSON type, gives the default.

std::string JsonStringValue(const nlohmann::ordered_json& object, std::string_view key,
                            std::string_view defaultValue = {});
bool JsonBoolValue(const nlohmann::ordered_json& object, std::string_view key, bool defaultValue);
// The value as a 32-bit whole number: a JSON number that is whole and within 32 bits, written as a fraction or not
// ("1.0" is 1, as JSON tells the two apart by nothing but their spelling); nothing for any other value. A fraction or
// a number beyond 32 bits was not written by the program: read as the nearest number an integer key holds, it would
// make a run do something else than the file says, where the default comes with the list reader's warning.
std::optional<std::int32_t> JsonInt32(const nlohmann::ordered_json& value);
// The key's value by JsonInt32; the default for a missing key or a value JsonInt32 does not take.
std::int32_t JsonIntValue(const nlohmann::ordered_json& object, std::string_view key, std::int32_t defaultValue);

} // namespace qorv
