#include "methods/ListReplace.h"

#include "base/TextEdits.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/List.h"
#include "methods/MethodFactory.h"
#include "tags/PreparedTags.h"

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyReplace = "replace";
constexpr const char* kKeyReplaceWith = "replacewith";
constexpr const char* kKeyCaseSensitive = "casesensitive";
constexpr const char* kKeyRegularExpressions = "regularexpressions";
constexpr const char* kKeyApplyTo = "applyto";

const TBatchMethodRegistration registration{{"listreplace",
                                             {"TRenMethod_ListReplace"},
                                             "lang.methodname_listreplace",
                                             "List replace",
                                             &CreateBatchMethod<TBatchMethodListReplace>}};

bool LinesBalanced(const std::vector<std::string>& lines) {
    return TPreparedTags::TagsBalanced(StringListText(lines));
}

// A list key must hold an array when it is there at all: a list stored as one string is a broken file, and
// reading it as an empty list would silently drop the user's pairs.
void ReadLines(const Json& object, const char* key, std::vector<std::string>& lines) {
    const auto it = object.find(key);
    const Json* array = it == object.end() ? nullptr : &*it;
    if (array && !array->is_array()) throw EBatchMethodError("Invalid type cast");
    TBatchMethod::JsonArrayToStrings(array, lines);
}

// Wildcard lines hold several finds cut at "\"; each piece keeps its line's replacement.
void CutWildcardLines(std::vector<std::string>& finds, std::vector<std::string>& withs) {
    std::vector<std::string> cutFinds;
    std::vector<std::string> cutWiths;
    for (std::size_t k = 0; k < finds.size(); ++k) {
        const std::string& line = finds[k];
        if (line.find('*') == std::string::npos) {
            cutFinds.push_back(line);
            cutWiths.push_back(withs[k]);
            continue;
        }
        std::size_t start = 0;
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
    TBatchMethod::LoadFromJSON(object);
    ReadLines(object, kKeyReplace, ReplaceList);
    ReadLines(object, kKeyReplaceWith, ReplaceWithList);
    CaseSensitive = JsonBoolValue(object, kKeyCaseSensitive, false);
    RegularExpressions = JsonBoolValue(object, kKeyRegularExpressions, false);
    ApplyTo = ParseApplyTo(JsonStringValue(object, kKeyApplyTo, "name"));
}

Json TBatchMethodListReplace::SaveToJSON() const {
    Json object = TBatchMethod::SaveToJSON();
    object[kKeyReplace] = StringsToJsonArray(ReplaceList);
    object[kKeyReplaceWith] = StringsToJsonArray(ReplaceWithList);
    object[kKeyCaseSensitive] = CaseSensitive;
    object[kKeyRegularExpressions] = RegularExpressions;
    object[kKeyApplyTo] = ApplyToName(ApplyTo);
    return object;
}

void TBatchMethodListReplace::LoadFromStrings(const TNameValueList& list) {
    ReplaceList = SplitStringListText(UnescapeLineBreaks(list.Value(kKeyReplace)));
    ReplaceWithList = SplitStringListText(UnescapeLineBreaks(list.Value(kKeyReplaceWith)));
    CaseSensitive = list.Value(kKeyCaseSensitive) == "1";
    RegularExpressions = list.Value(kKeyRegularExpressions) == "1";
    ApplyTo = ParseApplyTo(list.Value(kKeyApplyTo));
}

void TBatchMethodListReplace::SaveToStrings(TNameValueList& list) const {
    list.SetValue(kKeyReplace, EscapeLineBreaks(StringListText(ReplaceList)));
    list.SetValue(kKeyReplaceWith, EscapeLineBreaks(StringListText(ReplaceWithList)));
    list.SetValue(kKeyCaseSensitive, CaseSensitive ? "1" : "0");
    list.SetValue(kKeyRegularExpressions, RegularExpressions ? "1" : "0");
    list.SetValue(kKeyApplyTo, ApplyToName(ApplyTo));
}

std::string TBatchMethodListReplace::ConvertGroupRefs(std::string_view replacementTemplate) {
    std::string result(replacementTemplate);
    for (std::size_t i = 0; i + 1 < result.size(); ++i)
        if (result[i] == '\\' && result[i + 1] >= '0' && result[i + 1] <= '9') result[i] = '$';
    return result;
}

std::string TBatchMethodListReplace::ReplaceRegex(std::string_view text, std::string_view find,
                                                  std::string_view replacement) {
    RegExpr regex(find);
    regex.SetModifierI(!CaseSensitive);
    return RegexReplaceOccurrence(regex, text, ConvertGroupRefs(replacement), true, 0);
}

RegExpr& TBatchMethodListReplace::RegexFor(std::size_t line, std::string_view find) {
    std::unique_ptr<RegExpr>& regex = regexes_[line];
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

    methodStatus_ = LinesBalanced(withs_) ? kStatusOk : kStatusInvalidTag;
    if (methodStatus_ != kStatusOk) return;
    if (RegularExpressions) {
        if (!LinesBalanced(finds_)) methodStatus_ = kStatusInvalidTag;
        regexes_.resize(finds_.size());
        return;
    }
    CutWildcardLines(finds_, withs_);
    wildcardMode_ = StringListText(finds_).find('*') != std::string::npos;
}

void TBatchMethodListReplace::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (methodStatus_ == kStatusInvalidTag) {
        if (item.Status < kStatusFirstError) item.SetStatus(kStatusInvalidTag);
        return;
    }
    std::string text = SelectApplyToPart(item, ApplyTo);
    for (std::size_t k = 0; k < finds_.size(); ++k) {
        const std::string find = TPreparedTags::ReplaceTags(finds_[k], item, index, context);
        if (find.empty()) continue;
        const std::string replacement = TPreparedTags::ReplaceTags(withs_[k], item, index, context);
        if (RegularExpressions) {
            try {
                text = RegexReplaceOccurrence(RegexFor(k, find), text, ConvertGroupRefs(replacement), true, 0);
            } catch (const ERegExprError& error) {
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
