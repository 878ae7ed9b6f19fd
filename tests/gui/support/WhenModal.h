// Acting on a modal dialog from a test: the dialog's own event loop runs, so the test's code must wait for it
// on a timer.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace qorv::test {

// Acts on the next modal dialog of type D once it is up (polling, as the opener may pump events before it
// opens), as long as the returned timer lives.
template <typename D> std::unique_ptr<QTimer> WhenModal(std::function<void(D&)> act) {
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        act(*dialog);
    });
    timer->start(5);
    return timer;
}

} // namespace qorv::test
