// The editor of the List method: one new name per line, loaded from or saved to a text file, or filled from
// the items in the main window's list.
#pragma once

#include "gui/dialogs/MethodFrame.h"
#include "methods/List.h"

#include <QStringList>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QsciScintilla;

namespace qorv {

class TFindRow;

class TMethodFrameList final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameList(TBatchMethod& method, QWidget* parent);

    QString GetSummary() const override { return {}; }
    // Shows the pair-renaming advice while pair renaming is on.
    void UpdateHints() override;

    // Copies the method into the controls.
    void LoadMethod();
    // The copy in the larger window has no window button of its own but can search.
    void SetShownInWindow(bool value);
    bool ShownInWindow() const { return shownInWindow_; }

    // The editor's lines as the method takes them.
    QStringList Lines() const;

    // The commands behind the buttons.
    void LoadList();
    void SaveList();
    void PopulateList();
    void ShowInWindow();
    void FindNext(const QString& text);

private:
    TBatchMethodList& ListMethod() const;
    void ControlChanged();
    void SetLinesQuietly(const QStringList& lines);
    void FitLineNumbers();
    void ShowEditorMenu(const QPoint& position);

    QPushButton* btnLoad_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnPopulate_ = nullptr;
    QToolButton* btnWindow_ = nullptr;
    TFindRow* pnlFind_ = nullptr;
    QsciScintilla* newNames_ = nullptr;
    QAction* mniFind_ = nullptr;
    QLabel* pnlMsg_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
    bool shownInWindow_ = false;
};

} // namespace qorv
