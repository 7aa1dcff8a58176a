/*
 * Settles with a lock file which process is the running instance and passes a reopen request to it
 * over a local socket. claim() tries the lock first: the process that gets it listens, and one
 * that finds it taken goes through handOver(), which connects and writes a single line. The lock
 * and not the socket decides who is first, so a socket file left behind cannot make a new process
 * believe that another is running.
 */
#include "app/shell/SingleInstance.h"

#include "platform/Logging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <unistd.h>

namespace wendlo {
namespace {

constexpr const char* reopenMessage = "reopen\n";
const Logger log{LogCategory::lifecycle};

} // namespace

std::string SingleInstance::defaultSocketPath() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(runtime))) {
        return QDir(QString::fromLocal8Bit(runtime)).filePath("tech.quillon.wendlo.socket").toStdString();
    }
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("tech.quillon.wendlo-%1.socket").arg(getuid()))
        .toStdString();
}

SingleInstance::SingleInstance(std::string socketPath)
    : socketPath_(std::move(socketPath)), lock_(QString::fromStdString(socketPath_ + ".lock")) {
    lock_.setStaleLockTime(0); // a lock is stale only when its process is gone
}

SingleInstance::~SingleInstance() {
    if (server_) {
        server_->close();
    }
}

SingleInstance::Role SingleInstance::claim() {
    // A timeout of 0 answers at once. Only LockFailedError means that another process holds the
    // lock; after any other error nobody can tell, so the program runs as primary but does not
    // listen.
    if (!lock_.tryLock(0)) {
        if (lock_.error() == QLockFile::LockFailedError) {
            return handOver() ? Role::handedOver : Role::unavailable;
        }
        log.error("cannot take the single-instance lock %{public}s; running without it",
                  socketPath_ + ".lock");
        return Role::primary;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(QString::fromStdString(socketPath_)); // left by a process that died
    if (!server_->listen(QString::fromStdString(socketPath_))) {
        log.error("cannot listen for other instances on %{public}s: %{public}s", socketPath_,
                  server_->errorString().toStdString());
        return Role::primary;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* connection = server_->nextPendingConnection()) {
            QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            QObject::connect(connection, &QLocalSocket::readyRead, connection, [this, connection] {
                // The line may arrive in pieces, so nothing is read before its newline is there. A
                // sender with more than 64 bytes waiting and no newline is cut off, which bounds
                // what is buffered.
                if (!connection->canReadLine()) {
                    if (connection->bytesAvailable() > 64) {
                        connection->abort();
                    }
                    return;
                }
                const QByteArray line = connection->readLine(64);
                connection->disconnectFromServer();
                if (line == reopenMessage && reopenHandler_) {
                    reopenHandler_();
                }
            });
        }
    });
    return Role::primary;
}

bool SingleInstance::handOver() {
    // The first instance may still be starting: keep trying for a moment.
    const QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath_));
        // The wait is what remains of the 2000 ms, but at least 1 ms if the deadline passes just
        // after the loop's check.
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(reopenMessage);
            const bool written = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return written;
        }
        // A connection nobody listens for can fail at once; without the pause the loop would spin
        // until the deadline.
        QThread::msleep(20);
    }
    log.error("another Wendlo is running but does not answer on %{public}s", socketPath_);
    return false;
}

} // namespace wendlo
