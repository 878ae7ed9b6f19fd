/*
 * Draws a method's title bar and turns clicks on it into signals or changes of the method's Active
 * flag. Painting and hit testing share ButtonsRect, CheckRect and DeleteRect, so the click areas
 * always match the drawn images. UpdateCaption rebuilds the caption from the index, the method,
 * the configuration and, when one is set, the editor frame's summary; SetMethod and SetIndex call
 * it, while SetEditorFrame does not, so the caption changes only on the next update after that
 * call. A click on the check image flips Active and emits changed; title and delete clicks only
 * emit their signals.
 */
#include "gui/dialogs/MethodHeaderFrame.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/MethodSummaries.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/MethodFrame.h"
#include "methods/BatchMethod.h"

#include <QMouseEvent>
#include <QPainter>

#include <optional>

namespace qorv {

namespace {

struct THeaderColors {
    QColor Fill, Text, Border;
};

// Four palettes: active and inactive, each for a dark and a light theme, given as RGB values;
// without a method the bar uses the inactive one.
THeaderColors HeaderColors(bool active, bool dark) {
    if (active) return dark ? THeaderColors{0x213853, 0xEEEFEF, 0x415873} : THeaderColors{0xCBECFF, 0x0B2242, 0x7EAFE8};
    return dark ? THeaderColors{0x58504D, 0x959595, 0x78706D} : THeaderColors{0xDDDDDD, 0x757575, 0xC5C5C5};
}

} // namespace

TMethodHeaderFrame::TMethodHeaderFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("frmMethodHeader");
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed to the hint: 24 pixels at 96 DPI, e.g. 36 at 144 DPI; the width follows
    // the layout because of the Expanding policy.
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
    // Without an editor frame the summary stays unset, which is distinct from the empty summary a
    // frame such as Trim returns.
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
    // A click on a ticked box turns the method off; ClickUnchecked does the reverse.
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
    // A strip 50 pixels wide at 96 DPI on the right edge; a 300-pixel bar puts it at x = 250.
    const int width = 50 * logicalDpiX() / 96;
    return {this->width() - width, 0, width, height()};
}

QRect TMethodHeaderFrame::CheckRect() const {
    const int side = 20 * logicalDpiX() / 96;
    // A 20-pixel square 3 pixels into the strip and vertically centred: with a height of 24 its
    // top is (24 - 20) / 2 = 2. The delete square follows 26 pixels in.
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
        // Without a method ClickUnchecked is reached, and it returns at once.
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
    // Italic marks a method whose condition is active.
    font.setItalic(method_ && method_->Condition->Active());
    painter.setFont(font);
    painter.setPen(colors.Text);
    const int textTop = (height() - painter.fontMetrics().height()) / 2;
    // The text starts 18 scaled pixels in, leaving room for the plus or minus sign drawn at 6 or 7
    // pixels.
    const QRect textRect(scale(18), textTop, title.width() - scale(20), painter.fontMetrics().height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(caption_, Qt::ElideRight, textRect.width()));
    painter.drawText(QRect(expanded_ ? scale(7) : scale(6), textTop, scale(12), painter.fontMetrics().height()),
                     Qt::AlignLeft | Qt::AlignVCenter, expanded_ ? "-" : "+");

    // The check image: a box, ticked while the method is on.
    painter.setRenderHint(QPainter::Antialiasing);
    // The 3-pixel inset is not DPI-scaled, unlike the rectangle itself.
    const QRect check = CheckRect().adjusted(3, 3, -3, -3);
    painter.setPen(QPen(colors.Text, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(check, 2, 2);
    if (active) {
        // The tick's three points are fractions of the box, so it scales with the box.
        const QPointF tick[] = {{check.left() + check.width() * 0.2, check.top() + check.height() * 0.5},
                                {check.left() + check.width() * 0.42, check.top() + check.height() * 0.75},
                                {check.left() + check.width() * 0.82, check.top() + check.height() * 0.25}};
        painter.drawPolyline(tick, 3);
    }
    // The delete image: a cross.
    const QRect cross = DeleteRect().adjusted(6, 6, -6, -6);
    // The same pen as the check box, so both images share the text colour.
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
