// The editor frame of the Move method: a stretch of the name moved from one position to another.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;

namespace qorv {

class TBatchMethodMove;
class TStepEdit;

class TMethodFrameMove final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameMove(TBatchMethod& method, QWidget* parent);
    QString GetSummary() const override;
    void LoadMethod();

private:
    void ControlChanged();
    void ApplyEnabling();

    TBatchMethodMove& method_;
    TStepEdit* edtMoveFrom_ = nullptr;
    QCheckBox* chkRegularExpressions_ = nullptr;
    TStepEdit* edtMoveCount_ = nullptr;
    TStepEdit* edtMoveTo_ = nullptr;
    QCheckBox* chkBackwards_ = nullptr;
    QCheckBox* chkRelative_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

} // namespace qorv
