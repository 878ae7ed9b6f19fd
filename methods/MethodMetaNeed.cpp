#include "methods/MethodMetaNeed.h"

#include "methods/Add.h"
#include "methods/BatchMethod.h"
#include "methods/List.h"
#include "methods/ListReplace.h"
#include "methods/Move.h"
#include "methods/NameCollision.h"
#include "methods/NewCase.h"
#include "methods/NewName.h"
#include "methods/OutputFolder.h"
#include "methods/Remove.h"
#include "methods/RemovePattern.h"
#include "methods/Renumber.h"
#include "methods/Replace.h"
#include "methods/Swap.h"
#include "methods/Timestamp.h"
#include "methods/Trim.h"
#include "tags/TagMetaNeed.h"

#include <initializer_list>
#include <string_view>

namespace qorv {

namespace {

TMetaRequest NeedOfPatterns(std::initializer_list<std::string_view> patterns) {
    TMetaRequest request;
    for (const std::string_view pattern : patterns)
        request = WiderMetaRequest(std::move(request), MetaNeedOfPatternText(pattern));
    return request;
}

// Each line is a pattern of its own (a line without "<" a plain text), so they are judged one by one; only the
// first `count` lines are used.
TMetaRequest NeedOfLines(const std::vector<std::string>& lines, std::size_t count) {
    TMetaRequest request;
    for (std::size_t i = 0; i < lines.size() && i < count; ++i)
        request = WiderMetaRequest(std::move(request), MetaNeedOfPatternText(lines[i]));
    return request;
}

// A text split into several at "/" or "\" is judged whole: the tags of its parts are the tags of the whole, and a
// part whose tags are cut in two is an invalid tag, which reads nothing.
TMetaRequest NeedOfRemove(const TBatchMethodRemove& remove) {
    if (remove.RemoveType == TRemoveType::Position) return NeedOfPatterns({remove.Start, remove.Count});
    // A regular expression of the pattern kind is used as written; the other kinds hold no pattern.
    if (remove.RemoveType == TRemoveType::Pattern && !remove.RegularExpressions)
        return MetaNeedOfPatternText(remove.Pattern);
    return {};
}

TMetaRequest NeedOfTimestamp(const TBatchMethodTimestamp& timestamp) {
    switch (timestamp.Change) {
    case TTimestampChange::Image:
        return {TMetaNeed::MediaDate, {}};
    case TTimestampChange::Metadata:
        if (timestamp.MetadataField.empty()) return {};
        return {TMetaNeed::Fields, {timestamp.MetadataField}};
    case TTimestampChange::FileNamePattern:
    case TTimestampChange::DirNamePattern:
        return MetaNeedOfPatternText(timestamp.DatePatternExpression());
    default:
        return {};
    }
}

TMetaRequest NeedOfMethod(const TBatchMethod& method) {
    // A condition tests only the item's names and folders, never a value of its file, so it adds nothing.
    if (const auto* newName = dynamic_cast<const TBatchMethodNewName*>(&method))
        return MetaNeedOfPatternText(newName->Mask);
    if (const auto* replace = dynamic_cast<const TBatchMethodReplace*>(&method))
        return NeedOfPatterns({replace->ReplaceText, replace->ReplaceWith});
    if (const auto* list = dynamic_cast<const TBatchMethodList*>(&method))
        return NeedOfLines(list->NewNames, list->NewNames.size());
    if (const auto* add = dynamic_cast<const TBatchMethodAdd*>(&method))
        return NeedOfPatterns({add->Position, add->AddText});
    if (const auto* newCase = dynamic_cast<const TBatchMethodNewCase*>(&method))
        return newCase->Location == TNewCaseLocation::Pattern ? MetaNeedOfPatternText(newCase->Pattern)
                                                              : TMetaRequest{};
    if (const auto* remove = dynamic_cast<const TBatchMethodRemove*>(&method)) return NeedOfRemove(*remove);
    if (const auto* move = dynamic_cast<const TBatchMethodMove*>(&method))
        return NeedOfPatterns({move->MoveFrom, move->MoveCount, move->MoveTo});
    if (const auto* listReplace = dynamic_cast<const TBatchMethodListReplace*>(&method)) {
        // A replacement line without a find line is never used.
        const std::size_t used = listReplace->ReplaceList.size();
        return WiderMetaRequest(NeedOfLines(listReplace->ReplaceList, used),
                                NeedOfLines(listReplace->ReplaceWithList, used));
    }
    if (const auto* removePattern = dynamic_cast<const TBatchMethodRemovePattern*>(&method))
        return MetaNeedOfPatternText(removePattern->Pattern);
    if (const auto* timestamp = dynamic_cast<const TBatchMethodTimestamp*>(&method)) return NeedOfTimestamp(*timestamp);
    if (const auto* outputFolder = dynamic_cast<const TBatchMethodOutputFolder*>(&method))
        return MetaNeedOfPatternText(outputFolder->OutputFolder);
    if (dynamic_cast<const TBatchMethodRenumber*>(&method) || dynamic_cast<const TBatchMethodTrim*>(&method) ||
        dynamic_cast<const TBatchMethodSwap*>(&method))
        return {};
    // A script may ask for any value of any item; so may a kind not judged above.
    return {TMetaNeed::Everything, {}};
}

TMetaRequest NeedOfRule(const TNameCollisionRule* rule) {
    if (!rule || dynamic_cast<const TNameCollisionRuleFail*>(rule) ||
        dynamic_cast<const TNameCollisionRuleIgnore*>(rule) ||
        dynamic_cast<const TNameCollisionRuleAppendNumber*>(rule) ||
        dynamic_cast<const TNameCollisionRuleAppendCharacter*>(rule))
        return {};
    if (dynamic_cast<const TNameCollisionRuleAppendImgSubsec*>(rule)) return {TMetaNeed::MediaDate, {}};
    return {TMetaNeed::Everything, {}};
}

} // namespace

TMetaRequest MetaNeedOfMethods(const std::vector<TBatchMethod*>& methods, const TNameCollisionRule* rule) {
    TMetaRequest request = NeedOfRule(rule);
    for (const TBatchMethod* method : methods)
        if (method && method->Active) request = WiderMetaRequest(std::move(request), NeedOfMethod(*method));
    return request;
}

} // namespace qorv
