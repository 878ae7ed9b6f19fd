// The editor frame of the Remove pattern method: texts or an expression removed from the name.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qorv {

class TBatchMethodRemovePattern;

class TMethodFrameRemovePattern final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameRemovePattern(TBatchMethod& method, QWidget* parent);
    QString GetSummary() const override;
    void LoadMethod();

private:
    void ControlChanged();

    TBatchMethodRemovePattern& method_;
    QLineEdit* edtPattern_ = nullptr;
    QCheckBox* chkRegularExpressions_ = nullptr;
    QCheckBox* chkCaseSensitive_ = nullptr;
    QLabel* lblDescription_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

} // namespace qorv
