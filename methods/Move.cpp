#include "methods/Move.h"

#include "base/TextEdits.h"
#include "core/Lang.h"
#include "core/NamePositions.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include "platform/DateTime.h"
#include "platform/Regex.h"
#include "platform/Unicode.h"
#include "tags/PatternPosition.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyMoveFrom = "movefrom";
constexpr const char* kKeyMoveCount = "movecount";
constexpr const char* kKeyMoveTo = "moveto";
constexpr const char* kKeyRelative = "relative";

const TBatchMethodRegistration kMoveRegistration{
    {"move", {"TRenMethod_Move"}, "lang.methodname_move", "Move", &CreateBatchMethod<TBatchMethodMove>}};

const TMethodFields<TBatchMethodMove> kMoveFields = {
    TextField(kKeyMoveFrom, kKeyMoveFrom, &TBatchMethodMove::MoveFrom, kDefaultPosition),
    TextField(kKeyMoveCount, kKeyMoveCount, &TBatchMethodMove::MoveCount, kDefaultPosition),
    TextField(kKeyMoveTo, kKeyMoveTo, &TBatchMethodMove::MoveTo, kDefaultPosition),
    BoolField(kKeyRelative, kKeyRelative, &TBatchMethodMove::Relative),
    BoolField(kKeyBackwards, kKeyBackwards, &TBatchMethodMove::Backwards),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodMove::ApplyTo),
    BoolField(kKeyRegularExpressions, kKeyRegularExpressions, &TBatchMethodMove::RegularExpressions),
};

// The move over the characters of the text: bounds holds the byte offset of every character and, last, the
// text's size. Wide arithmetic, as the finders hand out anything up to the 32-bit limits.
std::string MoveUnits(std::string_view text, const std::vector<std::size_t>& bounds, std::int64_t from, std::int64_t to,
                      std::int64_t count, bool backwards) {
    const auto length = static_cast<std::int64_t>(bounds.size()) - 1;
    if (backwards) to = std::max<std::int64_t>(to, 1);
    if (from < 1 || count < 1 || to < 1) return std::string(text);
    if (backwards) {
        from = from - count + 1;
        if (from < 1) return std::string(text);
    }
    const std::int64_t first = std::min(from - 1, length);
    const std::int64_t last = std::min(from - 1 + count, length);
    const std::int64_t stretchLength = last - first;
    if (backwards) to = to - count + 1;
    if (from + count < to) to = to - stretchLength + 1;

    const std::size_t stretchStart = bounds[static_cast<std::size_t>(first)];
    const std::size_t stretchEnd = bounds[static_cast<std::size_t>(last)];
    const std::string_view stretch = text.substr(stretchStart, stretchEnd - stretchStart);
    std::string rest(text.substr(0, stretchStart));
    rest.append(text.substr(stretchEnd));
    const std::int64_t restLength = length - stretchLength;

    if (to >= restLength) return rest.append(stretch);
    if (to < 1) return std::string(stretch).append(rest);
    // Unit to - 1 of the rest, mapped through the original bounds so that removing the stretch cannot change
    // how the remaining bytes divide into characters.
    const std::int64_t unit = to - 1;
    const std::size_t insertAt =
        unit < first ? bounds[static_cast<std::size_t>(unit)]
                     : bounds[static_cast<std::size_t>(unit + stretchLength)] - (stretchEnd - stretchStart);
    rest.insert(insertAt, stretch);
    return rest;
}

} // namespace

std::string TBatchMethodMove::GetDisplayName() const {
    return TranslateText("lang.methodname_move", "Move");
}

std::string TBatchMethodMove::GetMethodName() const {
    return "move";
}

void TBatchMethodMove::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kMoveFields, object);
}

Json TBatchMethodMove::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kMoveFields);
}

void TBatchMethodMove::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kMoveFields, list);
}

void TBatchMethodMove::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kMoveFields, list);
}

std::string TBatchMethodMove::MoveText(std::string_view text, int from, int to, int count) const {
    std::vector<std::size_t> bounds;
    bounds.reserve(text.size() + 1);
    for (std::size_t pos = 0; pos < text.size(); pos += Utf8CharLength(text, pos))
        bounds.push_back(pos);
    bounds.push_back(text.size());
    return MoveUnits(text, bounds, from, to, count, Backwards);
}

void TBatchMethodMove::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    preparedFrom_ = TPreparedTags::GetPrepared(MoveFrom);
    preparedTo_ = TPreparedTags::GetPrepared(MoveTo);
    preparedCount_ = TPreparedTags::GetPrepared(MoveCount);
    if (!preparedFrom_ || !preparedTo_ || !preparedCount_) {
        preparedFrom_.reset();
        preparedTo_.reset();
        preparedCount_.reset();
    }
}

void TBatchMethodMove::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (!preparedFrom_) {
        item.SetStatus(kStatusInvalidTag);
        return;
    }
    const std::string text = SelectApplyToPart(item, ApplyTo);
    int from = 0;
    int to = 0;
    int count = 0;
    try {
        from = FindPatternPosition(text, *preparedFrom_, index, 1, item, false, Backwards, RegularExpressions, context);
        // Counted from the end, the finder turns the start it is given from an end position into a start
        // position; `from` already is one, so it is handed over in end terms to come back unchanged.
        const bool fromEnd = Backwards && !RegularExpressions;
        const auto length = static_cast<std::int64_t>(Utf8Length(text));
        const int fromAsStart =
            fromEnd ? static_cast<int>(std::clamp<std::int64_t>(length + 1 - from, INT32_MIN, INT32_MAX)) : from;
        const int toStart = Relative && !RegularExpressions ? fromAsStart : 1;
        to = FindPatternPosition(text, *preparedTo_, index, toStart, item, false, Backwards, RegularExpressions,
                                 context);
        count = FindPatternPosition(text, *preparedCount_, index, fromAsStart, item, true, Backwards,
                                    RegularExpressions, context);
    } catch (const ERegExprError& error) {
        item.SetStatus(kStatusInvalidRegex);
        item.StatusDetail = StripRegexCompilePrefix(error.what());
        return;
    } catch (const EConvertError& error) {
        FailItemForNumber(item, error);
        return;
    }
    // Characters with regular expressions too (the finders count them): moving bytes cut multi-byte characters
    // in two and wrote names that are not UTF-8.
    PutBackApplyToPart(item, ApplyTo, MoveText(text, from, to, count));
}

} // namespace qorv
