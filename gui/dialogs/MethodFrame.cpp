#include "gui/dialogs/MethodFrame.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/MethodConditionDialog.h"
#include "methods/MethodFactory.h"

#include <nlohmann/json.hpp>

#include <QToolButton>

#include <map>

namespace qorv {

namespace {

// Kind counts outlive the frames: a frame made after the count was taken reports the same figure.
std::map<std::string, int>& KindCounts() {
    static std::map<std::string, int> counts;
    return counts;
}

} // namespace

// ---- TMethodFrame

namespace {
std::function<TBatchList*()>& CurrentItemsSource() {
    static std::function<TBatchList*()> source;
    return source;
}
} // namespace

TBatchList* TMethodFrame::CurrentItems() {
    return CurrentItemsSource() ? CurrentItemsSource()() : nullptr;
}

void TMethodFrame::SetCurrentItemsSource(std::function<TBatchList*()> source) {
    CurrentItemsSource() = std::move(source);
}

TMethodFrame::TMethodFrame(TBatchMethod& method, QWidget* parent) : QFrame(parent), method_(method) {
    setProperty("helpKeyword", Q("method_" + method.GetMethodName()));
}

void TMethodFrame::SetKindCount(int count) {
    KindCounts()[method_.GetMethodName()] = count;
}

int TMethodFrame::GetKindCount() const {
    const auto found = KindCounts().find(method_.GetMethodName());
    return found == KindCounts().end() ? 0 : found->second;
}

nlohmann::ordered_json TMethodFrame::Settings() const {
    return method_.SaveToJSON();
}

QString TMethodFrame::WriteSettings(const nlohmann::ordered_json& settings) {
    // A method half-loaded by a refused setting would run with a mix of old and new values, so the settings
    // are tried on a fresh method of the same kind first.
    try {
        if (auto trial = TBatchMethodFactory::CreateMethod(method_.GetMethodName())) trial->LoadFromJSON(settings);
        method_.LoadFromJSON(settings);
    } catch (const std::exception& error) {
        return Q(error.what());
    }
    return {};
}

void TMethodFrame::NotifyChanged() {
    if (!Loading) emit changed();
}

QToolButton* TMethodFrame::MakeConditionButton() {
    conditionButton_ = new QToolButton(this);
    conditionButton_->setObjectName("btnCondition");
    conditionButton_->setText("{if}");
    conditionButton_->setCheckable(true);
    conditionButton_->setAutoRaise(true);
    conditionButton_->setToolTip(Tr("frame.condition.hint", "Condition"));
    connect(conditionButton_, &QToolButton::clicked, this, &TMethodFrame::ConditionButtonClicked);
    MarkConditionButton();
    return conditionButton_;
}

void TMethodFrame::MarkConditionButton() {
    if (conditionButton_) TMethodConditionDialog::UpdateConditionButton(conditionButton_, method_);
}

void TMethodFrame::ConditionButtonClicked() {
    const bool accepted = TMethodConditionDialog::EditCondition(method_, this);
    MarkConditionButton();
    if (!accepted) return;
    emit conditionChanged();
    NotifyChanged();
}

} // namespace qorv
