// The editor frame of the Remove method. One frame serves every remove type: the chosen type decides which
// groups of controls show.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qorv {

class TBatchMethodRemove;
class TStepEdit;

class TMethodFrameRemove final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameRemove(TBatchMethod& method, QWidget* parent);

    QString GetSummary() const override;
    // Copies the method's settings into the controls.
    void LoadMethod();

private:
    const TBatchMethodRemove& Remove() const;
    void ControlChanged();
    void ApplyVisibility();

    QComboBox* cbRemoveType_ = nullptr;
    QWidget* pnlPosition_ = nullptr;
    TStepEdit* edtStartingAt_ = nullptr;
    TStepEdit* edtRemoveCount_ = nullptr;
    QCheckBox* chkBackwards_ = nullptr;
    QWidget* pnlPattern_ = nullptr;
    QLineEdit* edtPattern_ = nullptr;
    QWidget* pnlCharList_ = nullptr;
    QLineEdit* edtCharList_ = nullptr;
    QWidget* pnlPatternOptions_ = nullptr;
    QCheckBox* chkRegularExpressions_ = nullptr;
    QCheckBox* chkCaseSensitive_ = nullptr;
    QWidget* pnlCharExceptions_ = nullptr;
    QLineEdit* edtCharExceptions_ = nullptr;
    QWidget* pnlLocation_ = nullptr;
    QComboBox* cbLocation_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
    QLabel* pnlMsg_ = nullptr;
};

} // namespace qorv
