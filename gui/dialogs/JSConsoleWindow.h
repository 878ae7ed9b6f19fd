// The console with what the Script method's scripts logged in the last run.
#pragma once

#include "core/BatchList.h"

#include <QDialog>
#include <QTimer>

class QComboBox;
class QLabel;
class QLineEdit;
class QsciScintilla;
class QWidget;

namespace qorv {

class TStepEdit;

// What the scripts wrote to the console in the last run, for every item or for the items picked by number
// or path. A change of the match text or number shows 500 ms after the last key.
class TfrmJSConsole final : public QDialog {
    Q_OBJECT

public:
    // `items` (may be null, not owned) is the list the run worked on.
    TfrmJSConsole(TBatchList* items, QWidget* owner);

    // Shows what the filter picks now.
    void FilterChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void changeEvent(QEvent* event) override;

private:
    void MatchEdited();

    TBatchList* items_;
    QComboBox* cbFilter_ = nullptr;
    QLabel* lblMatch_ = nullptr;
    QLineEdit* edtMatch_ = nullptr;
    TStepEdit* udMatchNumber_ = nullptr;
    QLabel* lblDesc_ = nullptr;
    QsciScintilla* editor_ = nullptr;
    QTimer timerChange_;
};

} // namespace qorv
