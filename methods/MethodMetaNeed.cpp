#include "methods/MethodMetaNeed.h"

#include "methods/BatchMethod.h"
#include "methods/List.h"
#include "methods/MethodCondition.h"
#include "methods/NameCollision.h"
#include "methods/NewName.h"
#include "methods/Replace.h"
#include "methods/Swap.h"
#include "methods/Trim.h"
#include "tags/TagMetaNeed.h"

namespace qorv {

namespace {

TMetaRequest NeedOfMethod(const TBatchMethod& method) {
    const TMetaRequest everything{TMetaNeed::Everything, {}};
    // A condition may test any value of the item.
    if (method.Condition && method.Condition->Active()) return everything;
    if (const auto* newName = dynamic_cast<const TBatchMethodNewName*>(&method))
        return MetaNeedOfPatternText(newName->Mask);
    if (const auto* replace = dynamic_cast<const TBatchMethodReplace*>(&method))
        return WiderMetaRequest(MetaNeedOfPatternText(replace->ReplaceText),
                                MetaNeedOfPatternText(replace->ReplaceWith));
    if (const auto* list = dynamic_cast<const TBatchMethodList*>(&method)) {
        // Each line is a pattern of its own (a line without "<" a plain name), so they are judged one by one.
        TMetaRequest request;
        for (const std::string& line : list->NewNames)
            request = WiderMetaRequest(std::move(request), MetaNeedOfPatternText(line));
        return request;
    }
    if (dynamic_cast<const TBatchMethodTrim*>(&method) || dynamic_cast<const TBatchMethodSwap*>(&method)) return {};
    return everything;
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
