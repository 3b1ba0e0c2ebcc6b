#pragma once
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace varkoon {

// One editor per user, so two never write the same autosave file. The first
// launch takes a lock file and listens on a local socket beside it; a later
// launch finds the lock taken, forwards its document over the socket and
// ends. A lock left by a crashed editor is recognised by its dead process,
// and the socket file it left is removed before listening again.
//
// Protocol: two lines, the absolute path in UTF-8 (empty: just raise the
// window) and the second launch's Wayland activation token (often empty);
// the editor answers with an empty line once it has the request.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  // The user's runtime folder ($XDG_RUNTIME_DIR), else the temporary folder.
  static QString defaultDirectory();

  explicit SingleInstance(const QString& directory, QObject* parent = nullptr);

  // True when this process is now the running editor and listens.
  bool becomePrimary();
  // Hands `file` to the running editor; false when none answered in time.
  // The token, from the launcher of this process, lets the editor's window
  // take the focus under Wayland.
  bool forward(const QString& file, int timeoutMilliseconds = 3000, const QString& activationToken = QString());

  const QString& socketPath() const { return socketPath_; }

 Q_SIGNALS:
  void documentReceived(const QString& file, const QString& activationToken);

 private:
  void acceptConnection();

  QString socketPath_;
  QLockFile lock_;
  QLocalServer server_;
};

}  // namespace varkoon
