// Reading the CSV files the imports take: the file decoded in the chosen encoding, split into lines and the
// lines into cells by one separator character, with quoted cells.
#pragma once

#include <QString>
#include <QStringList>

namespace qorv {

// The encodings offered, by their index in the import dialogs' list: UTF-8, UTF-16 little-endian, "ANSI" (the
// locale's 8-bit code set, as the metadata readers choose it) and US-ASCII; any other index reads UTF-8.
enum class TCsvEncoding { Utf8 = 0, Utf16Le = 1, Ansi = 2, Ascii = 3 };

// The text of the bytes in the encoding; a byte-order mark of that same encoding at the start is skipped.
// US-ASCII takes bytes above 127 as U+FFFD.
QString DecodeCsvBytes(const QByteArray& bytes, int encodingIndex);
// The lines of the file (none when it is missing or unreadable), split at CR LF, LF or CR; a final line
// break adds no line. Files larger than kMaxCsvFileBytes give no lines.
QStringList ReadCsvLines(const QString& fileName, int encodingIndex);
inline constexpr qint64 kMaxCsvFileBytes = 256 * 1024 * 1024;
QStringList SplitCsvLines(const QString& text);
// The cells of one line. Only `separator` separates; a cell that starts with a quotation mark runs to the
// next one that is not doubled, a doubled one inside standing for one, and the enclosing marks go; what
// follows a closing mark up to the next separator is a cell of its own. A line ending with the separator has
// a last, empty cell; an empty line has none.
QStringList SplitCsvCells(const QString& line, QChar separator);
// The separator an edit's text names: its first character, ";" when it is empty.
QChar CsvSeparatorOf(const QString& text);

} // namespace qorv
