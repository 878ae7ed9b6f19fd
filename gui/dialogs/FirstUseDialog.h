// The first-use dialog: a pointer to the getting-started page of the user guide and the terms of use, which
// must be accepted before OK can be pressed.
#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace qorv {

class TfrmFirstUse final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmFirstUse(QWidget* owner);
    ~TfrmFirstUse() override;

    QCheckBox* AcceptBox() const { return chkAcceptLicense_; }
    QPushButton* OkButton() const { return btnOK_; }
    QPlainTextEdit* LicenseText() const { return edtLicense_; }

private:
    QPlainTextEdit* edtLicense_ = nullptr;
    QCheckBox* chkAcceptLicense_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};

} // namespace qorv
