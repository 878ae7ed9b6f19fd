// The language choice shown at start-up while no language is set.
#pragma once

#include <QDialog>

class QComboBox;

namespace qorv {

class TSelectLanguage final : public QDialog {
    Q_OBJECT

public:
    explicit TSelectLanguage(QWidget* owner);
    void accept() override;

private:
    QComboBox* languages_;
};

} // namespace qorv
