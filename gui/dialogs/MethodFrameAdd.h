// The editor frame of the Add method: a text inserted at a position of the name, or where an expression matches.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qorv {

class TBatchMethodAdd;
class TStepEdit;

class TMethodFrameAdd final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameAdd(TBatchMethod& method, QWidget* parent);
    QString GetSummary() const override;
    void LoadMethod();

private:
    void ControlChanged();

    TBatchMethodAdd& method_;
    QLineEdit* edtAdd_ = nullptr;
    QCheckBox* chkRegularExpressions_ = nullptr;
    TStepEdit* edtIndex_ = nullptr;
    QCheckBox* chkBackwards_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

} // namespace qorv
