// A compact editor of the main window's name-collision rule: the rule and the separator, pattern and start
// value it uses. The window fills it from its own controls and takes everything back on OK.
#pragma once

#include "methods/NameCollision.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QLineEdit;
class QWidget;

namespace qorv {

class TfrmNameCollisionRule final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmNameCollisionRule(QWidget* owner);
    ~TfrmNameCollisionRule() override;

    // The rules' display names in the manager's row order and the chosen row.
    void SetRules(const QStringList& names, int index);
    void SetValues(const QString& separator, const QString& pattern, const QString& start);
    int RuleIndex() const;
    QString Separator() const;
    QString Pattern() const;
    QString Start() const;

    QComboBox* RuleCombo() const { return mnNameCollisionRule_; }
    QWidget* SeparatorPanel() const { return pnlSeparator_; }
    QWidget* PatternPanel() const { return pnlPattern_; }
    QWidget* StartPanel() const { return pnlStart_; }

private:
    // Shows the fields the selected rule uses.
    void RuleChanged();

    // Knows the rule of each row.
    std::unique_ptr<TNameCollisionRuleManager> manager_ = std::make_unique<TNameCollisionRuleManager>();
    QComboBox* mnNameCollisionRule_ = nullptr;
    QWidget* pnlSeparator_ = nullptr;
    QWidget* pnlPattern_ = nullptr;
    QWidget* pnlStart_ = nullptr;
    QLineEdit* edtSeparator_ = nullptr;
    QLineEdit* edtPattern_ = nullptr;
    QLineEdit* edtStart_ = nullptr;
};

} // namespace qorv
