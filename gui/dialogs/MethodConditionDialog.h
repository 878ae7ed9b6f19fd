// The "Condition" dialog of a method: which items the method skips, by matching one field of each item against
// a pattern. The condition is written only when the dialog is closed with OK.
#pragma once

#include "methods/BatchMethod.h"

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qorv {

class TMethodConditionDialog final : public QDialog {
    Q_OBJECT

public:
    // The dialog filled from `condition`; it changes nothing until Store.
    TMethodConditionDialog(const TBatchMethodCondition& condition, QWidget* owner);

    // Writes the dialog's choices into `condition`, Active last so that the matcher is compiled once with
    // every other setting in place.
    void Store(TBatchMethodCondition& condition) const;

    // Shows the dialog for `method`'s condition; on OK stores it. True when closed with OK.
    static bool EditCondition(TBatchMethod& method, QWidget* owner);
    // Pressed, with a bold caption, while the method's condition is active.
    static void UpdateConditionButton(QAbstractButton* button, const TBatchMethod& method);

protected:
    void done(int result) override;
    // F1 opens the user's guide for the focused control.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ActiveChanged();

    QCheckBox* active_ = nullptr;
    QLabel* fieldLabel_ = nullptr;
    QComboBox* field_ = nullptr;
    QComboBox* match_ = nullptr;
    QLabel* patternLabel_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    QCheckBox* notMatching_ = nullptr;
};

} // namespace qorv
