#pragma once
// The command channel of the driven editor (tests/app/driven): one command a
// line on its standard input, one answer a line on its standard output.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/support/EditorEnvironment.hpp"

namespace varkoon::testkit {

// How long an answer may take, for an editor that is still starting too.
constexpr int drivenReplyTimeout = 15000;

// Starts the driven editor in `folder` without waiting for it.
inline void launchDriven(QProcess& editor, const QProcessEnvironment& env, const std::filesystem::path& folder,
                         const QStringList& arguments = {}) {
  editor.setProcessEnvironment(env);
  editor.setWorkingDirectory(qpath(folder));
  editor.start(VARKOON_DRIVEN_EDITOR, arguments);
}

// The next line the editor answers, empty if none came in time or it ended;
// an editor still starting is waited for.
inline std::string readReply(QProcess& editor) {
  QElapsedTimer clock;
  clock.start();
  while (!editor.canReadLine() && clock.elapsed() < drivenReplyTimeout && editor.state() != QProcess::NotRunning)
    editor.waitForReadyRead(100);
  return editor.readLine().trimmed().toStdString();
}

// Sends one command and returns the editor's one-line answer.
inline std::string sendCommand(QProcess& editor, const QString& command) {
  editor.write((command + '\n').toUtf8());
  return readReply(editor);
}

// Asks until the answer is `wanted`, for at most five seconds.
inline bool waitForReply(QProcess& editor, const QString& command, const std::string& wanted) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 5000) {
    if (sendCommand(editor, command) == wanted) return true;
    QTest::qWait(50);
  }
  return false;
}

// Starts the driven editor and waits until it says it is ready.
inline void startDriven(QProcess& editor, const QProcessEnvironment& env, const std::filesystem::path& folder,
                        const QStringList& arguments = {}) {
  launchDriven(editor, env, folder, arguments);
  ASSERT_TRUE(editor.waitForStarted());
  ASSERT_EQ(readReply(editor), "ready") << editor.readAllStandardError().toStdString();
}

}  // namespace varkoon::testkit
