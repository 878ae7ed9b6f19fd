/*
 * Implements Replace as a batch method. BeginApply prepares the replacement and each search piece
 * as tag patterns once per run. ApplyItem evaluates them per item, caching any that hold no tags,
 * and applies the pieces in order to the selected part through the regular-expression, wildcard or
 * plain path. Regular-expression replacements go through ReplaceRegexInto, which keeps the
 * converted group references while the replacement text stays the same.
 */
#include "methods/Replace.h"

#include "base/TextEdits.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

const TBatchMethodRegistration kReplaceRegistration{
    {"replace", {"TRenMethod_Replace"}, "lang.methodname_replace", "Replace", &CreateBatchMethod<TBatchMethodReplace>}};

// Occurrence defaults to 0 and is passed to the plain and the expression paths; the wildcard path
// does not use it.
const TMethodFields<TBatchMethodReplace> kReplaceFields = {
    TextField(kKeyReplace, kKeyReplace, &TBatchMethodReplace::ReplaceText),
    TextField(kKeyReplaceWith, kKeyReplaceWith, &TBatchMethodReplace::ReplaceWith),
    BoolField(kKeyCaseSensitive, kKeyCaseSensitive, &TBatchMethodReplace::CaseSensitive),
    BoolField(kKeyRegularExpressions, kKeyRegularExpressions, &TBatchMethodReplace::RegularExpressions),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodReplace::ApplyTo),
    IntField(kKeyOccurrence, kKeyOccurrence, &TBatchMethodReplace::Occurrence, 0),
};

} // namespace

std::string TBatchMethodReplace::GetDisplayName() const {
    return TranslateText("lang.methodname_replace", "Replace");
}

std::string TBatchMethodReplace::GetMethodName() const {
    return "replace";
}

void TBatchMethodReplace::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kReplaceFields, object);
}

Json TBatchMethodReplace::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kReplaceFields);
}

void TBatchMethodReplace::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kReplaceFields, list);
}

void TBatchMethodReplace::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kReplaceFields, list);
}

void TBatchMethodReplace::ReplaceRegexInto(std::string_view text, std::string_view find, std::string_view replacement,
                                           std::string& result) {
    regex_.SetExpression(find);
    regex_.SetModifierI(!CaseSensitive);
    // Group references are converted only when the expanded replacement changes, so a tag-free
    // replacement is converted once however many items follow.
    if (!convertedFor_ || *convertedFor_ != replacement) {
        convertedFor_ = std::string(replacement);
        convertedReplacement_ = ConvertGroupRefs(replacement);
    }
    // The result goes into the caller's buffer, which ApplyItem then swaps with its text.
    RegexReplaceOccurrenceInto(regex_, text, convertedReplacement_, true, Occurrence, result);
}

void TBatchMethodReplace::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    methodStatus_ = kStatusOk;
    wildcardMode_ = false;
    searchTexts_.clear();
    constantSearchTexts_.clear();
    // Cached constants from a previous run are cleared, since the settings may have changed in
    // between.
    constantReplaceWith_.reset();
    replaceWith_ = TPreparedTags::GetPrepared(ReplaceWith);
    if (!replaceWith_) {
        methodStatus_ = kStatusInvalidTag;
        // Returning here leaves searchTexts_ empty, but ApplyItem stops on the status before it
        // looks at them.
        return;
    }
    std::vector<std::string> pieces;
    if (RegularExpressions) {
        pieces.push_back(ReplaceText);
    } else {
        pieces = SplitSearchTexts(ReplaceText);
        wildcardMode_ = ReplaceText.find('*') != std::string::npos;
    }
    for (const std::string& piece : pieces) {
        TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(piece);
        // The null entry is still stored so that the cache slots line up by index; ApplyItem never
        // reaches it once the status is set.
        if (!prepared) methodStatus_ = kStatusInvalidTag;
        searchTexts_.push_back(std::move(prepared));
    }
    // One empty cache slot per search piece, filled the first time ApplyItem uses it.
    constantSearchTexts_.resize(searchTexts_.size());
}

void TBatchMethodReplace::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (methodStatus_ == kStatusInvalidTag) {
        if (item.Status < kStatusFirstError) item.SetStatus(kStatusInvalidTag);
        return;
    }
    // A pattern without tags is worked out once per run rather than once per item.
    const auto textOf = [&](const TPreparedTags& pattern, std::optional<std::string>& constant,
                            std::string& own) -> const std::string& {
        if (constant) return *constant;
        own = pattern.Evaluate(item, index, context);
        // With tags, the value lives in the caller's buffer and the next call with that buffer
        // overwrites it, so each find is used before the loop moves on.
        if (pattern.HasTags) return own;
        constant = std::move(own);
        return *constant;
    };
    // Reused from item to item, so a run edits its names without taking new buffers for them.
    std::string& text = text_;
    text.assign(ApplyToPartView(item, ApplyTo));
    std::string ownFind, ownReplacement;
    for (std::size_t k = 0; k < searchTexts_.size(); ++k) {
        const std::string& find = textOf(*searchTexts_[k], constantSearchTexts_[k], ownFind);
        // An empty find is skipped, and the replacement is only evaluated when some piece is
        // actually used.
        if (find.empty()) continue;
        const std::string& replacement = textOf(*replaceWith_, constantReplaceWith_, ownReplacement);
        if (RegularExpressions) {
            try {
                ReplaceRegexInto(text, find, replacement, scratch_);
                // Swapping keeps both buffers for the next item.
                text.swap(scratch_);
            } catch (const ERegExprError& error) {
                // Every item gets the error, so none is reported OK with the Replace silently left out.
                item.SetStatus(kStatusInvalidRegex);
                item.StatusDetail = StripRegexCompilePrefix(error.what());
                // Returning skips PutBackApplyToPart, so the item keeps the part it had before
                // Replace.
                return;
            }
        } else if (wildcardMode_) {
            text = ReplaceWildcard(text, find, replacement, CaseSensitive);
        } else {
            // Each piece works on the text the previous one produced: finds "a/b" with replacement
            // "x" turn "cab" into "cxb" and then "cxx".
            text = ReplaceNthOccurrence(text, find, replacement, CaseSensitive, Occurrence);
        }
    }
    PutBackApplyToPart(item, ApplyTo, text);
}

} // namespace qorv
