// A list whose entries are reordered by dragging one onto another: the drop lands on the entry under the mouse,
// wherever in it, not above or below it by Qt's half-row rule, and the owner decides what the move does.
#pragma once

#include <QListWidget>

#include <functional>

class QDragMoveEvent;
class QDropEvent;

namespace qorv {

class TEntryDropList final : public QListWidget {
public:
    explicit TEntryDropList(QWidget* parent);

    // Called with the dragged entry's row and the row it was dropped on (never the same).
    std::function<void(int from, int to)> Drop;

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The row a drag from this list itself would land on, or -1 where it cannot.
    int Target(const QDropEvent* event) const;
};

} // namespace qorv
