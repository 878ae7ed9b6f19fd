/*
 * Prepares, writes and verifies one metadata field across the checked items. Load reads the items'
 * ExifTool values on the GUI thread, keeps the checked items whose extension ExifTool writes, and
 * offers the writable fields those items already have. ChooseField fills each row's old and new
 * value, and the edits and UpdatePreview work on those rows. PrepareBatch turns the rows into
 * self-contained jobs. StartMetadataWrites runs the jobs on a pool thread and posts each outcome
 * back to ApplyOutcome, then posts Finished. ApplyOutcome fills counts_, writtenRows_ and okRows_,
 * which ReloadWrittenItems consumes and clears, so it belongs after the batch has finished.
 */
#include "gui/core/MetadataBatch.h"

#include "core/ExifToolUtil.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/GuiText.h"
#include "gui/core/OffThreadWork.h"
#include "metadata/exiftool/ExifToolBatch.h"
#include "platform/ScratchFiles.h"
#include "platform/Unicode.h"
#include "tags/PreparedTags.h"

#include <algorithm>
#include <map>

namespace qorv {

namespace {

// A read of one file: ExifTool's start-up and the file.
constexpr std::int64_t kReadBackMs = 8000;

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Ties under the ASCII case-insensitive compare fall back to byte order, so "Title" and "title"
// still get a fixed order, as std::sort needs.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const int order = CompareTextAscii(a, b);
    return order != 0 ? order < 0 : a < b;
}

std::string NewValueText() {
    return S(Tr("lang.txtnewvalue", "New value")) + ": ";
}

std::string LineBreakText() {
    return S(Tr("lang.msg_error_valuelinebreak", "A value with a line break cannot be written"));
}

class TExifToolMetadataTool final : public TMetadataTool {
public:
    std::vector<std::string> WritableFields() override { return TExifToolUtil::GetWritableFields(); }
    bool IsWritableExtension(std::string_view extension) override {
        return TExifToolUtil::IsWritableExtension(extension);
    }
    void ReadValues(const std::vector<TRenInfo*>& items) override { TExifToolUtil().ReadMetadata(items); }

    TFieldWrite WriteField(const std::string& path, const std::string& field, const std::string& value) override {
        TExifToolUtil bridge;
        TFieldWrite write;
        write.Written = bridge.WriteField(path, field, value);
        // Read back without an item: the item belongs to the GUI thread.
        const std::string current = CurrentFolderPath();
        // With no current folder, "/" is passed as the base for the argument path.
        const std::string argument = ExifToolArgumentPath(path, current.empty() ? std::string("/") : current);
        std::vector<TExifToolFileResult> results = ReadExifToolValues(bridge.ExePath, {argument}, kReadBackMs);
        // When nothing is read back, ReadBack stays empty. ApplyOutcome compares it with the value
        // written, so writing an empty value then counts as OK.
        if (results.empty()) return write;
        const std::string key = AsciiLowerCase(field);
        // The first value under a name counts, as in the item's own dictionary.
        for (const auto& [name, text] : results.front().Values) {
            if (AsciiLowerCase(name) != key) continue;
            write.ReadBack = text;
            break;
        }
        return write;
    }
};

} // namespace

std::shared_ptr<TMetadataTool> MakeExifToolMetadataTool() {
    return std::make_shared<TExifToolMetadataTool>();
}

void TMetaDataItem::LoadValue(const std::string& field) {
    // Parsed as (field.empty() || !Item) ? "" : value, so a row without an item gets empty values
    // instead of being dereferenced.
    OldValue = field.empty() || !Item ? std::string() : Item->Details().ExifToolValues.GetValue(field);
    NewValue = OldValue;
}

void TMetadataBatch::Load(const std::vector<TRenInfo*>& items) {
    rows_.clear();
    fields_.clear();
    unsupportedExtensions_.clear();
    fieldName_.clear();
    // This runs after the clears, so if it throws, the batch is left with no rows and no fields.
    tool_.ReadValues(items);

    // Names are matched without regard to letter case and offered in ExifTool's spelling, which its writes take.
    std::map<std::string, std::string> writable;
    // The map is keyed by the lower-case name. emplace keeps the first spelling when two names
    // differ only in case.
    for (const std::string& field : tool_.WritableFields())
        writable.emplace(AsciiLowerCase(field), field);
    std::map<std::string, std::string> offered;
    std::vector<std::string> extensions;
    for (TRenInfo* item : items) {
        // Null and unchecked items get no row and do not appear among the unsupported extensions.
        if (!item || !item->Checked) continue;
        const std::string extension = item->LowerExtension();
        if (!tool_.IsWritableExtension(extension)) {
            extensions.push_back(extension);
            continue;
        }
        rows_.emplace_back().Item = item;
        for (const std::string& line : item->Details().ExifToolValues.GetDisplayList()) {
            // The name is the text before the first '=', or the whole line when there is none:
            // "Title=Sunset" looks up "title".
            const auto found = writable.find(AsciiLowerCase(line.substr(0, line.find('='))));
            // Keyed by lower-case name, so a field present in many items is offered once.
            if (found != writable.end()) offered.insert(*found);
        }
    }
    for (const auto& entry : offered)
        fields_.push_back(entry.second);
    // The map's order is plain byte order of the lower-case keys; the fields are sorted again here
    // by their ExifTool spelling.
    std::sort(fields_.begin(), fields_.end(), LessIgnoringCase);
    std::sort(extensions.begin(), extensions.end());
    // unique only removes neighbours, so it needs the sort just before it.
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    unsupportedExtensions_ = std::move(extensions);
}

void TMetadataBatch::ChooseField(const std::string& field) {
    fieldName_ = field;
    for (TMetaDataItem& row : rows_)
        row.LoadValue(field);
}

std::string TMetadataBatch::EvaluatedValue(int row) {
    TMetaDataItem& entry = rows_.at(static_cast<std::size_t>(row));
    // Text without '<' is returned as typed. Otherwise the parsed pattern is taken from the cache,
    // keyed by its text, so rows sharing a pattern parse it once.
    if (entry.NewValue.find('<') == std::string::npos) return entry.NewValue;
    const TPreparedTagsPtr pattern = PreparedTagsCache().GetOrAdd(entry.NewValue);
    return pattern->Evaluate(*entry.Item, row, context_);
}

void TMetadataBatch::UpdatePreview() {
    for (int i = 0; i < RowCount(); ++i) {
        const std::string value = EvaluatedValue(i);
        TMetaDataItem& row = rows_[static_cast<std::size_t>(i)];
        // The order of checks matters. A line break is reported first. The unchanged test compares
        // the evaluated value, so with old "" and new "" the row reads "No change", not "Blank".
        if (HasLineBreak(value))
            row.SetStatusError(LineBreakText());
        else if (value == row.OldValue)
            row.SetStatusUnchanged(NewValueText() + "[" + S(Tr("lang.txtnochange", "No change")) + "]");
        else if (value.empty())
            row.SetStatusWarning(NewValueText() + "[" + S(Tr("lang.txtblank", "Blank")) + "]");
        else
            row.SetStatus(NewValueText() + value);
    }
}

void TMetadataBatch::CopyValueToRows(int from, int first, int last) {
    // An invalid source row does nothing. The target range is clamped to 0..RowCount()-1, and
    // first > last copies nothing.
    if (from < 0 || from >= RowCount()) return;
    const std::string value = rows_[static_cast<std::size_t>(from)].NewValue;
    for (int i = std::max(first, 0); i <= last && i < RowCount(); ++i)
        rows_[static_cast<std::size_t>(i)].NewValue = value;
}

void TMetadataBatch::ChangeCaseOfNewValues(TNewCaseType caseType) {
    for (TMetaDataItem& row : rows_)
        row.NewValue = ChangeCase(row.NewValue, caseType);
}

std::vector<TMetaWriteJob> TMetadataBatch::PrepareBatch() {
    counts_ = {};
    writtenRows_.clear();
    okRows_.clear();
    std::vector<TMetaWriteJob> jobs;
    jobs.reserve(rows_.size());
    for (int i = 0; i < RowCount(); ++i) {
        const TMetaDataItem& row = rows_[static_cast<std::size_t>(i)];
        // Unchanged compares the typed text, not the evaluated one. A pattern row is therefore
        // always written unless its text equals the old value.
        TMetaWriteJob job{i, row.NewValue == row.OldValue, row.Item->FullPath, {}};
        if (!job.Unchanged) job.Value = EvaluatedValue(i);
        // Throws partway through; the jobs built so far are discarded, but the counts have already
        // been reset.
        if (HasLineBreak(job.Value))
            throw ELineBreakValue(LineBreakText() + ":\n" + row.Item->Name + row.Item->Extension);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

void TMetadataBatch::ApplyOutcome(const TMetaWriteJob& job, const TFieldWrite& write) {
    TMetaDataItem& row = rows_.at(static_cast<std::size_t>(job.Row));
    ++counts_.Processed;
    // An unchanged job is counted, but its row joins neither writtenRows_ nor okRows_, so it is
    // not reloaded.
    if (job.Unchanged) {
        row.StatusText = S(Tr("lang.txtnochange", "No change"));
        ++counts_.Unchanged;
        return;
    }
    writtenRows_.push_back(job.Row);
    // OK only when the value read back equals the evaluated value exactly. Otherwise, Written
    // picks between "not verified" and "failed". Either way the row is in writtenRows_.
    if (write.ReadBack == job.Value) {
        row.SetStatusOk(S(Tr("lang.txtok", "OK")));
        ++counts_.Ok;
        okRows_.push_back(job.Row);
        return;
    }
    row.SetStatusError(write.Written ? S(Tr("lang.txtfieldwritenotverified", "Could not verify field write"))
                                     : S(Tr("lang.txtfieldwritefailed", "Field write failed")));
    ++counts_.Errors;
}

void TMetadataBatch::ReloadWrittenItems() {
    std::vector<TRenInfo*> written;
    for (const int row : writtenRows_) {
        TRenInfo* item = rows_[static_cast<std::size_t>(row)].Item;
        // Clearing the loaded flag and values makes the item count as not read yet, so the
        // ReadValues below reads it again.
        TRenInfoDetails& details = item->EditDetails();
        details.ExifToolLoaded = false;
        details.ExifToolValues.Clear();
        written.push_back(item);
    }
    // Loading the metadata of a format only ExifTool reads refills its unread siblings' values on the way;
    // the values of the others are read together afterwards.
    for (const int row : okRows_) {
        TRenInfo* item = rows_[static_cast<std::size_t>(row)].Item;
        // Only rows whose write was verified reload their metadata and file facts.
        item->ReloadMetadata();
        item->LoadInfo(context_);
    }
    // The row lists below are cleared even when the read fails.
    try {
        tool_.ReadValues(written);
    } catch (const std::exception&) {
        // The files were written; their values are read again when a tag next asks for them.
    }
    writtenRows_.clear();
    okRows_.clear();
}

std::string TMetadataBatch::SummaryText() const {
    // The four %d markers are filled in order: processed, OK, unchanged, errors.
    return S(FillMarkers(Tr("lang.msg_info_batchwritemetadatacompleted",
                            "Batch write completed.\n\n%d items processed.\n%d OK.\n%d not changed.\n%d errors."),
                         {QString::number(counts_.Processed), QString::number(counts_.Ok),
                          QString::number(counts_.Unchanged), QString::number(counts_.Errors)}));
}

void StartMetadataWrites(std::vector<TMetaWriteJob> jobs, std::string field, std::shared_ptr<TMetadataTool> tool,
                         std::shared_ptr<std::atomic<bool>> cancel, const QPointer<QObject>& receiver,
                         TMetaWriteReports reports) {
    RunOffGuiThread([jobs = std::move(jobs), field = std::move(field), tool = std::move(tool),
                     cancel = std::move(cancel), receiver, reports = std::move(reports)] {
        std::string error;
        for (const TMetaWriteJob& job : jobs) {
            // A cancel skips the remaining jobs; Finished is still posted, with an empty error.
            if (cancel->load()) break;
            TFieldWrite write;
            // Unchanged jobs are reported with a default TFieldWrite, so ApplyOutcome still counts
            // them.
            if (!job.Unchanged) {
                try {
                    write = tool->WriteField(job.Path, field, job.Value);
                } catch (const std::exception& failure) {
                    error = failure.what();
                    break;
                }
            }
            // The job and its outcome are captured by value; the pool thread keeps no reference
            // once it is posted.
            PostToGuiThread(receiver, [written = reports.Written, job, write] { written(job, write); });
        }
        PostToGuiThread(receiver, [finished = reports.Finished, error] { finished(error); });
    });
}

} // namespace qorv
