#include "gui/dialogs/GridRightClick.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTimer>

namespace qorv {

namespace {

// Sits on the view's viewport, ahead of the view's own press handling, and on each cell editor the view opens.
class TRightPressFilter final : public QObject {
public:
    explicit TRightPressFilter(QAbstractItemView& view) : QObject(&view), view_(view), viewport_(view.viewport()) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The viewport is compared as it was when the filter was installed: while the view is being destroyed,
        // its viewport still sends events and the view can no longer be asked for it.
        if (watched == viewport_) {
            const bool press =
                event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
            if (press && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                MakeCurrentWithoutEditing(static_cast<QMouseEvent*>(event)->position().toPoint());
            // An editor is polished when the view shows it, by which time any widgets it is made of exist.
            if (event->type() == QEvent::ChildPolished) WatchEditor(static_cast<QChildEvent*>(event)->child());
        } else if (event->type() == QEvent::ContextMenu && watched->isWidgetType()) {
            return ShowGridMenuOverEditor(static_cast<QWidget*>(watched), static_cast<QContextMenuEvent*>(event));
        }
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

    void WatchEditor(QObject* child) {
        if (!child->isWidgetType()) return;
        child->installEventFilter(this);
        for (QWidget* part : static_cast<QWidget*>(child)->findChildren<QWidget*>())
            part->installEventFilter(this);
    }

    // A left click opens the cell's editor at once, so the cell a user has just clicked is covered by it: a
    // right-click there would only ever reach the text box's menu. Where the grid has a menu of its own, the
    // click ends the editing (the text typed is kept, as when the cell is left) and brings up the grid's menu.
    // A grid without one leaves the text box its menu.
    bool ShowGridMenuOverEditor(QWidget* target, QContextMenuEvent* event) {
        const Qt::ContextMenuPolicy policy = view_.contextMenuPolicy();
        if (policy != Qt::CustomContextMenu && policy != Qt::ActionsContextMenu) return false;
        const QModelIndex index = view_.currentIndex();
        QWidget* editor = view_.indexWidget(index);
        if (!editor || (target != editor && !editor->isAncestorOf(target))) return false;
        QAbstractItemDelegate* delegate = view_.itemDelegateForIndex(index);
        if (!delegate) return false;
        const QPoint position = target->mapTo(view_.viewport(), event->pos());
        const QPoint globalPosition = event->globalPos();
        const QContextMenuEvent::Reason reason = event->reason();
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        // Shown once the editor's own event is over: the editor goes away with it.
        QTimer::singleShot(0, &view_, [this, position, globalPosition, reason, modifiers] {
            QContextMenuEvent gridEvent(reason, position, globalPosition, modifiers);
            QCoreApplication::sendEvent(view_.viewport(), &gridEvent);
        });
        return true;
    }

    QAbstractItemView& view_;
    QWidget* viewport_;
};

} // namespace

void KeepRightClickFromEditing(QAbstractItemView& view) {
    view.viewport()->installEventFilter(new TRightPressFilter(view));
}

} // namespace qorv
