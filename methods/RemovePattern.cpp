#include "methods/RemovePattern.h"

#include "base/TextEdits.h"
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

constexpr const char* kKeyPattern = "pattern";
constexpr const char* kKeyCaseSensitive = "casesensitive";
constexpr const char* kKeyRegularExpressions = "regularexpressions";
constexpr const char* kKeyApplyTo = "applyto";

const TBatchMethodRegistration registration{{"removepattern",
                                             {"TRenMethod_RemovePattern"},
                                             "lang.methodname_removepattern",
                                             "Remove pattern",
                                             &CreateBatchMethod<TBatchMethodRemovePattern>}};

using T = TBatchMethodRemovePattern;
const TMethodFields<T> kFields = {
    TextField(kKeyPattern, kKeyPattern, &T::Pattern),
    BoolField(kKeyCaseSensitive, kKeyCaseSensitive, &T::CaseSensitive),
    BoolField(kKeyRegularExpressions, kKeyRegularExpressions, &T::RegularExpressions),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &T::ApplyTo),
};

} // namespace

std::string TBatchMethodRemovePattern::GetDisplayName() const {
    return TranslateText("lang.methodname_removepattern", "Remove pattern");
}

std::string TBatchMethodRemovePattern::GetMethodName() const {
    return "removepattern";
}

void TBatchMethodRemovePattern::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kFields, object);
}

Json TBatchMethodRemovePattern::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kFields);
}

void TBatchMethodRemovePattern::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kFields, list);
}

void TBatchMethodRemovePattern::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kFields, list);
}

std::string TBatchMethodRemovePattern::RemoveRegex(std::string_view text, std::string_view expression) {
    if (!regex_ || regex_->Expression() != expression) {
        regex_ = std::make_unique<RegExpr>(expression);
        regex_->SetModifierI(!CaseSensitive);
    }
    return regex_->Replace(text, "", false);
}

void TBatchMethodRemovePattern::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    methodStatus_ = kStatusOk;
    wildcardMode_ = false;
    regex_.reset();
    if (RegularExpressions) {
        pieces_ = {Pattern};
    } else {
        pieces_ = SplitSearchTexts(Pattern);
        wildcardMode_ = Pattern.find('*') != std::string::npos;
    }
    if (!std::all_of(pieces_.begin(), pieces_.end(), TPreparedTags::TagsBalanced)) methodStatus_ = kStatusInvalidTag;
}

void TBatchMethodRemovePattern::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (methodStatus_ == kStatusInvalidTag) {
        if (item.Status < kStatusFirstError) item.SetStatus(kStatusInvalidTag);
        return;
    }
    std::string text = SelectApplyToPart(item, ApplyTo);
    for (const std::string& piece : pieces_) {
        const std::string value = TPreparedTags::ReplaceTags(piece, item, index, context);
        if (value.empty()) continue;
        if (wildcardMode_) {
            text = ReplaceWildcard(text, value, "", CaseSensitive);
        } else if (RegularExpressions) {
            try {
                text = RemoveRegex(text, value);
            } catch (const ERegExprError& error) {
                item.SetStatus(kStatusInvalidRegex);
                item.StatusDetail = StripRegexCompilePrefix(error.what());
            }
        } else {
            text = ReplaceNthOccurrence(text, value, "", CaseSensitive, 0);
        }
    }
    PutBackApplyToPart(item, ApplyTo, text);
}

} // namespace qorv
