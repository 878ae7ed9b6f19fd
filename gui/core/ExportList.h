// Writes the items of an item list to a file as plain text, CSV, JSON or HTML: one writer and one options
// record per format. Only the export dialog calls these; they read the items and change nothing.
#pragma once

#include "core/BatchList.h"
#include "core/Columns.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qorv {

// The encodings a text or CSV export may be written in; none puts a byte-order mark in front.
enum class TExportEncoding { Utf8, Utf16Le, Ascii };

// The bytes of `text` in the encoding; US-ASCII writes "?" for every character it cannot hold.
QByteArray EncodeExportText(const QString& text, TExportEncoding encoding);

struct TExportListTxtOptions {
    const TColumn* Column = nullptr; // none: the item's original full path
    TExportEncoding Encoding = TExportEncoding::Utf8;
};

struct TExportListCsvOptions {
    std::vector<const TColumn*> Columns;
    char Separator = ';';
    char Quote = '"'; // 0: nothing is quoted
    bool QuoteAll = false;
    bool Header = true;
    TExportEncoding Encoding = TExportEncoding::Utf8;
};

struct TExportListJsonOptions {
    std::vector<const TColumn*> Columns;
    bool Compact = false;
    int Indentation = 2;
};

struct TExportListHtmlOptions {
    std::vector<const TColumn*> Columns;
    int DataLayout = 0; // 0 table, 1 details
    bool IncludeImages = false;
};

// The cells of one exported item, in column order.
struct TExportRow {
    QStringList Cells;
    const TRenInfo* Item = nullptr;
};

class TExportList {
public:
    explicit TExportList(const TBatchList& items) : items_(items) {}

    // Each writes one whole file, replacing an existing one; a file that cannot be written raises
    // std::runtime_error naming it.
    void ExportTxt(const QString& fileName, const TExportListTxtOptions& options) const;
    void ExportCsv(const QString& fileName, const TExportListCsvOptions& options) const;
    void ExportJson(const QString& fileName, const TExportListJsonOptions& options) const;
    void ExportHtml(const QString& fileName, const TExportListHtmlOptions& options) const;

    // The texts the writers put in the files, for callers that show or test them.
    QByteArray TxtText(const TExportListTxtOptions& options) const;
    QByteArray CsvText(const TExportListCsvOptions& options) const;
    QByteArray JsonText(const TExportListJsonOptions& options) const;
    QByteArray HtmlText(const TExportListHtmlOptions& options) const;

    // The header texts: each column's caption; the metadata column (a custom column without a field) gives
    // every metadata key name instead.
    static QStringList BuildHeader(const std::vector<const TColumn*>& columns, const std::vector<std::string>& keys);
    // One row per checked item, in list order.
    std::vector<TExportRow> BuildRows(const std::vector<const TColumn*>& columns,
                                      const std::vector<std::string>& keys) const;
    static TExportRow BuildRow(const TRenInfo& item, const std::vector<const TColumn*>& columns,
                               const std::vector<std::string>& keys);
    // Drops every column that no row fills, when there is a header cell and a row.
    static void RemoveEmptyColumns(QStringList& header, std::vector<TExportRow>& rows);

    // A CSV line of the cells.
    static QString CsvLine(const QStringList& cells, char separator, char quote, bool quoteAll);
    // A JSON string literal of the text, escaped as the JSON export escapes.
    static QString JsonString(const QString& text);

private:
    const TBatchList& items_;
};

// The stored list of chosen field names: joined by ";", a name holding ";" or "'" between "'" with each "'"
// doubled; and read back the same way.
QString JoinFieldNames(const QStringList& names);
QStringList SplitFieldNames(const QString& text);
// The separator or quotation character a typed text gives the CSV writer, which holds one byte per character:
// the text's first character, `whenEmpty` for an empty text, and nothing for a character outside Latin-1.
std::optional<char> CsvCharacterOf(const QString& text, char whenEmpty);
// The encoding a shown encoding name stands for ("UTF-8", "UTF-16LE", "US-ASCII"); UTF-8 for any other.
TExportEncoding ExportEncodingNamed(const QString& name);

// True for the metadata column: a custom column without a field stands for all metadata values.
bool IsMetadataColumn(const TColumn& column);

} // namespace qorv
