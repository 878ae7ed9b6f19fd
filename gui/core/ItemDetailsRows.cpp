/*
 * Turns an item's details into data for a name/value view. DetailGroups lists the groups an item
 * offers: merged metadata, one group per reader in its tree (located by a path of child indices),
 * CSV, file facts and ExifTool. GroupRows turns the chosen group into rows parsed from
 * "name=value" lines; every group except CSV is sorted case-insensitively by the whole line.
 * FilterDetailRows narrows the rows, and RowTagText and RowsTableText turn them into texts. Since
 * a group's ReaderPath holds only indices, GroupReader walks it again with bounds checks instead
 * of keeping pointers into the reader tree.
 */
#include "gui/core/ItemDetailsRows.h"

#include "base/DateTexts.h"
#include "core/Config.h"
#include "core/ExifToolUtil.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "metadata/MetaData.h"
#include "tags/TagParser.h"

#include <QHash>

#include <algorithm>

namespace qorv {

namespace {

bool LineLess(const TDetailRow& a, const TDetailRow& b) {
    // Whole lines are compared, so rows with equal names are ordered by value, and the stable sort
    // keeps fully equal lines in input order.
    return QString::compare(a.Name + '=' + a.Value, b.Name + '=' + b.Value, Qt::CaseInsensitive) < 0;
}

void SortRows(TDetailRows& rows) {
    std::stable_sort(rows.begin(), rows.end(), LineLess);
}

void AddGroupsOfChildren(const TMetaData& reader, std::vector<int>& path, std::vector<TDetailGroup>& groups) {
    // Depth first: `path` holds the child indices from the root reader down to the current child,
    // and each group stores a copy of it as it stands at that moment.
    for (std::size_t i = 0; i < reader.Children.Count(); ++i) {
        const TMetaData& child = reader.Children[i];
        path.push_back(static_cast<int>(i));
        groups.push_back({TDetailGroupKind::Reader, "Metadata: " + ReaderDisplayName(child.ClassName()), path});
        AddGroupsOfChildren(child, path, groups);
        // Popping after the recursion restores the path for the next sibling.
        path.pop_back();
    }
}

// Depth first, children in priority order; a name already holding a value keeps it.
void AddChildRows(const TMetaData& reader, TDetailRows& rows, QHash<QString, qsizetype>& index) {
    for (const auto& child : reader.Children) {
        for (const TDetailRow& row : RowsOfLines(child->Values.GetDisplayList())) {
            // Lower-cased keys make names that differ only in case one row.
            const QString key = row.Name.toLower();
            const auto found = index.constFind(key);
            if (found == index.cend()) {
                index.insert(key, rows.size());
                rows.push_back(row);
            } else if (rows[*found].Value.isEmpty()) {
                // An empty value takes the next value found for its name, which may itself be
                // empty; a non-empty value is never replaced.
                rows[*found].Value = row.Value;
            }
        }
        // A child's own rows come before those of its children.
        AddChildRows(*child, rows, index);
    }
}

using TFileTagHandler = std::string (TTagParser::*)(const TTagParams&, int, TRenInfo&, TRunContext&);

struct TFileRowSource {
    const char* Name;
    TFileTagHandler Handler;
    bool FilesOnly;
};

// Rows marked FilesOnly are skipped for items that are not files.
const TFileRowSource kFileRows[] = {
    {"FileType", &TTagParser::TagFileType, false},
    {"FolderName", &TTagParser::TagDirName, false},
    {"MediaType", &TTagParser::TagMediaType, false},
    {"Name", &TTagParser::TagName, false},
    {"Ext", &TTagParser::TagExt, false},
    {"DateCreated", &TTagParser::TagDateCreated, false},
    {"TimeCreated", &TTagParser::TagTimeCreated, false},
    {"FileSize", &TTagParser::TagFileSize, true},
    {"FileSize Text", &TTagParser::TagFileSizeText, true},
    {"DateModified", &TTagParser::TagDateModified, true},
    {"TimeModified", &TTagParser::TagTimeModified, true},
};

} // namespace

QString ReaderDisplayName(std::string_view className) {
    // Upper-cased first, so that the prefix and suffix checks ignore case: "TExifMeta" becomes
    // "TEXIFMETA", then "EXIFMETA", then "EXIF".
    QString name = QString::fromUtf8(className.data(), static_cast<qsizetype>(className.size())).toUpper();
    if (name.startsWith('T')) name.remove(0, 1);
    if (name.endsWith("META")) name.chop(4);
    return name;
}

std::vector<TDetailGroup> DetailGroups(TRenInfo& item) {
    // The merged Metadata group is always first, even when there is no reader.
    std::vector<TDetailGroup> groups{{TDetailGroupKind::Metadata, "Metadata", {}}};
    if (const TMetaData* reader = item.Reader.get()) {
        // The top reader gets a group of its own only when it has both children and values:
        // without children the merged group already shows exactly its values, and without values
        // the group would be empty.
        if (reader->Children.Count() > 0 && reader->Values.Count() > 0)
            groups.push_back({TDetailGroupKind::Reader, "Metadata: " + Q(item.GetFileTypeName()), {}});
        std::vector<int> path;
        // An empty path stands for the top reader itself, which GroupReader returns when there are
        // no indices to follow.
        AddGroupsOfChildren(*reader, path, groups);
    }
    if (item.CsvValues) groups.push_back({TDetailGroupKind::Csv, "CSV", {}});
    // The File group is always offered.
    groups.push_back({TDetailGroupKind::File, Tr("lang.txtfile", "File"), {}});
    if (TExifToolUtil::CanRead(item)) groups.push_back({TDetailGroupKind::ExifTool, "Exiftool", {}});
    return groups;
}

const TMetaData* GroupReader(const TRenInfo& item, const TDetailGroup& group) {
    const TMetaData* reader = item.Reader.get();
    for (const int index : group.ReaderPath) {
        // An index that no longer fits the reader tree gives nullptr, and GroupRows then shows no
        // rows.
        if (!reader || index < 0 || static_cast<std::size_t>(index) >= reader->Children.Count()) return nullptr;
        reader = &reader->Children[static_cast<std::size_t>(index)];
    }
    return reader;
}

TDetailRows RowsOfLines(const std::vector<std::string>& lines) {
    TDetailRows rows;
    rows.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) {
        const QString text = Q(line);
        // Only the first '=' splits, so a value may contain '='; a line without one becomes a name
        // with an empty value.
        const qsizetype equals = text.indexOf('=');
        if (equals < 0)
            rows.push_back({text, QString()});
        else
            rows.push_back({text.left(equals), text.mid(equals + 1)});
    }
    return rows;
}

TDetailRows DictionaryRows(const TMetaDataDictionary& values) {
    TDetailRows rows = RowsOfLines(values.GetDisplayList());
    SortRows(rows);
    return rows;
}

TDetailRows MergedRows(const TMetaData& reader) {
    TDetailRows rows = RowsOfLines(reader.Values.GetDisplayList());
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < rows.size(); ++i)
        index.insert(rows[i].Name.toLower(), i);
    AddChildRows(reader, rows, index);
    SortRows(rows);
    return rows;
}

TDetailRows CsvRows(const TRenInfo& item) {
    TDetailRows rows;
    if (!item.CsvValues) return rows;
    int number = 0;
    for (const std::string& value : *item.CsvValues)
        rows.push_back({"Csv:" + QString::number(++number), Q(value)});
    return rows;
}

TDetailRows FileRows(TRenInfo& item, TRunContext& context) {
    TDetailRows rows;
    const TTagParams noParams;
    for (const TFileRowSource& source : kFileRows) {
        // The handlers are called with empty parameters and index 0.
        if (source.FilesOnly && !item.IsFile) continue;
        std::string value;
        try {
            value = (TagParser().*source.Handler)(noParams, 0, item, context);
        } catch (const std::exception&) {
            // A fact that cannot be had shows as an empty value, as it would in a name.
        }
        rows.push_back({source.Name, Q(value)});
    }
    SortRows(rows);
    return rows;
}

TDetailRows GroupRows(TRenInfo& item, const TDetailGroup& group, TRunContext& context) {
    switch (group.Kind) {
    case TDetailGroupKind::Metadata:
        return item.Reader ? MergedRows(*item.Reader) : TDetailRows{};
    case TDetailGroupKind::Reader:
        if (const TMetaData* reader = GroupReader(item, group)) return DictionaryRows(reader->Values);
        return {};
    case TDetailGroupKind::Csv:
        return CsvRows(item);
    case TDetailGroupKind::File:
        return FileRows(item, context);
    case TDetailGroupKind::ExifTool:
        return item.HasDetails() ? DictionaryRows(item.Details().ExifToolValues) : TDetailRows{};
    }
    return {};
}

TDetailRows FilterDetailRows(const TDetailRows& rows, const QString& filter) {
    // Rows are matched as "name=value", so a filter such as "make=canon" finds the row Make with
    // the value Canon.
    const QString wanted = filter.trimmed().toLower();
    // A blank filter keeps every row.
    if (wanted.isEmpty()) return rows;
    TDetailRows kept;
    for (const TDetailRow& row : rows)
        if ((row.Name + '=' + row.Value).toLower().contains(wanted)) kept.push_back(row);
    return kept;
}

QString NoRowsMessage(const TRenInfo& item) {
    const TConfig& config = Config();
    // Chooses the text for an empty view: the "turned off" message when analysis is switched off
    // for any of the item's kinds, else the plain "No data".
    if ((item.IsImage && config.ImageDontAnalyze) || (item.IsAudio && config.MusicDontAnalyze) ||
        (item.IsVideo && config.VideoDontAnalyze) || (item.IsDocument && config.DocumentDontAnalyze))
        return Tr("lang.txtmetadataturnedoff", "Metadata is turned off in Settings window for this file type");
    return Tr("lang.txtnodata", "No data");
}

bool IsDateValue(const QString& name, const QString& value) {
    const QString lower = name.toLower();
    // Only names containing "date" or "time", in any case, are candidates.
    if (!lower.contains("date") && !lower.contains("time")) return false;
    // The suggested format has a time of day: a date alone ("2024-05-01", "2024") keeps the plain tag.
    constexpr qsizetype kDateOnlyLength = 10;
    // "2024-05-01 10:20:30" has 19 characters and passes the length test; it then still has to
    // parse to a positive time.
    return value.trimmed().size() > kDateOnlyLength && ParseMetaDateTime(S(value)) > 0;
}

QString RowTagText(bool exifToolGroup, const TDetailRow& row) {
    // A row without a name gives no tag.
    if (row.Name.isEmpty()) return {};
    // ExifTool rows are always given their prefix; their values are not checked for dates.
    if (exifToolGroup) return "<ExifTool:" + row.Name + ">";
    if (IsDateValue(row.Name, row.Value)) return "<" + row.Name + ":yyyy-mm-dd_hh-nn-ss>";
    return "<" + row.Name + ">";
}

QString RowsTableText(const TDetailRows& rows) {
    QStringList lines;
    lines.reserve(rows.size());
    for (const TDetailRow& row : rows)
        lines << row.Name + '\t' + row.Value;
    // Each row becomes "name<TAB>value", with lines joined by line feeds and no line feed after
    // the last.
    return lines.join('\n');
}

} // namespace qorv
