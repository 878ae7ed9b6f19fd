// What the two CSV imports make of a file's lines: the rows of original and new names that the names import
// lists and hands back, and the table of cells that the tag-data import stores on the items by position.
#pragma once

#include "core/RenInfo.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qorv {

// ---- names ----

struct TCsvNameOptions {
    QChar Separator = ';';
    bool FirstLineHeader = false;
    // Column numbers as the user counts them, from 1; 0 (or a column past a line's end) gives no cell.
    int OriginalColumn = 1;
    int NewColumn = 2;
    QString BaseFolder;
    // The list holds folders: a row's path must then exist as a folder, else as a file.
    bool FolderMode = false;
};

struct TCsvNameRow {
    QString Original; // the cell as written
    QString NewName;  // the file-name part of the new-name cell
    // Rows with an original name start checked; the others can never be imported.
    bool Checked = false;
    bool Exists = false; // the joined path exists (only looked at for rows with an original name)
};

// The path an original name stands for: a name without "/" is put in the base folder (an empty base folder
// makes it "/name"); a name with a folder of its own is taken as it is.
QString CsvOriginalPath(const QString& baseFolder, const QString& original);
// Whether the path exists as a folder (folder mode) or as a file.
bool CsvPathExists(const QString& path, bool folderMode);
// One row per data line of the file.
std::vector<TCsvNameRow> BuildCsvNameRows(const QStringList& lines, const TCsvNameOptions& options);

// What the import hands to the main window: the checked rows' paths and new names, in list order, equal in
// count.
struct TCsvNamePairs {
    QStringList OriginalPaths;
    QStringList NewNames;
};
TCsvNamePairs CheckedCsvNames(const std::vector<TCsvNameRow>& rows, const QString& baseFolder);
// Drops, from the last pair to the first, every pair whose path does not exist (as a folder in folder mode).
void DropMissingCsvNames(TCsvNamePairs& pairs, bool folderMode);

// ---- tag data ----

// More cells than this in one line stop the parse.
inline constexpr int kMaxCsvDataCells = 2048;

struct TCsvDataTable {
    // One per cell of the file's first line: "1: Name" with a header line, else "1".
    QStringList ColumnCaptions;
    // The data rows in file order, each with the cells of its line.
    std::vector<QStringList> Rows;
    // Set when a line held too many cells; the rows before it stay.
    std::optional<QString> Error;

    bool CanImport() const { return !Rows.empty() && !ColumnCaptions.isEmpty(); }
};

TCsvDataTable BuildCsvDataTable(const QStringList& lines, QChar separator, bool firstLineHeader);
// Row i onto item i, as far as both go: the item's CSV values are replaced by the row's cells (at least one
// value, the first cell, even for an empty line). Items past the last row keep what they had.
void ApplyCsvData(const std::vector<QStringList>& rows, const TRenInfoList& items);

} // namespace qorv
