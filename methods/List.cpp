/*
 * Carries out the List method: the kind registers itself as "list", one field table binds apply-to
 * and the lines to both the JSON and the name-value forms, and each run hands every item the line
 * at its position. BeginApply must run before the items, as it sets the tag flag that ApplyItem
 * reads for the whole run.
 */
#include "methods/List.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include "tags/PreparedTags.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyNewNames = "newnames";

const TBatchMethodRegistration kListRegistration{
    {"list", {"TRenMethod_List"}, "lang.methodname_list", "List", &CreateBatchMethod<TBatchMethodList>}};

// Both load and both save methods walk this one table, so a field added here is read and written
// in every form.
const TMethodFields<TBatchMethodList> kListFields = {
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodList::ApplyTo),
    LinesAsTextField(kKeyNewNames, kKeyNewNames, &TBatchMethodList::NewNames),
};

} // namespace

std::string TBatchMethodList::GetDisplayName() const {
    return TranslateText("lang.methodname_list", "List");
}

std::string TBatchMethodList::GetMethodName() const {
    return "list";
}

void TBatchMethodList::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kListFields, object);
}

Json TBatchMethodList::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kListFields);
}

void TBatchMethodList::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kListFields, list);
}

void TBatchMethodList::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kListFields, list);
}

void TBatchMethodList::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    // One "<" in any line switches every line to tag handling; with lines "a<x>" and "b", "b" is
    // prepared as a pattern too.
    tagMode_ = std::any_of(NewNames.begin(), NewNames.end(),
                           [](const std::string& line) { return line.find('<') != std::string::npos; });
}

// Line I belongs to the item at position I of the run whether or not the condition lets that item through,
// so the lines stay aligned with the rows the user sees.
void TBatchMethodList::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    // An index past the last line, say 5 with five lines, leaves the item's new name untouched.
    if (index < 0 || static_cast<std::size_t>(index) >= NewNames.size()) return;
    const std::string& line = NewNames[static_cast<std::size_t>(index)];
    TPreparedTagsPtr prepared;
    if (tagMode_) {
        prepared = TPreparedTags::GetPrepared(line);
        if (!prepared) item.SetStatus(kStatusInvalidTag);
    }
    if (item.Status != kStatusOk) return;
    PutBackApplyToPart(item, ApplyTo, prepared ? prepared->Evaluate(item, index, context) : line);
}

} // namespace qorv
