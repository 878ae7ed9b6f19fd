#include "methods/Renumber.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyNumberPosition = "numberposition";
constexpr const char* kKeyChange = "change";
constexpr const char* kKeyApplyTo = "applyto";
constexpr const char* kKeyNewNumber = "newnumber";
constexpr const char* kKeyNumberDifference = "numberdifference";
constexpr const char* kKeySkip = "skip";
constexpr const char* kKeyZeroPad = "zeropad";
constexpr const char* kKeyNumberLength = "numberlength";
constexpr const char* kKeyNegativeNumbers = "negativenumbers";

// A padding width beyond the longest file name only makes a name no file system takes; the bound keeps a
// stored width of two billion from asking for two billion zeros.
constexpr std::int32_t kMaxNumberLength = 255;

const TBatchMethodRegistration registration{{"renumber",
                                             {"TRenMethod_Renumber"},
                                             "lang.methodname_renumber",
                                             "Renumber",
                                             &CreateBatchMethod<TBatchMethodRenumber>}};

// A decimal number of the key=value form (an optional sign, then digits, within 32 bits), else fallback.
std::int32_t LegacyInt(std::string_view text, std::int32_t fallback) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// At least `width` digits, zeros in front, a minus sign before the zeros: -5 with width 3 is "-005".
std::string FormatPadded(std::int64_t value, int width) {
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string result = value < 0 ? "-" : "";
    if (width > static_cast<int>(digits.size())) result.append(static_cast<std::size_t>(width) - digits.size(), '0');
    return result + digits;
}

} // namespace

std::string TBatchMethodRenumber::GetDisplayName() const {
    return TranslateText("lang.methodname_renumber", "Renumber");
}

std::string TBatchMethodRenumber::GetMethodName() const {
    return "renumber";
}

std::string TBatchMethodRenumber::ChangeToStr(TRenumberChange value) {
    return value == TRenumberChange::Relative ? "relative" : "absolute";
}

TRenumberChange TBatchMethodRenumber::StrToChange(std::string_view text) {
    return AsciiLowerCase(text) == "relative" ? TRenumberChange::Relative : TRenumberChange::Absolute;
}

std::string TBatchMethodRenumber::ZeroPadToStr(TZeroPadMode value) {
    switch (value) {
    case TZeroPadMode::Manual:
        return "manual";
    case TZeroPadMode::No:
        return "no";
    case TZeroPadMode::Auto:
        break;
    }
    return "auto";
}

TZeroPadMode TBatchMethodRenumber::StrToZeroPad(std::string_view text) {
    const std::string word = AsciiLowerCase(text);
    if (word == "manual") return TZeroPadMode::Manual;
    if (word == "no") return TZeroPadMode::No;
    return TZeroPadMode::Auto;
}

void TBatchMethodRenumber::LoadFromJSON(const Json& object) {
    TBatchMethod::LoadFromJSON(object);
    NumberPosition = JsonIntValue(object, kKeyNumberPosition, 1);
    Change = StrToChange(JsonStringValue(object, kKeyChange, "absolute"));
    NewNumber = JsonIntValue(object, kKeyNewNumber, 1);
    NumberDifference = JsonIntValue(object, kKeyNumberDifference, 1);
    Skip = JsonIntValue(object, kKeySkip, 1);
    ZeroPad = StrToZeroPad(JsonStringValue(object, kKeyZeroPad, "auto"));
    NumberLength = JsonIntValue(object, kKeyNumberLength, 3);
    NegativeNumbers = JsonBoolValue(object, kKeyNegativeNumbers, false);
    ApplyTo = ParseApplyTo(JsonStringValue(object, kKeyApplyTo, "name"));
}

Json TBatchMethodRenumber::SaveToJSON() const {
    Json object = TBatchMethod::SaveToJSON();
    object[kKeyNumberPosition] = NumberPosition;
    object[kKeyChange] = ChangeToStr(Change);
    object[kKeyNewNumber] = NewNumber;
    object[kKeyNumberDifference] = NumberDifference;
    object[kKeySkip] = Skip;
    object[kKeyZeroPad] = ZeroPadToStr(ZeroPad);
    object[kKeyNumberLength] = NumberLength;
    object[kKeyApplyTo] = ApplyToName(ApplyTo);
    object[kKeyNegativeNumbers] = NegativeNumbers;
    return object;
}

// Old lists kept one number, "newnumber", for both kinds of change.
void TBatchMethodRenumber::LoadFromStrings(const TNameValueList& list) {
    NumberPosition = LegacyInt(list.Value(kKeyNumberPosition), 1);
    NewNumber = LegacyInt(list.Value(kKeyNewNumber), 1);
    NumberDifference = NewNumber;
    Skip = LegacyInt(list.Value(kKeySkip), 1);
    NumberLength = LegacyInt(list.Value(kKeyNumberLength), 3);
    Change = StrToChange(list.Value(kKeyChange));
    ZeroPad = StrToZeroPad(list.Value(kKeyZeroPad));
    NegativeNumbers = list.Value(kKeyNegativeNumbers) == "1";
    ApplyTo = ParseApplyTo(list.Value(kKeyApplyTo));
}

void TBatchMethodRenumber::SaveToStrings(TNameValueList& list) const {
    list.SetValue(kKeyNumberPosition, std::to_string(NumberPosition));
    list.SetValue(kKeyChange, ChangeToStr(Change));
    list.SetValue(kKeyNewNumber, std::to_string(Change == TRenumberChange::Relative ? NumberDifference : NewNumber));
    list.SetValue(kKeySkip, std::to_string(Skip));
    list.SetValue(kKeyZeroPad, ZeroPadToStr(ZeroPad));
    list.SetValue(kKeyNumberLength, std::to_string(NumberLength));
    list.SetValue(kKeyApplyTo, ApplyToName(ApplyTo));
    list.SetValue(kKeyNegativeNumbers, NegativeNumbers ? "1" : "0");
}

void TBatchMethodRenumber::BeginApply(const TRenInfoRefs& items, bool, TRunContext&) {
    regex_.SetExpression(NegativeNumbers ? "(-?\\d+)" : "(\\d+)");
    itemCount_ = items.size();
}

void TBatchMethodRenumber::ApplyItem(TRenInfo& item, int index, TRunContext&) {
    if (NumberPosition < 1) return;
    std::string text = SelectApplyToPart(item, ApplyTo);
    if (!regex_.Exec(text)) return;
    for (int count = 1; count < NumberPosition; ++count)
        if (!regex_.ExecNext()) return;
    // A number that 64 bits cannot hold fails only its own item; the rest of the batch is renumbered.
    std::string problem;
    if (!RenumberMatch(text, index, NumberPosition - 1, problem)) {
        item.SetStatus(kStatusUnknownError);
        item.StatusDetail = problem;
        return;
    }
    PutBackApplyToPart(item, ApplyTo, text);
}

bool TBatchMethodRenumber::RenumberMatch(std::string& text, int index, int ordinal, std::string& problem) {
    const std::string matched = regex_.Match(0);
    std::int64_t value = 0;
    if (Change == TRenumberChange::Relative) {
        std::int64_t old = 0;
        const auto [end, error] = std::from_chars(matched.data(), matched.data() + matched.size(), old);
        if (error != std::errc() || end != matched.data() + matched.size()) {
            problem = "\"" + matched + "\" is an invalid integer";
            return false;
        }
        constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
        constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
        if ((NumberDifference > 0 && old > kMax - NumberDifference) ||
            (NumberDifference < 0 && old < kMin - NumberDifference)) {
            problem = "\"" + matched + "\" + " + std::to_string(NumberDifference) + " is out of range";
            return false;
        }
        value = old + NumberDifference;
    } else {
        value = std::int64_t{NewNumber} + std::int64_t{index} * Skip;
    }

    int width = 0;
    if (ZeroPad == TZeroPadMode::Manual) {
        width = std::clamp(NumberLength, 0, kMaxNumberLength);
    } else if (Change == TRenumberChange::Relative) {
        width = static_cast<int>(matched.size()) - (matched.front() == '-' ? 1 : 0);
    } else {
        // Reaches the last number only with a step of 1; a reference below zero counts by its digits.
        const std::int64_t reference = static_cast<std::int64_t>(itemCount_) - Skip + NewNumber;
        width = static_cast<int>(std::to_string(reference < 0 ? -reference : reference).size());
    }
    text = RegexReplaceNthMatch(regex_, text, FormatPadded(value, width), ordinal, true);
    return true;
}

} // namespace qorv
