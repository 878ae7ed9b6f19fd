// A one-line label that shows as much of its text as its width allows, ending in "…" when cut, so that a long
// name never pushes its neighbours out of a narrow panel. The whole text belongs in its tooltip.
#pragma once

#include <QLabel>

namespace qorv {

class TElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;

    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

    // Any width down to nothing: the text gives way instead of the neighbours.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString full_;
};

} // namespace qorv
