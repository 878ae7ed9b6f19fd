// The editor frame of the Renumber method, whose absolute or relative row shows by the chosen change type.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qorv {

class TBatchMethodRenumber;

class TMethodFrameRenumber final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameRenumber(TBatchMethod& method, QWidget* parent);

    QString GetSummary() const override;
    // Copies the method's settings into the controls.
    void LoadMethod();

private:
    const TBatchMethodRenumber& Renumber() const;
    void ControlChanged();
    void ApplyVisibility();

    QLineEdit* edtNumberPosition_ = nullptr;
    QComboBox* cbChangeTo_ = nullptr;
    QWidget* pnlAbsoluteNumber_ = nullptr;
    QLineEdit* edtNewNumber_ = nullptr;
    QLineEdit* edtSkip_ = nullptr;
    QWidget* pnlRelativeNumber_ = nullptr;
    QLineEdit* edtNumberDifference_ = nullptr;
    QCheckBox* chkNegative_ = nullptr;
    QComboBox* cbPadding_ = nullptr;
    QLabel* lblLength_ = nullptr;
    QLineEdit* edtLength_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

} // namespace qorv
