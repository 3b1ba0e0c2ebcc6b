/*
 * Drives MidiImport end to end with files written to a temporary directory, a scripted settings
 * window and a clock moved by hand. An import reads its file, shows the window with a first
 * preview, and after a confirmed answer may ask about the old song before it replaces the project.
 * The fixture keeps raw pointers to fakes that MidiImport owns, so a test queues files and answers
 * first, calls importMidi, then reads what was shown. Preview texts are compared word for word, so
 * rewording them in MidiImport breaks tests here.
 */
#include "viewmodel/documents/MidiImport.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "import/MidiBytes.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/support/ManualMainLoop.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using namespace midi_bytes;
using midi_import::ImportSettings;

// Answers from a script (nothing cancels); an answer may change the window's
// settings first, as the user does. `previews` are what the window shows:
// the first, then each shown while it is open.
class FakeImportDialogs final : public MidiImportDialogs {
 public:
  using Answer = std::function<std::optional<ImportSettings>(ImportSettings, const SettingsChanged&)>;
  // A nullopt entry and an empty queue both stand for a chooser closed without a file.
  std::deque<std::optional<std::filesystem::path>> files;
  std::deque<Answer> answers;
  std::vector<std::vector<std::string>> sourcesShown;
  std::vector<ImportPreview> previews;
  // True just while an answer runs; showPreview checks it to catch a delayed preview that arrives
  // after the window is gone.
  bool open = false;

  std::optional<std::filesystem::path> chooseMidiFile() override {
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
  }
  std::optional<ImportSettings> chooseSettings(const std::vector<std::string>& sources, const ImportSettings& proposed,
                                               const ImportPreview& preview, const SettingsChanged& changed) override {
    sourcesShown.push_back(sources);
    previews.push_back(preview);
    // The sources and the first preview are recorded before this, so a test with no answers queued
    // can still read them from a cancelled window.
    if (answers.empty()) return std::nullopt;
    open = true;
    // The answer runs while still in the queue and is popped afterwards, because popping destroys
    // the function object being called.
    const auto answer = answers.front()(proposed, changed);
    open = false;
    answers.pop_front();
    return answer;
  }
  void showPreview(const ImportPreview& preview) override {
    EXPECT_TRUE(open) << "a preview after the window closed";
    previews.push_back(preview);
  }
};

// Confirms the proposed settings as they are and never calls changed, so the first preview stays
// the last one.
const auto accept = [](ImportSettings s, const MidiImportDialogs::SettingsChanged&) { return std::optional(s); };

// Members are destroyed in reverse order: import goes before the harness whose view model it was
// given, and the directory goes last.
class MidiImportTest : public ::testing::Test {
 protected:
  MidiImportTest() {
    auto fake = std::make_unique<FakeImportDialogs>();
    // The raw pointers are taken before the moves below, which leave the unique_ptrs empty. They
    // are valid as long as import lives.
    dialogs = fake.get();
    auto loop = std::make_unique<testkit::ManualMainLoop>();
    clock = loop.get();
    import = std::make_unique<MidiImport>(*h.vm, std::move(fake), std::move(loop));
    // Opening a saved document gives the old song a file URL, so a test can tell it from the
    // untitled song an import makes.
    h.vm->open(write("old.varkoon", R"({"tempo":99})"));
  }
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps newline bytes inside MIDI data unchanged on every platform. The temporary
    // stream closes at the end of this statement, so the file is complete before its path is
    // returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  void editOldSong() { h.vm->addNote(60, 0); }

  testkit::TempDir dir;
  testkit::ViewModelHarness h;
  FakeImportDialogs* dialogs = nullptr;
  testkit::ManualMainLoop* clock = nullptr;
  std::unique_ptr<MidiImport> import;
};

// A melody that leaves the range, a bass track and drums, at 20 BPM.
const std::string tune = file(1, 4, {{tempo(0, 20), tempo(8, 100)},
                                     {name("Lead"), on(0, 0, 100), off(4, 0, 100), on(0, 0, 64), off(4, 0, 64)},
                                     {name("Bass"), on(0, 1, 40), off(80, 1, 40)},
                                     {on(0, 9, 36), off(1, 9, 36)}});

// The old song is edited first so that its unsaved state can be seen to survive each failure along
// with its content.
TEST_F(MidiImportTest, FilesItCannotUseRaiseAnAlertAndChangeNothing) {
  editOldSong();
  const Project before = h.vm->project();
  // Each reason is a part of the alert that tells this failure from the others. The far note
  // starts at tick 16384, which at 4 ticks a quarter is 1024 bars of 4/4 before it.
  const struct {
    const char* what;
    std::filesystem::path file;
    const char* reason;
  } cases[] = {
      {"a document", write("doc.mid", R"({"tempo":99})"), "not a MIDI file"},
      {"cut short", write("cut.mid", tune.substr(0, tune.size() - 9)), "truncated"},
      {"no notes", write("empty.mid", file(1, 4, {{tempo(0, 120)}})), "no notes"},
      {"missing", dir / "missing.mid", "missing.mid"},
      {"far away", write("far.mid", file(1, 4, {{on(16384, 0, 60), off(4, 0, 60)}})), "past the longest song"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, or the alert of the case before could satisfy the checks.
    h.vm->setAlertMessage(std::nullopt);
    dialogs->files.push_back(c.file);
    import->importMidi();
    ASSERT_TRUE(h.vm->alertMessage());
    EXPECT_TRUE(h.vm->alertMessage()->starts_with("Could not import that MIDI file: ")) << *h.vm->alertMessage();
    EXPECT_NE(h.vm->alertMessage()->find(c.reason), std::string::npos) << *h.vm->alertMessage();
    EXPECT_EQ(h.vm->project(), before);
    EXPECT_TRUE(h.vm->hasUnsavedChanges());
  }
  // Unusable files are refused before the settings window and before any question about the old
  // song.
  EXPECT_TRUE(dialogs->sourcesShown.empty());
  EXPECT_EQ(h.dialogs->dialogCount(), 0u);
}

TEST_F(MidiImportTest, TheWindowComesBeforeAnyChangeAndItsCancelKeepsTheSong) {
  editOldSong();
  const Project before = h.vm->project();
  import->importMidi(write("tune.mid", tune));
  ASSERT_EQ(dialogs->sourcesShown.size(), 1u);
  // The tempo track comes first in the file, so the lead is track 2. Its range runs from pitch 64
  // (E4) to pitch 100 (E7).
  EXPECT_EQ(dialogs->sourcesShown[0][0], "Track 2 \"Lead\" \u2014 2 notes, E4\u2013E7");
  EXPECT_EQ(h.vm->project(), before);
  EXPECT_EQ(h.dialogs->dialogCount(), 0u);  // not even the question about the old song
}

TEST_F(MidiImportTest, AnImportIsANewUntitledUnsavedSongAfterNewsQuestion) {
  const auto old = *h.vm->fileURL();
  // As for New: the document's pending save is written without a question,
  // and an untitled song with notes gets the question.
  editOldSong();
  // The edited song has a file, so it is saved without a question. The next edit is made to the
  // untitled song that replaces it, which is the case that asks.
  h.vm->newProject();
  ASSERT_TRUE(h.dialogs->discardQuestions.empty());
  editOldSong();
  const Project before = h.vm->project();
  const auto path = write("tune.mid", tune);
  dialogs->answers.push_back(accept);
  // The window is accepted but the question is cancelled, so the import must stop after its
  // settings are confirmed and still leave the project alone.
  h.dialogs->discardAnswers.push_back(DiscardChoice::cancel);
  import->importMidi(path);
  EXPECT_EQ(h.vm->project(), before);  // cancelled at the question
  ASSERT_EQ(h.dialogs->discardQuestions.size(), 1u);

  dialogs->answers.push_back([](ImportSettings s, const MidiImportDialogs::SettingsChanged&) {
    s.octaveShift[0] = -1;
    s.patternBars = 1;
    return std::optional(s);
  });
  h.dialogs->discardAnswers.push_back(DiscardChoice::discard);
  import->importMidi(path);
  const Project& song = h.vm->project();
  // The file's 20 BPM is raised to the lowest tempo a song takes, 40.
  EXPECT_EQ(song.tempo, 40);
  EXPECT_EQ(song.bars, 1);
  // The bass lasts 80 ticks; at 4 ticks a quarter that is 20 quarters or 5 bars, so patterns of
  // one bar need 5 slots.
  EXPECT_EQ(song.order.size(), 5u);
  EXPECT_EQ(song.songNotes(0).size(), 2u);
  EXPECT_EQ(song.songNotes(2).size(), 5u);  // the long bass note split at each bar
  EXPECT_EQ(song.songNotes(3).size(), 1u);
  EXPECT_FALSE(h.vm->fileURL());
  EXPECT_TRUE(h.vm->hasUnsavedChanges());
  EXPECT_FALSE(h.vm->canUndo());
  EXPECT_NE(std::filesystem::file_size(old), 0u);  // the old song's file is untouched
}

TEST_F(MidiImportTest, ThePreviewSaysWhereNotesLandAndWhatWasLimited) {
  import->importMidi(write("tune.mid", tune));
  ASSERT_EQ(dialogs->previews.size(), 1u);
  // The reference points into the previews vector. The calls to MidiImport::preview below return
  // their result without adding to it; another import here could reallocate it and leave p
  // dangling.
  const ImportPreview& p = dialogs->previews[0];
  EXPECT_EQ(p.channels[0].notes, "2 notes, E4\u2013E7");
  EXPECT_EQ(p.channels[0].firstNote, "first note E6");  // shifted down an octave, the fewest folded
  EXPECT_EQ(p.channels[0].folded, "");
  // Left where it is, E7 is folded down into the range.
  const auto plan = midi_import::ImportPlan::of(midi_file::parse(tune).value());
  auto unshifted = plan.firstSettings();
  unshifted.octaveShift[0] = 0;
  const ImportPreview q = MidiImport::preview(plan, unshifted);
  // The first note reads E6 both ways, by the octave shift above and by folding here, so the
  // folded text is what tells the two apart.
  EXPECT_EQ(q.channels[0].firstNote, "first note E6");
  EXPECT_EQ(q.channels[0].folded, "1 note folded into range");
  // Notes the mono rule leaves out are counted as the command line counts them.
  const auto chord = midi_import::ImportPlan::of(
      midi_file::parse(file(1, 4, {{on(0, 0, 60), on(0, 0, 64), off(4, 0, 60), off(0, 0, 64)}})).value());
  const ImportPreview r = MidiImport::preview(chord, chord.firstSettings());
  // Both notes start at tick 0 and count towards the total and range, though one of them is not
  // played.
  EXPECT_EQ(r.channels[0].notes, "2 notes, C4\u2013E4");
  EXPECT_EQ(r.channels[0].overlapped, "1 note left out where notes overlap");
  // Effects read back, as the command line says them.
  const auto effects = midi_import::ImportPlan::of(midi_file::parse(effectsFile()).value());
  EXPECT_EQ(MidiImport::preview(effects, effects.firstSettings()).channels[0].effects, "1 arpeggio, 1 slide and 1 vibrato read back");
  EXPECT_EQ(p.channels[0].effects, "");
  // So are the file's bars.
  const auto waltz = midi_import::ImportPlan::of(midi_file::parse(effectsFile({tempo(0, 120), meter(0, 3, 2)})).value());
  // MIDI stores the beat unit as a power of two, so meter 3, 2 is 3/4: three quarters of four
  // sixteenths, 12 a bar.
  EXPECT_EQ(MidiImport::preview(waltz, waltz.firstSettings()).layout,
            "1 slot, 2 patterns; no pattern length holds whole bars of the file's 3/4 (12 sixteenths): patterns of 4 bars of 4/4, "
            "across its bar lines");
  EXPECT_EQ(p.channels[1].notes, "nothing");
  EXPECT_EQ(p.channels[2].firstNote, "first note E2");
  EXPECT_EQ(p.channels[2].folded, "");
  EXPECT_EQ(p.channels[3].firstNote, "");
  // The tempo event at tick 8 is the one later change; a song keeps a single tempo.
  EXPECT_EQ(p.tempo, "Tempo 40 (the file's 20 limited to 40\u2013300); 1 later tempo change not applied");
  // The bass runs for 5 bars and so into a second slot: two bass patterns, one for the lead and
  // one for the drums make four.
  EXPECT_EQ(p.layout, "2 slots, 4 patterns");
}

TEST_F(MidiImportTest, ThePreviewIsBuiltOnceTheSettingsStopChanging) {
  dialogs->answers.push_back([&](ImportSettings s, const MidiImportDialogs::SettingsChanged& changed) {
    // Each change comes 0.9 of the delay after the last, so the preview appears only if every
    // change restarts the wait. A timer left running from the first change would fire during the
    // second pass.
    for (const int64_t bars : {1, 2, 8}) {
      s.patternBars = bars;
      changed(s);
      clock->advance(MidiImport::previewDelaySeconds * 0.9);
    }
    EXPECT_EQ(dialogs->previews.size(), 1u) << "nothing built while the settings change";
    // Now 1.1 delays have passed since the last change, so one preview is built, for the latest
    // value, 8 bars.
    clock->advance(MidiImport::previewDelaySeconds * 0.2);
    s.patternBars = 16;
    changed(s);  // confirmed before its preview
    return std::optional(s);
  });
  import->importMidi(write("tune.mid", tune));
  // A preview still pending from the change to 16 bars would fire here and fail the open check in
  // showPreview.
  clock->advance(10 * MidiImport::previewDelaySeconds);
  ASSERT_EQ(dialogs->previews.size(), 2u);
  EXPECT_EQ(dialogs->previews[0].layout, "2 slots, 4 patterns");
  EXPECT_EQ(dialogs->previews[1].layout, "1 slot, 3 patterns");  // of 8 bars
  // The confirmed settings are applied even though their preview was never built.
  EXPECT_EQ(h.vm->project().bars, 16);
  EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(MidiImportTest, ABusyFileMakesASongTheReaderTakesAndSaysWhatWasLeftOut) {
  // Each channel returns to its held note between the short ones.
  dialogs->answers.push_back([this](ImportSettings s, const MidiImportDialogs::SettingsChanged& changed) {
    s.priority.fill(MonoPriority::newest);
    changed(s);
    clock->advance(MidiImport::previewDelaySeconds);
    return std::optional(s);
  });
  import->importMidi(write("busy.mid", busyBars(1024, 3)));
  ASSERT_EQ(dialogs->previews.size(), 2u);
  const ImportPreview& p = dialogs->previews[1];
  // The figures fit 64 notes a channel in each 4-bar slot: 1024 bars make 256 slots, and the 86
  // after slot 170 hold 86 × 64 = 5504 notes.
  EXPECT_EQ(p.channels[0].leftOut, "5504 notes left out after the song's end");
  EXPECT_EQ(p.channels[3].leftOut, "");
  // Three channels of 64 notes make 192 a slot: 170 slots hold 32640 notes, and one more would
  // reach 32832, over the limit of 32768.
  EXPECT_EQ(p.layout, "170 slots, 510 patterns; the song ends after slot 170: a song holds at most 32768 notes");
  // Encoding and decoding the result shows that the shortened song stays within what the project
  // reader accepts.
  const auto read = project_store::decode(project_store::encode(h.vm->project()));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value().order.size(), 170u);
}

}  // namespace
}  // namespace varkoon
