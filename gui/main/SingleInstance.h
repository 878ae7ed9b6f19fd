// One desktop window per user: the first start listens on a per-user local socket, and a later start with paths
// hands them to it (frame format in gui/core/HandOverCodec.h) and ends instead of opening a second window.
#pragma once

#include "gui/core/HandOverCodec.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace qorv {

// How long a start with paths waits for the open window to take them before it gives up on it.
inline constexpr int HandOverTimeoutMs = 10000;

// The command line's parameters as absolute paths (relative ones taken from the current folder), in order;
// empty parameters are skipped. Reads argv directly: it runs before any application object exists.
QStringList CommandLinePaths(int argc, char** argv);

class TSingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit TSingleInstance(QObject* parent = nullptr);
    ~TSingleInstance() override;

    // "$XDG_RUNTIME_DIR/qorv/instance.sock", or the same below Qt's runtime location when XDG_RUNTIME_DIR is
    // unset. The folder is created with mode 0700 when missing; empty when it cannot be made private to the
    // user (another owner, not a folder), in which case nothing listens and nothing is handed over.
    static QString SocketPath();

    // Client side, blocking: connects, sends the paths and waits for the receiver's acknowledgement, all within
    // `timeoutMs`. False when no instance listens (a missing or stale socket answers at once) or it did not
    // acknowledge in time. Needs no QCoreApplication, so it runs before the program decides to show a window.
    bool HandOver(const QStringList& paths, int timeoutMs, THandOverOrigin origin = THandOverOrigin::CommandLine);

    // Server side: starts listening, user-only. False when another instance already listens (its socket is left
    // alone) or the socket cannot be made. A socket file nobody answers on is removed first.
    bool Listen();
    bool IsListening() const;

signals:
    // Once per complete message, on the thread this object lives in (the GUI thread), before the sender gets
    // its acknowledgement.
    void pathsArrived(const QStringList& paths, qorv::THandOverOrigin origin);

private:
    struct TIncoming;
    void AcceptConnections();
    void ReadFrom(QLocalSocket* socket, TIncoming& incoming);

    std::unique_ptr<QLocalServer> server_;
};

} // namespace qorv
