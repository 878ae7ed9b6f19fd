/*
 * Carries out List replace. BeginApply copies both lists for the run, pads the replacements,
 * checks tag balance, then either sizes the per-line expression cache or cuts wildcard lines and
 * decides wildcard mode. ApplyItem applies every pair in order to the part apply-to selects, each
 * pair seeing the text the pair before it left; edits to the public lists take effect at the next
 * BeginApply.
 */
#include "methods/ListReplace.h"

#include "base/TextEdits.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/List.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include "tags/PreparedTags.h"

#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

const TBatchMethodRegistration kListReplaceRegistration{{"listreplace",
                                                         {"TRenMethod_ListReplace"},
                                                         "lang.methodname_listreplace",
                                                         "List replace",
                                                         &CreateBatchMethod<TBatchMethodListReplace>}};

// The lines are tested as one text built by StringListText, not line by line.
bool LinesBalanced(const std::vector<std::string>& lines) {
    return TPreparedTags::TagsBalanced(StringListText(lines));
}

const TMethodFields<TBatchMethodListReplace> kListReplaceFields = {
    LinesAsArrayField(kKeyReplace, kKeyReplace, &TBatchMethodListReplace::ReplaceList),
    LinesAsArrayField(kKeyReplaceWith, kKeyReplaceWith, &TBatchMethodListReplace::ReplaceWithList),
    BoolField(kKeyCaseSensitive, kKeyCaseSensitive, &TBatchMethodListReplace::CaseSensitive),
    BoolField(kKeyRegularExpressions, kKeyRegularExpressions, &TBatchMethodListReplace::RegularExpressions),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodListReplace::ApplyTo),
};

// Wildcard lines hold several finds cut at "\"; each piece keeps its line's replacement.
void CutWildcardLines(std::vector<std::string>& finds, std::vector<std::string>& withs) {
    std::vector<std::string> cutFinds;
    std::vector<std::string> cutWiths;
    // withs must have at least as many entries as finds; BeginApply pads it before calling.
    for (std::size_t k = 0; k < finds.size(); ++k) {
        const std::string& line = finds[k];
        if (line.find('*') == std::string::npos) {
            cutFinds.push_back(line);
            cutWiths.push_back(withs[k]);
            continue;
        }
        std::size_t start = 0;
        // With "a*\b*" the loop pushes "a*" (end 2), then "b*" from start 3 and stops; a trailing
        // "\" yields an empty piece, which ApplyItem skips.
        for (std::size_t end = line.find('\\');; end = line.find('\\', start)) {
            cutFinds.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            cutWiths.push_back(withs[k]);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    finds = std::move(cutFinds);
    withs = std::move(cutWiths);
}

} // namespace

std::string TBatchMethodListReplace::GetDisplayName() const {
    return TranslateText("lang.methodname_listreplace", "List replace");
}

std::string TBatchMethodListReplace::GetMethodName() const {
    return "listreplace";
}

void TBatchMethodListReplace::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kListReplaceFields, object);
}

Json TBatchMethodListReplace::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kListReplaceFields);
}

void TBatchMethodListReplace::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kListReplaceFields, list);
}

void TBatchMethodListReplace::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kListReplaceFields, list);
}

RegExpr& TBatchMethodListReplace::RegexFor(std::size_t line, std::string_view find) {
    std::unique_ptr<RegExpr>& regex = regexes_[line];
    // Recompiles only when tags expand the line to a different text than last time, so a find
    // without item-dependent tags compiles once per run; case sensitivity is fixed at compile
    // time.
    if (!regex || regex->Expression() != find) {
        regex = std::make_unique<RegExpr>(find);
        regex->SetModifierI(!CaseSensitive);
    }
    return *regex;
}

void TBatchMethodListReplace::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    finds_ = ReplaceList;
    withs_ = ReplaceWithList;
    if (withs_.size() < finds_.size()) withs_.resize(finds_.size());
    wildcardMode_ = false;
    regexes_.clear();

    // Unbalanced replacement tags invalidate the whole run before anything else is prepared; find
    // lines are checked only in regex mode.
    methodStatus_ = LinesBalanced(withs_) ? kStatusOk : kStatusInvalidTag;
    if (methodStatus_ != kStatusOk) return;
    if (RegularExpressions) {
        if (!LinesBalanced(finds_)) methodStatus_ = kStatusInvalidTag;
        regexes_.resize(finds_.size());
        // Regex lines are never cut, so a "\" in them keeps its expression meaning.
        return;
    }
    CutWildcardLines(finds_, withs_);
    // Wildcard mode covers the whole list: one "*" in any find makes every find a wildcard
    // pattern.
    wildcardMode_ = StringListText(finds_).find('*') != std::string::npos;
}

void TBatchMethodListReplace::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (methodStatus_ == kStatusInvalidTag) {
        // Items already at an error status keep it instead of being overwritten.
        if (item.Status < kStatusFirstError) item.SetStatus(kStatusInvalidTag);
        return;
    }
    std::string text = SelectApplyToPart(item, ApplyTo);
    for (std::size_t k = 0; k < finds_.size(); ++k) {
        const std::string find = TPreparedTags::ReplaceTags(finds_[k], item, index, context);
        // A find whose tags expand to nothing is skipped for this item.
        if (find.empty()) continue;
        const std::string replacement = TPreparedTags::ReplaceTags(withs_[k], item, index, context);
        if (RegularExpressions) {
            try {
                text = RegexReplaceOccurrence(RegexFor(k, find), text, ConvertGroupRefs(replacement), true, 0);
            } catch (const ERegExprError& error) {
                // The item is marked, but the loop goes on with the remaining pairs and the text
                // is still put back.
                item.SetStatus(kStatusInvalidRegex);
                item.StatusDetail = StripRegexCompilePrefix(error.what());
            }
        } else if (wildcardMode_) {
            text = ReplaceWildcard(text, find, replacement, CaseSensitive);
        } else {
            text = ReplaceNthOccurrence(text, find, replacement, CaseSensitive, 0);
        }
    }
    PutBackApplyToPart(item, ApplyTo, text);
}

} // namespace qorv
