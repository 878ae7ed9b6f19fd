// The editor frame of the Trim method: characters trimmed from the start or end of the name.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qorv {

class TBatchMethodTrim;

class TMethodFrameTrim final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameTrim(TBatchMethod& method, QWidget* parent);
    // Trim has no summary: its character set says little in a title.
    QString GetSummary() const override { return {}; }
    void LoadMethod();

private:
    void ControlChanged();

    TBatchMethodTrim& method_;
    QLineEdit* edtTrim_ = nullptr;
    QCheckBox* chkCaseSensitive_ = nullptr;
    QComboBox* cbLocation_ = nullptr;
    QCheckBox* chkInverseMatch_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

} // namespace qorv
