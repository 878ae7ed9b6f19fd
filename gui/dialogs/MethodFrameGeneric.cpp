/*
 * Builds the fallback editor frame. It shows the method's settings, serialised as JSON, in a
 * fixed-height, read-only, monospaced view, with a condition button for kinds other than list,
 * script and timestamp. LoadMethod refills the view, and GetSummary hands the method to the shared
 * MethodSummary.
 */
#include "gui/dialogs/MethodFrameGeneric.h"

#include "gui/core/GuiText.h"
#include "gui/core/MethodSummaries.h"

#include <nlohmann/json.hpp>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

TMethodFrameGeneric::TMethodFrameGeneric(TBatchMethod& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodGeneric");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    view_ = new QPlainTextEdit(this);
    view_->setReadOnly(true);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view_->setFixedHeight(120);
    layout->addWidget(view_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // List, Script and Timestamp ignore the condition, so offering it there would mislead.
    const std::string id = method.GetMethodName();
    if (id != "list" && id != "script" && id != "timestamp") buttons->addWidget(MakeConditionButton());
    layout->addLayout(buttons);
    LoadMethod();
}

void TMethodFrameGeneric::LoadMethod() {
    TLoadingScope loading(*this);
    // dump(2) indents each nesting level of the JSON by two spaces; Q turns the resulting
    // std::string into the view's text.
    view_->setPlainText(Q(Method().SaveToJSON().dump(2)));
    MarkConditionButton();
}

QString TMethodFrameGeneric::GetSummary() const {
    return MethodSummary(Method());
}

} // namespace qorv
