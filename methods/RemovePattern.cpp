/*
 * Implements Remove pattern as a batch method. A shared field table drives loading and saving in
 * both JSON and name-value lists. BeginApply splits the pattern into pieces once per run and
 * checks their tags. ApplyItem expands each piece for the item and deletes its matches from the
 * selected part, each piece working on the text the previous one left. RemoveRegex keeps the last
 * compiled expression, so items whose expanded pattern is the same share one compile.
 */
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

const TBatchMethodRegistration kRemovePatternRegistration{{"removepattern",
                                                           {"TRenMethod_RemovePattern"},
                                                           "lang.methodname_removepattern",
                                                           "Remove pattern",
                                                           &CreateBatchMethod<TBatchMethodRemovePattern>}};

// The same key names each setting in JSON and in name-value lists.
const TMethodFields<TBatchMethodRemovePattern> kRemovePatternFields = {
    TextField(kKeyPattern, kKeyPattern, &TBatchMethodRemovePattern::Pattern),
    BoolField(kKeyCaseSensitive, kKeyCaseSensitive, &TBatchMethodRemovePattern::CaseSensitive),
    BoolField(kKeyRegularExpressions, kKeyRegularExpressions, &TBatchMethodRemovePattern::RegularExpressions),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodRemovePattern::ApplyTo),
};

} // namespace

std::string TBatchMethodRemovePattern::GetDisplayName() const {
    return TranslateText("lang.methodname_removepattern", "Remove pattern");
}

std::string TBatchMethodRemovePattern::GetMethodName() const {
    return "removepattern";
}

void TBatchMethodRemovePattern::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kRemovePatternFields, object);
}

Json TBatchMethodRemovePattern::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kRemovePatternFields);
}

void TBatchMethodRemovePattern::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kRemovePatternFields, list);
}

void TBatchMethodRemovePattern::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kRemovePatternFields, list);
}

// Compiles anew only when the expanded expression differs from the cached one. The case modifier
// is set at that compile, and the reset in BeginApply keeps it in step with CaseSensitive across
// runs.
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
        // A "*" anywhere in the whole pattern sends every piece through the wildcard path,
        // including pieces that hold no "*".
        wildcardMode_ = Pattern.find('*') != std::string::npos;
    }
    // One piece with unbalanced tags marks the whole run invalid, and ApplyItem then leaves every
    // name as it is.
    if (!std::all_of(pieces_.begin(), pieces_.end(), TPreparedTags::TagsBalanced)) methodStatus_ = kStatusInvalidTag;
}

void TBatchMethodRemovePattern::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (methodStatus_ == kStatusInvalidTag) {
        // An item already in error keeps its earlier status.
        if (item.Status < kStatusFirstError) item.SetStatus(kStatusInvalidTag);
        return;
    }
    std::string text = SelectApplyToPart(item, ApplyTo);
    for (const std::string& piece : pieces_) {
        const std::string value = TPreparedTags::ReplaceTags(piece, item, index, context);
        // A piece whose tags expand to nothing is skipped for this item.
        if (value.empty()) continue;
        if (wildcardMode_) {
            text = ReplaceWildcard(text, value, "", CaseSensitive);
        } else if (RegularExpressions) {
            try {
                text = RemoveRegex(text, value);
            } catch (const ERegExprError& error) {
                // This piece then removes nothing from the item, but the loop goes on and the part
                // is still put back below.
                item.SetStatus(kStatusInvalidRegex);
                item.StatusDetail = StripRegexCompilePrefix(error.what());
            }
        } else {
            // Plain pieces go through the occurrence-based path with occurrence 0, honouring
            // CaseSensitive.
            text = ReplaceNthOccurrence(text, value, "", CaseSensitive, 0);
        }
    }
    PutBackApplyToPart(item, ApplyTo, text);
}

} // namespace qorv
