#include "metadata/MetaData.h"

#include "base/DateTexts.h"
#include "platform/Unicode.h"

#include <charconv>
#include <limits>

namespace qorv {

namespace {

bool TryTextToInt32(std::string_view text, std::int32_t& value) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (pos == text.size()) return false;
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

} // namespace

std::int32_t MetaTextToInteger(std::string_view text) {
    std::int32_t value = 0;
    return TryTextToInt32(text, value) ? value : 0;
}

void TMetaDataDictionary::AddValue(std::string_view name, std::string_view value) {
    values_.try_emplace(AsciiLowerCase(name), value);
}

const std::string* TMetaDataDictionary::Find(std::string_view name) const {
    const auto found = values_.find(AsciiLowerCase(name));
    return found == values_.end() ? nullptr : &found->second;
}

std::string TMetaDataDictionary::GetValue(std::string_view name) const {
    const std::string* value = Find(name);
    return value ? *value : std::string();
}

TMetaData::~TMetaData() = default;

void TMetaData::SetCategory(std::uint8_t value) {
    Category = value;
    Values.Category = value;
}

void TMetaData::LoadFromFile(const std::string& /*fileName*/) {}

void TMetaData::AddValue(std::string_view name, std::string_view value) {
    while (!value.empty() && static_cast<unsigned char>(value.back()) < 33)
        value.remove_suffix(1);
    if (name.empty() || value.empty()) return;
    Values.AddValue(name, value);
}

void TMetaData::AddInteger(std::string_view name, std::int32_t value) {
    if (name.empty() || value == 0) return;
    Values.AddValue(name, std::to_string(value));
}

std::string TMetaData::GetValue(std::string_view name) const {
    return Values.GetValue(name);
}

std::int32_t TMetaData::GetInteger(std::string_view name) const {
    const std::string value = GetValue(name);
    return MetaTextToInteger(std::string_view(value).substr(0, value.find('.')));
}

TDateTime TMetaData::GetDateTime(std::string_view name) const {
    return ParseDateText(GetValue(name));
}

std::string TMetaData::GetFirstValue(std::initializer_list<std::string_view> names) const {
    for (std::string_view name : names) {
        std::string value = GetValue(name);
        if (!value.empty()) return value;
    }
    return {};
}

std::int32_t TMetaData::GetFirstInteger(std::initializer_list<std::string_view> names) const {
    return MetaTextToInteger(GetFirstValue(names));
}

TDateTime TMetaData::ParseDateText(std::string_view text) {
    if (text.size() != 10) return ParseMetaDateTime(text);
    std::int32_t year = 0, month = 0, day = 0;
    if (!TryTextToInt32(text.substr(0, 4), year) || !TryTextToInt32(text.substr(5, 2), month) ||
        !TryTextToInt32(text.substr(8, 2), day) || !IsValidDate(year, month, day))
        return 0;
    return EncodeDate(year, month, day);
}

} // namespace qorv
