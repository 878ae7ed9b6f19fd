// The editor frame of a method whose kind has no editor of its own: its stored settings as read-only text.
#pragma once

#include "gui/dialogs/MethodFrame.h"

class QPlainTextEdit;

namespace qorv {

// Shows a method whose kind has no editor of its own yet: its stored settings as read-only text.
class TMethodFrameGeneric final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameGeneric(TBatchMethod& method, QWidget* parent);
    QString GetSummary() const override;
    // Shows the method's current settings again.
    void LoadMethod();

private:
    QPlainTextEdit* view_ = nullptr;
};

} // namespace qorv
