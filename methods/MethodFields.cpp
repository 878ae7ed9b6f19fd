/*
 * Shared readers for method field tables: a decimal reader that falls back on failure, and a
 * reader of a JSON array key into lines.
 */
#include "methods/MethodFields.h"

#include "base/Numbers.h"

namespace qorv {

std::int32_t LegacyDecimalInt(std::string_view text, std::int32_t fallback) {
    return ParseInteger32(text, {.Signs = TSignRule::PlusThenMinus}).value_or(fallback);
}

void ReadJsonLines(const nlohmann::ordered_json& object, const char* key, std::vector<std::string>& lines) {
    const auto it = object.find(key);
    const nlohmann::ordered_json* array = it == object.end() ? nullptr : &*it;
    // A missing key passes null on; a present non-array raises.
    if (array && !array->is_array()) throw EBatchMethodError("Invalid type cast");
    TBatchMethod::JsonArrayToStrings(array, lines);
}

} // namespace qorv
