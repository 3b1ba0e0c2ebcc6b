// The real editor exports every format through its menus and dialogs, as a
// user does, with the encoders it loads and the files it writes.
#include <gtest/gtest.h>

#include <QTest>

#include "app/support/EditorProcess.hpp"
#include "files/FileRead.hpp"

namespace varkoon {
namespace {

using namespace testkit;

struct ExportCase {
  const char* menu;  // the menu item
  const char* type;  // the save panel's file type, "_" for spaces; empty: its only one
  const char* file;
  std::string start;  // the file's first bytes
  bool confirms;      // a report to confirm before the file is written
};

const ExportCase exportCases[] = {
    {"Export\u2026", "WAV_16-bit", "tune16.wav", "RIFF", false},
    {"Export\u2026", "WAV_24-bit", "tune24.wav", "RIFF", false},
    {"Export\u2026", "FLAC", "tune.flac", "fLaC", false},
    {"Export\u2026", "Ogg_Vorbis", "tune.ogg", "OggS", false},
    {"Export\u2026", "MP3", "tune.mp3", "\xff\xfb", false},  // an MPEG frame
    {"Export MIDI\u2026", "", "tune.mid", "MThd", false},
    {"Export for Game Boy (.uge)\u2026", "", "tune.uge", "", true},
};

TEST_F(DrivenEditorTest, EveryFormatIsExportedThroughTheMenus) {
  Project song;
  song.bars = 1;
  song.channels[0].notesToEdit(0).push_back(Note{.pitch = 60, .start = 0, .length = 8});
  document("tune.varkoon", song);
  startDriven({"tune.varkoon"});
  for (const ExportCase& c : exportCases) {
    SCOPED_TRACE(c.file);
    const auto path = sandbox / c.file;
    // Each dialog opens once the one before it has closed.
    const auto answer = [&](const QString& command) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return send("modal") != "none"; }, 5000)) << command.toStdString();
      ASSERT_EQ(send(command), "ok");
    };
    ASSERT_EQ(send(QString("trigger-later ") + c.menu), "ok");
    if (std::string(c.menu) == "Export\u2026") answer("answer Export\u2026");
    answer(*c.type ? QString("answer-as ") + c.type + " " + qpath(path) : "answer " + qpath(path));
    if (c.confirms) answer("answer Export");
    const auto written = [&] {
      const auto bytes = readWholeFile(path);
      return bytes && bytes.value().size() > 64 && bytes.value().starts_with(c.start);
    };
    EXPECT_TRUE(QTest::qWaitFor(written, 10000));
    // The next export starts once this one has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return send("exporting") == "false"; }, 10000));
  }
  terminateCleanly(editor);
}

}  // namespace
}  // namespace varkoon
