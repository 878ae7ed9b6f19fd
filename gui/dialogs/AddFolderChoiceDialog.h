// Asked when folders are dropped on the main window or handed to it: add the files in the folders (with
// subfolders, a mask and an expression filter) or the folders themselves.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace qorv {

struct TFolderAddChoice {
    bool AddFiles = true;
    bool IncludeSubfolders = true;
    QString Mask = "*.*";
    QString Regex;
    bool NotMatching = false;
    bool AddRootFolders = true;
    bool AddSubfolders = false;
};

class TfrmAddFolderChoice final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAddFolderChoice(QWidget* owner);
    ~TfrmAddFolderChoice() override;
    TFolderAddChoice Choice() const;

    void accept() override;

private:
    void UpdateEnabled();

    QRadioButton* addFiles_;
    QRadioButton* addFolders_;
    QCheckBox* includeSubfolders_;
    QLineEdit* mask_;
    QLineEdit* regex_;
    QCheckBox* notMatching_;
    QCheckBox* addRootFolders_;
    QCheckBox* addSubfolders_;
};

} // namespace qorv
