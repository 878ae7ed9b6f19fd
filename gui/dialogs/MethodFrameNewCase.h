// The editor frame of the New Case method, whose pattern or position row shows by the chosen location.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qorv {

class TBatchMethodNewCase;
class TStepEdit;

class TMethodFrameNewCase final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameNewCase(TBatchMethod& method, QWidget* parent);

    QString GetSummary() const override;
    // Copies the method's settings into the controls.
    void LoadMethod();

private:
    const TBatchMethodNewCase& NewCase() const;
    void ControlChanged();
    void ApplyVisibility();

    QComboBox* cbNewCase_ = nullptr;
    QComboBox* cbLocation_ = nullptr;
    QWidget* pnlPattern_ = nullptr;
    QLineEdit* edtPattern_ = nullptr;
    QCheckBox* chkRegularExpressions_ = nullptr;
    QWidget* pnlPosition_ = nullptr;
    TStepEdit* edtPosition_ = nullptr;
    TStepEdit* edtCount_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

} // namespace qorv
