/*
 * Pairs a lock file, which decides which process is the editor, with a local socket, which carries
 * documents to it. A process that becomePrimary() refuses can call forward(), which sends its
 * request and waits for the reply written in acceptConnection(). Both sides work out the socket
 * path from the directory and the user id, so they have to be given the same directory.
 */
#include "app/SingleInstance.hpp"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

namespace varkoon {
namespace {

constexpr qint64 maxRequestBytes = 64 * 1024;

QString socketName() { return "varkoon-" + QString::number(getuid()); }

}  // namespace

QString SingleInstance::defaultDirectory() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

SingleInstance::SingleInstance(const QString& directory, QObject* parent)
    : QObject(parent),
      socketPath_(QDir(directory).filePath(socketName())),
      lock_(socketPath_ + ".lock") {
  // The editor holds the lock for as long as it runs; only a dead owner makes it stale.
  lock_.setStaleLockTime(0);
  // Limits the socket to the current user, which matters when the directory is a shared temporary
  // folder. It has to be set before listen().
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

bool SingleInstance::becomePrimary() {
  if (!lock_.tryLock(0)) return false;
  // Done only with the lock held; before that, the socket file could belong to a running editor. A
  // leftover file would make listen() fail.
  QLocalServer::removeServer(socketPath_);
  return server_.listen(socketPath_);
}

bool SingleInstance::forward(const QString& file, int timeoutMilliseconds, const QString& activationToken) {
  // One deadline covers all attempts, the write and the wait for the reply, so the steps together
  // share the given time.
  const QDeadlineTimer deadline(timeoutMilliseconds);
  // The running editor may still be starting up and not listen yet.
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      // A newline ends each part of the request, so any inside the token are removed.
      socket.write(file.toUtf8() + '\n' + QString(activationToken).remove('\n').toUtf8() + '\n');
      // Connecting and writing are not enough: true also needs the editor's reply to arrive in
      // time.
      return socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())) &&
             socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    QThread::msleep(50);
  }
  return false;
}

void SingleInstance::acceptConnection() {
  while (QLocalSocket* const socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // A request may come in pieces. peek() leaves the bytes in place until both lines are there,
      // and a sender that exceeds the limit without completing them is cut off.
      if (socket->peek(maxRequestBytes).count('\n') < 2) {
        if (socket->bytesAvailable() > maxRequestBytes) socket->abort();
        return;
      }
      const QString file = QString::fromUtf8(socket->readLine()).chopped(1);
      const QString activationToken = QString::fromUtf8(socket->readLine()).chopped(1);
      // Answered before the signal is emitted, so the other process need not wait while the
      // receivers open the document.
      socket->write("\n");
      socket->flush();
      socket->disconnectFromServer();
      Q_EMIT documentReceived(file, activationToken);
    });
  }
}

}  // namespace varkoon
