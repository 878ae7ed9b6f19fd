// What a column shows and sorts by for one item. Kept apart from the column, which the settings hold: the settings
// and the column list need nothing of the item, and only this reading of it does.
#include "core/Columns.h"
#include "core/RenInfo.h"

#include <cstdint>
#include <string>

namespace qorv {

std::string ColumnValueOf(const TRenInfo& item, std::uint8_t type, const std::string& field) {
    const auto whenChecked = [&](const std::string& text) { return item.Checked ? text : std::string(); };
    switch (type) {
    case kColumnCustom:
        return item.GetMetaValue(field);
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

std::string ColumnSortTextOf(const TRenInfo& item, std::uint8_t type, const std::string& field) {
    // The byte count, so that 900 bytes sort before 1.5 kB.
    if (type == kColumnSize) return std::to_string(item.Size);
    return ColumnValueOf(item, type, field);
}

} // namespace qorv
