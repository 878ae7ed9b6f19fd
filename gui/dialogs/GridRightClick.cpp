#include "gui/dialogs/GridRightClick.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>

namespace qorv {

namespace {

// Sits on the view's viewport, ahead of the view's own press handling.
class TRightPressFilter final : public QObject {
public:
    explicit TRightPressFilter(QAbstractItemView& view) : QObject(&view), view_(view) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if (press && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            MakeCurrentWithoutEditing(static_cast<QMouseEvent*>(event)->position().toPoint());
        return QObject::eventFilter(watched, event);
    }

private:
    // The view's press handler then finds the cell current already, so no change of the current cell opens an
    // editor, and it selects the cell as for any press.
    void MakeCurrentWithoutEditing(QPoint position) {
        const QModelIndex index = view_.indexAt(position);
        QItemSelectionModel* selection = view_.selectionModel();
        if (!index.isValid() || !selection || index == selection->currentIndex()) return;
        const QAbstractItemView::EditTriggers triggers = view_.editTriggers();
        const bool autoScroll = view_.hasAutoScroll();
        // Scrolling would move the cell away from under the pointer, which a press never does.
        view_.setAutoScroll(false);
        view_.setEditTriggers(triggers & ~QAbstractItemView::EditTriggers(QAbstractItemView::CurrentChanged));
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        view_.setEditTriggers(triggers);
        view_.setAutoScroll(autoScroll);
    }

    QAbstractItemView& view_;
};

} // namespace

void KeepRightClickFromEditing(QAbstractItemView& view) {
    view.viewport()->installEventFilter(new TRightPressFilter(view));
}

} // namespace qorv
