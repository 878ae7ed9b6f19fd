// The editor frame of the Timestamp method: which of the three time stamps change (check boxes instead of the
// apply-to list of the other frames) and where their new value comes from. The method ignores conditions, so
// the frame offers none.
#pragma once

#include "gui/dialogs/MethodFrame.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qorv {

class TBatchMethodTimestamp;

class TMethodFrameTimestamp final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameTimestamp(TBatchMethod& method, QWidget* parent);

    QString GetSummary() const override;
    // Copies the method's settings into the controls.
    void LoadMethod();
    // Refills the metadata field list with the known date and time keys, keeping the typed text. Runs each time
    // the list drops down, since keys become known as files are read.
    void FillMetadataFields();

private:
    const TBatchMethodTimestamp& Timestamp() const;
    void ControlChanged();
    void ApplyVisibility();

    QCheckBox* chkApplyToCreated_ = nullptr;
    QCheckBox* chkApplyToModified_ = nullptr;
    QCheckBox* chkApplyToAccessed_ = nullptr;
    QComboBox* cbSetTo_ = nullptr;
    QWidget* pnlDateTimeParts_ = nullptr;
    // Day, month, year, hour, minute, second.
    std::array<QLineEdit*, 6> dateParts_{};
    QWidget* pnlPattern_ = nullptr;
    QLineEdit* edtPattern_ = nullptr;
    QWidget* pnlMetadata_ = nullptr;
    QComboBox* cbMetadataField_ = nullptr;
};

} // namespace qorv
