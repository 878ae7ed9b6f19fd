// Editor frames of the Add, Move and Swap methods: insert a text at a position, move a stretch of the name,
// exchange the texts around a separator.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qorv {

// Forward declarations are enough, because this header holds these types only by reference or
// pointer.
class TBatchMethodAdd;
class TBatchMethodMove;
class TBatchMethodSwap;
class TStepEdit;

class TMethodFrameAdd final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameAdd(TBatchMethod& method, QWidget* parent);
    QString GetSummary() const override;
    void LoadMethod();

private:
    void ControlChanged();

    // This reference is bound in the constructor by a dynamic_cast to a reference, which throws
    // std::bad_cast when the method is of another type.
    TBatchMethodAdd& method_;
    QLineEdit* edtAdd_ = nullptr;
    QCheckBox* chkRegularExpressions_ = nullptr;
    // The index is a step edit whose value is kept as text, so it may hold a tag.
    TStepEdit* edtIndex_ = nullptr;
    QCheckBox* chkBackwards_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

class TMethodFrameMove final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameMove(TBatchMethod& method, QWidget* parent);
    QString GetSummary() const override;
    void LoadMethod();

private:
    void ControlChanged();
    // Disables the backwards and relative boxes while regular expressions are on; it runs after
    // each load and each change.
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
    // The list position is the method's 1-based occurrence minus one.
    QComboBox* cbOccurrence_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

} // namespace qorv
