// The metadata batch writer without its widgets: which items get a row and which fields they offer, the
// values loaded for the chosen field, the preview of the evaluated values, the edits that copy or re-case the
// new values, and the writing itself, file by file on a pool thread, with the outcome of each write. ExifTool
// is reached through TMetadataTool, so that tests put a fake in its place.
#pragma once

#include "core/CaseRoutines.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace qorv {

class TRenInfo;
class TRunContext;

// How a row's status reads; the widget layer maps it to the theme's colours.
enum class TMetaStatusTone { Default, Warning, Unchanged, Error, Ok };

// One row of the writer: an item, the field's value it had and the value to write.
struct TMetaDataItem {
    TRenInfo* Item = nullptr; // not owned
    std::string OldValue;
    std::string NewValue; // as edited; may hold tags
    std::string StatusText;
    TMetaStatusTone StatusTone = TMetaStatusTone::Default;

    void SetStatus(std::string text) { SetStatusIn(std::move(text), TMetaStatusTone::Default); }
    void SetStatusWarning(std::string text) { SetStatusIn(std::move(text), TMetaStatusTone::Warning); }
    void SetStatusUnchanged(std::string text) { SetStatusIn(std::move(text), TMetaStatusTone::Unchanged); }
    void SetStatusError(std::string text) { SetStatusIn(std::move(text), TMetaStatusTone::Error); }
    void SetStatusOk(std::string text) { SetStatusIn(std::move(text), TMetaStatusTone::Ok); }
    // OldValue and NewValue := the item's ExifTool value of the field (empty when it has none, or when no
    // field is given).
    void LoadValue(const std::string& field);

private:
    void SetStatusIn(std::string text, TMetaStatusTone tone) {
        StatusText = std::move(text);
        StatusTone = tone;
    }
};

// What one write did.
struct TFieldWrite {
    bool Written = false; // ExifTool ran and reported no failure
    std::string ReadBack; // the field's value read from the file afterwards
};

// What the writer asks of ExifTool.
class TMetadataTool {
public:
    virtual ~TMetadataTool() = default;
    // ExifTool's writable tag names.
    virtual std::vector<std::string> WritableFields() = 0;
    virtual bool IsWritableExtension(std::string_view extension) = 0;
    // Reads the ExifTool values of the items not read yet, in one run (GUI thread). Raises EExifToolError when
    // the program is missing.
    virtual void ReadValues(const std::vector<TRenInfo*>& items) = 0;
    // Writes one field of one file and reads the field back. Runs on a pool thread, so it touches no item and
    // no state of the GUI thread. Raises EExifToolError when the program is missing.
    virtual TFieldWrite WriteField(const std::string& path, const std::string& field, const std::string& value) = 0;
};

// The tool that runs the ExifTool program.
std::shared_ptr<TMetadataTool> MakeExifToolMetadataTool();

// ExifTool takes a value as one line: a value holding a line break is refused before anything is written.
class ELineBreakValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row of a batch as the writing thread gets it: copies only, no item.
struct TMetaWriteJob {
    int Row = 0;
    bool Unchanged = false; // the new value is the old one: nothing is written
    std::string Path;
    std::string Value; // evaluated
};

struct TMetaBatchCounts {
    int Processed = 0, Ok = 0, Unchanged = 0, Errors = 0;
};

class TMetadataBatch {
public:
    // Both borrowed. `context` is the run state that tags in the new values read.
    TMetadataBatch(TMetadataTool& tool, TRunContext& context) : tool_(tool), context_(context) {}

    // Reads the items' ExifTool values, makes a row for every checked item whose extension ExifTool writes and
    // offers the writable fields those rows have. Raises what TMetadataTool::ReadValues raises.
    void Load(const std::vector<TRenInfo*>& items);
    // The fields offered, in ExifTool's spelling, sorted without regard to letter case.
    const std::vector<std::string>& Fields() const { return fields_; }
    // The lower-case extensions of the checked items that got no row, sorted, each once.
    const std::vector<std::string>& UnsupportedExtensions() const { return unsupportedExtensions_; }

    std::vector<TMetaDataItem>& Rows() { return rows_; }
    const std::vector<TMetaDataItem>& Rows() const { return rows_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }

    // Loads every row's value of the field (an empty name clears them), discarding the edits.
    void ChooseField(const std::string& field);
    const std::string& FieldName() const { return fieldName_; }

    // NewValue of a row, its tags evaluated for the row's item when it holds "<". Raises EInvalidTagsException
    // for a pattern that cannot be parsed.
    std::string EvaluatedValue(int row);
    // Every row's status from its evaluated value.
    void UpdatePreview();

    // NewValue of row `from` copied into rows first to last (clamped to the rows).
    void CopyValueToRows(int from, int first, int last);
    void ChangeCaseOfNewValues(TNewCaseType caseType);

    // The batch's jobs in row order, with the values evaluated; the counts start again. Raises ELineBreakValue
    // when a value to write holds a line break, EInvalidTagsException for a pattern that cannot be parsed.
    std::vector<TMetaWriteJob> PrepareBatch();
    // Counts one processed job and gives its row the outcome.
    void ApplyOutcome(const TMetaWriteJob& job, const TFieldWrite& write);
    // After the batch, on the GUI thread: every written item's ExifTool values are read again, and the items
    // written as asked load their metadata and file facts again, so that the grid and the tags see them.
    void ReloadWrittenItems();
    const TMetaBatchCounts& Counts() const { return counts_; }
    // The summary of the counts for the information box.
    std::string SummaryText() const;

private:
    TMetadataTool& tool_;
    TRunContext& context_;
    std::vector<TMetaDataItem> rows_;
    std::vector<std::string> fields_;
    std::vector<std::string> unsupportedExtensions_;
    std::string fieldName_;
    TMetaBatchCounts counts_;
    std::vector<int> writtenRows_;
    std::vector<int> okRows_;
};

// What the writing thread reports, each on the GUI thread while the receiver lives.
struct TMetaWriteReports {
    std::function<void(const TMetaWriteJob& job, const TFieldWrite& write)> Written;
    // The end of the batch: all jobs done, cancelled, or stopped by an error (its message, else empty).
    std::function<void(const std::string& error)> Finished;
};

// Writes the jobs in order on a pool thread, one ExifTool write per changed row. `cancel` is looked at before
// every job, so that a cancel takes effect between two files.
void StartMetadataWrites(std::vector<TMetaWriteJob> jobs, std::string field, std::shared_ptr<TMetadataTool> tool,
                         std::shared_ptr<std::atomic<bool>> cancel, const QPointer<QObject>& receiver,
                         TMetaWriteReports reports);

} // namespace qorv
