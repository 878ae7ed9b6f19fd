/*
 * Registers the swap method with the method factory and ties its separator, apply-to part and
 * occurrence to both stored forms through one field table. Apply hands each item that matches the
 * method's condition and is still OK to ApplyItem. ApplyItem takes the selected part of the new
 * name, runs it through SwapText and puts the result back in the same place.
 */
#include "methods/Swap.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include "tags/TagValues.h"

#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeySeparator = "separator";

// Built during static initialisation, this object gives the factory the word "swap", the caption
// key with its fallback and the creator that builds a TBatchMethodSwap.
const TBatchMethodRegistration kSwapRegistration{
    {"swap", {"TRenMethod_Swap"}, "lang.methodname_swap", "Swap", &CreateBatchMethod<TBatchMethodSwap>}};

// Occurrence is read through this getter and written through SetOccurrence instead of directly, so
// every load of either stored form passes through the range check.
std::int32_t GetOccurrence(const TBatchMethodSwap& method) {
    return method.Occurrence;
}

// An occurrence out of range is read as the first.
void SetOccurrence(TBatchMethodSwap& method, std::int32_t value) {
    // For example, 0 or 11 becomes 1, while 3 stays 3.
    method.Occurrence = value < TBatchMethodSwap::kMinOccurrence || value > TBatchMethodSwap::kMaxOccurrence
                            ? TBatchMethodSwap::kMinOccurrence
                            : value;
}

const TMethodFields<TBatchMethodSwap> kSwapFields = {
    TextField(kKeySeparator, kKeySeparator, &TBatchMethodSwap::Separator),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodSwap::ApplyTo, ""),
    IntField(kKeyOccurrence, kKeyOccurrence, &GetOccurrence, &SetOccurrence, 0, &TagIntDef),
};

} // namespace

std::string TBatchMethodSwap::GetDisplayName() const {
    return TranslateText("lang.methodname_swap", "Swap");
}

std::string TBatchMethodSwap::GetMethodName() const {
    return "swap";
}

// ---- Stored forms

void TBatchMethodSwap::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kSwapFields, object);
}

Json TBatchMethodSwap::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kSwapFields);
}

void TBatchMethodSwap::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kSwapFields, list);
}

void TBatchMethodSwap::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kSwapFields, list);
}

// ---- Swapping

void TBatchMethodSwap::Apply(const TRenInfoRefs& items, bool, TRunContext& context) {
    if (Separator.empty()) return;
    // This raises a value below 1, such as the 0 a method keeps until it is read, to 1. It writes
    // the member itself, so a save after a run stores 1.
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
    // With "a-b-c" and the separator "-", occurrence 1 gives "b-c" + "-" + "a" = "b-c-a" and
    // occurrence 2 gives "c-a-b"; occurrence 3 finds nothing and returns the text unchanged.
    std::string result(text.substr(pos + Separator.size()));
    result.append(Separator).append(text.substr(0, pos));
    return result;
}

} // namespace qorv
