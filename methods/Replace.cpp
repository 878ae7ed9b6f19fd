#include "methods/Replace.h"

#include "base/TextEdits.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"

#include <algorithm>
#include <charconv>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyReplace = "replace";
constexpr const char* kKeyReplaceWith = "replacewith";
constexpr const char* kKeyCaseSensitive = "casesensitive";
constexpr const char* kKeyRegularExpressions = "regularexpressions";
constexpr const char* kKeyApplyTo = "applyto";
constexpr const char* kKeyOccurrence = "occurrence";

const TBatchMethodRegistration registration{
    {"replace", {"TRenMethod_Replace"}, "lang.methodname_replace", "Replace", &CreateBatchMethod<TBatchMethodReplace>}};

// A decimal number of the key=value form (an optional sign, then digits, within 32 bits), else fallback.
std::int32_t LegacyInt(std::string_view text, std::int32_t fallback) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

} // namespace

std::string TBatchMethodReplace::GetDisplayName() const {
    return TranslateText("lang.methodname_replace", "Replace");
}

std::string TBatchMethodReplace::GetMethodName() const {
    return "replace";
}

void TBatchMethodReplace::LoadFromJSON(const Json& object) {
    TBatchMethod::LoadFromJSON(object);
    ReplaceText = JsonStringValue(object, kKeyReplace, "");
    ReplaceWith = JsonStringValue(object, kKeyReplaceWith, "");
    CaseSensitive = JsonBoolValue(object, kKeyCaseSensitive, false);
    RegularExpressions = JsonBoolValue(object, kKeyRegularExpressions, false);
    ApplyTo = ParseApplyTo(JsonStringValue(object, kKeyApplyTo, "name"));
    Occurrence = JsonIntValue(object, kKeyOccurrence, 0);
}

Json TBatchMethodReplace::SaveToJSON() const {
    Json object = TBatchMethod::SaveToJSON();
    object[kKeyReplace] = ReplaceText;
    object[kKeyReplaceWith] = ReplaceWith;
    object[kKeyCaseSensitive] = CaseSensitive;
    object[kKeyRegularExpressions] = RegularExpressions;
    object[kKeyApplyTo] = ApplyToName(ApplyTo);
    object[kKeyOccurrence] = Occurrence;
    return object;
}

void TBatchMethodReplace::LoadFromStrings(const TNameValueList& list) {
    ReplaceText = list.Value(kKeyReplace);
    ReplaceWith = list.Value(kKeyReplaceWith);
    CaseSensitive = list.Value(kKeyCaseSensitive) == "1";
    RegularExpressions = list.Value(kKeyRegularExpressions) == "1";
    ApplyTo = ParseApplyTo(list.Value(kKeyApplyTo));
    Occurrence = LegacyInt(list.Value(kKeyOccurrence), 0);
}

void TBatchMethodReplace::SaveToStrings(TNameValueList& list) const {
    list.SetValue(kKeyReplace, ReplaceText);
    list.SetValue(kKeyReplaceWith, ReplaceWith);
    list.SetValue(kKeyCaseSensitive, CaseSensitive ? "1" : "0");
    list.SetValue(kKeyRegularExpressions, RegularExpressions ? "1" : "0");
    list.SetValue(kKeyApplyTo, ApplyToName(ApplyTo));
    list.SetValue(kKeyOccurrence, std::to_string(Occurrence));
}

std::string TBatchMethodReplace::ConvertGroupRefs(std::string_view replacementTemplate) {
    std::string result(replacementTemplate);
    for (std::size_t i = 0; i + 1 < result.size(); ++i)
        if (result[i] == '\\' && result[i + 1] >= '0' && result[i + 1] <= '9') result[i] = '$';
    return result;
}

std::string TBatchMethodReplace::ReplaceRegex(std::string_view text, std::string_view find,
                                              std::string_view replacement) {
    regex_.SetExpression(find);
    regex_.SetModifierI(!CaseSensitive);
    return RegexReplaceOccurrence(regex_, text, ConvertGroupRefs(replacement), true, Occurrence);
}

void TBatchMethodReplace::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    methodStatus_ = kStatusOk;
    wildcardMode_ = false;
    searchTexts_.clear();
    constantSearchTexts_.clear();
    constantReplaceWith_.reset();
    replaceWith_ = TPreparedTags::GetPrepared(ReplaceWith);
    if (!replaceWith_) {
        methodStatus_ = kStatusInvalidTag;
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
        if (!prepared) methodStatus_ = kStatusInvalidTag;
        searchTexts_.push_back(std::move(prepared));
    }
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
        if (pattern.HasTags) return own;
        constant = std::move(own);
        return *constant;
    };
    std::string text = SelectApplyToPart(item, ApplyTo);
    std::string ownFind, ownReplacement;
    for (std::size_t k = 0; k < searchTexts_.size(); ++k) {
        const std::string& find = textOf(*searchTexts_[k], constantSearchTexts_[k], ownFind);
        if (find.empty()) continue;
        const std::string& replacement = textOf(*replaceWith_, constantReplaceWith_, ownReplacement);
        if (RegularExpressions) {
            try {
                text = ReplaceRegex(text, find, replacement);
            } catch (const ERegExprError& error) {
                // Every item gets the error, so none is reported OK with the Replace silently left out.
                item.SetStatus(kStatusInvalidRegex);
                item.StatusDetail = StripRegexCompilePrefix(error.what());
                return;
            }
        } else if (wildcardMode_) {
            text = ReplaceWildcard(text, find, replacement, CaseSensitive);
        } else {
            text = ReplaceNthOccurrence(text, find, replacement, CaseSensitive, Occurrence);
        }
    }
    PutBackApplyToPart(item, ApplyTo, text);
}

} // namespace qorv
