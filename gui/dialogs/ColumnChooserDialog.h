// The "Columns" dialog: which columns the item grid shows, in which order and how wide, for the grid's column
// list of one mode. The dialog works on its own copies; only Execute's OK writes the list.
#pragma once

#include "core/Columns.h"
#include "gui/core/ColumnChooser.h"

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qorv {

class TColumnChooserDialog final : public QDialog {
    Q_OBJECT

public:
    // `metadataKeys` are the tag columns offered in file mode.
    TColumnChooserDialog(QWidget* owner, const TColumnList& columns, bool fileMode,
                         const std::vector<std::string>& metadataKeys);
    ~TColumnChooserDialog() override;

    // Shows the dialog modally, offering the metadata key names the program has met so far; OK replaces the
    // contents of `columns` (the list object stays, so whoever points at it keeps a valid list) and answers
    // true.
    static bool Execute(QWidget* owner, TColumnList& columns, bool fileMode);

    // The columns as chosen so far.
    TColumnList Result() const { return model_.Result(); }
    void done(int result) override;

    // For tests: the two lists, the width box and the buttons by their object names ("btnTop").
    QListWidget* AvailableList() const { return available_; }
    QListWidget* SelectedList() const { return selected_; }
    QLineEdit* WidthEdit() const { return width_; }
    QPushButton* Button(const QString& name) const;
    const TColumnChooserModel& Model() const { return model_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static std::vector<int> SelectedRows(const QListWidget* list);
    // Refills both lists from the model and selects `rows` of the shown list.
    void ShowModel(const std::vector<int>& selectedRows = {});
    void AddSelected();
    void RemoveSelected();
    void MoveSelected(QPushButton* button);
    void SelectionChanged();
    void UpdateButtons();
    void WidthTyped(const QString& text);

    TColumnChooserModel model_;
    QListWidget* available_;
    QListWidget* selected_;
    QLineEdit* width_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* top_;
    QPushButton* bottom_;
};

} // namespace qorv
