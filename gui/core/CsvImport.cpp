/*
 * Turns the split lines of a CSV file into what the two imports need. For names, BuildCsvNameRows
 * makes one row per data line and checks whether each joined path exists. CheckedCsvNames gathers
 * the checked rows into two parallel lists, and DropMissingCsvNames prunes pairs whose path has
 * gone, removing from both lists at once so they stay equal in length. For tag data,
 * BuildCsvDataTable takes its captions from the first line and its rows from the data lines, and
 * ApplyCsvData copies the rows onto items by position.
 */
#include "gui/core/CsvImport.h"

#include "gui/core/CsvReading.h"
#include "gui/core/GuiText.h"

#include <QFileInfo>

namespace qorv {

namespace {

// The cell at a 0-based column, nothing when the line has no such cell.
std::optional<QString> CellAt(const QStringList& cells, int column) {
    // Also covers a column number of 0 from the options, which arrives here as -1.
    if (column < 0 || column >= cells.size()) return std::nullopt;
    return cells[column];
}

QString FileNamePart(const QString& text) {
    // With no "/", lastIndexOf gives -1 and the whole text is kept. "a/b/c.jpg" gives "c.jpg", and
    // "dir/" gives an empty name.
    return text.mid(text.lastIndexOf('/') + 1);
}

} // namespace

QString CsvOriginalPath(const QString& baseFolder, const QString& original) {
    // Any "/" counts, so "sub/x.jpg" is also taken as it is. QFileInfo then resolves it against
    // the current working folder, not the base folder.
    if (original.contains('/')) return original;
    // Base "/photos" with "a.jpg" gives "/photos/a.jpg". A base that already ends in "/" gets no
    // second one.
    return (baseFolder.endsWith('/') ? baseFolder : baseFolder + '/') + original;
}

bool CsvPathExists(const QString& path, bool folderMode) {
    const QFileInfo info(path);
    return folderMode ? info.isDir() : info.isFile();
}

std::vector<TCsvNameRow> BuildCsvNameRows(const QStringList& lines, const TCsvNameOptions& options) {
    std::vector<TCsvNameRow> rows;
    // The user's 1-based numbers become 0-based indexes here. For example, OriginalColumn 1 reads
    // cells[0].
    const int originalColumn = options.OriginalColumn - 1;
    const int newColumn = options.NewColumn - 1;
    for (qsizetype i = options.FirstLineHeader ? 1 : 0; i < lines.size(); ++i) {
        const QStringList cells = SplitCsvCells(lines[i], options.Separator);
        TCsvNameRow row;
        row.Original = CellAt(cells, originalColumn).value_or(QString());
        // Only the file-name part is kept, so a new-name cell holding "x/y.jpg" gives "y.jpg".
        row.NewName = FileNamePart(CellAt(cells, newColumn).value_or(QString()));
        // A row without an original name is still pushed, but stays unchecked with Exists false,
        // so the row count matches the data-line count.
        if (!row.Original.isEmpty()) {
            row.Checked = true;
            row.Exists = CsvPathExists(CsvOriginalPath(options.BaseFolder, row.Original), options.FolderMode);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TCsvNamePairs CheckedCsvNames(const std::vector<TCsvNameRow>& rows, const QString& baseFolder) {
    TCsvNamePairs pairs;
    for (const TCsvNameRow& row : rows) {
        if (!row.Checked) continue;
        // The paths are joined again with the baseFolder argument, so it must match the options'
        // BaseFolder used when Exists was computed.
        pairs.OriginalPaths << CsvOriginalPath(baseFolder, row.Original);
        pairs.NewNames << row.NewName;
    }
    return pairs;
}

void DropMissingCsvNames(TCsvNamePairs& pairs, bool folderMode) {
    // Walking from the end keeps the indexes of the pairs not yet visited valid after each
    // removeAt.
    for (qsizetype i = pairs.OriginalPaths.size() - 1; i >= 0; --i) {
        if (CsvPathExists(pairs.OriginalPaths[i], folderMode)) continue;
        pairs.OriginalPaths.removeAt(i);
        pairs.NewNames.removeAt(i);
    }
}

TCsvDataTable BuildCsvDataTable(const QStringList& lines, QChar separator, bool firstLineHeader) {
    TCsvDataTable table;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList cells = SplitCsvCells(lines[i], separator);
        // The limit is tested on every line, the first included. Rows gathered before the
        // offending line are kept.
        if (cells.size() > kMaxCsvDataCells) {
            table.Error = FillMarkers(Tr("lang.msg_error_toomanycolumns", "Too many columns: %d. Maximum is %d"),
                                      {QString::number(cells.size()), QString::number(kMaxCsvDataCells)});
            break;
        }
        // Captions come only from the first line, whether it is a header or data. A header
        // "Name;Date" gives "1: Name" and "2: Date"; a later, longer line still keeps all of its
        // cells.
        if (i == 0)
            for (qsizetype c = 0; c < cells.size(); ++c)
                table.ColumnCaptions << (firstLineHeader ? QStringLiteral("%1: %2").arg(c + 1).arg(cells[c])
                                                         : QString::number(c + 1));
        if (i == 0 && firstLineHeader) continue;
        table.Rows.push_back(cells);
    }
    return table;
}

void ApplyCsvData(const std::vector<QStringList>& rows, const TRenInfoList& items) {
    // The loop stops at the shorter of rows and items. Extra rows are ignored, and extra items
    // keep their earlier values.
    for (std::size_t i = 0; i < rows.size() && i < items.size(); ++i) {
        TRenInfo& item = *items[i];
        // The value list is created on first use, then cleared, so a second import replaces rather
        // than appends.
        if (!item.CsvValues) item.CsvValues = std::make_unique<std::vector<std::string>>();
        item.CsvValues->clear();
        for (const QString& cell : rows[i])
            item.CsvValues->push_back(S(cell));
        // A row always has its first cell, empty for an empty line.
        if (item.CsvValues->empty()) item.CsvValues->emplace_back();
    }
}

} // namespace qorv
