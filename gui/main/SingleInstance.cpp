#include "gui/main/SingleInstance.h"

#include "gui/core/HandOverCodec.h"
#include "platform/FileModes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace qorv {

namespace {

constexpr char SocketFolderName[] = "qorv";
constexpr char SocketFileName[] = "instance.sock";
constexpr char LockFileName[] = "instance.lock";
// A sender that stalls mid-message this long is dropped, so that it cannot hold a connection forever.
constexpr int IdleLimitMs = 10000;
// How long an answer to "does anyone listen here" may take before the socket counts as stale.
constexpr int ProbeTimeoutMs = 1000;
constexpr qint64 ReadChunkBytes = 64 * 1024;
// Another start may be checking and binding at the same moment; its lock is held only for that.
constexpr int LockWaitMs = 3000;

int RemainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(deadline.remainingTime());
}

bool SomeoneListens(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool answered = probe.waitForConnected(ProbeTimeoutMs);
    probe.abort();
    return answered;
}

void Drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

} // namespace

// What one connection has sent so far. Owned by its socket.
struct TSingleInstance::TIncoming : QObject {
    explicit TIncoming(QLocalSocket* socket) : QObject(socket), Idle(this) {
        Idle.setSingleShot(true);
        Idle.start(IdleLimitMs);
    }
    QByteArray Buffer;
    QTimer Idle;
    bool Done = false;
};

QStringList CommandLinePaths(int argc, char** argv) {
    QStringList paths;
    const QDir current = QDir::current();
    for (int i = 1; i < argc; ++i) {
        const QString parameter = QFile::decodeName(argv[i]);
        if (!parameter.isEmpty()) paths.append(QDir::cleanPath(current.absoluteFilePath(parameter)));
    }
    return paths;
}

TSingleInstance::TSingleInstance(QObject* parent) : QObject(parent) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::SocketPath() {
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(runtime)) runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    const QString folder = runtime + '/' + SocketFolderName;
    // The socket's folder decides who may connect: it must be ours alone, whatever the umask or an older run left.
    if (!MakePrivateFolder(QFile::encodeName(folder).toStdString())) return {};
    return folder + '/' + SocketFileName;
}

bool TSingleInstance::HandOver(const QStringList& paths, int timeoutMs, THandOverOrigin origin) {
    const QString path = SocketPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    const QByteArray frame = EncodeHandOver(paths, origin);
    const QDeadlineTimer deadline(timeoutMs);

    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(RemainingMs(deadline))) return false;
    if (socket.write(frame) != frame.size()) return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(RemainingMs(deadline))) return false;
    while (socket.bytesAvailable() == 0)
        if (!socket.waitForReadyRead(RemainingMs(deadline))) return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == HandOverAcknowledgement;
}

bool TSingleInstance::Listen() {
    if (IsListening()) return true;
    const QString path = SocketPath();
    if (path.isEmpty()) return false;

    // Two starts at the same moment would both find nobody listening, and the later bind would replace the
    // earlier socket; the lock makes the check and the bind one step.
    QLockFile lock(QFileInfo(path).path() + '/' + LockFileName);
    if (!lock.tryLock(LockWaitMs)) return false;
    if (QFileInfo::exists(path)) {
        if (SomeoneListens(path)) return false;
        QFile::remove(path);
    }

    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) return false;
    connect(server.get(), &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnections);
    server_ = std::move(server);
    return true;
}

bool TSingleInstance::IsListening() const {
    return server_ && server_->isListening();
}

void TSingleInstance::AcceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Qt's own buffer would otherwise take whatever the sender writes; the frame's buffer is the one that counts.
        socket->setReadBufferSize(ReadChunkBytes);
        auto* incoming = new TIncoming(socket);
        connect(&incoming->Idle, &QTimer::timeout, socket, [socket] { Drop(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, incoming] { ReadFrom(socket, *incoming); });
        if (socket->bytesAvailable() > 0) ReadFrom(socket, *incoming);
    }
}

void TSingleInstance::ReadFrom(QLocalSocket* socket, TIncoming& incoming) {
    if (incoming.Done) return;
    THandOverFrame frame = DecodeHandOver(incoming.Buffer);
    // Only what the frame still lacks is read, so a sender cannot grow the buffer past the frame it declared.
    while (socket->bytesAvailable() > 0) {
        const qsizetype frameSize = frame.FrameSize > 0 ? frame.FrameSize : HandOverHeaderSize;
        incoming.Buffer.append(socket->read(frameSize - incoming.Buffer.size()));
        frame = DecodeHandOver(incoming.Buffer);
        if (frame.State != THandOverFrameState::Incomplete) break;
    }
    if (frame.State == THandOverFrameState::Invalid) {
        incoming.Done = true;
        Drop(socket);
        return;
    }
    if (frame.State != THandOverFrameState::Complete) return;

    incoming.Done = true;
    incoming.Idle.stop();
    incoming.Buffer = QByteArray();
    // The window may pump events while it adds the paths; the sender may be gone when it returns.
    const QPointer<QLocalSocket> guard(socket);
    emit pathsArrived(frame.Paths, frame.Origin);
    if (!guard || socket->state() != QLocalSocket::ConnectedState) return;
    socket->write(&HandOverAcknowledgement, 1);
    socket->disconnectFromServer();
}

} // namespace qorv
