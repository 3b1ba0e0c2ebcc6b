// Two running editors, each with its own home, autosave folder and runtime
// folder, sharing one X display: notes copied in one are pasted in the
// other. The offscreen platform keeps its clipboard inside the process, so
// this runs on a private Xvfb server and is skipped when none can start.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/support/DrivenEditor.hpp"
#include "app/support/EditorEnvironment.hpp"
#include "app/support/SavedSongs.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::TempDir;

// An X server of the test's own, on a display it picks itself.
class PrivateXServer {
 public:
  PrivateXServer() {
    server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    if (!server_.waitForStarted(3000)) return;  // no Xvfb installed
    QElapsedTimer clock;
    clock.start();
    while (!server_.canReadLine() && clock.elapsed() < 5000 && server_.state() == QProcess::Running)
      server_.waitForReadyRead(100);
    const QByteArray number = server_.readLine().trimmed();
    if (!number.isEmpty()) display_ = ":" + QString::fromLatin1(number);
  }
  ~PrivateXServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(5000);
  }

  bool running() const { return !display_.isEmpty(); }
  const QString& display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

// One driven editor (tests/app/driven) in a sandbox of its own.
class DrivenEditor {
 public:
  explicit DrivenEditor(const QString& display) {
    QProcessEnvironment env = testkit::editorEnvironment(sandbox_.path(), "xcb");
    env.insert("DISPLAY", display);
    testkit::launchDriven(process_, env, sandbox_.path());
  }
  ~DrivenEditor() {
    process_.terminate();
    if (!process_.waitForFinished(10000)) process_.kill();
    process_.waitForFinished(5000);
  }

  std::string reply() { return testkit::readReply(process_); }
  std::string send(const QString& command) { return testkit::sendCommand(process_, command); }
  bool waitFor(const QString& command, const std::string& wanted) {
    return testkit::waitForReply(process_, command, wanted);
  }
  qint64 processId() const { return process_.processId(); }
  std::string errors() { return process_.readAllStandardError().toStdString(); }
  std::filesystem::path autosave() const { return testkit::autosaveIn(sandbox_.path()); }

 private:
  TempDir sandbox_;
  QProcess process_;
};

// The notes of the channel they are placed in and pasted into.
size_t notesIn(const std::filesystem::path& file) { return testkit::notesInChannel(file, 0); }

TEST(ClipboardProcess, NotesCopiedInOneEditorArePastedInAnother) {
  PrivateXServer x;
  if (!x.running()) GTEST_SKIP() << "no private X server could be started (Xvfb), so no shared clipboard";
  DrivenEditor source(x.display());
  ASSERT_EQ(source.reply(), "ready") << source.errors();
  DrivenEditor target(x.display());
  ASSERT_EQ(target.reply(), "ready") << target.errors();

  ASSERT_EQ(source.send("click-cell 60 4"), "ok");
  ASSERT_EQ(source.send("click-cell 64 8"), "ok");
  ASSERT_EQ(source.send("trigger Select All Notes"), "ok");
  ASSERT_EQ(source.send("trigger Copy"), "ok");

  ASSERT_TRUE(target.waitFor("enabled Paste", "true")) << "the other editor sees notes on the clipboard";
  ASSERT_EQ(target.send("trigger Paste"), "ok");
  EXPECT_EQ(target.send("note-list"), "60:4:1,64:8:1") << "where they were copied from";
  ASSERT_EQ(target.send("trigger Paste"), "ok");
  EXPECT_EQ(target.send("note-list"), "60:4:1,64:8:1,60:4:1,64:8:1");
  EXPECT_EQ(source.send("note-list"), "60:4:1,64:8:1");

  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 3000 && (notesIn(target.autosave()) != 4 || notesIn(source.autosave()) != 2)) QTest::qWait(50);
  EXPECT_EQ(notesIn(target.autosave()), 4u) << "each editor saves into its own folder";
  EXPECT_EQ(notesIn(source.autosave()), 2u);
}

// Asking a stopped owner for the contents waits seconds for an answer that
// never comes; only Paste may ask.
TEST(ClipboardProcess, AClipboardOwnerThatNeverAnswersDoesNotFreezeTheEditor) {
  PrivateXServer x;
  if (!x.running()) GTEST_SKIP() << "no private X server could be started (Xvfb)";
  DrivenEditor editor(x.display());
  ASSERT_EQ(editor.reply(), "ready") << editor.errors();
  DrivenEditor owner(x.display());
  ASSERT_EQ(owner.reply(), "ready") << owner.errors();
  ASSERT_EQ(owner.send("click-cell 60 4"), "ok");
  ASSERT_EQ(owner.send("copy-and-hang"), "ok");

  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(editor.send("click-cell " + QString::number(60 + i) + " 8"), "ok");
    EXPECT_EQ(editor.send("enabled Paste"), "true");
    QTest::qWait(50);
  }
  EXPECT_LT(clock.elapsed(), 3000) << "the editor waited for the clipboard's owner";
  EXPECT_EQ(editor.send("notes"), "10");
  ::kill(static_cast<pid_t>(owner.processId()), SIGCONT);
}

}  // namespace
}  // namespace varkoon
