// A layout that places its widgets side by side and starts a new row where the next one would not fit, so that
// a strip of commands stays whole in a narrow window instead of being cut or scrolled.
#pragma once

#include <QLayout>
#include <QList>

namespace qorv {

class TFlowLayout final : public QLayout {
public:
    explicit TFlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 6, int verticalSpacing = 4);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // All widgets in one row.
    QSize sizeHint() const override;
    // The widest widget: every narrower width adds rows.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (only measures when `apply` is false) and returns the height used.
    int Arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int horizontalSpacing_;
    int verticalSpacing_;
};

} // namespace qorv
