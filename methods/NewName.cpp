/*
 * Registers the New Name method under "newname" and applies it. BeginApply prepares the Mask tag
 * pattern once per run. ApplyItem then expands it for each item and writes the result back into
 * the part of the new name that ApplyTo selects. One field table serves the JSON and the key=value
 * forms, so both hold the same three settings.
 */
#include "methods/NewName.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyMask = "mask";
constexpr const char* kKeyTagPage = "tagpage";

const TBatchMethodRegistration kNewNameRegistration{{"newname",
                                                     {"TRenMethod_NewName"},
                                                     "lang.methodname_newname",
                                                     "New Name",
                                                     &CreateBatchMethod<TBatchMethodNewName>}};

// This one table drives all four load and save methods; TagPage has 0 as its default.
const TMethodFields<TBatchMethodNewName> kNewNameFields = {
    TextField(kKeyMask, kKeyMask, &TBatchMethodNewName::Mask),
    IntField(kKeyTagPage, kKeyTagPage, &TBatchMethodNewName::TagPage, 0),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodNewName::ApplyTo),
};

} // namespace

std::string TBatchMethodNewName::GetDisplayName() const {
    return TranslateText("lang.methodname_newname", "New Name");
}

std::string TBatchMethodNewName::GetMethodName() const {
    return "newname";
}

void TBatchMethodNewName::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kNewNameFields, object);
}

Json TBatchMethodNewName::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kNewNameFields);
}

void TBatchMethodNewName::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kNewNameFields, list);
}

void TBatchMethodNewName::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kNewNameFields, list);
}

void TBatchMethodNewName::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    prepared_ = TPreparedTags::GetPrepared(Mask);
}

void TBatchMethodNewName::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    // Without a prepared mask the item gets kStatusInvalidTag, unless it already holds an error
    // status, and its name is left alone.
    if (!prepared_) {
        if (item.Status < kStatusFirstError) item.SetStatus(kStatusInvalidTag);
        return;
    }
    if (Mask.empty()) return;
    prepared_->EvaluateInto(text_, item, index, context);
    PutBackApplyToPart(item, ApplyTo, text_);
}

} // namespace qorv
