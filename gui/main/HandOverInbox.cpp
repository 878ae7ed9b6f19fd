#include "gui/main/HandOverInbox.h"

#include "gui/main/QorvMain.h"
#include "gui/main/SingleInstance.h"

#include <QTimer>

namespace qorv {

THandOverInbox::THandOverInbox(TSingleInstance& instance) {
    // The sender waits for the answer until the signal returns: the paths are taken once the event loop is free.
    connect(&instance, &TSingleInstance::pathsArrived, this, [this](const QStringList& paths, THandOverOrigin origin) {
        QTimer::singleShot(0, this, [this, paths, origin] {
            if (window_)
                Deliver(paths, origin);
            else
                waiting_.append({paths, origin});
        });
    });
}

void THandOverInbox::SetWindow(TQorvMain* window) {
    window_ = window;
    if (!window || waiting_.isEmpty()) return;
    QTimer::singleShot(0, this, [this] {
        while (window_ && !waiting_.isEmpty()) {
            const auto [paths, origin] = waiting_.takeFirst();
            Deliver(paths, origin);
        }
    });
}

void THandOverInbox::Deliver(const QStringList& paths, THandOverOrigin origin) {
    window_->TakeHandOver(paths, origin);
    if (!window_) return;
    // A minimised window would take the paths with nothing on the screen to say so. Restored, it comes back as
    // it was before: maximised when it was, else in its normal size.
    if (window_->isMinimized())
        window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window_->raise();
    window_->activateWindow();
}

} // namespace qorv
