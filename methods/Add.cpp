/*
 * Implements the Add method: a field table drives every stored form, and Apply first prepares both
 * tag patterns and then edits each item. ApplyItem takes the part of the new name selected by
 * ApplyTo and finds the position in it. It then evaluates the text to add, splices it in by
 * characters through Insert, and puts the part back.
 */
#include "methods/Add.h"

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

#include <cstddef>
#include <nlohmann/json.hpp>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyPosition = "position";
constexpr const char* kKeyAdd = "add";

// Makes the method creatable by the name "add" through CreateBatchMethod, with its translated
// display text key.
const TBatchMethodRegistration kAddRegistration{
    {"add", {"TRenMethod_Add"}, "lang.methodname_add", "Add", &CreateBatchMethod<TBatchMethodAdd>}};

// One table serves JSON and key=value loading and saving alike, so a field listed here is stored
// in both forms; Position falls back to kDefaultPosition.
const TMethodFields<TBatchMethodAdd> kAddFields = {
    TextField(kKeyPosition, kKeyPosition, &TBatchMethodAdd::Position, kDefaultPosition),
    TextField(kKeyAdd, kKeyAdd, &TBatchMethodAdd::AddText),
    BoolField(kKeyBackwards, kKeyBackwards, &TBatchMethodAdd::Backwards),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodAdd::ApplyTo),
    BoolField(kKeyRegularExpressions, kKeyRegularExpressions, &TBatchMethodAdd::RegularExpressions),
};

} // namespace

std::string TBatchMethodAdd::GetDisplayName() const {
    return TranslateText("lang.methodname_add", "Add");
}

std::string TBatchMethodAdd::GetMethodName() const {
    return "add";
}

// ---- Stored forms

void TBatchMethodAdd::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kAddFields, object);
}

Json TBatchMethodAdd::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kAddFields);
}

void TBatchMethodAdd::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kAddFields, list);
}

void TBatchMethodAdd::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kAddFields, list);
}

// ---- Applying

void TBatchMethodAdd::BeginApply(const TRenInfoRefs&, bool, TRunContext&) {
    // Both patterns are prepared once per Apply; a null result for either flags every item instead
    // of failing each evaluation.
    preparedAddText_ = TPreparedTags::GetPrepared(AddText);
    preparedPosition_ = TPreparedTags::GetPrepared(Position);
    invalidTags_ = !preparedAddText_ || !preparedPosition_;
}

void TBatchMethodAdd::ApplyItem(TRenInfo& item, int index, TRunContext& context) {
    if (invalidTags_) {
        // Only an item not yet in an error status is changed, so an earlier method's error is
        // kept.
        if (item.Status < kStatusFirstError) item.SetStatus(kStatusInvalidTag);
        return;
    }
    const std::string text = SelectApplyToPart(item, ApplyTo);
    int position = 0;
    // A bad expression or a failed number conversion leaves the name untouched and records the
    // reason on the item instead.
    try {
        position = FindPatternPosition(text, *preparedPosition_, index, 1, item, false, Backwards, RegularExpressions,
                                       context);
    } catch (const ERegExprError& error) {
        item.SetStatus(kStatusInvalidRegex);
        item.StatusDetail = StripRegexCompilePrefix(error.what());
        return;
    } catch (const EConvertError& error) {
        FailItemForNumber(item, error);
        return;
    }
    // The text to add is evaluated only once the position is known, so a failed search never
    // evaluates it.
    const std::string value = preparedAddText_->Evaluate(item, index, context);
    PutBackApplyToPart(item, ApplyTo, Insert(text, position, value));
}

// `position` is the 1-based character before which the value goes; 0 means the very start with regular
// expressions (no match) and nowhere without (a text not found). Past the end appends; below 0, which only
// counting from the end gives, lies before the start. Characters with regular expressions too (the finders count
// them): inserting before a byte could split a multi-byte character.
std::string TBatchMethodAdd::Insert(const std::string& text, int position, const std::string& value) const {
    const std::size_t length = Utf8Length(text);
    // Example: with text "abc" (3 characters), positions 4 and 5 both append, while position 3
    // gives "ab" + value + "c".
    if (position > 0 && static_cast<std::size_t>(position) > length) return text + value;
    if (position < 0) return Backwards ? value + text : text + value;
    std::string result = text;
    // Character index to byte offset: in "añb" (4 bytes), position 3 inserts at byte 3, giving
    // "añ" + value + "b".
    if (position > 0)
        result.insert(Utf8ByteOffset(text, static_cast<std::size_t>(position - 1)), value);
    else if (RegularExpressions)
        result.insert(0, value);
    // Position 0 without regular expressions returns the text unchanged.
    return result;
}

} // namespace qorv
