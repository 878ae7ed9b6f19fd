#include "gui/dialogs/RunWindowParts.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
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
