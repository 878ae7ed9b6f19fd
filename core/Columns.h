// The columns of the item list: what each column shows and sorts by for an item, and the JSON form under
// which the settings keep the columns of file mode and of folder mode.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TRenInfo;

// Column types. 0, 1 and 2 show nothing; they are read from stored lists but no list offers them.
inline constexpr std::uint8_t kColumnCustom = 3; // the metadata value of the column's field
inline constexpr std::uint8_t kColumnError = 4;
inline constexpr std::uint8_t kColumnFilename = 5;
inline constexpr std::uint8_t kColumnNewFilename = 6;
inline constexpr std::uint8_t kColumnPath = 7;
inline constexpr std::uint8_t kColumnNewPath = 8;
inline constexpr std::uint8_t kColumnSize = 9;
inline constexpr std::uint8_t kColumnCreatedDate = 10;
inline constexpr std::uint8_t kColumnNewCreatedDate = 11;
inline constexpr std::uint8_t kColumnModifiedDate = 12;
inline constexpr std::uint8_t kColumnNewModifiedDate = 13;
inline constexpr std::uint8_t kColumnExtension = 14;
inline constexpr std::uint8_t kColumnIndex = 15;
inline constexpr std::uint8_t kLastColumnType = 15;

// What a column of that type and field shows for the item, and the text it sorts the item by (TColumn::GetValue
// and GetSortText). They read the item, which reads the settings, which hold the columns: so they are defined
// above the item (core/ColumnValues.cpp), and the column reaches them only through these declarations.
std::string ColumnValueOf(const TRenInfo& item, std::uint8_t type, const std::string& field);
std::string ColumnSortTextOf(const TRenInfo& item, std::uint8_t type, const std::string& field);

inline constexpr std::int32_t kMinColumnWidth = 30;
inline constexpr std::int32_t kMaxColumnWidth = 1000;

class TColumn {
public:
    // Type 0, empty caption and field, not sortable, width 150, left-aligned.
    TColumn() = default;
    TColumn(std::uint8_t type, std::string field);
    static std::unique_ptr<TColumn> CreateCopy(const TColumn& other) { return std::make_unique<TColumn>(other); }

    // The header text, taken from the type (and the field of a custom column) whenever either is set, in the
    // language current at that moment.
    const std::string& Caption() const { return caption_; }
    std::uint8_t ColumnType() const { return columnType_; }
    const std::string& Field() const { return field_; }
    bool Sortable() const { return sortable_; }
    std::int32_t Width() const { return width_; }
    // 0 left, 1 right.
    std::int32_t Alignment() const { return alignment_; }

    // Also decides Sortable: every type but 1, 2, 4, 6, 8, 11 and 13.
    void SetType(std::uint8_t type);
    void SetField(std::string field);
    // Kept between 30 and 1000.
    void SetWidth(std::int64_t width);
    void SetAlignment(std::int32_t alignment) { alignment_ = alignment; }

    // True when the field names a date ("DateTimeOriginal"): it holds "date" in any letter case. Built-in
    // date columns have no field and sort by their display text.
    bool IsDateColumn() const;

    // What the column shows for the item; the "new" columns show nothing for unchecked items.
    std::string GetValue(const TRenInfo& item) const;
    // The text the column sorts by: the byte count for Size (-1 for folders and items not loaded), else the
    // value.
    std::string GetSortText(const TRenInfo& item) const;

    // Reads {"type", "field", "width", "align"}: a missing type counts as -1, and a type outside 0 to 15
    // raises EDataFileError "Invalid column type: <n>"; the width defaults to 100; only "right" aligns right.
    // A value of the wrong JSON kind raises EDataFileError as an invalid type cast.
    void LoadFromJSON(const nlohmann::ordered_json& object);
    // "type" and "width" always, "field" only when not empty, "align" only for right-aligned columns.
    nlohmann::ordered_json SaveToJSON() const;

private:
    void RefreshCaption();

    std::string caption_;
    std::uint8_t columnType_ = 0;
    std::string field_;
    bool sortable_ = false;
    std::int32_t width_ = 150;
    std::int32_t alignment_ = 0;
};

// An ordered list of columns that owns them.
class TColumnList {
public:
    TColumnList() = default;
    TColumnList(const TColumnList& other);
    TColumnList& operator=(const TColumnList& other);
    TColumnList(TColumnList&&) noexcept = default;
    TColumnList& operator=(TColumnList&&) noexcept = default;

    int Count() const { return static_cast<int>(columns_.size()); }
    // The column at a 0-based position; raises std::out_of_range outside the list.
    TColumn& GetItem(int index) const;
    auto begin() const { return columns_.begin(); }
    auto end() const { return columns_.end(); }

    TColumn& Add(std::unique_ptr<TColumn> column);
    // Inserts before position index (at the end when index is Count()); raises std::out_of_range outside.
    TColumn& Insert(int index, std::unique_ptr<TColumn> column);
    // Takes the column at a position out of the list and hands it back; raises std::out_of_range outside.
    std::unique_ptr<TColumn> Extract(int index);
    void Clear() { columns_.clear(); }

    // Nothing happens for a null value; otherwise the list is cleared and one column is read from each
    // element in order. An element that is not an object or a column that cannot be read raises
    // EDataFileError, and the columns read before it stay. A value that is not an array raises as well.
    void LoadFromJSON(const nlohmann::ordered_json& array);
    nlohmann::ordered_json SaveToJSON() const;

    // Filename, New Filename, Path, Error.
    static TColumnList CreateDefault();
    // The built-in columns the user can choose from, each 150 wide: Filename, New Filename, Path, New Path,
    // Error, Extension (file mode only), Created Date, New Created Date, Modified Date, New Modified Date,
    // Index, Size (file mode only, right-aligned).
    static TColumnList CreateAvailable(bool folderMode);
    // The list becomes CreateDefault.
    void LoadDefaults();

    // The New Path column is shown while the batch mode moves or copies: appended when missing, and the first
    // one removed.
    void AddNewPathColumn();
    void RemoveNewPathColumn();

    // Position of the first column of the type whose field equals `field` exactly (any field when `field` is
    // empty); -1 when there is none.
    int IndexOfType(std::uint8_t type, std::string_view field = {}) const;
    TColumn* FindByType(std::uint8_t type, std::string_view field = {}) const;

private:
    std::vector<std::unique_ptr<TColumn>> columns_;
};

} // namespace qorv
