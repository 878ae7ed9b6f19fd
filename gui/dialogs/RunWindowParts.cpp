#include "gui/dialogs/RunWindowParts.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QTreeWidget>

namespace qorv {

namespace {

// Swallows the automatic repeats of the keys that press buttons: a key held down, or typed ahead while the
// window was opening, must not act in it. A fresh press still does.
class TRepeatedKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->isAutoRepeat() && IsButtonKey(key->key())) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool IsButtonKey(int key) {
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape;
    }
};

} // namespace

void IgnoreRepeatedKeys(QWidget* window) {
    auto* filter = new TRepeatedKeyFilter(window);
    window->installEventFilter(filter);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

QTreeWidget* MakeReportList(QWidget* parent, const QStringList& headers) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(headers);
    return list;
}

} // namespace qorv
