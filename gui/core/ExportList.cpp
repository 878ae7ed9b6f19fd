/*
 * Builds the text of each export format from the checked items of the item list, and writes each
 * export to its file in one step. For CSV and HTML, a header and rows are built from the chosen
 * columns. The metadata column expands to one cell per metadata key name, and columns that no row
 * fills are then dropped. JSON goes item by item instead and nests each item's reader metadata as
 * an object. Each Export* method asks the matching *Text method for the bytes and hands them to
 * WriteFile.
 */
#include "gui/core/ExportList.h"

#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "metadata/MetaData.h"

#include <QCollator>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace qorv {

namespace {

// Text, CSV and HTML lines all end in CR LF, including the last line.
const QString kLineBreak = QStringLiteral("\r\n");

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed open, a
// short write or a failed commit leaves an existing file as it was and raises.
void WriteFile(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("Cannot write " + fileName.toStdString() + ": " + file.errorString().toStdString());
}

// Text for HTML, with every character that could start markup or end an attribute written as an entity:
// names and metadata come from files and must never become markup.
QString Escaped(const QString& text) {
    // toHtmlEscaped covers &, <, > and the double quote but not the apostrophe, which is added
    // here so single-quoted attributes cannot be closed either.
    return text.toHtmlEscaped().replace('\'', QLatin1String("&#39;"));
}

// A file link to the item's original path.
QString FileLink(const TRenInfo& item) {
    // FullyEncoded percent-encodes spaces and other unsafe characters; the result is escaped again
    // because the link goes into href and src attributes.
    return Escaped(QUrl::fromLocalFile(Q(item.FullPath)).toString(QUrl::FullyEncoded));
}

// The text after the last "/" of the item's original path.
QString FileNameOf(const TRenInfo& item) {
    // Trailing slashes are chopped first, so "/a/b/" gives "b". A path without "/" is returned
    // whole, because lastIndexOf gives -1 and mid(0) is the whole path.
    QString path = Q(item.FullPath);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path.mid(path.lastIndexOf('/') + 1);
}

// Compared verbatim with the item's LowerExtension(), so entries are lower case and keep their
// dot.
constexpr const char* kImageExtensions[] = {".jpg",  ".jpeg", ".png", ".gif",  ".bmp",  ".ico",
                                            ".webp", ".avif", ".svg", ".heic", ".heif", ".tiff"};

// Folders never get a preview, whatever their name ends with.
bool IsPreviewImage(const TRenInfo& item) {
    if (!item.IsFile) return false;
    const std::string extension = item.LowerExtension();
    return std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions),
                       [&](const char* known) { return extension == known; });
}

// The reader's own "name=value" lines, then those of its children depth first whose names are not there yet,
// ordered by the whole line without regard to letter case in the user's collation.
std::vector<std::pair<QString, QString>> MetadataPairs(const TMetaData& reader) {
    // `names` keeps every name taken so far, so the first occurrence of a name wins. For example,
    // reader "Width=10" and child "Width=12" give only "Width=10".
    QStringList lines;
    QStringList names;
    // The lambda gets itself as `self`, because a lambda cannot name itself to recurse into the
    // children.
    const auto take = [&](const TMetaData& from, const auto& self) -> void {
        for (const std::string& line : from.Values.GetDisplayList()) {
            const QString text = Q(line);
            const QString name = text.section('=', 0, 0);
            if (names.contains(name)) continue;
            names << name;
            lines << text;
        }
        for (const auto& child : from.Children)
            self(*child, self);
    };
    take(reader, take);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps lines that collate equal in the order of the walk.
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    std::vector<std::pair<QString, QString>> pairs;
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf('=');
        pairs.emplace_back(line.left(equals), line.mid(equals + 1));
    }
    return pairs;
}

} // namespace

// Example: ["a", "b;c", "it's"] gives "a;'b;c';'it''s'". A name without ";" or "'" is written
// bare.
QString JoinFieldNames(const QStringList& names) {
    QStringList written;
    for (const QString& name : names) {
        if (!name.contains(';') && !name.contains('\'')) {
            written << name;
            continue;
        }
        QString quoted = name;
        quoted.replace('\'', QLatin1String("''"));
        written << '\'' + quoted + '\'';
    }
    return written.join(';');
}

// An empty text gives an empty list, while ";" gives two empty names. A quote opens only at the
// start of a name, and inside quotes "''" stands for one "'". Trace: "a;'b;c'" gives "a" and
// "b;c".
QStringList SplitFieldNames(const QString& text) {
    QStringList names;
    if (text.isEmpty()) return names;
    QString name;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != '\'')
                name += c;
            else if (i + 1 < text.size() && text[i + 1] == '\'')
                name += c, ++i;
            else
                quoted = false;
        } else if (c == '\'' && name.isEmpty()) {
            quoted = true;
        } else if (c == ';') {
            names << name;
            name.clear();
        } else {
            name += c;
        }
    }
    names << name;
    return names;
}

// Only the first character counts: "ab" gives 'a', "é" (0xE9) gives that byte, and "€" gives
// nothing because it lies above 0xFF.
std::optional<char> CsvCharacterOf(const QString& text, char whenEmpty) {
    if (text.isEmpty()) return whenEmpty;
    const char16_t code = text.front().unicode();
    if (code > 0xFF) return std::nullopt;
    return static_cast<char>(static_cast<unsigned char>(code));
}

// "UTF-8", and any name not listed, fall through to UTF-8.
TExportEncoding ExportEncodingNamed(const QString& name) {
    if (name == QLatin1String("UTF-16LE")) return TExportEncoding::Utf16Le;
    if (name == QLatin1String("US-ASCII")) return TExportEncoding::Ascii;
    return TExportEncoding::Utf8;
}

bool IsMetadataColumn(const TColumn& column) {
    return column.ColumnType() == kColumnCustom && column.Field().empty();
}

// The result goes to the file unchanged, with no byte-order mark in any encoding.
QByteArray EncodeExportText(const QString& text, TExportEncoding encoding) {
    switch (encoding) {
    case TExportEncoding::Utf8:
        return text.toUtf8();
    case TExportEncoding::Utf16Le: {
        QStringEncoder encoder(QStringConverter::Utf16LE); // writes no byte-order mark
        return encoder.encode(text);
    }
    case TExportEncoding::Ascii: {
        QByteArray bytes;
        // toUcs4 joins a surrogate pair into one code point, so a character outside the BMP
        // becomes one "?" rather than two.
        for (const uint code : text.toUcs4())
            bytes.append(code < 0x80 ? static_cast<char>(code) : '?');
        return bytes;
    }
    }
    // Reached only for a value outside the enumerators, which gives empty bytes.
    return {};
}

// BuildRow expands the metadata column with the same keys in the same order, so header cell i
// labels row cell i.
QStringList TExportList::BuildHeader(const std::vector<const TColumn*>& columns, const std::vector<std::string>& keys) {
    QStringList header;
    for (const TColumn* column : columns) {
        if (IsMetadataColumn(*column))
            for (const std::string& key : keys)
                header << Q(key);
        else
            header << Q(column->Caption());
    }
    return header;
}

TExportRow TExportList::BuildRow(const TRenInfo& item, const std::vector<const TColumn*>& columns,
                                 const std::vector<std::string>& keys) {
    TExportRow row;
    // The row points into the item list, so it is valid only while that list and its items live.
    row.Item = &item;
    for (const TColumn* column : columns) {
        if (IsMetadataColumn(*column))
            for (const std::string& key : keys)
                row.Cells << Q(item.GetMetaValue(key));
        else
            row.Cells << Q(column->GetValue(item));
    }
    return row;
}

std::vector<TExportRow> TExportList::BuildRows(const std::vector<const TColumn*>& columns,
                                               const std::vector<std::string>& keys) const {
    std::vector<TExportRow> rows;
    for (const auto& item : items_.Items())
        if (item->Checked) rows.push_back(BuildRow(*item, columns, keys));
    return rows;
}

// Walks from the last column down, so removeAt cannot shift a column that is still to be checked.
// A row shorter than the header counts as empty in the missing columns.
void TExportList::RemoveEmptyColumns(QStringList& header, std::vector<TExportRow>& rows) {
    if (header.isEmpty() || rows.empty()) return;
    for (qsizetype column = header.size() - 1; column >= 0; --column) {
        const bool filled = std::any_of(rows.begin(), rows.end(), [&](const TExportRow& row) {
            return column < row.Cells.size() && !row.Cells[column].isEmpty();
        });
        if (filled) continue;
        header.removeAt(column);
        for (TExportRow& row : rows)
            if (column < row.Cells.size()) row.Cells.removeAt(column);
    }
}

// Example: ["a b", "x"] with ";" and '"' gives "a b" in quotes, then ";x". With quote 0, nothing
// is quoted, even a cell holding the separator.
QString TExportList::CsvLine(const QStringList& cells, char separator, char quote, bool quoteAll) {
    const QChar quoteChar = QLatin1Char(quote);
    const QChar separatorChar = QLatin1Char(separator);
    // A lone empty cell is written as two quotes so the line is not blank.
    if (cells.size() == 1 && cells.front().isEmpty() && quote != 0) return QString(2, quoteChar);
    QStringList written;
    for (const QString& cell : cells) {
        bool quoted = false;
        if (quote != 0) {
            quoted = quoteAll || std::any_of(cell.begin(), cell.end(), [&](QChar c) {
                         // Code points up to 32 include space, tab, CR and LF, so any cell holding
                         // them is quoted.
                         return c.unicode() <= 32 || c == quoteChar || c == separatorChar;
                     });
        }
        if (!quoted) {
            written << cell;
            continue;
        }
        QString doubled = cell;
        doubled.replace(quoteChar, QString(2, quoteChar));
        written << quoteChar + doubled + quoteChar;
    }
    return written.join(separatorChar);
}

QString TExportList::JsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case 8:
            out += QLatin1String("\\b");
            break;
        case 9:
            out += QLatin1String("\\t");
            break;
        case 10:
            out += QLatin1String("\\n");
            break;
        case 12:
            out += QLatin1String("\\f");
            break;
        case 13:
            out += QLatin1String("\\r");
            break;
        default:
            if (c.unicode() < 32)
                out += "\\u" + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
            else
                out += c;
        }
    }
    return out + '"';
}

// One line per checked item: the chosen column's value, or the full path when no column is set.
QByteArray TExportList::TxtText(const TExportListTxtOptions& options) const {
    QString text;
    for (const auto& item : items_.Items()) {
        if (!item->Checked) continue;
        text += (options.Column ? Q(options.Column->GetValue(*item)) : Q(item->FullPath)) + kLineBreak;
    }
    return EncodeExportText(text, options.Encoding);
}

QByteArray TExportList::CsvText(const TExportListCsvOptions& options) const {
    // The keys are read once so that the header and the rows expand the metadata column alike.
    const std::vector<std::string> keys = TMetaDataDictionary::GetKeyNames();
    QStringList header = BuildHeader(options.Columns, keys);
    std::vector<TExportRow> rows = BuildRows(options.Columns, keys);
    RemoveEmptyColumns(header, rows);
    QString text;
    if (options.Header) text += CsvLine(header, options.Separator, options.Quote, options.QuoteAll) + kLineBreak;
    for (const TExportRow& row : rows)
        text += CsvLine(row.Cells, options.Separator, options.Quote, options.QuoteAll) + kLineBreak;
    return EncodeExportText(text, options.Encoding);
}

namespace {

// A JSON object written at nesting level `level` (the array's elements are at level 1).
class TJsonWriter {
public:
    // A negative indentation is clamped to 0, which indents nothing.
    TJsonWriter(bool compact, int indentation) : compact_(compact), indentation_(std::max(0, indentation)) {}

    using TMembers = std::vector<std::pair<QString, QString>>; // name, value written already

    // Members are indented by (level + 1) × indentation, and the closing brace by level ×
    // indentation. With indentation 2 at level 1, that gives 4 spaces and 2 spaces.
    QString Object(const TMembers& members, int level) const {
        if (members.empty()) return QStringLiteral("{}");
        QStringList written;
        for (const auto& [name, value] : members)
            written << (compact_ ? TExportList::JsonString(name) + ':' + value
                                 : Spaces(level + 1) + TExportList::JsonString(name) + " : " + value);
        if (compact_) return '{' + written.join(',') + '}';
        return "{\r\n" + written.join(",\r\n") + "\r\n" + Spaces(level) + '}';
    }

    // Each element gets one level of indent before its opening brace. The brace lines of the
    // element's own members were already indented by Object.
    QString Array(const QStringList& elements) const {
        if (compact_) return '[' + elements.join(',') + ']';
        QString text = QStringLiteral("[\r\n");
        for (qsizetype i = 0; i < elements.size(); ++i)
            text += Spaces(1) + elements[i] + (i + 1 < elements.size() ? "," : "") + "\r\n";
        return text + ']';
    }

private:
    QString Spaces(int level) const { return QString(level * indentation_, ' '); }

    bool compact_;
    int indentation_;
};

} // namespace

// JSON skips RemoveEmptyColumns, and its metadata comes from each item's reader rather than from
// the dictionary keys.
QByteArray TExportList::JsonText(const TExportListJsonOptions& options) const {
    const TJsonWriter writer(options.Compact, options.Indentation);
    QStringList elements;
    for (const auto& item : items_.Items()) {
        TJsonWriter::TMembers members;
        if (item->Checked) {
            for (const TColumn* column : options.Columns) {
                if (!IsMetadataColumn(*column)) {
                    members.emplace_back(Q(column->Caption()), JsonString(Q(column->GetValue(*item))));
                    continue;
                }
                // An item without a reader gets no "MetaData" member.
                if (!item->Reader) continue;
                TJsonWriter::TMembers metadata;
                for (const auto& [name, value] : MetadataPairs(*item->Reader))
                    metadata.emplace_back(name, JsonString(value));
                // Level 2 because this object sits inside an element at level 1.
                members.emplace_back(QStringLiteral("MetaData"), writer.Object(metadata, 2));
            }
        }
        elements << writer.Object(members, 1);
    }
    // JSON takes no encoding option and is always UTF-8.
    return writer.Array(elements).toUtf8();
}

QByteArray TExportList::HtmlText(const TExportListHtmlOptions& options) const {
    // The style sheet shades even rows on screen. When printing, it repeats table headers and
    // starts each detail block on a new page.
    static const char* const kHead[] = {
        "<!DOCTYPE html>",
        "<html>",
        "<head>",
        "<meta charset=\"UTF-8\">",
        "<title>Quorvane Export</title>",
        "<style>",
        "body{font-family:sans-serif;margin:1em;background:#fff;color:#000;}",
        "h2{font-size:1.1em;margin-bottom:0.2em;}",
        "table{border-collapse:collapse;width:100%;font-size:.95em;box-shadow:0 2px 8px rgba(0,0,0,.05);}",
        "th,td{border:1px solid #646464;padding:.2em .3em;text-align:left;}",
        "th{font-weight:bold;background-color:#f0f0f0;}",
        ".detail{margin-bottom:20pt;}",
        ".detail th{width:20%}",
        "@media screen{tr:nth-child(even){background-color:#f5f5f5;}}",
        "@media print{",
        "body{margin:5mm;font-size:10pt;}",
        "table,th,td{border:1pt solid #646464;}",
        "th,td{padding:.1em .2em;}",
        "th{background:none!important;font-weight:bold;}",
        "tr,td,th{page-break-inside:avoid;}",
        "tr:nth-child(even){background:none!important;}",
        "table{page-break-inside:auto;page-break-after:auto;}",
        "thead{display:table-header-group;}",
        "tfoot{display:table-footer-group;}",
        ".detail{page-break-after:always;break-after:always;}.detail:last-of-type{page-break-after:auto;break-after:"
        "auto;}",
        ".detail th{width:30%}",
        "}",
        "</style>",
        "</head>",
        "<body>"};
    const std::vector<std::string> keys = TMetaDataDictionary::GetKeyNames();
    QStringList header = BuildHeader(options.Columns, keys);
    std::vector<TExportRow> rows = BuildRows(options.Columns, keys);
    RemoveEmptyColumns(header, rows);

    QString text;
    for (const char* line : kHead)
        text += QLatin1String(line) + kLineBreak;
    // DataLayout 0 gives one table; any other value gives one detail block per row.
    if (options.DataLayout == 0) {
        text += QLatin1String("<table><thead><tr>");
        // An empty header cell keeps the image column aligned with the data.
        if (options.IncludeImages) text += QLatin1String("<th></th>");
        for (const QString& cell : header)
            text += "<th>" + Escaped(cell) + "</th>";
        text += QLatin1String("</tr></thead><tbody>");
        for (const TExportRow& row : rows) {
            text += QLatin1String("<tr>");
            if (options.IncludeImages) {
                text += QLatin1String("<td>");
                // A non-image item still gets an empty cell, so later cells stay under their
                // headers.
                if (IsPreviewImage(*row.Item)) {
                    const QString link = FileLink(*row.Item);
                    text += "<a href=\"" + link + "\"><img src=\"" + link +
                            "\" style=\"max-width:150px;max-height:150px\"></a>";
                }
                text += QLatin1String("</td>");
            }
            for (const QString& cell : row.Cells)
                text += "<td>" + Escaped(cell) + "</td>";
            text += "</tr>" + kLineBreak;
        }
        text += QLatin1String("</tbody></table>");
    } else {
        for (const TExportRow& row : rows) {
            // The heading is the last part of the original path, escaped like every other text.
            text += "<div class=\"detail\"><h2>" + Escaped(FileNameOf(*row.Item)) + "</h2><table>";
            if (options.IncludeImages && IsPreviewImage(*row.Item)) {
                const QString link = FileLink(*row.Item);
                text += "<div><a href=\"" + link + "\"><img src=\"" + link +
                        "\" style=\"max-width:100%;max-height:350px\"></a></div>";
            }
            for (qsizetype i = 0; i < row.Cells.size(); ++i) {
                // Empty cells are left out of the details. The header index is guarded in case a
                // row is longer than the header.
                if (row.Cells[i].isEmpty()) continue;
                text += "<tr><th>" + Escaped(i < header.size() ? header[i] : QString()) + "</th><td>" +
                        Escaped(row.Cells[i]) + "</td></tr>" + kLineBreak;
            }
            text += "</table></div>" + kLineBreak;
        }
    }
    text += "</body>" + kLineBreak + "</html>" + kLineBreak;
    // HTML is always UTF-8, as its meta charset line declares.
    return text.toUtf8();
}

// The Export* methods build the whole text before writing, so a failure while building writes
// nothing.
void TExportList::ExportTxt(const QString& fileName, const TExportListTxtOptions& options) const {
    WriteFile(fileName, TxtText(options));
}

void TExportList::ExportCsv(const QString& fileName, const TExportListCsvOptions& options) const {
    WriteFile(fileName, CsvText(options));
}

void TExportList::ExportJson(const QString& fileName, const TExportListJsonOptions& options) const {
    WriteFile(fileName, JsonText(options));
}

void TExportList::ExportHtml(const QString& fileName, const TExportListHtmlOptions& options) const {
    WriteFile(fileName, HtmlText(options));
}

} // namespace qorv
