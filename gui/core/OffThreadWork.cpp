#include "gui/core/OffThreadWork.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace qorv {

void RunOffGuiThread(std::function<void()> work) {
    QThreadPool::globalInstance()->start(std::move(work));
}

void PostToGuiThread(const QPointer<QObject>& receiver, std::function<void()> task) {
    // The application object lives as long as the pool's threads may run, so it carries the call; the guard
    // is only read on the GUI thread, where the receiver is deleted.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, task = std::move(task)] {
            if (receiver) task();
        },
        Qt::QueuedConnection);
}

bool OnGuiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace qorv
