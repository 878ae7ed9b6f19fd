// What the item details panel shows, worked out without widgets: the groups an item offers (merged metadata,
// each metadata reader, CSV values, file facts, ExifTool values), the rows of a group, the filter over them,
// the tag text that inserts a row's value into a pattern, and the texts copied from the table.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TMetaData;
class TMetaDataDictionary;
class TRenInfo;
class TRunContext;

// Finds a live item by its id (TRenInfo::Id); null once the item is gone.
using TItemResolver = std::function<TRenInfo*(std::uint64_t id)>;

struct TDetailRow {
    QString Name;
    QString Value;
    bool operator==(const TDetailRow&) const = default;
};
using TDetailRows = QList<TDetailRow>;

enum class TDetailGroupKind { Metadata, Reader, Csv, File, ExifTool };

struct TDetailGroup {
    TDetailGroupKind Kind = TDetailGroupKind::Metadata;
    QString Text;
    // For a Reader group, the way from the item's reader down to the group's reader: child indexes in priority
    // order, empty for the item's reader itself. A path rather than a pointer, since reloading the metadata
    // replaces every reader.
    std::vector<int> ReaderPath;
};

// A reader's class name in upper case, without a leading "T" and a trailing "META" ("TJpegMeta" -> "JPEG").
QString ReaderDisplayName(std::string_view className);

// The groups the item offers, in the order of the drop-down: "Metadata"; "Metadata: " + file type when the
// reader has children and values of its own; "Metadata: " + display name of every descendant reader, depth
// first; "CSV" with imported values; "File"; "Exiftool" when ExifTool reads the item.
std::vector<TDetailGroup> DetailGroups(TRenInfo& item);
// The reader a Reader group stands for; null when the path no longer leads to one.
const TMetaData* GroupReader(const TRenInfo& item, const TDetailGroup& group);

// "Name=value" lines split at the first "=" into rows, in order.
TDetailRows RowsOfLines(const std::vector<std::string>& lines);
// The dictionary's display list as rows, sorted by their line text without regard to letter case.
TDetailRows DictionaryRows(const TMetaDataDictionary& values);
// The reader's own rows, then for every descendant reader (depth first, in priority order) each row whose name
// has no value yet: the first reader that supplies a name wins. Sorted as DictionaryRows.
TDetailRows MergedRows(const TMetaData& reader);
// "Csv:1", "Csv:2" … for the item's imported values in order.
TDetailRows CsvRows(const TRenInfo& item);
// The file facts as the tags FileType, FolderName, MediaType, Name, Ext, DateCreated and TimeCreated give them,
// and for files also FileSize, FileSize Text, DateModified and TimeModified; sorted as DictionaryRows.
TDetailRows FileRows(TRenInfo& item, TRunContext& context);
// The rows of a group other than ExifTool; the ExifTool group reads the item's ExifTool values as loaded.
TDetailRows GroupRows(TRenInfo& item, const TDetailGroup& group, TRunContext& context);

// The rows whose lower-case "name=value" holds the trimmed, lower-cased filter; every row for an empty filter.
TDetailRows FilterDetailRows(const TDetailRows& rows, const QString& filter);
// What the panel says instead of an empty table: metadata switched off for the item's kind, or "No data".
QString NoRowsMessage(const TRenInfo& item);

// A name holding "date" or "time" (any case) whose value reads as a metadata date and time.
bool IsDateValue(const QString& name, const QString& value);
// The pattern text of a row: "<ExifTool:Name>" in the ExifTool group, "<Name:yyyy-mm-dd_hh-nn-ss>" for a date
// value, "<Name>" otherwise; empty for an empty name.
QString RowTagText(bool exifToolGroup, const TDetailRow& row);
// One line per row, name and value separated by a tab, lines joined with line breaks.
QString RowsTableText(const TDetailRows& rows);

} // namespace qorv
