#include "app/instance/SingleInstance.hpp"

#include <limits.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cstdio>

namespace varkoon {
namespace {

constexpr qint64 headerBytes = 4;
// No file the system can open has a longer name; anything longer is not a
// request.
constexpr quint32 maxPathBytes = PATH_MAX;

QString socketName() { return "varkoon-" + QString::number(getuid()); }

QByteArray frame(const QString& file) {
  const QByteArray path = QFile::encodeName(file);
  QByteArray bytes(headerBytes, '\0');
  qToBigEndian(static_cast<quint32>(path.size()), bytes.data());
  return bytes + path;
}

// The path of a complete request, once all of it has arrived.
std::optional<QString> takeRequest(QLocalSocket& socket) {
  if (socket.bytesAvailable() < headerBytes) return std::nullopt;
  const quint32 length = qFromBigEndian<quint32>(socket.peek(headerBytes).constData());
  if (length > maxPathBytes) {
    socket.abort();
    return std::nullopt;
  }
  if (socket.bytesAvailable() < headerBytes + length) return std::nullopt;
  socket.skip(headerBytes);
  return QFile::decodeName(socket.read(length));
}

}  // namespace

SingleInstance::SingleInstance(const Result<QString>& directory, QObject* parent) : QObject(parent) {
  if (directory)
    socketPath_ = QDir(directory.value()).filePath(socketName());
  else
    directoryProblem_ = QString::fromStdString(directory.error());
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::Role SingleInstance::claim(const QString& file, int timeoutMilliseconds) {
  if (socketPath_.isEmpty()) return withoutHandOver(directoryProblem_);
  if (!lock_) lock_.emplace(socketPath_ + ".lock");
  switch (lock_->state()) {
    case InstanceLock::State::held:
      return listen();
    case InstanceLock::State::takenByAnother:
      if (QFile::encodeName(file).size() > static_cast<qsizetype>(maxPathBytes)) {
        std::fprintf(stderr, "Varkoon: the file name is longer than the system allows (%d bytes); nothing opened.\n",
                     PATH_MAX);
        return Role::notHandedOver;
      }
      if (forward(file, timeoutMilliseconds)) return Role::forwarded;
      std::fprintf(stderr,
                   "Varkoon: an editor is already running but did not answer within %d s; "
                   "not starting a second one.\n",
                   timeoutMilliseconds / 1000);
      return Role::notHandedOver;
    case InstanceLock::State::unusable:
      break;
  }
  return withoutHandOver(lock_->problem());
}

SingleInstance::Role SingleInstance::listen() {
  // A socket file left by an editor that ended without closing it.
  QLocalServer::removeServer(socketPath_);
  if (server_.listen(socketPath_)) return Role::editor;
  return withoutHandOver(socketPath_ + ": " + server_.errorString());
}

SingleInstance::Role SingleInstance::withoutHandOver(const QString& problem) {
  std::fprintf(stderr, "Varkoon: running without handing documents over between launches (%s).\n",
               qUtf8Printable(problem));
  return Role::editorWithoutHandOver;
}

// The running editor may have taken the lock and not listen yet, or be busy:
// ask again until it answers or the time is up.
bool SingleInstance::forward(const QString& file, int timeoutMilliseconds) {
  const QDeadlineTimer deadline(timeoutMilliseconds);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      socket.write(frame(file));
      if (socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())) &&
          socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        return true;
    }
    QThread::msleep(50);
  }
  return false;
}

void SingleInstance::acceptConnection() {
  while (QLocalSocket* const socket = server_.nextPendingConnection()) hold(socket);
}

// A launch sends its request as soon as it is connected, so a connection
// that has sent none for seconds is not one.
void SingleInstance::hold(QLocalSocket* socket) {
  if (connections_.size() >= maxConnections) close(connections_.front());
  connections_.push_back(socket);
  connect(socket, &QObject::destroyed, this, [this, socket] { std::erase(connections_, socket); });
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(*socket); });
  QTimer::singleShot(requestTimeoutMilliseconds, socket, [this, socket] {
    // A request that arrived while the editor was busy still counts.
    socket->waitForReadyRead(0);
    if (socket->state() == QLocalSocket::ConnectedState) close(socket);
  });
}

void SingleInstance::serve(QLocalSocket& socket) {
  const std::optional<QString> file = takeRequest(socket);
  if (!file) return;
  socket.write("\1", 1);
  socket.flush();
  socket.disconnectFromServer();
  Q_EMIT documentReceived(*file);
}

void SingleInstance::close(QLocalSocket* socket) {
  std::erase(connections_, socket);
  socket->abort();
  socket->deleteLater();
}

}  // namespace varkoon
