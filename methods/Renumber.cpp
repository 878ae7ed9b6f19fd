/*
 * Implements Renumber as a batch method. BeginApply picks the digit pattern, with an optional
 * leading minus, and records the item count. ApplyItem walks the matches in the selected part to
 * the NumberPosition-th one and hands it to RenumberMatch. RenumberMatch computes the new value in
 * 64 bits, chooses a padding width and rewrites just that match. A field table serialises the
 * settings, with an alias so name-value lists keep their single "newnumber" key.
 */
#include "methods/Renumber.h"

#include "base/Numbers.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyNumberPosition = "numberposition";
constexpr const char* kKeyNewNumber = "newnumber";
constexpr const char* kKeyNumberDifference = "numberdifference";
constexpr const char* kKeySkip = "skip";
constexpr const char* kKeyZeroPad = "zeropad";
constexpr const char* kKeyNumberLength = "numberlength";
constexpr const char* kKeyNegativeNumbers = "negativenumbers";

// A padding width beyond the longest file name only makes a name no file system takes; the bound keeps a
// stored width of two billion from asking for two billion zeros.
constexpr std::int32_t kMaxNumberLength = 255;

const TBatchMethodRegistration kRenumberRegistration{{"renumber",
                                                      {"TRenMethod_Renumber"},
                                                      "lang.methodname_renumber",
                                                      "Renumber",
                                                      &CreateBatchMethod<TBatchMethodRenumber>}};

// Old lists kept one number, "newnumber", for both kinds of change: the difference of a relative change, else
// the first number. Reading it sets both.
std::int32_t LegacyNewNumber(const TBatchMethodRenumber& method) {
    return method.Change == TRenumberChange::Relative ? method.NumberDifference : method.NewNumber;
}

void SetLegacyNewNumber(TBatchMethodRenumber& method, std::int32_t value) {
    method.NewNumber = value;
    method.NumberDifference = value;
}

// JSON stores newnumber and numberdifference under separate keys. Name-value lists read and write
// only "newnumber", through the two helpers above: saving writes the difference for a relative
// change and the first number otherwise.
const TMethodFields<TBatchMethodRenumber> kRenumberFields = {
    IntField(kKeyNumberPosition, kKeyNumberPosition, &TBatchMethodRenumber::NumberPosition, 1),
    WordField(kKeyChange, kKeyChange, &TBatchMethodRenumber::Change, &TBatchMethodRenumber::ChangeToStr,
              &TBatchMethodRenumber::StrToChange, "absolute"),
    IntField(kKeyNewNumber, kNotStored, &TBatchMethodRenumber::NewNumber, 1),
    IntField(kNotStored, kKeyNewNumber, &LegacyNewNumber, &SetLegacyNewNumber, 1),
    IntField(kKeyNumberDifference, kNotStored, &TBatchMethodRenumber::NumberDifference, 1),
    IntField(kKeySkip, kKeySkip, &TBatchMethodRenumber::Skip, 1),
    WordField(kKeyZeroPad, kKeyZeroPad, &TBatchMethodRenumber::ZeroPad, &TBatchMethodRenumber::ZeroPadToStr,
              &TBatchMethodRenumber::StrToZeroPad, "auto"),
    IntField(kKeyNumberLength, kKeyNumberLength, &TBatchMethodRenumber::NumberLength, 3),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodRenumber::ApplyTo),
    BoolField(kKeyNegativeNumbers, kKeyNegativeNumbers, &TBatchMethodRenumber::NegativeNumbers),
};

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
    LoadFieldsFromJSON(*this, kRenumberFields, object);
}

Json TBatchMethodRenumber::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kRenumberFields);
}

void TBatchMethodRenumber::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kRenumberFields, list);
}

void TBatchMethodRenumber::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kRenumberFields, list);
}

void TBatchMethodRenumber::BeginApply(const TRenInfoRefs& items, bool, TRunContext&) {
    // The group spans the whole number, so with NegativeNumbers a part like "a-5" yields "-5" as
    // the match.
    regex_.SetExpression(NegativeNumbers ? "(-?\\d+)" : "(\\d+)");
    // Kept for the automatic width of absolute numbering in RenumberMatch.
    itemCount_ = items.size();
}

void TBatchMethodRenumber::ApplyItem(TRenInfo& item, int index, TRunContext&) {
    // A position below 1, as in a newly created method, leaves every item unchanged.
    if (NumberPosition < 1) return;
    std::string text = SelectApplyToPart(item, ApplyTo);
    // Example: for "a12b3c" and position 2, Exec finds "12", one ExecNext finds "3", and ordinal 1
    // is rewritten. A part with fewer numbers than the position is left as it is.
    if (!regex_.Exec(text)) return;
    for (int count = 1; count < NumberPosition; ++count)
        if (!regex_.ExecNext()) return;
    // A number that 64 bits cannot hold fails only its own item; the rest of the batch is renumbered.
    std::string problem;
    // On failure the part is not put back, so the item keeps the name it had before this method.
    if (!RenumberMatch(text, index, NumberPosition - 1, problem)) {
        item.SetStatus(kStatusUnknownError);
        item.StatusDetail = problem;
        return;
    }
    PutBackApplyToPart(item, ApplyTo, text);
}

bool TBatchMethodRenumber::RenumberMatch(std::string& text, int index, int ordinal, std::string& problem) {
    // Match 0 is never empty, since the pattern needs at least one digit; the front() call below
    // relies on that.
    const std::string matched = regex_.Match(0);
    std::int64_t value = 0;
    if (Change == TRenumberChange::Relative) {
        const std::optional<std::int64_t> parsed = ParseInteger(matched);
        if (!parsed) {
            problem = "\"" + matched + "\" is an invalid integer";
            return false;
        }
        const std::int64_t old = *parsed;
        constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
        constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
        // Checked before adding so the sum cannot overflow. With a difference of 10, any old value
        // above the largest 64-bit value minus 10 is refused.
        if ((NumberDifference > 0 && old > kMax - NumberDifference) ||
            (NumberDifference < 0 && old < kMin - NumberDifference)) {
            problem = "\"" + matched + "\" + " + std::to_string(NumberDifference) + " is out of range";
            return false;
        }
        value = old + NumberDifference;
    } else {
        // Index 0 gets NewNumber and each later item adds Skip, so NewNumber 1 and Skip 2 give 1,
        // 3, 5. The product is taken in 64 bits, so no pair of 32-bit settings can overflow it.
        value = std::int64_t{NewNumber} + std::int64_t{index} * Skip;
    }

    int width = 0;
    if (ZeroPad == TZeroPadMode::Manual) {
        // A negative stored width becomes 0 and a larger one 255.
        width = std::clamp(NumberLength, 0, kMaxNumberLength);
    } else if (Change == TRenumberChange::Relative) {
        // Keeps the old digit count with the sign excluded: "007" gives width 3 and "-05" gives
        // width 2.
        width = static_cast<int>(matched.size()) - (matched.front() == '-' ? 1 : 0);
    } else {
        // Reaches the last number only with a step of 1; a reference below zero counts by its digits.
        const std::int64_t reference = static_cast<std::int64_t>(itemCount_) - Skip + NewNumber;
        // Example: 120 items with NewNumber 1 and Skip 1 give a reference of 120 and width 3, so
        // the numbering runs from 001 to 120.
        width = static_cast<int>(std::to_string(reference < 0 ? -reference : reference).size());
    }
    // The padded value replaces only the ordinal-th match, and other numbers in the part stay as
    // they were.
    text = RegexReplaceNthMatch(regex_, text, PaddedNumber(value, width), ordinal, true);
    return true;
}

} // namespace qorv
