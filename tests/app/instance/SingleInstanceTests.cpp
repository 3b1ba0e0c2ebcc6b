/*
 * Checks how launches that share a folder agree on one editor. The first claim takes a lock and
 * listens on a socket; a later one sends its file name there and learns from its role whether that
 * worked. The editor lives on the test's thread and answers from its event loop, so a second
 * launch has to claim from another thread while this one processes events. Results are read from
 * the returned role, a spy on documentReceived and the captured stderr.
 */
#include "app/instance/SingleInstance.hpp"

#include <fcntl.h>
#include <limits.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <future>

#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using Role = SingleInstance::Role;

Result<QString> folder(const testkit::TempDir& dir) { return QString::fromStdString(dir.path().string()); }

// The temporary instance makes no claim; it is asked for its socket path, and the lock file lies
// beside that socket.
QString lockPath(const testkit::TempDir& dir) { return SingleInstance(folder(dir)).socketPath() + ".lock"; }

// A second launch blocks on its socket, as it does in its own process; the
// editor's event loop keeps running meanwhile.
Role claimFromAnotherLaunch(const testkit::TempDir& dir, const QString& file, int timeoutMilliseconds = 3000) {
  // Built inside the task so that the instance belongs to the worker thread, as a Qt object does
  // to the thread that creates it. Capturing dir by reference holds because the destructor of a
  // std::async future waits for the task.
  std::future<Role> claimed = std::async(std::launch::async, [&dir, file, timeoutMilliseconds] {
    SingleInstance launch(folder(dir));
    return launch.claim(file, timeoutMilliseconds);
  });
  // Polling with a zero wait keeps this thread's event loop turning; a plain get() would block the
  // editor that has to answer. The extra two seconds let a claim that uses its full timeout still
  // report its own role.
  const bool finished = QTest::qWaitFor(
      [&] { return claimed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
      timeoutMilliseconds + 2000);
  // No caller expects this role, so a launch that hangs shows up as a failed expectation.
  return finished ? claimed.get() : Role::editorWithoutHandOver;
}

TEST(SingleInstance, ForwardedFileReachesTheEditor) {
  const testkit::TempDir dir;
  SingleInstance editor(folder(dir));
  ASSERT_EQ(editor.claim({}), Role::editor);
  QSignalSpy received(&editor, &SingleInstance::documentReceived);
  const QString names[] = {
      "/home/someone/my tune.varkoon",
      "/home/someone/two\nlines.varkoon",  // a newline is a legal character in a file name
      "/home/someone/\xC3\xA9t\xC3\xA9\r\n.varkoon",
      "",  // just raise the window
  };
  for (const QString& file : names) {
    SCOPED_TRACE(file.toStdString());
    received.clear();
    EXPECT_EQ(claimFromAnotherLaunch(dir, file), Role::forwarded);
    // No events are processed between the launch's return and this check, so the signal must have
    // been emitted before the launch was told its file was forwarded.
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.first().first().toString(), file);
  }
}

// None of what a crash, a stranger or a stale file can leave behind may keep
// the next launch from becoming the editor.
TEST(SingleInstance, LeftoversDoNotStopANewEditor) {
  // A null array writes no lock file, while an empty one writes a file of zero bytes, hence
  // isNull() below. The last case names the parent process, which is alive but does not hold the
  // lock: a process id in the file must not count as ownership.
  const struct {
    const char* name;
    QByteArray lockContent;  // null: no lock file
    bool socketFile;
  } cases[] = {
      {"socket file of a crashed editor", {}, true},
      {"empty lock file", "", false},
      {"garbage lock file", QByteArray("\x00\xff garbage\n\n", 13), false},
      {"lock naming a live unrelated process", QByteArray::number(getppid()) + "\nbash\n" + "localhost\n", true},
  };
  for (const auto& leftover : cases) {
    SCOPED_TRACE(leftover.name);
    const testkit::TempDir dir;
    if (!leftover.lockContent.isNull()) {
      QFile lock(lockPath(dir));
      ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
      lock.write(leftover.lockContent);
    }
    // An ordinary file is enough to stand in the way, since binding a Unix socket fails on any
    // path that already exists.
    if (leftover.socketFile) QFile(SingleInstance(folder(dir)).socketPath()).open(QIODevice::WriteOnly);
    SingleInstance editor(folder(dir));
    ASSERT_EQ(editor.claim({}), Role::editor);
    QSignalSpy received(&editor, &SingleInstance::documentReceived);
    EXPECT_EQ(claimFromAnotherLaunch(dir, "/x.varkoon"), Role::forwarded);
    EXPECT_EQ(received.count(), 1);
  }
}

// The kernel lock is held only by a live process: two editors would write the
// same autosave file, so a launch nobody answers ends instead.
TEST(SingleInstance, ALockNobodyAnswersForNeverStartsASecondEditor) {
  const testkit::TempDir dir;
  // A process that holds the lock but never listens, as a hung editor would.
  const int holder = ::open(lockPath(dir).toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(holder, 0);
  // An flock lock belongs to the open file description, so it also conflicts with the same file
  // opened again by the launch below, although both are in this process.
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

  SingleInstance launch(folder(dir));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(launch.claim("/x.varkoon", 300), Role::notHandedOver);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("did not answer"), std::string::npos);
  QLocalSocket probe;
  probe.connectToServer(launch.socketPath());
  EXPECT_FALSE(probe.waitForConnected(200)) << "nobody took the socket";
  ::close(holder);
}

TEST(SingleInstance, NamesUpToThePathLimitAreForwardedLongerOnesRefused) {
  const testkit::TempDir dir;
  SingleInstance editor(folder(dir));
  ASSERT_EQ(editor.claim({}), Role::editor);
  QSignalSpy received(&editor, &SingleInstance::documentReceived);
  // The slash and PATH_MAX - 1 letters make exactly PATH_MAX characters: with a limit of 4096, 1 +
  // 4095. One more letter, 4097, must be refused.
  const QString longest = "/" + QString(PATH_MAX - 1, 'a');
  EXPECT_EQ(claimFromAnotherLaunch(dir, longest), Role::forwarded);
  ASSERT_EQ(received.count(), 1);
  EXPECT_EQ(received.first().first().toString(), longest);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(claimFromAnotherLaunch(dir, longest + "a"), Role::notHandedOver);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("longer than the system allows"), std::string::npos);
  EXPECT_EQ(received.count(), 1);
}

TEST(SingleInstance, UnusableFolderMeansAnEditorWithoutHandOver) {
  const testkit::TempDir dir;
  QFile(QString::fromStdString((dir / "file").string())).open(QIODevice::WriteOnly);
  const Result<QString> folders[] = {
      Result<QString>::failure("/run/user/1000: owned by another user"),
      QString::fromStdString((dir / "missing").string()),
      QString::fromStdString((dir / "file").string()),  // a path under it cannot exist
  };
  for (const Result<QString>& directory : folders) {
    SCOPED_TRACE(directory ? directory.value().toStdString() : directory.error());
    SingleInstance launch(directory);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(launch.claim("/x.varkoon", 200), Role::editorWithoutHandOver);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("without handing documents over"), std::string::npos) << said;
    // The first newline has to be the last character, which rules out both a second line and a
    // missing line end.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  }
}

TEST(SingleInstance, OversizedRequestIsDroppedAndTheEditorStillListens) {
  const testkit::TempDir dir;
  SingleInstance editor(folder(dir));
  ASSERT_EQ(editor.claim({}), Role::editor);
  QSignalSpy received(&editor, &SingleInstance::documentReceived);

  QLocalSocket hostile;
  hostile.connectToServer(editor.socketPath());
  ASSERT_TRUE(hostile.waitForConnected(1000));
  // Nothing follows these four bytes, so the editor has to refuse the request on them alone
  // instead of waiting for a body.
  hostile.write(QByteArray("\xff\xff\xff\xff", 4));
  hostile.flush();
  EXPECT_TRUE(QTest::qWaitFor([&] { return hostile.state() == QLocalSocket::UnconnectedState; }, 2000));
  EXPECT_EQ(received.count(), 0);

  EXPECT_EQ(claimFromAnotherLaunch(dir, "/x.varkoon"), Role::forwarded);
  EXPECT_EQ(received.count(), 1);
}

bool closedByTheEditor(QLocalSocket& socket, int withinMilliseconds) {
  return QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, withinMilliseconds);
}

// Connections that never finish a request are closed in time, so that they
// cannot keep a launch from handing its file over.
TEST(SingleInstance, ConnectionsWithoutACompleteRequestAreClosedInTime) {
  const testkit::TempDir dir;
  SingleInstance editor(folder(dir));
  ASSERT_EQ(editor.claim({}), Role::editor);
  // The explicit sizes keep the zero bytes, at which a plain C string would end. The last entry is
  // 4 bytes and the 6 of "/x.var", 10 in all.
  const QByteArray partial[] = {{}, QByteArray("\0\0", 2), QByteArray("\0\0\0\x09/x.var", 10)};
  std::vector<std::unique_ptr<QLocalSocket>> idle;
  for (const QByteArray& sent : partial) {
    idle.push_back(std::make_unique<QLocalSocket>());
    idle.back()->connectToServer(editor.socketPath());
    ASSERT_TRUE(idle.back()->waitForConnected(1000));
    idle.back()->write(sent);
    idle.back()->flush();
  }
  QElapsedTimer clock;
  clock.start();
  for (auto& socket : idle) EXPECT_TRUE(closedByTheEditor(*socket, SingleInstance::requestTimeoutMilliseconds + 2000));
  // The clock starts after the connections are made, so part of their time is already gone; half
  // the timeout as lower bound leaves room for that.
  EXPECT_GE(clock.elapsed(), SingleInstance::requestTimeoutMilliseconds / 2) << "a slow sender gets its seconds";
  EXPECT_EQ(claimFromAnotherLaunch(dir, "/x.varkoon"), Role::forwarded);
}

TEST(SingleInstance, AtMostSoManyConnectionsAreHeldTheOldestClosedFirst) {
  const testkit::TempDir dir;
  SingleInstance editor(folder(dir));
  ASSERT_EQ(editor.claim({}), Role::editor);
  constexpr size_t extra = 5;
  std::vector<std::unique_ptr<QLocalSocket>> idle;
  for (size_t i = 0; i < SingleInstance::maxConnections + extra; ++i) {
    idle.push_back(std::make_unique<QLocalSocket>());
    idle.back()->connectToServer(editor.socketPath());
    ASSERT_TRUE(idle.back()->waitForConnected(1000));
  }
  for (size_t i = 0; i < extra; ++i) EXPECT_TRUE(closedByTheEditor(*idle[i], 2000)) << i;
  QSignalSpy received(&editor, &SingleInstance::documentReceived);
  // This launch needs a connection of its own while the editor is full, so one more old socket may
  // have to go; the last check shows that it is not the newest.
  EXPECT_EQ(claimFromAnotherLaunch(dir, "/x.varkoon"), Role::forwarded);
  EXPECT_EQ(received.count(), 1);
  EXPECT_EQ(idle.back()->state(), QLocalSocket::ConnectedState) << "the newest is still held";
}

}  // namespace
}  // namespace varkoon
