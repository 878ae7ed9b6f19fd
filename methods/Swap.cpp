#include "methods/Swap.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "tags/TagValues.h"

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeySeparator = "separator";
constexpr const char* kKeyApplyTo = "applyto";
constexpr const char* kKeyOccurrence = "occurrence";

constexpr std::string_view kLegacySeparator = "separator";
constexpr std::string_view kLegacyApplyTo = "applyto";
constexpr std::string_view kLegacyOccurrence = "occurrence";

const TBatchMethodRegistration registration{
    {"swap", {"TRenMethod_Swap"}, "lang.methodname_swap", "Swap", &CreateBatchMethod<TBatchMethodSwap>}};

std::int32_t StoredOccurrence(std::int32_t value) {
    return value < TBatchMethodSwap::kMinOccurrence || value > TBatchMethodSwap::kMaxOccurrence
               ? TBatchMethodSwap::kMinOccurrence
               : value;
}

} // namespace

std::string TBatchMethodSwap::GetDisplayName() const {
    return TranslateText("lang.methodname_swap", "Swap");
}

std::string TBatchMethodSwap::GetMethodName() const {
    return "swap";
}

// ---- Stored forms

void TBatchMethodSwap::LoadFromJSON(const Json& object) {
    TBatchMethod::LoadFromJSON(object);
    Separator = JsonStringValue(object, kKeySeparator, "");
    ApplyTo = ParseApplyTo(JsonStringValue(object, kKeyApplyTo, ""));
    Occurrence = StoredOccurrence(JsonIntValue(object, kKeyOccurrence, 0));
}

Json TBatchMethodSwap::SaveToJSON() const {
    Json object = TBatchMethod::SaveToJSON();
    object[kKeySeparator] = Separator;
    object[kKeyApplyTo] = ApplyToName(ApplyTo);
    object[kKeyOccurrence] = Occurrence;
    return object;
}

void TBatchMethodSwap::LoadFromStrings(const TNameValueList& list) {
    Separator = list.Value(kLegacySeparator);
    ApplyTo = ParseApplyTo(list.Value(kLegacyApplyTo));
    Occurrence = StoredOccurrence(TagIntDef(list.Value(kLegacyOccurrence), 0));
}

void TBatchMethodSwap::SaveToStrings(TNameValueList& list) const {
    list.SetValue(kLegacySeparator, Separator);
    list.SetValue(kLegacyApplyTo, ApplyToName(ApplyTo));
    list.SetValue(kLegacyOccurrence, std::to_string(Occurrence));
}

// ---- Swapping

void TBatchMethodSwap::Apply(const TRenInfoRefs& items, bool, TRunContext& context) {
    if (Separator.empty()) return;
    if (Occurrence < kMinOccurrence) Occurrence = kMinOccurrence;
    for (std::size_t index = 0; index < items.size(); ++index) {
        TRenInfo& item = *items[index];
        if (Condition->Matches(item) && item.Status == kStatusOk) ApplyItem(item, static_cast<int>(index), context);
    }
}

void TBatchMethodSwap::ApplyItem(TRenInfo& item, int, TRunContext&) {
    PutBackApplyToPart(item, ApplyTo, SwapText(SelectApplyToPart(item, ApplyTo)));
}

std::string TBatchMethodSwap::SwapText(std::string_view text) const {
    if (Separator.empty()) return std::string(text);
    std::size_t pos = text.find(Separator);
    for (std::int32_t count = 1; count < Occurrence && pos != std::string_view::npos; ++count)
        pos = text.find(Separator, pos + Separator.size());
    if (pos == std::string_view::npos) return std::string(text);
    std::string result(text.substr(pos + Separator.size()));
    result.append(Separator).append(text.substr(0, pos));
    return result;
}

} // namespace qorv
