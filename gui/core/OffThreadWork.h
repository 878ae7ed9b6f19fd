// Work that must not hold up the GUI thread (ExifTool writes, place-name requests) runs on a pool thread and
// hands its results back to the GUI thread. The application waits for the pool's threads before it ends, so
// a task may outlive the window that started it; what it hands back is then dropped.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace qorv {

// Runs `work` on a thread of the application's pool. It must touch nothing the GUI thread uses: it works on
// copies and reports through PostToGuiThread.
void RunOffGuiThread(std::function<void()> work);
// Runs `task` on the GUI thread once the events before it are handled, unless `receiver` is gone by then.
// Callable from any thread.
void PostToGuiThread(const QPointer<QObject>& receiver, std::function<void()> task);
// True on the thread the application runs its event loop on.
bool OnGuiThread();

} // namespace qorv
