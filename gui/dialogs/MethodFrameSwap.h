// The editor frame of the Swap method: the texts on either side of a separator exchanged.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QComboBox;
class QLineEdit;

namespace qorv {

class TBatchMethodSwap;

class TMethodFrameSwap final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameSwap(TBatchMethod& method, QWidget* parent);
    QString GetSummary() const override;
    void LoadMethod();

private:
    void ControlChanged();

    TBatchMethodSwap& method_;
    QLineEdit* edtSwap_ = nullptr;
    QComboBox* cbOccurrence_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

} // namespace qorv
