// The editor frame of the Replace method: texts or an expression replaced in the name.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qorv {

class TBatchMethodReplace;

class TMethodFrameReplace final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameReplace(TBatchMethod& method, QWidget* parent);
    QString GetSummary() const override;
    void LoadMethod();

private:
    void ControlChanged();

    TBatchMethodReplace& method_;
    QLineEdit* edtReplace_ = nullptr;
    QCheckBox* chkRegularExpressions_ = nullptr;
    QLineEdit* edtReplaceWith_ = nullptr;
    QCheckBox* chkCaseSensitive_ = nullptr;
    QComboBox* cbOccurrence_ = nullptr;
    QLabel* lblDescription_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

} // namespace qorv
