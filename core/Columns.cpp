#include "core/Columns.h"

#include "core/DataPaths.h"
#include "core/Stuff.h"
#include "core/lang.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace qorv {

using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kKeyType = "type";
constexpr const char* kKeyField = "field";
constexpr const char* kKeyWidth = "width";
constexpr const char* kKeyAlign = "align";
constexpr const char* kAlignRight = "right";

constexpr std::int32_t kStoredColumnWidth = 100;

struct TCaptionText {
    std::uint8_t Type;
    const char* Key;
    const char* English;
};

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

[[noreturn]] void InvalidTypeCast(const char* what) {
    throw EDataFileError(std::string("Invalid type cast: column ") + what + " has the wrong JSON type");
}

// A JSON number as a whole number, saturated to 64 bits; fractions are dropped towards zero.
std::int64_t JsonToInt64(const Json& value) {
    if (value.is_number_unsigned())
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
    if (value.is_number_integer()) return value.get<std::int64_t>();
    const double number = value.get<double>();
    if (std::isnan(number)) return 0;
    return static_cast<std::int64_t>(std::clamp(std::trunc(number), -9.0e18, 9.0e18));
}

} // namespace

// ---- TColumn

TColumn::TColumn(std::uint8_t type, std::string field) {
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
    width_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, kMinColumnWidth, kMaxColumnWidth));
}

void TColumn::RefreshCaption() {
    if (columnType_ == kColumnCustom) {
        caption_ = field_;
        return;
    }
    caption_.clear();
    for (const auto& caption : kCaptions)
        if (caption.Type == columnType_) caption_ = TranslateText(caption.Key, caption.English);
}

bool TColumn::IsDateColumn() const {
    return AsciiLowerCase(field_).find("date") != std::string::npos;
}

std::string TColumn::GetValue(const TRenInfo& item) const {
    const auto whenChecked = [&](const std::string& text) { return item.Checked ? text : std::string(); };
    switch (columnType_) {
    case kColumnCustom:
        return item.GetMetaValue(field_);
    case kColumnError:
        return item.GetStatusText();
    case kColumnFilename:
        return item.IsFile ? item.Name + item.Extension : item.Name;
    case kColumnNewFilename:
        return whenChecked(item.NewName);
    case kColumnPath:
        return item.Folder;
    case kColumnNewPath:
        return whenChecked(item.NewFolder);
    case kColumnSize:
        return item.SizeText();
    case kColumnCreatedDate:
        return item.CreatedText();
    case kColumnNewCreatedDate:
        return whenChecked(item.NewCreatedText());
    case kColumnModifiedDate:
        return item.ModifiedText();
    case kColumnNewModifiedDate:
        return whenChecked(item.NewModifiedText());
    case kColumnExtension:
        return item.Extension;
    case kColumnIndex:
        return std::to_string(static_cast<std::int64_t>(item.Index) + 1);
    default:
        return {};
    }
}

std::string TColumn::GetSortText(const TRenInfo& item) const {
    // The byte count, so that 900 bytes sort before 1.5 kB.
    if (columnType_ == kColumnSize) return std::to_string(item.Size);
    return GetValue(item);
}

void TColumn::LoadFromJSON(const Json& object) {
    if (!object.is_object()) InvalidTypeCast("entry");
    std::int64_t type = -1;
    if (const auto it = object.find(kKeyType); it != object.end()) {
        if (!it->is_number()) InvalidTypeCast(kKeyType);
        type = JsonToInt64(*it);
    }
    if (type < 0 || type > kLastColumnType) throw EDataFileError("Invalid column type: " + std::to_string(type));
    SetType(static_cast<std::uint8_t>(type));

    std::string field;
    if (const auto it = object.find(kKeyField); it != object.end()) {
        if (!it->is_string()) InvalidTypeCast(kKeyField);
        field = it->get<std::string>();
    }
    SetField(std::move(field));

    std::int64_t width = kStoredColumnWidth;
    if (const auto it = object.find(kKeyWidth); it != object.end()) {
        if (!it->is_number()) InvalidTypeCast(kKeyWidth);
        width = JsonToInt64(*it);
    }
    SetWidth(width);

    const auto align = object.find(kKeyAlign);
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
    columns_.reserve(other.columns_.size());
    for (const auto& column : other.columns_)
        columns_.push_back(TColumn::CreateCopy(*column));
}

TColumnList& TColumnList::operator=(const TColumnList& other) {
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
    return **columns_.insert(columns_.begin() + index, std::move(column));
}

std::unique_ptr<TColumn> TColumnList::Extract(int index) {
    GetItem(index);
    auto column = std::move(columns_[static_cast<std::size_t>(index)]);
    columns_.erase(columns_.begin() + index);
    return column;
}

void TColumnList::LoadFromJSON(const Json& array) {
    if (array.is_null()) return;
    if (!array.is_array()) InvalidTypeCast("list");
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
        list.columns_.back()->SetAlignment(1);
    }
    return list;
}

void TColumnList::LoadDefaults() {
    *this = CreateDefault();
}

void TColumnList::AddNewPathColumn() {
    if (IndexOfType(kColumnNewPath) < 0) Add(std::make_unique<TColumn>(kColumnNewPath, ""));
}

void TColumnList::RemoveNewPathColumn() {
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
    return index < 0 ? nullptr : columns_[static_cast<std::size_t>(index)].get();
}

// ---- Sorting

std::optional<TColumn> SortColumn;
bool SortDescending = false;
TPreparedTagsPtr SortPattern;

namespace {

int Sign(std::int64_t value) {
    return (value > 0) - (value < 0);
}

// What one item sorts by, worked out once before the sort rather than in every comparison.
struct TSortKey {
    std::string Text;
    bool IsDate = false;
    std::int64_t Milliseconds = 0; // the date to the whole millisecond
    std::string SubSecond;         // the field + "SubSecond" value
    std::string SubSec;            // the value of the field with "date" replaced by "SubSec"
};

// The metadata name that holds the sub-seconds of a date field by the EXIF convention: "DateTimeOriginal"
// gives "SubSecTimeOriginal", "CreateDate" gives "CreateSubSec".
std::string SubSecFieldName(const std::string& field) {
    std::string name = field;
    if (const auto at = AsciiLowerCase(field).find("date"); at != std::string::npos) name.replace(at, 4, "SubSec");
    return name;
}

// A stable bottom-up merge sort of positions. Every comparison reads two positions inside the range, so a
// comparator that contradicts itself can only give an odd order, never a read out of bounds.
template <typename Less> void StableMergeSort(std::vector<std::size_t>& order, Less less) {
    constexpr std::size_t kRun = 16;
    const std::size_t count = order.size();
    for (std::size_t low = 0; low < count; low += kRun) {
        const std::size_t high = std::min(low + kRun, count);
        for (std::size_t i = low + 1; i < high; ++i) {
            const std::size_t value = order[i];
            std::size_t j = i;
            for (; j > low && less(value, order[j - 1]); --j)
                order[j] = order[j - 1];
            order[j] = value;
        }
    }
    std::vector<std::size_t> merged(count);
    for (std::size_t width = kRun; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(middle + width, count);
            std::size_t left = low, right = middle, out = low;
            // Runs already in order (a list sorted before) need no merging, which makes sorting a sorted list
            // take linear time.
            if (middle < high && !less(order[middle], order[middle - 1])) {
                std::copy(order.begin() + static_cast<std::ptrdiff_t>(low),
                          order.begin() + static_cast<std::ptrdiff_t>(high),
                          merged.begin() + static_cast<std::ptrdiff_t>(low));
                continue;
            }
            while (left < middle && right < high)
                merged[out++] = less(order[right], order[left]) ? order[right++] : order[left++];
            while (left < middle)
                merged[out++] = order[left++];
            while (right < high)
                merged[out++] = order[right++];
        }
        order.swap(merged);
    }
}

// Puts the items into the order of the sorted keys. Nothing here can fail half-way.
template <typename Compare> void SortByKeys(TRenInfoList& items, const std::vector<TSortKey>& keys, Compare compare) {
    // Lists are mostly loaded in the order asked for (a folder listing comes in name order): a stable sort
    // leaves such a list as it is, and checking costs one comparison per item instead of a sort.
    bool inOrder = true;
    for (std::size_t i = 1; i < keys.size() && inOrder; ++i)
        inOrder = compare(keys[i], keys[i - 1]) >= 0;
    if (inOrder) return;
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    StableMergeSort(order, [&](std::size_t a, std::size_t b) { return compare(keys[a], keys[b]) < 0; });
    TRenInfoList sorted;
    sorted.reserve(items.size());
    for (const std::size_t position : order)
        sorted.push_back(std::move(items[position]));
    items.swap(sorted);
}

class TColumnComparer {
public:
    TColumnComparer(const TColumn& column, bool descending)
        : dateColumn_(column.IsDateColumn()), hasField_(!column.Field().empty()), descending_(descending) {}

    int operator()(const TSortKey& a, const TSortKey& b) const {
        return dateColumn_ ? CompareByColumnDate(a, b) : CompareByColumnText(a, b);
    }

private:
    int Directed(int result) const { return descending_ ? -result : result; }

    int CompareByColumnText(const TSortKey& a, const TSortKey& b) const {
        int result = Sign(NaturalCompare(a.Text, b.Text));
        if (result == 0 && dateColumn_) result = CompareSubSeconds(a, b);
        return Directed(result);
    }

    int CompareByColumnDate(const TSortKey& a, const TSortKey& b) const {
        if (!a.IsDate || !b.IsDate) return CompareByColumnText(a, b);
        int result = Sign(a.Milliseconds - b.Milliseconds);
        if (result == 0) result = CompareSubSeconds(a, b);
        return Directed(result);
    }

    // Byte order, a prefix first.
    int CompareSubSeconds(const TSortKey& a, const TSortKey& b) const {
        if (!hasField_) return 0;
        if (const int result = Sign(a.SubSecond.compare(b.SubSecond))) return result;
        return Sign(a.SubSec.compare(b.SubSec));
    }

    bool dateColumn_;
    bool hasField_;
    bool descending_;
};

} // namespace

bool SortItemsByColumn(TRenInfoList& items, const TColumn& column, bool descending) {
    if (!column.Sortable()) return false;
    SortColumn = column;
    SortDescending = descending;

    // A list loaded from a folder listing is mostly in file name order already. The file name is the end of
    // the path, so that is found out without making a single sort key.
    if (column.ColumnType() == kColumnFilename) {
        const auto fileName = [](const TRenInfo& item) {
            return std::string_view(item.FullPath).substr(item.Folder.size());
        };
        bool inOrder = true;
        for (std::size_t i = 1; i < items.size() && inOrder; ++i) {
            const int order = Sign(NaturalCompare(fileName(*items[i]), fileName(*items[i - 1])));
            inOrder = (descending ? -order : order) >= 0;
        }
        if (inOrder) return true;
    }

    const bool dateColumn = column.IsDateColumn();
    const std::string subSecondName = column.Field() + "SubSecond";
    const std::string subSecName = SubSecFieldName(column.Field());
    std::vector<TSortKey> keys(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TRenInfo& item = *items[i];
        TSortKey& key = keys[i];
        key.Text = column.GetSortText(item);
        if (!dateColumn) continue;
        const TDateTime date = ParseMetaDateTime(key.Text);
        key.IsDate = date != 0;
        key.Milliseconds = std::llround(date * 86400000.0);
        key.SubSecond = item.GetMetaValue(subSecondName);
        key.SubSec = item.GetMetaValue(subSecName);
    }
    SortByKeys(items, keys, TColumnComparer(column, descending));
    return true;
}

void SortItemsByTag(TRenInfoList& items, std::string_view pattern) {
    SortPattern = TPreparedTags::GetPrepared(pattern);
    if (!SortPattern) throw std::runtime_error(LangText("lang.err_" + std::to_string(kStatusInvalidTag)));
    // Held locally too, so that nothing evaluated below can free the pattern while it is in use.
    const TPreparedTagsPtr prepared = SortPattern;

    std::vector<TSortKey> keys(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keys[i].Text = prepared->Evaluate(*items[i], 0);
    SortByKeys(items, keys, [](const TSortKey& a, const TSortKey& b) { return NaturalCompare(a.Text, b.Text); });
}

} // namespace qorv
