#include "methods/MethodFields.h"

#include <charconv>

namespace qorv {

std::int32_t LegacyDecimalInt(std::string_view text, std::int32_t fallback) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

void ReadJsonLines(const nlohmann::ordered_json& object, const char* key, std::vector<std::string>& lines) {
    const auto it = object.find(key);
    const nlohmann::ordered_json* array = it == object.end() ? nullptr : &*it;
    if (array && !array->is_array()) throw EBatchMethodError("Invalid type cast");
    TBatchMethod::JsonArrayToStrings(array, lines);
}

} // namespace qorv
