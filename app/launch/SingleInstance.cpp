/*
 * Keeps one running instance per user over a local socket. forward connects, checks that the peer
 * runs as this user, writes one encoded request and waits for an "ok" line. listen first probes
 * for a live server and only then replaces a leftover socket. accept and read check each incoming
 * peer the same way, answer "ok" or "refused", and only then pass a decoded request to the
 * handler. Each connection is held to one line, a size limit and a time limit.
 */
#include "app/launch/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "core/diagnostics/Log.h"

#include <sys/socket.h>
#include <unistd.h>

namespace orvane {

namespace {

constexpr int readLimitMs = 3000;
// Longest accepted line: an encoded request of up to maxLength bytes plus 16 bytes of room. A peer
// that has buffered more without a newline is aborted.
constexpr qint64 messageLimit = static_cast<qint64>(LaunchRequests::maxLength) + 16;

// Whether the process at the other end of the socket runs as this user.
bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const auto descriptor = static_cast<int>(socket.socketDescriptor());
    // No descriptor or a failed SO_PEERCRED query counts as another user, so the connection is
    // refused.
    if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace

QString SingleInstance::defaultName()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath("orvane.socket");
    // A name without a folder, which QLocalServer and QLocalSocket place in the temporary folder;
    // the uid keeps users apart, e.g. uid 1000 gives orvane-1000.socket.
    return QStringLiteral("orvane-%1.socket").arg(getuid());
}

bool SingleInstance::forward(const QString& name, const LaunchRequest& request, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs) || !peerIsThisUser(socket))
        return false;
    socket.write(QByteArray::fromStdString(LaunchRequests::encode(request)));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

SingleInstance::SingleInstance(Handler handler, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen(const QString& name)
{
    // Someone answers: another instance runs. Nobody answers: a socket left
    // by an instance that ended is replaced. (Listening alone would not tell:
    // a socket restricted to its user is put in place over an existing one.)
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return false;
    }
    QLocalServer::removeServer(name);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name))
        return false;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        // A sender that never finishes its line is dropped.
        QTimer::singleShot(readLimitMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Data that arrived before readyRead was connected would otherwise wait for further bytes.
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > messageLimit)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(messageLimit);
    const std::optional<LaunchRequest> request = LaunchRequests::decode(line.toStdString());
    // The answer goes out and the connection closes before the handler runs, so the forwarding
    // start can end without waiting for it.
    socket->write(request ? "ok\n" : "refused\n");
    socket->flush();
    socket->disconnectFromServer();
    if (!request || !handler_)
        return;
    try {
        handler_(*request);
    } catch (const std::exception& error) {
        Log::error("Запрос второго запуска не выполнен: " + Log::describe(error), ReportPolicy::always);
    }
}

} // namespace orvane
