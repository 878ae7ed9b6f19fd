// A method's own settings as a table: one row per stored setting, naming its key in the JSON form and in the
// key=value form of old method lists, the member it is kept in and its kind. The generic readers and writers
// below serve both forms from the table, so the two forms of a method cannot drift apart key by key.
#pragma once

#include "methods/BatchMethod.h"

// The generic readers and writers below build JSON values: only method sources include this header.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv {

// In the key column of a form that does not hold the setting.
inline constexpr const char* kNotStored = nullptr;

// Keys that several method kinds store their settings under.
inline constexpr const char* kKeyApplyTo = "applyto";
inline constexpr const char* kKeyBackwards = "backwards";
inline constexpr const char* kKeyCaseSensitive = "casesensitive";
inline constexpr const char* kKeyChange = "change";
inline constexpr const char* kKeyLocation = "location";
inline constexpr const char* kKeyOccurrence = "occurrence";
inline constexpr const char* kKeyPattern = "pattern";
inline constexpr const char* kKeyRegularExpressions = "regularexpressions";
inline constexpr const char* kKeyReplace = "replace";
inline constexpr const char* kKeyReplaceWith = "replacewith";

template <class M> struct TMethodField {
    using Json = nlohmann::ordered_json;

    const char* JsonKey = kNotStored;
    const char* LegacyKey = kNotStored;
    // Reads the row's key out of a JSON object.
    std::function<void(M&, const Json& object, const char* key)> ReadJson{};
    // Null for a key that is only read.
    std::function<Json(const M&)> WriteJson{};
    // Given the key's value, empty when the key is absent.
    std::function<void(M&, const std::string& text)> ReadLegacy{};
    // Null for a key that is only read.
    std::function<std::string(const M&)> WriteLegacy{};
    // Written only while this holds (always when null); in the JSON form only, or in both.
    bool (*WrittenIf)(const M&) = nullptr;
    bool WrittenIfInJsonOnly = false;

    TMethodField WrittenWhen(bool (*condition)(const M&)) const {
        TMethodField field = *this;
        field.WrittenIf = condition;
        return field;
    }
    TMethodField WrittenInJsonWhen(bool (*condition)(const M&)) const {
        TMethodField field = WrittenWhen(condition);
        field.WrittenIfInJsonOnly = true;
        return field;
    }
};

template <class M> using TMethodFields = std::vector<TMethodField<M>>;

// A number of the key=value form: an optional sign (a plus sign too) and decimal digits that fit in 32 bits,
// else the fallback.
std::int32_t LegacyDecimalInt(std::string_view text, std::int32_t fallback);
using TLegacyIntReader = std::int32_t (*)(std::string_view text, std::int32_t fallback);

// A list key must hold an array when it is there at all: a list stored as one string is a broken file, and
// reading it as an empty list would silently drop the user's lines. Raises "Invalid type cast".
void ReadJsonLines(const nlohmann::ordered_json& object, const char* key, std::vector<std::string>& lines);

// ---- Rows by kind

// Text. A text read empty in either form becomes `emptyAs`.
template <class M>
TMethodField<M> TextField(const char* jsonKey, const char* legacyKey, std::string M::*member,
                          std::string_view emptyAs = {}) {
    const std::string fallback(emptyAs);
    const auto store = [member, fallback](M& method, std::string text) {
        method.*member = text.empty() ? fallback : std::move(text);
    };
    return {
        .JsonKey = jsonKey,
        .LegacyKey = legacyKey,
        .ReadJson = [store](M& method, const nlohmann::ordered_json& object,
                            const char* key) { store(method, JsonStringValue(object, key, "")); },
        .WriteJson = [member](const M& method) { return nlohmann::ordered_json(method.*member); },
        .ReadLegacy = [store](M& method, const std::string& text) { store(method, text); },
        .WriteLegacy = [member](const M& method) { return method.*member; },
    };
}

// A switch: false unless the JSON form holds true, or the key=value form "1"; written there as "1" or "0".
template <class M> TMethodField<M> BoolField(const char* jsonKey, const char* legacyKey, bool M::*member) {
    return {
        .JsonKey = jsonKey,
        .LegacyKey = legacyKey,
        .ReadJson = [member](M& method, const nlohmann::ordered_json& object,
                             const char* key) { method.*member = JsonBoolValue(object, key, false); },
        .WriteJson = [member](const M& method) { return nlohmann::ordered_json(method.*member); },
        .ReadLegacy = [member](M& method, const std::string& text) { method.*member = text == "1"; },
        .WriteLegacy = [member](const M& method) { return std::string(method.*member ? "1" : "0"); },
    };
}

// A 32-bit number kept through an accessor pair; `defaultValue` for a missing or unreadable one in either form.
template <class M>
TMethodField<M> IntField(const char* jsonKey, const char* legacyKey, std::int32_t (*get)(const M&),
                         void (*set)(M&, std::int32_t), std::int32_t defaultValue,
                         TLegacyIntReader readLegacy = &LegacyDecimalInt) {
    return {
        .JsonKey = jsonKey,
        .LegacyKey = legacyKey,
        .ReadJson = [set, defaultValue](M& method, const nlohmann::ordered_json& object,
                                        const char* key) { set(method, JsonIntValue(object, key, defaultValue)); },
        .WriteJson = [get](const M& method) { return nlohmann::ordered_json(get(method)); },
        .ReadLegacy = [set, defaultValue,
                       readLegacy](M& method, const std::string& text) { set(method, readLegacy(text, defaultValue)); },
        .WriteLegacy = [get](const M& method) { return std::to_string(get(method)); },
    };
}

// The same kept in a member.
template <class M>
TMethodField<M> IntField(const char* jsonKey, const char* legacyKey, std::int32_t M::*member, std::int32_t defaultValue,
                         TLegacyIntReader readLegacy = &LegacyDecimalInt) {
    return {
        .JsonKey = jsonKey,
        .LegacyKey = legacyKey,
        .ReadJson = [member,
                     defaultValue](M& method, const nlohmann::ordered_json& object,
                                   const char* key) { method.*member = JsonIntValue(object, key, defaultValue); },
        .WriteJson = [member](const M& method) { return nlohmann::ordered_json(method.*member); },
        .ReadLegacy = [member, defaultValue, readLegacy](
                          M& method, const std::string& text) { method.*member = readLegacy(text, defaultValue); },
        .WriteLegacy = [member](const M& method) { return std::to_string(method.*member); },
    };
}

// A value stored as a word: `toWord` writes it, `fromWord` reads it (and raises for a word it does not take).
// A JSON form without the key, or with a key that is no text, reads `jsonDefault`; the key=value form reads an
// empty word then.
template <class M, class T, class ToWord, class FromWord>
TMethodField<M> WordField(const char* jsonKey, const char* legacyKey, T M::*member, ToWord toWord, FromWord fromWord,
                          const char* jsonDefault) {
    return {
        .JsonKey = jsonKey,
        .LegacyKey = legacyKey,
        .ReadJson =
            [member, fromWord, jsonDefault](M& method, const nlohmann::ordered_json& object, const char* key) {
                method.*member = fromWord(JsonStringValue(object, key, jsonDefault));
            },
        .WriteJson = [member, toWord](const M& method) { return nlohmann::ordered_json(toWord(method.*member)); },
        .ReadLegacy = [member, fromWord](M& method, const std::string& text) { method.*member = fromWord(text); },
        .WriteLegacy = [member, toWord](const M& method) { return std::string(toWord(method.*member)); },
    };
}

// The apply-to rule, in the words of TBatchMethod::ApplyToName.
template <class M>
TMethodField<M> ApplyToField(const char* jsonKey, const char* legacyKey, TApplyTo M::*member,
                             const char* jsonDefault = "name") {
    return WordField(jsonKey, legacyKey, member, &TBatchMethod::ApplyToName, &TBatchMethod::ParseApplyTo, jsonDefault);
}

// Lines kept as one text of lines in the JSON form; the key=value form holds that text with its line breaks
// coded.
template <class M>
TMethodField<M> LinesAsTextField(const char* jsonKey, const char* legacyKey, std::vector<std::string> M::*member) {
    return {
        .JsonKey = jsonKey,
        .LegacyKey = legacyKey,
        .ReadJson =
            [member](M& method, const nlohmann::ordered_json& object, const char* key) {
                method.*member = SplitStringListText(JsonStringValue(object, key, ""));
            },
        .WriteJson = [member](const M& method) { return nlohmann::ordered_json(StringListText(method.*member)); },
        .ReadLegacy =
            [member](M& method, const std::string& text) {
                method.*member = SplitStringListText(TBatchMethod::UnescapeLineBreaks(text));
            },
        .WriteLegacy =
            [member](const M& method) { return TBatchMethod::EscapeLineBreaks(StringListText(method.*member)); },
    };
}

// Lines kept as an array of texts in the JSON form (see ReadJsonLines); the key=value form as above.
template <class M>
TMethodField<M> LinesAsArrayField(const char* jsonKey, const char* legacyKey, std::vector<std::string> M::*member) {
    TMethodField<M> field = LinesAsTextField(jsonKey, legacyKey, member);
    field.ReadJson = [member](M& method, const nlohmann::ordered_json& object, const char* key) {
        ReadJsonLines(object, key, method.*member);
    };
    field.WriteJson = [member](const M& method) { return TBatchMethod::StringsToJsonArray(method.*member); };
    return field;
}

// A text that is only read, never written: `apply` takes it as read (empty when absent or not a text).
template <class M>
TMethodField<M> ReadOnlyField(const char* jsonKey, const char* legacyKey, void (*apply)(M&, const std::string&)) {
    return {
        .JsonKey = jsonKey,
        .LegacyKey = legacyKey,
        .ReadJson = [apply](M& method, const nlohmann::ordered_json& object,
                            const char* key) { apply(method, JsonStringValue(object, key, "")); },
        .ReadLegacy = [apply](M& method, const std::string& text) { apply(method, text); },
    };
}

// ---- The four stored-form operations of a method, from its table

// The base keys, then the table's keys in table order.
template <class M>
void LoadFieldsFromJSON(M& method, const TMethodFields<M>& fields, const nlohmann::ordered_json& object) {
    method.TBatchMethod::LoadFromJSON(object);
    for (const TMethodField<M>& field : fields)
        if (field.JsonKey && field.ReadJson) field.ReadJson(method, object, field.JsonKey);
}

template <class M> nlohmann::ordered_json SaveFieldsToJSON(const M& method, const TMethodFields<M>& fields) {
    nlohmann::ordered_json object = method.TBatchMethod::SaveToJSON();
    for (const TMethodField<M>& field : fields)
        if (field.JsonKey && field.WriteJson && (!field.WrittenIf || field.WrittenIf(method)))
            object[field.JsonKey] = field.WriteJson(method);
    return object;
}

// The table's keys only: TBatchMethod::LoadFromLegacyString reads the base ones.
template <class M> void LoadFieldsFromStrings(M& method, const TMethodFields<M>& fields, const TNameValueList& list) {
    for (const TMethodField<M>& field : fields)
        if (field.LegacyKey && field.ReadLegacy) field.ReadLegacy(method, list.Value(field.LegacyKey));
}

template <class M> void SaveFieldsToStrings(const M& method, const TMethodFields<M>& fields, TNameValueList& list) {
    for (const TMethodField<M>& field : fields)
        if (field.LegacyKey && field.WriteLegacy &&
            (!field.WrittenIf || field.WrittenIfInJsonOnly || field.WrittenIf(method)))
            list.SetValue(field.LegacyKey, field.WriteLegacy(method));
}

} // namespace qorv
