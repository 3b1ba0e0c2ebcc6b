// The real editor's window on its screens and the settings it keeps.
#include <gtest/gtest.h>

#include <QFile>

#include "app/support/EditorProcess.hpp"
#include "app/WindowPlacement.hpp"
#include "app/adapters/SettingsFile.hpp"

namespace varkoon {
namespace {

using namespace testkit;

// At twice the scale a 1600 x 1000 screen has room for 800 x 500: the window
// and its minimum size fit it, so every control can be reached.
TEST_F(DrivenEditorTest, TheWindowFitsTheScreenAtAnyScale) {
  QFile screens(qpath(sandbox / "screens.json"));
  ASSERT_TRUE(screens.open(QIODevice::WriteOnly));
  screens.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96,)"
                R"( "logicalBaseDpi": 96, "dpr": 1}]})");
  // Closing flushes the description to disk before the editor process reads it at its start.
  screens.close();
  platform = "offscreen:configfile=" + screens.fileName();
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  // The scale is changed around the start alone, and the line that puts the earlier value back
  // comes before the next assertion that could end the test early.
  qputenv("QT_SCALE_FACTOR", "2");
  startDriven();
  qputenv("QT_SCALE_FACTOR", scale);
  // The reply is eight numbers separated by spaces: the window's x, y, width and height, its
  // minimum width and height, then the width and height of the screen.
  const QStringList numbers = QString::fromStdString(send("geometry")).split(' ');
  ASSERT_EQ(numbers.size(), 8) << numbers.join(' ').toStdString();
  const auto n = [&](int i) { return numbers[i].toInt(); };
  EXPECT_EQ(n(6), 800);
  EXPECT_EQ(n(7), 500);
  // Position and size are added up, so a window that is small enough but stands too far right
  // fails as well: x 100 with width 750 ends at 850, past 800.
  EXPECT_LE(n(0) + n(2), n(6)) << numbers.join(' ').toStdString();
  EXPECT_LE(n(1) + n(3), n(7)) << numbers.join(' ').toStdString();
  EXPECT_LE(n(4), n(6)) << "minimum width";
  EXPECT_LE(n(5), n(7)) << "minimum height";
  terminateCleanly(editor);
}

// The file has an unclosed section header, a NUL and a byte that is not valid UTF-8. The editor
// must still start, and what it leaves at its quit must read back as proper settings.
TEST_F(EditorProcessTest, CorruptSettingsAreIgnoredAndReplacedWhenItQuits) {
  const auto settingsPath = sandbox / "config" / "Varkoon" / "Varkoon.conf";
  std::filesystem::create_directories(settingsPath.parent_path());
  // The NUL is appended by count, because inside the literal it would end the text when that is
  // turned into a std::string. atomicWrite gives nullopt when it succeeded.
  ASSERT_EQ(atomicWrite(settingsPath, std::string("[Window").append(1, '\0').append("\xff geometry=")), std::nullopt);
  const auto song = document("song.varkoon", songWithTempo(150));
  QProcess editor;
  start(editor, {"song.varkoon"});
  ASSERT_TRUE(waitUntilReady(editor));
  terminateCleanly(editor);
  const SettingsFile settings(settingsPath);
  EXPECT_EQ(settings.value("RecentDocuments/file1"), song.string());
  EXPECT_TRUE(settings.value(WindowPlacement::geometryKey).has_value());
}

// Two fake screens side by side, the second one taller.
TEST_F(EditorProcessTest, WindowComesBackWhereItWasUnlessThatIsOffEveryScreen) {
  const auto screens = sandbox / "screens.json";
  ASSERT_EQ(atomicWrite(screens, R"({"screens": [
      {"name": "A", "x": 0, "y": 0, "width": 1400, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
      {"name": "B", "x": 1400, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
  ]})"), std::nullopt);
  platform = "offscreen:configfile=" + qpath(screens);
  const auto settingsPath = sandbox / "config" / "Varkoon" / "Varkoon.conf";
  struct Case {
    const char* saved;
    const char* stored;  // by the editor when it quits
  };
  // Screen B spans x 1400 to 2680, so a window from 1500 to 2500 lies inside it and keeps its
  // place. The point 5000 5000 is on neither screen: the size stays and the position becomes 0 0.
  const Case cases[] = {
      {"1500 100 1000 760", "1500 100 1000 760"},
      {"5000 5000 1000 760", "0 0 1000 760"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    SettingsFile(settingsPath).setValue(WindowPlacement::geometryKey, c.saved);
    QProcess editor;
    start(editor, {});
    ASSERT_TRUE(waitUntilReady(editor));
    terminateCleanly(editor);
    // A new SettingsFile is opened after the editor has ended, so the value comes from what the
    // editor left and not from the object that set it above.
    EXPECT_EQ(SettingsFile(settingsPath).value(WindowPlacement::geometryKey), c.stored);
  }
}

TEST_F(DrivenEditorTest, PreviewNotesOffIsRememberedAtTheNextStart) {
  startDriven();
  // Triggering the action toggles it, so the test first makes sure that it starts out on.
  EXPECT_EQ(send("checked Preview Notes"), "true");
  ASSERT_EQ(send("trigger Preview Notes"), "ok");
  EXPECT_EQ(send("checked Preview Notes"), "false");
  terminateCleanly(editor);

  // The second process runs in the same sandbox, which is how it finds what the first one kept.
  startDriven();
  EXPECT_EQ(send("checked Preview Notes"), "false");
  EXPECT_EQ(send("checked Follow Playhead"), "true");  // not kept: on at every start
  terminateCleanly(editor);
}

}  // namespace
}  // namespace varkoon
