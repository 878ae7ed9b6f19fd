// Where the paths of later starts and of the file managers' entry go: to the main window, once it exists.
#pragma once

#include "gui/core/HandOverCodec.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <utility>

namespace qorv {

class TQorvMain;
class TSingleInstance;

class THandOverInbox final : public QObject {
    Q_OBJECT

public:
    explicit THandOverInbox(TSingleInstance& instance);

    // From now on the paths go to `window`, those that waited first; nullptr makes them wait again. Paths can
    // arrive while the window is still being made (its language question runs an event loop of its own): they
    // wait for it instead of being acknowledged and lost.
    void SetWindow(TQorvMain* window);

private:
    void Deliver(const QStringList& paths, THandOverOrigin origin);

    QPointer<TQorvMain> window_;
    QList<std::pair<QStringList, THandOverOrigin>> waiting_;
};

} // namespace qorv
