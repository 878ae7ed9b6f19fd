#include "gui/dialogs/MethodFrame.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/MethodSummaries.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/MethodConditionDialog.h"
#include "methods/MethodFactory.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace qorv {

namespace {

// Kind counts outlive the frames: a frame made after the count was taken reports the same figure.
std::map<std::string, int>& KindCounts() {
    static std::map<std::string, int> counts;
    return counts;
}

struct THeaderColors {
    QColor Fill, Text, Border;
};

THeaderColors HeaderColors(bool active, bool dark) {
    if (active) return dark ? THeaderColors{0x213853, 0xEEEFEF, 0x415873} : THeaderColors{0xCBECFF, 0x0B2242, 0x7EAFE8};
    return dark ? THeaderColors{0x58504D, 0x959595, 0x78706D} : THeaderColors{0xDDDDDD, 0x757575, 0xC5C5C5};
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
    if (accepted) NotifyChanged();
}

// ---- TMethodFrameGeneric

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
    view_->setPlainText(Q(Method().SaveToJSON().dump(2)));
    MarkConditionButton();
}

QString TMethodFrameGeneric::GetSummary() const {
    return MethodSummary(Method());
}

// ---- TMethodHeaderFrame

TMethodHeaderFrame::TMethodHeaderFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("frmMethodHeader");
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize TMethodHeaderFrame::sizeHint() const {
    return {200, 24 * logicalDpiY() / 96};
}

void TMethodHeaderFrame::SetMethod(TBatchMethod* method) {
    method_ = method;
    UpdateCaption();
}

void TMethodHeaderFrame::SetIndex(int index) {
    index_ = index;
    UpdateCaption();
}

void TMethodHeaderFrame::SetExpanded(bool expanded) {
    expanded_ = expanded;
    update();
}

void TMethodHeaderFrame::UpdateCaption() {
    if (!method_) return;
    std::optional<QString> summary;
    if (editorFrame_) summary = editorFrame_->GetSummary();
    const TMethodCaption caption = MethodCaption(index_, *method_, Config().MethodDescription,
                                                 editorFrame_ ? editorFrame_->GetKindCount() : 0, summary);
    caption_ = caption.Text;
    setToolTip(caption.Hint);
    update();
}

void TMethodHeaderFrame::ClickTitle() {
    emit titleClicked();
}

void TMethodHeaderFrame::ClickChecked() {
    if (!method_) return;
    method_->Active = false;
    ControlChanged();
}

void TMethodHeaderFrame::ClickUnchecked() {
    if (!method_) return;
    method_->Active = true;
    ControlChanged();
}

void TMethodHeaderFrame::ClickDelete() {
    // The receiver may remove this method: nothing here touches the frame after the signal.
    emit deleteClicked();
}

void TMethodHeaderFrame::ControlChanged() {
    UpdateCaption();
    emit changed();
}

QRect TMethodHeaderFrame::ButtonsRect() const {
    const int width = 50 * logicalDpiX() / 96;
    return {this->width() - width, 0, width, height()};
}

QRect TMethodHeaderFrame::CheckRect() const {
    const int side = 20 * logicalDpiX() / 96;
    return {ButtonsRect().left() + 3 * logicalDpiX() / 96, (height() - side) / 2, side, side};
}

QRect TMethodHeaderFrame::DeleteRect() const {
    const int side = 20 * logicalDpiX() / 96;
    return {ButtonsRect().left() + 26 * logicalDpiX() / 96, (height() - side) / 2, side, side};
}

void TMethodHeaderFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (CheckRect().contains(at)) {
        if (method_ && method_->Active)
            ClickChecked();
        else
            ClickUnchecked();
    } else if (DeleteRect().contains(at)) {
        ClickDelete();
    } else if (!ButtonsRect().contains(at)) {
        ClickTitle();
    }
}

void TMethodHeaderFrame::paintEvent(QPaintEvent*) {
    const bool active = method_ && method_->Active;
    const THeaderColors colors = HeaderColors(active, ThemeColors().Dark);
    const auto scale = [this](int pixels) { return pixels * logicalDpiX() / 96; };
    QPainter painter(this);
    painter.fillRect(rect(), colors.Fill);

    const QRect buttons = ButtonsRect();
    const QRect title(0, 0, buttons.left(), height());
    QFont font = painter.font();
    font.setItalic(method_ && method_->Condition->Active());
    painter.setFont(font);
    painter.setPen(colors.Text);
    const int textTop = (height() - painter.fontMetrics().height()) / 2;
    const QRect textRect(scale(18), textTop, title.width() - scale(20), painter.fontMetrics().height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(caption_, Qt::ElideRight, textRect.width()));
    painter.drawText(QRect(expanded_ ? scale(7) : scale(6), textTop, scale(12), painter.fontMetrics().height()),
                     Qt::AlignLeft | Qt::AlignVCenter, expanded_ ? "-" : "+");

    // The check image: a box, ticked while the method is on.
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect check = CheckRect().adjusted(3, 3, -3, -3);
    painter.setPen(QPen(colors.Text, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(check, 2, 2);
    if (active) {
        const QPointF tick[] = {{check.left() + check.width() * 0.2, check.top() + check.height() * 0.5},
                                {check.left() + check.width() * 0.42, check.top() + check.height() * 0.75},
                                {check.left() + check.width() * 0.82, check.top() + check.height() * 0.25}};
        painter.drawPolyline(tick, 3);
    }
    // The delete image: a cross.
    const QRect cross = DeleteRect().adjusted(6, 6, -6, -6);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Title and buttons form one framed bar: no line between them.
    painter.setPen(colors.Border);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

} // namespace qorv
