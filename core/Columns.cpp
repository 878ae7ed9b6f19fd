/*
 * Holds the list columns and turns them into and out of their stored JSON form. Setting a column's
 * type or field recomputes its caption, and setting the type also recomputes whether it can be
 * sorted, so those two values are never stored directly. Values and sort texts are delegated to
 * ColumnValueOf and ColumnSortTextOf. TColumnList owns its columns through unique_ptr, and copying
 * it copies every column. Reading a column checks each key in turn (type, field, width, align) and
 * applies it at once, so a later failure leaves the earlier keys in place.
 */
#include "core/Columns.h"

#include "core/DataPaths.h"
#include "core/Lang.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace qorv {

using Json = nlohmann::ordered_json;

namespace {

// Member names of one stored column object.
constexpr const char* kKeyType = "type";
constexpr const char* kKeyField = "field";
constexpr const char* kKeyWidth = "width";
constexpr const char* kKeyAlign = "align";
constexpr const char* kAlignRight = "right";

// Used only when a stored entry has no "width"; a column built in code keeps its member default of
// 150.
constexpr std::int32_t kStoredColumnWidth = 100;

// A built-in type with its language key and the English text passed to TranslateText.
struct TCaptionText {
    std::uint8_t Type;
    const char* Key;
    const char* English;
};

// Types 0 to 3 are absent: the custom type takes its caption from the field, and 0, 1 and 2 end
// with an empty caption.
constexpr TCaptionText kCaptions[] = {
    {kColumnError, "column.columnnameerror", "Error"},
    {kColumnFilename, "column.columnnamename", "Filename"},
    {kColumnNewFilename, "column.columnnamenewname", "New Filename"},
    {kColumnPath, "column.columnnamepath", "Path"},
    {kColumnNewPath, "column.columnnamenewpath", "New Path"},
    {kColumnSize, "column.columnnamesize", "Size"},
    {kColumnCreatedDate, "column.columnnamecreateddate", "Created Date"},
    {kColumnNewCreatedDate, "column.columnnamenewcreateddate", "New Created Date"},
    {kColumnModifiedDate, "column.columnnamemodifieddate", "Modified Date"},
    {kColumnNewModifiedDate, "column.columnnamenewmodifieddate", "New Modified Date"},
    {kColumnExtension, "column.columnnameext", "Extension"},
    {kColumnIndex, "column.columnnameindex", "Index"},
};

[[noreturn]] void InvalidColumnTypeCast(const char* what) {
    throw EDataFileError(std::string("Invalid type cast: column ") + what + " has the wrong JSON type");
}

// A JSON number as a whole number, saturated to 64 bits; fractions are dropped towards zero.
std::int64_t JsonToInt64(const Json& value) {
    // Unsigned values above the signed maximum are capped instead of wrapping to a negative
    // number.
    if (value.is_number_unsigned())
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
    if (value.is_number_integer()) return value.get<std::int64_t>();
    const double number = value.get<double>();
    if (std::isnan(number)) return 0;
    // Example: 15.7 becomes 15 and -0.5 becomes 0. The ±9e18 bound lies inside the 64-bit range,
    // so the conversion from double stays defined.
    return static_cast<std::int64_t>(std::clamp(std::trunc(number), -9.0e18, 9.0e18));
}

} // namespace

// ---- TColumn

TColumn::TColumn(std::uint8_t type, std::string field) {
    // Each setter refreshes the caption, so a custom column's caption ends up equal to its field.
    SetType(type);
    SetField(std::move(field));
}

void TColumn::SetType(std::uint8_t type) {
    columnType_ = type;
    sortable_ = !(type == 1 || type == 2 || type == kColumnError || type == kColumnNewFilename ||
                  type == kColumnNewPath || type == kColumnNewCreatedDate || type == kColumnNewModifiedDate);
    RefreshCaption();
}

void TColumn::SetField(std::string field) {
    field_ = std::move(field);
    RefreshCaption();
}

void TColumn::SetWidth(std::int64_t width) {
    // The clamp happens in 64 bits before narrowing, so 5 becomes 30 and 5000000000 becomes 1000
    // instead of wrapping.
    width_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, kMinColumnWidth, kMaxColumnWidth));
}

void TColumn::RefreshCaption() {
    if (columnType_ == kColumnCustom) {
        caption_ = field_;
        return;
    }
    // Types without a table entry keep an empty caption. The text is translated now, so a later
    // change of language shows only after the type or field is set again.
    caption_.clear();
    for (const auto& caption : kCaptions)
        if (caption.Type == columnType_) caption_ = TranslateText(caption.Key, caption.English);
}

bool TColumn::IsDateColumn() const {
    // Example: "ModifyDate" is lowered to "modifydate" and matches. Built-in columns have an empty
    // field and never match.
    return AsciiLowerCase(field_).find("date") != std::string::npos;
}

std::string TColumn::GetValue(const TRenInfo& item) const {
    return ColumnValueOf(item, columnType_, field_);
}

std::string TColumn::GetSortText(const TRenInfo& item) const {
    return ColumnSortTextOf(item, columnType_, field_);
}

void TColumn::LoadFromJSON(const Json& object) {
    if (!object.is_object()) InvalidColumnTypeCast("entry");
    std::int64_t type = -1;
    if (const auto it = object.find(kKeyType); it != object.end()) {
        if (!it->is_number()) InvalidColumnTypeCast(kKeyType);
        type = JsonToInt64(*it);
    }
    // After the truncation of JsonToInt64, 15.7 is accepted as 15, while 16 or a missing type
    // raises.
    if (type < 0 || type > kLastColumnType) throw EDataFileError("Invalid column type: " + std::to_string(type));
    // The type is applied before the field is checked, so a bad field raises with the new type
    // already set.
    SetType(static_cast<std::uint8_t>(type));

    std::string field;
    if (const auto it = object.find(kKeyField); it != object.end()) {
        if (!it->is_string()) InvalidColumnTypeCast(kKeyField);
        field = it->get<std::string>();
    }
    SetField(std::move(field));

    std::int64_t width = kStoredColumnWidth;
    if (const auto it = object.find(kKeyWidth); it != object.end()) {
        if (!it->is_number()) InvalidColumnTypeCast(kKeyWidth);
        width = JsonToInt64(*it);
    }
    SetWidth(width);

    const auto align = object.find(kKeyAlign);
    // Unlike the other keys, an "align" of the wrong JSON kind is ignored and the column is
    // left-aligned.
    SetAlignment(align != object.end() && align->is_string() && align->get<std::string>() == kAlignRight ? 1 : 0);
}

Json TColumn::SaveToJSON() const {
    Json object = Json::object();
    object[kKeyType] = columnType_;
    if (!field_.empty()) object[kKeyField] = field_;
    object[kKeyWidth] = width_;
    if (alignment_ == 1) object[kKeyAlign] = kAlignRight;
    return object;
}

// ---- TColumnList

TColumnList::TColumnList(const TColumnList& other) {
    // Each column is copied, so two lists never share a column object.
    columns_.reserve(other.columns_.size());
    for (const auto& column : other.columns_)
        columns_.push_back(TColumn::CreateCopy(*column));
}

TColumnList& TColumnList::operator=(const TColumnList& other) {
    // The copy is built before anything is replaced, so a copy that throws leaves this list as it
    // was.
    if (this != &other) *this = TColumnList(other);
    return *this;
}

TColumn& TColumnList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("Column index out of bounds (" + std::to_string(index) + ")");
    return *columns_[static_cast<std::size_t>(index)];
}

TColumn& TColumnList::Add(std::unique_ptr<TColumn> column) {
    return *columns_.emplace_back(std::move(column));
}

TColumn& TColumnList::Insert(int index, std::unique_ptr<TColumn> column) {
    if (index < 0 || index > Count())
        throw std::out_of_range("Column index out of bounds (" + std::to_string(index) + ")");
    // An index equal to Count() is allowed and appends.
    return **columns_.insert(columns_.begin() + index, std::move(column));
}

std::unique_ptr<TColumn> TColumnList::Extract(int index) {
    // Called only for its bounds check, which throws before anything is moved out.
    GetItem(index);
    auto column = std::move(columns_[static_cast<std::size_t>(index)]);
    columns_.erase(columns_.begin() + index);
    return column;
}

void TColumnList::LoadFromJSON(const Json& array) {
    if (array.is_null()) return;
    // This check comes before Clear, so a stored value that is not an array leaves the current
    // columns untouched.
    if (!array.is_array()) InvalidColumnTypeCast("list");
    Clear();
    for (const auto& element : array) {
        auto column = std::make_unique<TColumn>();
        column->LoadFromJSON(element);
        Add(std::move(column));
    }
}

Json TColumnList::SaveToJSON() const {
    Json array = Json::array();
    for (const auto& column : columns_)
        array.push_back(column->SaveToJSON());
    return array;
}

TColumnList TColumnList::CreateDefault() {
    TColumnList list;
    for (const std::uint8_t type : {kColumnFilename, kColumnNewFilename, kColumnPath, kColumnError})
        list.Add(std::make_unique<TColumn>(type, ""));
    return list;
}

TColumnList TColumnList::CreateAvailable(bool folderMode) {
    TColumnList list;
    const auto add = [&](std::uint8_t type) { list.Add(std::make_unique<TColumn>(type, "")); };
    for (const std::uint8_t type : {kColumnFilename, kColumnNewFilename, kColumnPath, kColumnNewPath, kColumnError})
        add(type);
    if (!folderMode) add(kColumnExtension);
    for (const std::uint8_t type :
         {kColumnCreatedDate, kColumnNewCreatedDate, kColumnModifiedDate, kColumnNewModifiedDate, kColumnIndex})
        add(type);
    if (!folderMode) {
        add(kColumnSize);
        // The Size column was just appended, so it is the one set to right alignment.
        list.columns_.back()->SetAlignment(1);
    }
    return list;
}

void TColumnList::LoadDefaults() {
    *this = CreateDefault();
}

void TColumnList::AddNewPathColumn() {
    // Appends only when no New Path column exists, so repeated calls add one column.
    if (IndexOfType(kColumnNewPath) < 0) Add(std::make_unique<TColumn>(kColumnNewPath, ""));
}

void TColumnList::RemoveNewPathColumn() {
    // Only the first New Path column is removed.
    if (const int index = IndexOfType(kColumnNewPath); index >= 0) Extract(index);
}

int TColumnList::IndexOfType(std::uint8_t type, std::string_view field) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->ColumnType() == type && (field.empty() || columns_[i]->Field() == field))
            return static_cast<int>(i);
    return -1;
}

TColumn* TColumnList::FindByType(std::uint8_t type, std::string_view field) const {
    const int index = IndexOfType(type, field);
    // The pointer addresses the owned column itself, so it stays valid while the vector grows and
    // stops being valid only when that column is extracted or the list is cleared or replaced.
    return index < 0 ? nullptr : columns_[static_cast<std::size_t>(index)].get();
}

} // namespace qorv
