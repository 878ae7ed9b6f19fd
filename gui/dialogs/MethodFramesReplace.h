// Editor frames of the text-matching methods Replace, Remove pattern and Trim.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qorv {

class TBatchMethodRemovePattern;
class TBatchMethodReplace;
class TBatchMethodTrim;

// Edits a Replace method; the constructor keeps a typed reference to it beside the base class's
// method.
class TMethodFrameReplace final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameReplace(TBatchMethod& method, QWidget* parent);
    QString GetSummary() const override;
    void LoadMethod();

private:
    void ControlChanged();

    // Bound with a dynamic_cast of a reference, so constructing the frame with a method of another
    // kind throws std::bad_cast.
    TBatchMethodReplace& method_;
    QLineEdit* edtReplace_ = nullptr;
    QCheckBox* chkRegularExpressions_ = nullptr;
    QLineEdit* edtReplaceWith_ = nullptr;
    QCheckBox* chkCaseSensitive_ = nullptr;
    QComboBox* cbOccurrence_ = nullptr;
    // The separator hint, visible only while regular expressions are off.
    QLabel* lblDescription_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

// Edits a Remove pattern method with the same load and write cycle as Replace.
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

// Edits a Trim method; its location combo is filled on the first LoadMethod.
class TMethodFrameTrim final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameTrim(TBatchMethod& method, QWidget* parent);
    // Trim has no summary: its character set says little in a title.
    QString GetSummary() const override { return {}; }
    void LoadMethod();

private:
    void ControlChanged();

    // Typed reference to the same object as the base class's method.
    TBatchMethodTrim& method_;
    QLineEdit* edtTrim_ = nullptr;
    QCheckBox* chkCaseSensitive_ = nullptr;
    QComboBox* cbLocation_ = nullptr;
    QCheckBox* chkInverseMatch_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
};

} // namespace qorv
