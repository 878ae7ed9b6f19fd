// The "Add Folder" dialog: a folder tree with a file mask, "Include subfolders" and an expression filter. In a
// reduced form (no mask, filter or subfolder option) it is also the program's folder browser.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
class QWidget;

namespace qorv {

class TAddDir final : public QDialog {
    Q_OBJECT

public:
    explicit TAddDir(QWidget* owner);

    void SetMultiSelect(bool on);
    void SetMaskVisible(bool visible);
    void SetFilterVisible(bool visible);
    void SetSubfoldersVisible(bool visible);
    void SetNewFolderVisible(bool visible);
    // Appends the path of each selected existing folder, in selection order, that `list` does not hold yet.
    void GetSelectedFolders(QStringList& list) const;
    // The tree's current folder; empty when none.
    QString CurrentFolder() const;
    // Makes `path` the tree's current (and selected) folder when it exists.
    void ShowFolder(const QString& path);
    // Adds the folder `path` to the selection (multi-selection), as a Ctrl+click does.
    void SelectAlso(const QString& path);
    bool IncludeSubfolders() const;
    QString Mask() const;
    QString Regex() const;
    bool NotMatching() const;
    void NewFolderCommand();

    // The folder browser: the chosen folder, or an empty text after Cancel. It opens at `initialFolder` when
    // that exists, else where the dialog was last left.
    static QString SelectFolder(const QString& initialFolder, QWidget* owner, bool withNewFolder = true);
    // The picker of several folders, titled `title`: the selected existing folders in selection order, an empty
    // list after OK with none selected, nothing after Cancel. It opens at `initialFolder` when that exists, else
    // where the dialog was last left.
    static std::optional<QStringList> SelectFolders(const QString& title, const QString& initialFolder, QWidget* owner);

    // After OK and after Cancel the choices are kept for the next time.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // F1 opens the user-guide page of the control with the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateButtons();
    void UpdateNotMatching();
    void CurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    // Shows the folder last shown, or the nearest existing folder above it when it is gone.
    void ReturnToShownFolder();

    QTreeView* tree_;
    QFileSystemModel* model_ = nullptr;
    QWidget* bottom_;
    QLabel* maskLabel_;
    QLineEdit* mask_;
    QCheckBox* includeSubfolders_;
    QLabel* regexLabel_;
    QLineEdit* regex_;
    QCheckBox* notMatching_;
    QPushButton* newFolder_;
    QPushButton* ok_;
    QPushButton* cancel_;
    // The tree's current folder as the user last chose it.
    QString shownFolder_;
};

} // namespace qorv
