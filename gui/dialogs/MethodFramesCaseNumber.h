// The editor frames of the New Case and Renumber methods, whose rows show by the chosen mode: New Case's
// pattern or position row by its location, Renumber's absolute or relative row by its change type.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qorv {

class TBatchMethodNewCase;
class TBatchMethodRenumber;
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
