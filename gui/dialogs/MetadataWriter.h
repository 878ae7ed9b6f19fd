// The "Batch write metadata" dialog: one metadata field is written into every checked file of the list whose
// extension ExifTool writes. The user picks a field, edits a new value per file (plain text or a pattern with
// tags), sees the evaluated values in the status column 400 ms after the last edit, and starts the batch;
// the files are written one by one off the GUI thread, and Cancel stops between two files. The rows and the
// writing itself are gui/core/MetadataBatch.
#pragma once

#include "gui/core/MetadataBatch.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace qorv {

class TBatchList;
class TMetadataBatchModel;
class TRunContext;

class TMetaDataBatchForm final : public QDialog {
    Q_OBJECT

public:
    // The list's items that get rows and the run state that tags read stay the caller's and must outlive the
    // dialog. `tool` reaches ExifTool; none runs the ExifTool program.
    TMetaDataBatchForm(QWidget* owner, TBatchList& items, TRunContext& context,
                       std::shared_ptr<TMetadataTool> tool = {});
    ~TMetaDataBatchForm() override;

    // Creates the dialog, shows it modally and frees it.
    static void Show(QWidget* owner, TBatchList& items, TRunContext& context);

    // What choosing a field in the list does; an empty name chooses none.
    void ChooseField(const QString& field);
    // Restarts the 400 ms wait after which the preview is made.
    void NewValueChanged();
    // Makes the preview now.
    void UpdatePreview();
    // The current row's new value copied into every row, the rows above it or the rows below it.
    void CopyValueToAll();
    void CopyValueToAllAbove();
    void CopyValueToAllBelow();
    void ChangeCaseOfNewValues(TNewCaseType caseType);
    // Asks, then writes the batch (after the values are checked).
    void StartBatch();
    void CancelBatch();
    bool BatchRunning() const { return running_; }

    void reject() override;
    void done(int result) override;

    // ---- for tests and the screenshots
    TMetadataBatch& Batch() { return batch_; }
    TMetadataBatchModel* Model() const { return model_; }
    QTableView* Grid() const { return grid_; }
    QComboBox* FieldCombo() const { return fieldCombo_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CancelButton() const { return cancelBatch_; }
    QPushButton* CloseButton() const { return close_; }
    bool PreviewPending() const { return previewTimer_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadRows();
    void GridClicked(const QModelIndex& index);
    void EditWithTagPicker(int row);
    void CopyCurrentValue(int first, int last);
    void EndEditing();
    int CurrentRow() const;
    void WriteJobs(std::vector<TMetaWriteJob> jobs);
    void BatchFinished(const std::string& error);

    TBatchList& items_;
    TRunContext& context_;
    std::shared_ptr<TMetadataTool> tool_;
    TMetadataBatch batch_;
    TMetadataBatchModel* model_;
    bool shown_ = false;
    bool running_ = false;
    bool batchStarted_ = false;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    QTimer previewTimer_;

    QLabel* fieldLabel_;
    QComboBox* fieldCombo_;
    QPushButton* action_;
    QPushButton* close_;
    QPushButton* cancelBatch_;
    QPushButton* start_;
    QTableView* grid_;
    QMenu* rowActions_;
};

} // namespace qorv
