/*
 * Turns an internal drag of one entry onto another into a call to Drop. Target accepts only drags
 * that start in this list and end on a different entry, and dropEvent passes the current row and
 * that entry's row on.
 */
#include "gui/dialogs/EntryDropList.h"

#include <QDragMoveEvent>
#include <QDropEvent>

namespace qorv {

TEntryDropList::TEntryDropList(QWidget* parent) : QListWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The view would remove the dragged entry after a move; the owner moves it instead.
    setDefaultDropAction(Qt::CopyAction);
}

void TEntryDropList::dragMoveEvent(QDragMoveEvent* event) {
    if (Target(event) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TEntryDropList::dropEvent(QDropEvent* event) {
    const int to = Target(event);
    if (to < 0) {
        event->ignore();
        return;
    }
    // Forcing Copy keeps the base view from deleting the source row after the owner has rearranged
    // the rows.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (Drop) Drop(currentRow(), to);
}

int TEntryDropList::Target(const QDropEvent* event) const {
    if (event->source() != this) return -1;
    const QListWidgetItem* under = itemAt(event->position().toPoint());
    const int to = under ? row(under) : -1;
    // Example: dragging row 2 onto row 5 gives 5. Dropping onto row 2 itself, onto the empty space
    // below the last entry, or with no current row gives -1.
    return to >= 0 && currentRow() >= 0 && to != currentRow() ? to : -1;
}

} // namespace qorv
