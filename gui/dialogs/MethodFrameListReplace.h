// The editor of the List replace method: a two-column table of search texts and their replacements, written
// back a moment after the last cell edit so that typing does not start a test run per keystroke.
#pragma once

#include "gui/dialogs/MethodFrame.h"
#include "methods/ListReplace.h"

#include <QTableWidget>
#include <QTimer>

class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;

namespace qorv {

class TFindRow;

// The pairs grid: Down on a filled last row adds a row below it.
class TReplaceValuesGrid final : public QTableWidget {
    Q_OBJECT

public:
    explicit TReplaceValuesGrid(QWidget* parent);
    // The cell's text; empty for a cell that was never filled.
    QString CellText(int row, int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TMethodFrameListReplace final : public TMethodFrame {
    Q_OBJECT

public:
    // How long the grid waits after the last change before writing the pairs into the method.
    static constexpr int kValuesDelayMs = 300;

    enum class TMove { Top, Up, Down, Bottom };

    TMethodFrameListReplace(TBatchMethod& method, QWidget* parent);

    QString GetSummary() const override { return {}; }

    // Copies the method into the controls.
    void LoadMethod();
    // The copy in the larger window has no window button of its own but can move rows and search.
    void SetShownInWindow(bool value);
    bool ShownInWindow() const { return shownInWindow_; }
    TReplaceValuesGrid* Grid() const { return grid_; }

    // The commands behind the buttons and the grid's menu.
    void AddRow();
    void RemoveRow();
    void ClearRows();
    void MoveRow(TMove move);
    // Looks for `text` in the cells after the current one, row by row, without starting over at the top.
    void FindNext(const QString& text);
    void ShowInWindow();

private:
    TBatchMethodListReplace& ListReplaceMethod() const;
    void ControlChanged();
    void GridChanged();
    void ShowGridMenu(const QPoint& position);

    QCheckBox* chkRegularExpressions_ = nullptr;
    QCheckBox* chkCaseSensitive_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnRemove_ = nullptr;
    QToolButton* btnWindow_ = nullptr;
    QWidget* pnlMoveControls_ = nullptr;
    TReplaceValuesGrid* grid_ = nullptr;
    TFindRow* pnlFind_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
    QAction* mniRemoveRow_ = nullptr;
    QAction* mniClear_ = nullptr;
    QAction* mniFind_ = nullptr;
    QTimer valuesTimer_;
    bool shownInWindow_ = false;
};

} // namespace qorv
