#include "core/ItemSort.h"

#include "base/DateTexts.h"
#include "base/NaturalOrder.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace qorv {

// ---- Sorting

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

void SortItemsByTexts(TRenInfoList& items, std::vector<std::string> texts) {
    std::vector<TSortKey> keys(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keys[i].Text = std::move(texts[i]);
    SortByKeys(items, keys, [](const TSortKey& a, const TSortKey& b) { return NaturalCompare(a.Text, b.Text); });
}

bool SortItemsByColumn(TRenInfoList& items, const TColumn& column, bool descending, TRunContext& context) {
    if (!column.Sortable()) return false;
    context.SortColumn = column;
    context.SortDescending = descending;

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

} // namespace qorv
