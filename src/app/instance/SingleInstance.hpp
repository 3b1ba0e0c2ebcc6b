#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <cstddef>
#include <deque>
#include <optional>

#include "app/instance/InstanceLock.hpp"
#include "model/Result.hpp"

namespace varkoon {

// One editor per user, so two never write the same autosave file. The first
// launch takes a lock file in the user's private runtime folder and listens
// on a local socket beside it; a later launch finds the lock taken, forwards
// its document over the socket and ends. The kernel holds the lock only for
// a live process, so while it is held no second editor ever starts: a launch
// the running editor does not answer in time ends without one. Without a
// usable folder the launch runs as an editor anyway and says why on stderr.
//
// Protocol: the path as a 32-bit big-endian byte count and that many bytes
// of the file name (any name, newlines included, up to the system's path
// limit; empty: just raise the window); the editor answers with one byte
// once it has the request. A connection that has sent no complete request
// within requestTimeoutMilliseconds is closed, and at most maxConnections are
// held, the oldest closed first: idle connections, whoever opens them, never
// use up the editor's file descriptors.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    editor,                 // listens for later launches
    forwarded,              // the running editor has the document; end
    notHandedOver,          // an editor runs but did not take the file; end (said why)
    editorWithoutHandOver,  // runs, but later launches cannot reach it
  };

  // `directory`: the runtime folder, or why there is none.
  explicit SingleInstance(const Result<QString>& directory, QObject* parent = nullptr);

  static constexpr int answerTimeoutMilliseconds = 10000;
  static constexpr int requestTimeoutMilliseconds = 3000;
  static constexpr size_t maxConnections = 32;

  // Decides what this launch is, trying for at most `timeoutMilliseconds` to
  // hand `file` to a running editor.
  Role claim(const QString& file, int timeoutMilliseconds = answerTimeoutMilliseconds);

  // Empty without a usable runtime folder.
  const QString& socketPath() const { return socketPath_; }

 Q_SIGNALS:
  void documentReceived(const QString& file);

 private:
  bool forward(const QString& file, int timeoutMilliseconds);
  Role listen();
  Role withoutHandOver(const QString& problem);
  void acceptConnection();
  void hold(QLocalSocket* socket);
  void serve(QLocalSocket& socket);
  void close(QLocalSocket* socket);

  QString socketPath_;
  QString directoryProblem_;
  std::optional<InstanceLock> lock_;
  // Oldest first, not yet closed; before the server, whose sockets take
  // themselves out of it as they go.
  std::deque<QLocalSocket*> connections_;
  QLocalServer server_;
};

}  // namespace varkoon
