#include "gui/dialogs/RunWindowParts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace qorv {

namespace {

// An X server's repeat sends the release and the next press within the same millisecond or so; no finger lets
// a key go and presses it again this fast.
constexpr unsigned long kRepeatPairMs = 10;
// How long a release waits for the press of a repeat pair to arrive before it counts as the key let go.
constexpr int kSettleMs = 60;

int ButtonKeyIndex(int key) {
    switch (key) {
    case Qt::Key_Return:
        return 0;
    case Qt::Key_Enter:
        return 1;
    case Qt::Key_Space:
        return 2;
    case Qt::Key_Escape:
        return 3;
    default:
        return -1;
    }
}

constexpr Qt::Key kButtonKeys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape};

} // namespace

THeldKeyGuard::THeldKeyGuard(QWidget* window) : QObject(window), window_(window) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        QTimer& settle = keys_[i].Settle;
        settle.setSingleShot(true);
        settle.setInterval(kSettleMs);
        connect(&settle, &QTimer::timeout, this, [this, i] { Deliver(static_cast<int>(i)); });
    }
    // The platform window exists once the window is shown; it is watched from then on.
    window->installEventFilter(this);
    if (window->windowHandle()) Watch();
}

void THeldKeyGuard::Watch() {
    if (watched_ == window_->windowHandle()) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = window_->windowHandle();
    if (watched_) watched_->installEventFilter(this);
}

// Whatever was down before the window (re)appeared is no press of its own.
void THeldKeyGuard::Reset() {
    for (TKeyState& state : keys_) {
        state.Settle.stop();
        state.Down = false;
        state.Held = false;
        state.Released = 0;
    }
}

bool THeldKeyGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == window_) {
        if (type == QEvent::Show) {
            Reset();
            Watch();
        }
        return false;
    }
    if (watched != watched_ || delivering_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease)) return false;
    return Drop(*static_cast<const QKeyEvent*>(event));
}

bool THeldKeyGuard::Drop(const QKeyEvent& key) {
    const int index = ButtonKeyIndex(key.key());
    if (index < 0) return escapeOnly_;
    if (escapeOnly_ && key.key() != Qt::Key_Escape) return true;
    TKeyState& state = keys_[static_cast<std::size_t>(index)];
    const unsigned long time = key.timestamp();
    if (key.type() == QEvent::KeyRelease) {
        state.Released = time;
        if (!state.Down) return true;
        if (key.isAutoRepeat())
            state.Held = true;
        else
            state.Settle.start();
        return true;
    }
    const bool repeatPair = state.Released != 0 && time >= state.Released && time - state.Released <= kRepeatPairMs;
    // A server that repeats presses without releases is caught by the key still being down.
    if (key.isAutoRepeat() || repeatPair || state.Down) {
        if (state.Down) {
            state.Held = true;
            state.Settle.stop();
        }
        return true;
    }
    state.Down = true;
    state.Held = false;
    state.Modifiers = key.modifiers();
    state.Text = key.text();
    return true;
}

bool THeldKeyGuard::Settling() const {
    return std::any_of(keys_.begin(), keys_.end(), [](const TKeyState& state) { return state.Settle.isActive(); });
}

void THeldKeyGuard::Deliver(int index) {
    TKeyState& state = keys_[static_cast<std::size_t>(index)];
    const bool counts = state.Down && !state.Held;
    state.Down = false;
    state.Held = false;
    if (!counts || !watched_) return;
    const Qt::Key code = kButtonKeys[index];
    QKeyEvent press(QEvent::KeyPress, code, state.Modifiers, state.Text);
    QKeyEvent release(QEvent::KeyRelease, code, state.Modifiers, state.Text);
    const QPointer<QWindow> target = watched_;
    delivering_ = true;
    QCoreApplication::sendEvent(target, &press);
    // The press may have closed the window and ended its owner's loop; the release still belongs to it.
    if (target) QCoreApplication::sendEvent(target, &release);
    delivering_ = false;
}

namespace {

// Draws a report list's path so that the file's name stays readable.
class TPathDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        // The style keeps this margin on both sides of the text and elides at the end what still overflows.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        item.text = ElidedPath(item.text, item.fontMetrics, text.width() - 2 * margin);
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }
};

// Sizes the path column of a report list as its rows and its size change. Reads only the rows in view, so a
// long list costs no more than a short one.
class TPathColumnFitter final : public QObject {
public:
    explicit TPathColumnFitter(QTreeWidget* list) : QObject(list), list_(list) {
        fit_.setSingleShot(true);
        connect(&fit_, &QTimer::timeout, this, &TPathColumnFitter::Fit);
        list->viewport()->installEventFilter(this);
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this] { fit_.start(0); });
        // The last column follows the list's width by itself; a user dragging another one keeps its widths.
        connect(list->header(), &QHeaderView::sectionResized, this, [this](int column) {
            if (!fitting_ && column < list_->columnCount() - 1) userSized_ = true;
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) fit_.start(0);
        return false;
    }

private:
    void Fit() {
        if (userSized_) return;
        const QHeaderView* header = list_->header();
        const QAbstractItemView* view = list_;
        const auto wanted = [view, header](int column) {
            return std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
        };
        const int room = list_->viewport()->width();
        int others = 0;
        for (int column = 1; column < list_->columnCount(); ++column)
            others += wanted(column);
        const int path = std::min(wanted(0), std::max(room / 2, room - others));
        fitting_ = true;
        list_->setColumnWidth(0, std::max(path, header->sectionSizeHint(0)));
        for (int column = 1; column < list_->columnCount() - 1; ++column)
            list_->setColumnWidth(column, wanted(column));
        fitting_ = false;
    }

    QTreeWidget* list_;
    QTimer fit_;
    bool fitting_ = false;
    bool userSized_ = false;
};

} // namespace

QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) return path;
    const qsizetype slash = path.lastIndexOf('/');
    const QString name = path.mid(slash + 1);
    const int folderRoom = width - metrics.horizontalAdvance(name);
    const QString folder =
        folderRoom > 0 ? metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, folderRoom) : QString();
    if (slash < 0 || folder.isEmpty()) return metrics.elidedText(name, Qt::ElideMiddle, width);
    return folder + name;
}

QTreeWidget* MakeReportList(QWidget* parent, const QStringList& headers) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(headers);
    list->setItemDelegateForColumn(0, new TPathDelegate(list));
    new TPathColumnFitter(list);
    return list;
}

} // namespace qorv
