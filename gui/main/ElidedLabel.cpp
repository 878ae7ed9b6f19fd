#include "gui/main/ElidedLabel.h"

namespace qorv {

void TElidedLabel::SetFullText(const QString& text) {
    full_ = text;
    // A label not laid out yet has no width of its own: it shows the whole text until it is.
    if (isVisible())
        Elide();
    else
        setText(full_);
}

QSize TElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void TElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void TElidedLabel::Elide() {
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width());
    if (shown != text()) setText(shown);
}

} // namespace qorv
