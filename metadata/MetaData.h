// The metadata model: a reader holds a dictionary from lower-case field name to text value and the media
// category of its file. Every format reader derives from TMetaData; an item owns the reader of its file and
// asks it for values by field name.
#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qorv {

// Media category bits. A video with sound is kCategoryVideo | kCategoryAudio (24).
inline constexpr std::uint8_t kCategoryUnknown = 1;
inline constexpr std::uint8_t kCategoryProgram = 2; // programs and fonts
inline constexpr std::uint8_t kCategoryImage = 4;
inline constexpr std::uint8_t kCategoryVideo = 8;
inline constexpr std::uint8_t kCategoryAudio = 16;
inline constexpr std::uint8_t kCategoryDocument = 32;
inline constexpr std::uint8_t kCategoryExifTool = 64; // only the ExifTool dictionary of an item

// Field name -> text value. Keys are stored with A to Z lowered (other bytes kept); the first value stored
// under a key stays, so a value the file itself holds is never overwritten by a derived one.
class TMetaDataDictionary {
public:
    explicit TMetaDataDictionary(std::uint8_t category = 0) : Category(category) {}

    std::uint8_t Category = 0;

    // Stores value under the lower-cased name when that key is new; empty values are stored too.
    void AddValue(std::string_view name, std::string_view value);
    // The value under the lower-cased name; nullptr when absent.
    const std::string* Find(std::string_view name) const;
    // The value under the lower-cased name; empty when absent.
    std::string GetValue(std::string_view name) const;
    void Clear() { values_.clear(); }
    std::size_t Count() const { return values_.size(); }
    const std::unordered_map<std::string, std::string>& Values() const { return values_; }

private:
    std::unordered_map<std::string, std::string> values_;
};

// Base of every metadata reader. The base class reads nothing; a format reader overrides LoadFromFile.
// Conversions never raise: a text that does not convert gives 0.
class TMetaData {
public:
    TMetaData() = default;
    virtual ~TMetaData();
    TMetaData(const TMetaData&) = delete;
    TMetaData& operator=(const TMetaData&) = delete;

    std::uint8_t Category = 0;
    TMetaDataDictionary Values;

    // Sets the category of the reader and of its dictionary.
    void SetCategory(std::uint8_t value);

    // Reads the file's metadata into Values. Open and read errors raise; the values read before stay.
    virtual void LoadFromFile(const std::string& fileName);

    // Stores value with its trailing bytes below 33 (blanks, control characters) removed; nothing when that
    // leaves it empty or when name is empty.
    virtual void AddValue(std::string_view name, std::string_view value);
    // Stores the decimal text of value; nothing when value is 0 or name is empty.
    void AddInteger(std::string_view name, std::int32_t value);

    // The value under the lower-cased name (even an empty one); empty when absent.
    virtual std::string GetValue(std::string_view name) const;
    // GetValue cut before its first ".", as a 32-bit integer (leading blanks and a sign allowed).
    virtual std::int32_t GetInteger(std::string_view name) const;
    // GetValue read by ParseDateText.
    virtual TDateTime GetDateTime(std::string_view name) const;

    // The first non-empty GetValue of the names, in order; empty when all are empty.
    std::string GetFirstValue(std::initializer_list<std::string_view> names) const;
    // GetFirstValue as a 32-bit integer, not cut at "." (so "7.5" gives 0).
    std::int32_t GetFirstInteger(std::initializer_list<std::string_view> names) const;

    // A 10-byte text is a date ("2021-06-30" at midnight, separators not checked); otherwise a metadata
    // date-time (ParseMetaDateTime). 0 for anything else.
    static TDateTime ParseDateText(std::string_view text);
};

// The standard text-to-integer conversion of metadata values: leading blanks, an optional sign, then decimal
// digits to the end, within the signed 32-bit range; 0 for anything else.
std::int32_t MetaTextToInteger(std::string_view text);

} // namespace qorv
