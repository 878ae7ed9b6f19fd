/*
 * Reads a CSV file into lines and splits a line into cells. ReadCsvLines chains the file read,
 * DecodeCsvBytes and SplitCsvLines. SplitCsvCells is applied to each line separately, with a
 * separator taken from an edit through CsvSeparatorOf. The encoding arrives as a list index and is
 * cast to TCsvEncoding; an index outside the enum reaches the default branch and reads as UTF-8.
 */
#include "gui/core/CsvReading.h"

#include "metadata/toolkit/AnsiCodeSet.h"

#include <QFile>
#include <QStringDecoder>

namespace qorv {

QString DecodeCsvBytes(const QByteArray& bytes, int encodingIndex) {
    switch (static_cast<TCsvEncoding>(encodingIndex)) {
    case TCsvEncoding::Utf16Le: {
        // The decoder skips a byte-order mark at the start.
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder.decode(bytes);
    }
    case TCsvEncoding::Ansi:
        // Converted with the metadata toolkit from the locale's code set, as AnsiCodeSetName
        // reports it, to UTF-8.
        return QString::fromStdString(ConvertCodeSetToUtf8(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), AnsiCodeSetName()));
    case TCsvEncoding::Ascii: {
        QString text;
        text.reserve(bytes.size());
        // Each byte gives exactly one character, so bytes 0x41 0xE9 give "A" followed by U+FFFD.
        for (const char byte : bytes)
            text += static_cast<unsigned char>(byte) < 0x80 ? QChar(byte) : QChar(QChar::ReplacementCharacter);
        return text;
    }
    case TCsvEncoding::Utf8:
    default:
        break;
    }
    QByteArrayView view(bytes);
    // The UTF-8 byte-order mark is dropped only at the very start.
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    return QString::fromUtf8(view);
}

QStringList SplitCsvLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one break, and a lone CR or LF as one each. So "a\r\nb\n" gives "a",
        // "b", and "a\n\nb" gives "a", "", "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last break becomes a final line. A trailing break leaves start equal to the
    // size, so it adds no line.
    if (start < text.size()) lines << text.mid(start);
    return lines;
}

QStringList ReadCsvLines(const QString& fileName, int encodingIndex) {
    QFile file(fileName);
    // The size is checked before anything is read, so an oversize file is never loaded. It gives
    // the same empty list as an unreadable or empty file.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCsvFileBytes) return {};
    return SplitCsvLines(DecodeCsvBytes(file.readAll(), encodingIndex));
}

QStringList SplitCsvCells(const QString& line, QChar separator) {
    QStringList cells;
    // An empty line gives no cells, whereas ";" gives two empty cells.
    if (line.isEmpty()) return cells;
    qsizetype i = 0;
    for (;;) {
        QString cell;
        // A quotation mark opens a quoted cell only as a cell's first character; one further in is
        // plain text.
        if (i < line.size() && line[i] == '"') {
            // A quoted cell: up to the next quotation mark that is not doubled.
            ++i;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    // An unclosed quote runs to the end of the line, separators included, as one
                    // cell.
                    break;
                }
                cell += line[i++];
            }
            cells << cell;
            // Text after the closing mark, up to the separator, is a cell of its own.
            if (i < line.size() && line[i] != separator) {
                const qsizetype end = line.indexOf(separator, i);
                cells << line.mid(i, end < 0 ? -1 : end - i);
                i = end < 0 ? line.size() : end;
            }
        } else {
            const qsizetype end = line.indexOf(separator, i);
            cells << line.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? line.size() : end;
        }
        if (i >= line.size()) break;
        ++i; // past the separator
        if (i == line.size()) {
            cells << QString(); // a line ending with the separator has a last, empty cell
            break;
        }
    }
    return cells;
}

QChar CsvSeparatorOf(const QString& text) {
    // Only the first character counts: ",;" gives ",".
    return text.isEmpty() ? QChar(';') : text.front();
}

} // namespace qorv
