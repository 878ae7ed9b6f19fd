// The editor of a New Name method: the new name as a tag pattern, with the tag picker beneath the field so
// that a click puts a tag at the caret.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace qorv {

class TInsertTag;

class TMethodFrameNewName final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameNewName(TBatchMethod& method, QWidget* parent);

    QString GetSummary() const override;
    void RefreshColors() override;
    void LoadMethod();
    TInsertTag* Picker() const { return picker_; }

private:
    void ControlChanged();

    QLineEdit* edtNewName_ = nullptr;
    QToolButton* btnPatterns_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
    TInsertTag* picker_ = nullptr;
};

} // namespace qorv
