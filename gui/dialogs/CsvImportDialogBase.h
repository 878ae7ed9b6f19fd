// What the two CSV import dialogs share: the file, its encoding, the separator and the header box, the file's
// lines, the two debounces (a new file or encoding reads the file again, any other change only parses the
// lines already read), Import and Cancel, F1 help and the window's geometry.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qorv {

class TCsvImportDialogBase : public QDialog {
    Q_OBJECT

public:
    // Texts of the encoding list, in the order of their indexes.
    static QStringList EncodingNames();

    // For tests and the opener: the controls by their roles.
    QLineEdit* FileNameEdit() const { return fileName_; }
    QLineEdit* SeparatorEdit() const { return separator_; }
    QComboBox* EncodingCombo() const { return encoding_; }
    QCheckBox* HeaderBox() const { return header_; }
    bool ImportEnabled() const;
    const QTimer& LoadTimer() const { return loadTimer_; }
    const QTimer& ParseTimer() const { return parseTimer_; }
    // Reads the file again and parses it, as the load debounce does when it fires.
    void LoadFile();
    // Parses the lines already read, as the parse debounce does when it fires.
    void ParseFile();

    // Closing, with Import or Cancel, keeps the window's geometry.
    void done(int result) override;

protected:
    // `name`: the window's object name, under which its geometry is kept; `helpKeyword`: its user-guide topic.
    TCsvImportDialogBase(QWidget* owner, const QString& name, const QString& helpKeyword,
                         const QString& separatorCaption);
    // Stores the shared settings and saves them.
    ~TCsvImportDialogBase() override;

    // The form the controls stand in: the file and the separator first, the subclass's rows after them.
    QFormLayout* Form() const { return form_; }
    // Adds the encoding and header rows, then `list` and the buttons; called once by the subclass's constructor.
    void FinishLayout(QWidget* list, QWidget* note = nullptr);
    void RestartParse();
    void SetImportEnabled(bool enabled);
    QChar Separator() const;
    const QStringList& Lines() const { return lines_; }
    virtual void Parse() = 0;

    void keyPressEvent(QKeyEvent* event) override;

private:
    void ChooseFile();

    QString name_;
    QStringList lines_;
    QTimer loadTimer_;
    QTimer parseTimer_;
    QVBoxLayout* layout_;
    QFormLayout* form_;
    QLineEdit* fileName_;
    QLineEdit* separator_;
    QComboBox* encoding_;
    QCheckBox* header_;
    QPushButton* import_;
};

} // namespace qorv
