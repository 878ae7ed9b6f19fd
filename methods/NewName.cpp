#include "methods/NewName.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"

#include <charconv>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyMask = "mask";
constexpr const char* kKeyTagPage = "tagpage";
constexpr const char* kKeyApplyTo = "applyto";

const TBatchMethodRegistration registration{{"newname",
                                             {"TRenMethod_NewName"},
                                             "lang.methodname_newname",
                                             "New Name",
                                             &CreateBatchMethod<TBatchMethodNewName>}};

// A decimal number (an optional sign and digits that fit in 32 bits), else the fallback.
std::int32_t DecimalOr(std::string_view text, std::int32_t fallback) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

} // namespace

std::string TBatchMethodNewName::GetDisplayName() const {
    return TranslateText("lang.methodname_newname", "New Name");
}

std::string TBatchMethodNewName::GetMethodName() const {
    return "newname";
}

void TBatchMethodNewName::LoadFromJSON(const Json& object) {
    TBatchMethod::LoadFromJSON(object);
    Mask = JsonStringValue(object, kKeyMask, "");
    TagPage = JsonIntValue(object, kKeyTagPage, 0);
    ApplyTo = ParseApplyTo(JsonStringValue(object, kKeyApplyTo, "name"));
}

Json TBatchMethodNewName::SaveToJSON() const {
    Json object = TBatchMethod::SaveToJSON();
    object[kKeyMask] = Mask;
    object[kKeyTagPage] = TagPage;
    object[kKeyApplyTo] = ApplyToName(ApplyTo);
    return object;
}

void TBatchMethodNewName::LoadFromStrings(const TNameValueList& list) {
    Mask = list.Value(kKeyMask);
    TagPage = DecimalOr(list.Value(kKeyTagPage), 0);
    ApplyTo = ParseApplyTo(list.Value(kKeyApplyTo));
}

void TBatchMethodNewName::SaveToStrings(TNameValueList& list) const {
    list.SetValue(kKeyMask, Mask);
    list.SetValue(kKeyTagPage, std::to_string(TagPage));
    list.SetValue(kKeyApplyTo, ApplyToName(ApplyTo));
}

void TBatchMethodNewName::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    prepared_ = TPreparedTags::GetPrepared(Mask);
}

void TBatchMethodNewName::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (!prepared_) {
        if (item.Status < 101) item.SetStatus(kStatusInvalidTag);
        return;
    }
    if (Mask.empty()) return;
    PutBackApplyToPart(item, ApplyTo, prepared_->Evaluate(item, index, context));
}

} // namespace qorv
