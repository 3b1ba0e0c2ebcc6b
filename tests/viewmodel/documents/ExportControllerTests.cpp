/*
 * Checks the export flow from the dialogs to the finished file, for audio, plain WAV, MIDI, UGE
 * and stems. Scripted dialogs supply the answers and record what they were asked, while the
 * controller does the writing on another thread and polls it with a manual clock. A test queues
 * its answers, starts an export, lets it run to its end and compares the bytes with those of the
 * exporter called directly. Refusals, cancels and failures are checked for their alert and for
 * what they leave in the folder.
 */
#include "viewmodel/documents/ExportController.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

#include "export/AudioExporter.hpp"
#include "export/MidiExporter.hpp"
#include "export/UgeExporter.hpp"
#include "export/UgeWriter.hpp"
#include "export/WAVExporter.hpp"
#include "files/FileRead.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

// Answers from a script (an empty one cancels) and records the progress
// display's life.
class FakeExportDialogs final : public ExportDialogs {
 public:
  std::deque<std::optional<ExportSettings>> settingsAnswers;
  std::deque<std::optional<Location>> locationAnswers;
  std::deque<std::optional<std::filesystem::path>> midiAnswers;
  std::deque<std::optional<std::filesystem::path>> ugeAnswers;
  std::deque<bool> ugeReportAnswers;
  std::deque<bool> quitAnswers;
  int quitAsked = 0;
  std::deque<std::optional<std::filesystem::path>> wavAnswers;

  // The settings proposed are kept whole, so a test can see what the controller remembers from one
  // export to the next.
  std::vector<std::pair<ExportSettings, bool>> settingsAsked;  // proposed, song loops
  std::vector<std::pair<std::string, AudioFormat>> locationsAsked;
  std::vector<std::string> midiAsked;
  std::vector<std::string> ugeAsked;
  std::vector<std::string> ugeReports;
  std::vector<bool> panelAsksAboutName;
  std::vector<std::vector<std::filesystem::path>> replacingAsked;
  bool replaceAnswer = true;
  std::vector<std::string> wavAsked;
  int progressShown = 0, progressHidden = 0;
  std::vector<double> progress;
  // Empty until showProgress has stored a callback, so a test has to make sure the display came up
  // before it calls this.
  std::function<void()> cancel;
  std::string progressFile;
  std::vector<std::string> reports;

  std::optional<ExportSettings> chooseSettings(const ExportSettings& proposed, const std::string& loopPoints) override {
    // The loop points arrive as text, and an empty text stands for a song that does not loop.
    settingsAsked.emplace_back(proposed, !loopPoints.empty());
    return next(settingsAnswers);
  }
  std::optional<Location> chooseAudioLocation(const std::string& name, AudioFormat proposed, bool stems) override {
    locationsAsked.emplace_back(name, proposed);
    // For stems the panel must not ask about replacing the name it shows, as no file of that name
    // is written.
    panelAsksAboutName.push_back(!stems);
    return next(locationAnswers);
  }
  bool confirmReplacing(const std::vector<std::filesystem::path>& existing) override {
    replacingAsked.push_back(existing);
    return replaceAnswer;
  }
  std::optional<std::filesystem::path> chooseMidiLocation(const std::string& name) override {
    midiAsked.push_back(name);
    return next(midiAnswers);
  }
  std::optional<std::filesystem::path> chooseUgeLocation(const std::string& name) override {
    ugeAsked.push_back(name);
    return next(ugeAnswers);
  }
  bool confirmUgeReport(const std::string& report) override {
    ugeReports.push_back(report);
    // With no answer left the report counts as declined.
    return !ugeReportAnswers.empty() && next(ugeReportAnswers);
  }
  bool confirmCancelToQuit() override {
    ++quitAsked;
    return quitAnswers.empty() ? false : next(quitAnswers);
  }
  std::optional<std::filesystem::path> chooseWavLocation(const std::string& name) override {
    wavAsked.push_back(name);
    return next(wavAnswers);
  }
  void showProgress(const std::string& fileName, std::function<void()> onCancel) override {
    ++progressShown;
    progressFile = fileName;
    cancel = std::move(onCancel);
  }
  void setProgress(double done) override { progress.push_back(done); }
  void hideProgress() override { ++progressHidden; }
  void reportFinished(const std::string& message) override { reports.push_back(message); }

 private:
  // Takes the answers in the order they were queued. When none are left it returns T(), which is
  // an empty optional, a cancelled dialog, or false for a yes or no question.
  template <class T>
  static T next(std::deque<T>& script) {
    if (script.empty()) return T();
    T answer = std::move(script.front());
    script.pop_front();
    return answer;
  }
};

// Notes lie on every second tick of channels 0 and 3, so exactly these two can give stems. The
// pitches of channel 0 run 60, 62, up to 70 and start again; those of channel 3 alternate between
// 0 and 2.
Project songWithNotes(int64_t bars = 1, int64_t tempo = 120) {
  Project p;
  p.bars = bars;
  p.tempo = tempo;
  for (int64_t t = 0; t < p.totalTicks(); t += 2) {
    p.channels[0].notesToEdit(0).push_back(Note{.pitch = 60 + t % 12, .start = t, .length = 2});
    p.channels[3].notesToEdit(0).push_back(Note{.pitch = t % 4, .start = t, .length = 1});
  }
  return p;
}

ExportSettings seamless(AudioFormat format) {
  ExportSettings s;
  s.mode = ExportMode::seamless;
  s.format = format;
  return s;
}

// clock and dialogs point into objects that the controller owns, so they must not be used once the
// controller is reset. The clock is the exporter's own: advancing it does not move that of the
// view model in app.
struct Fixture {
  testkit::ViewModelHarness app;
  testkit::ManualMainLoop* clock;
  FakeExportDialogs* dialogs;
  std::unique_ptr<ExportController> controller;
  testkit::TempDir dir;

  explicit Fixture(Project project = songWithNotes()) : app(std::move(project)) {
    auto loop = std::make_unique<testkit::ManualMainLoop>();
    auto fake = std::make_unique<FakeExportDialogs>();
    // The plain pointers are taken before the owners are moved into the controller, since loop and
    // fake are empty afterwards.
    clock = loop.get();
    dialogs = fake.get();
    controller = std::make_unique<ExportController>(*app.vm, std::move(fake), std::move(loop));
  }

  // Moves the manual clock in poll steps while the export thread works, for
  // at most a few seconds of real time.
  void runUntilDone() {
    // The limit is 20 seconds of real time. On reaching it the function simply returns with the
    // export still running, so a test that relies on the end checks isExporting or the file.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (controller->isExporting() && std::chrono::steady_clock::now() < giveUp) {
      // The controller notices the end of the thread's work when it polls, so without these steps
      // isExporting would stay true.
      clock->advance(ExportController::pollInterval);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Counts every entry directly in the folder, temporary files included, which is how tests find
  // out about leftovers.
  size_t entries() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
    return n;
  }
};

TEST(ExportController, AnExportAsksForSettingsThenAFileAndWritesIt) {
  Fixture f;
  const auto to = f.dir / "song.flac";
  // The settings and the panel both say 16-bit WAV while the name ends in .flac, so the bytes
  // compared below show which of them decides.
  f.dialogs->settingsAnswers.push_back(seamless(AudioFormat::wav16));
  f.dialogs->locationAnswers.push_back(ExportDialogs::Location{to, AudioFormat::wav16});
  f.controller->exportAudio();
  ASSERT_TRUE(f.controller->isExporting());
  f.runUntilDone();
  ASSERT_FALSE(f.controller->isExporting());
  ASSERT_EQ(f.dialogs->settingsAsked.size(), 1u);
  EXPECT_EQ(f.dialogs->settingsAsked[0].first, ExportSettings{});
  EXPECT_TRUE(f.dialogs->settingsAsked[0].second);
  EXPECT_EQ(f.dialogs->locationsAsked, (std::vector<std::pair<std::string, AudioFormat>>{{"Untitled.wav", AudioFormat::wav16}}));
  EXPECT_FALSE(f.app.vm->alertMessage());
  // One bar at tempo 120 lasts two seconds, hence 0:02.0.
  EXPECT_EQ(f.dialogs->reports, std::vector<std::string>{"Exported song.flac (0:02.0)"}) << "no alert";
  // The name asked for FLAC, so FLAC it is; the next export proposes it.
  ASSERT_FALSE(audio_exporter::exportAudio(f.app.vm->project(), seamless(AudioFormat::flac), f.dir / "expected.flac"));
  // Comparing whole files checks format, mode and song in one go.
  EXPECT_EQ(readWholeFile(to).value(), readWholeFile(f.dir / "expected.flac").value());
  f.dialogs->settingsAnswers.push_back(seamless(AudioFormat::flac));
  f.controller->exportAudio();  // the panel is cancelled
  // What is proposed now is the FLAC that was written, not the WAV chosen in the settings dialog.
  EXPECT_EQ(f.dialogs->settingsAsked.at(1).first, seamless(AudioFormat::flac));
  EXPECT_EQ(f.dialogs->locationsAsked.at(1).first, (f.dir / "Untitled.flac").string()) << "in the last folder";
  // The MIDI panel opens in the folder of the audio export, so the last folder is shared between
  // the kinds of export.
  f.dialogs->midiAnswers.push_back(std::nullopt);
  f.controller->exportMidi();
  EXPECT_EQ(f.dialogs->midiAsked.at(0), (f.dir / "Untitled.mid").string());
}

// Export WAV… writes exactly what the plain WAV writer always wrote, with
// no settings asked; its failures are said as every export's are.
TEST(ExportController, ExportWavIsOnePassOfThePlainWavWriter) {
  Fixture empty{Project()};
  empty.controller->exportWAV();
  EXPECT_EQ(empty.app.vm->alertMessage(), "Add a few notes before exporting.");
  // The song without notes is refused before the panel opens, so no location is asked for.
  EXPECT_TRUE(empty.dialogs->wavAsked.empty());

  for (const bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "looping song" : "song without loop");
    Project song = songWithNotes(2, 133);
    // A looping song must come out as a single pass as well, which is why both settings are
    // compared with the plain writer.
    song.loop = loop;
    Fixture f{song};
    f.controller->exportWAV();  // cancelled
    EXPECT_EQ(f.dialogs->wavAsked, std::vector<std::string>{"Untitled.wav"});
    f.dialogs->wavAnswers.push_back(f.dir / "out.wav");
    f.controller->exportWAV();
    f.runUntilDone();
    EXPECT_TRUE(f.dialogs->settingsAsked.empty());
    ASSERT_FALSE(wav_exporter::exportProject(song, f.dir / "plain.wav"));
    EXPECT_EQ(readWholeFile(f.dir / "out.wav").value(), readWholeFile(f.dir / "plain.wav").value());
    EXPECT_EQ(f.dialogs->reports.size(), 1u);
    // An export must neither mark the song as changed nor add an undo step.
    EXPECT_FALSE(f.app.vm->hasUnsavedChanges());
    EXPECT_FALSE(f.app.vm->canUndo());

    // out.wav is a file by now and cannot hold nested.wav, so this write has to fail.
    f.dialogs->wavAnswers.push_back(f.dir / "out.wav" / "nested.wav");
    f.controller->exportWAV();
    f.runUntilDone();
    ASSERT_TRUE(f.app.vm->alertMessage());
    EXPECT_TRUE(f.app.vm->alertMessage()->starts_with("Export failed: "));
    // This proposal was recorded before the failure and comes from the folder of the export that
    // succeeded.
    EXPECT_EQ(f.dialogs->wavAsked.back(), (f.dir / "Untitled.wav").string());
  }
}

// The panel's file type tells WAV 24-bit from 16-bit, which share ".wav".
TEST(ExportController, TheFileTypeOrTheNameDecidesTheFormat) {
  // The .wav name fits both WAV types, so the panel's choice stands for a.wav. For b.WAV and c.ogg
  // the name contradicts the panel and wins, and the capital letters make no difference.
  const struct {
    std::string name;
    AudioFormat picked, written;
  } cases[] = {{"a.wav", AudioFormat::wav24, AudioFormat::wav24},
               {"b.WAV", AudioFormat::flac, AudioFormat::wav16},
               {"c.ogg", AudioFormat::wav24, AudioFormat::ogg}};
  Fixture f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.dialogs->settingsAnswers.push_back(ExportSettings{});
    f.dialogs->locationAnswers.push_back(ExportDialogs::Location{f.dir / c.name, c.picked});
    f.controller->exportAudio();
    f.runUntilDone();
    ExportSettings expected;
    expected.format = c.written;
    ASSERT_FALSE(audio_exporter::exportAudio(f.app.vm->project(), expected, f.dir / ("expected-" + c.name)));
    EXPECT_EQ(readWholeFile(f.dir / c.name).value(), readWholeFile(f.dir / ("expected-" + c.name)).value());
  }
  // A name without a known extension takes the panel's file type.
  for (const std::string name : {"d.aiff", "e"}) {
    SCOPED_TRACE(name);
    f.dialogs->settingsAnswers.push_back(ExportSettings{});
    f.dialogs->locationAnswers.push_back(ExportDialogs::Location{f.dir / name, AudioFormat::flac});
    f.controller->exportAudio();
    f.runUntilDone();
    // The extension is added and not exchanged: d.aiff becomes d.aiff.flac, and e becomes e.flac.
    EXPECT_FALSE(std::filesystem::exists(f.dir / name));
    ExportSettings flac;
    flac.format = AudioFormat::flac;
    ASSERT_FALSE(audio_exporter::exportAudio(f.app.vm->project(), flac, f.dir / "expected.flac"));
    EXPECT_EQ(readWholeFile(f.dir / (name + ".flac")).value(), readWholeFile(f.dir / "expected.flac").value());
  }
  EXPECT_FALSE(f.app.vm->alertMessage());
}

TEST(ExportController, NothingHappensWithoutNotesOrWhenADialogIsCancelled) {
  Fixture empty{Project()};
  empty.controller->exportAudio();
  empty.controller->exportMidi();
  EXPECT_EQ(empty.app.vm->alertMessage(), "Add a few notes before exporting.");
  EXPECT_TRUE(empty.dialogs->settingsAsked.empty());
  // The refusal comes before any dialog, for MIDI as for audio.
  EXPECT_TRUE(empty.dialogs->midiAsked.empty());

  Fixture f;
  f.controller->exportAudio();  // settings cancelled
  EXPECT_TRUE(f.dialogs->locationsAsked.empty());
  f.dialogs->settingsAnswers.push_back(ExportSettings{});
  f.controller->exportAudio();  // panel cancelled
  f.controller->exportMidi();
  EXPECT_FALSE(f.controller->isExporting());
  // Of the two audio attempts just the second got as far as the panel, since the first ended at
  // the settings.
  EXPECT_EQ(f.dialogs->locationsAsked.size(), 1u);
  EXPECT_EQ(f.dialogs->midiAsked, std::vector<std::string>{"Untitled.mid"});
  // A cancelled dialog must not leave even a temporary file.
  EXPECT_EQ(f.entries(), 0u);
  EXPECT_FALSE(f.app.vm->alertMessage());
}

// The longest song takes well over 200 ms: the progress display comes up,
// edits go on meanwhile without reaching the file, and a second export waits.
TEST(ExportController, ALongExportShowsProgressAndWritesTheSongAsItWasAtTheStart) {
  // Kept apart from the view model's song, which is edited below, so the expected file can be made
  // from the state at the start.
  const Project longest = songWithNotes(16, 40);
  Fixture f{longest};
  const auto to = f.dir / "long.flac";
  f.dialogs->settingsAnswers.push_back(ExportSettings{});
  f.dialogs->locationAnswers.push_back(ExportDialogs::Location{to, AudioFormat::flac});
  f.controller->exportAudio();
  // Both edits would change the sound, so one that reached the running export would show up in the
  // bytes.
  f.app.vm->setTempo(200);
  f.app.vm->toggleMute(0);
  f.clock->advance(ExportController::progressDelay);
  f.controller->exportAudio();  // ignored while one runs
  EXPECT_EQ(f.dialogs->settingsAsked.size(), 1u);
  // On a fast machine the export may be over already, and then there need not be a display to
  // check.
  if (f.controller->isExporting()) {
    EXPECT_EQ(f.dialogs->progressShown, 1);
  }
  f.runUntilDone();
  // Compares the two counts rather than expecting 1, so it also holds when the display never came
  // up.
  EXPECT_EQ(f.dialogs->progressHidden, f.dialogs->progressShown);
  // The reported progress may repeat a value but must not go back.
  EXPECT_TRUE(std::is_sorted(f.dialogs->progress.begin(), f.dialogs->progress.end()));
  ExportSettings flac;
  flac.format = AudioFormat::flac;
  ASSERT_FALSE(audio_exporter::exportAudio(longest, flac, f.dir / "expected.flac"));
  EXPECT_EQ(readWholeFile(to).value(), readWholeFile(f.dir / "expected.flac").value());
}

TEST(ExportController, ACancelledExportLeavesTheOldFileAndNothingElse) {
  Fixture f{songWithNotes(16, 40)};
  const auto to = f.dir / "song.ogg";
  std::ofstream(to) << "old contents";
  f.dialogs->settingsAnswers.push_back(ExportSettings{});
  f.dialogs->locationAnswers.push_back(ExportDialogs::Location{to, AudioFormat::ogg});
  f.controller->exportAudio();
  f.clock->advance(ExportController::progressDelay);
  // Has to stop the test here if it fails, because the cancel callback called next is set when the
  // display is shown.
  ASSERT_EQ(f.dialogs->progressShown, 1) << "the export ended within 200 ms";
  f.dialogs->cancel();
  f.runUntilDone();
  EXPECT_EQ(f.dialogs->progressHidden, 1);
  // A cancel is the user's own wish, so it raises no alert, unlike a failure.
  EXPECT_FALSE(f.app.vm->alertMessage());
  EXPECT_EQ(readWholeFile(to).value(), "old contents");
  // The one entry is the old file; the partly written export must be gone.
  EXPECT_EQ(f.entries(), 1u);
}

TEST(ExportController, AFailedExportSaysWhyAndAQuitWhileExportingLeavesNothing) {
  Fixture f;
  // A file named plain is used as a folder below, so no export can create anything inside it.
  std::ofstream(f.dir / "plain") << "a file, not a folder";
  f.dialogs->settingsAnswers.push_back(ExportSettings{});
  f.dialogs->locationAnswers.push_back(ExportDialogs::Location{f.dir / "plain" / "x.wav", AudioFormat::wav16});
  f.controller->exportAudio();
  f.runUntilDone();
  ASSERT_TRUE(f.app.vm->alertMessage());
  EXPECT_EQ(f.app.vm->alertMessage()->rfind("Export failed: ", 0), 0u);
  // Cleared so that the check after the MIDI export cannot pass on the alert of the audio export.
  f.app.vm->setAlertMessage(std::nullopt);

  f.dialogs->midiAnswers.push_back(f.dir / "plain" / "x.mid");
  f.controller->exportMidi();
  f.runUntilDone();
  ASSERT_TRUE(f.app.vm->alertMessage());
  EXPECT_EQ(f.app.vm->alertMessage()->rfind("Export failed: ", 0), 0u);

  Fixture quitting{songWithNotes(16, 40)};
  quitting.dialogs->settingsAnswers.push_back(ExportSettings{});
  quitting.dialogs->locationAnswers.push_back(ExportDialogs::Location{quitting.dir / "x.mp3", AudioFormat::mp3});
  quitting.controller->exportAudio();
  // Destroys the controller in the middle of the export. The folder is checked at once, so the
  // thread must have ended and tidied up before the destructor returns. The clock and dialogs
  // pointers are no longer valid after this.
  quitting.controller.reset();
  EXPECT_EQ(quitting.entries(), 0u);
}

TEST(ExportController, QuittingDuringAnExportAsksAndCancelsIt) {
  Fixture f{songWithNotes(16, 40)};
  // True means that the application may quit, which needs no question while nothing runs.
  EXPECT_TRUE(f.controller->confirmQuit());
  EXPECT_EQ(f.dialogs->quitAsked, 0) << "nothing runs: no question";

  const auto to = f.dir / "song.flac";
  std::ofstream(to) << "old contents";
  f.dialogs->settingsAnswers.push_back(ExportSettings{});
  f.dialogs->locationAnswers.push_back(ExportDialogs::Location{to, AudioFormat::flac});
  f.controller->exportAudio();
  f.clock->advance(ExportController::progressDelay);
  // If the export had ended already, confirmQuit would ask nothing and the counts below would be
  // wrong.
  ASSERT_TRUE(f.controller->isExporting()) << "the export ended within 200 ms";

  f.dialogs->quitAnswers = {false};
  EXPECT_FALSE(f.controller->confirmQuit());
  EXPECT_TRUE(f.controller->isExporting()) << "kept exporting";
  f.dialogs->quitAnswers = {true};
  EXPECT_TRUE(f.controller->confirmQuit());
  // Holds without any further polling, so confirmQuit itself waits for the cancelled export to end
  // before it returns.
  EXPECT_FALSE(f.controller->isExporting());
  EXPECT_EQ(f.dialogs->quitAsked, 2);
  EXPECT_EQ(f.dialogs->progressHidden, f.dialogs->progressShown);
  EXPECT_EQ(readWholeFile(to).value(), "old contents");
  EXPECT_EQ(f.entries(), 1u) << "no temporary file left";
  EXPECT_FALSE(f.app.vm->alertMessage());
}

// Off the main thread as the audio exports, of the song as it was at the start.
TEST(ExportController, ExportMidiWritesTheSong) {
  Fixture f;
  // A copy made before the edit below, which must not reach the file.
  const Project atStart = f.app.vm->project();
  f.dialogs->midiAnswers.push_back(f.dir / "song.mid");
  f.controller->exportMidi();
  ASSERT_TRUE(f.controller->isExporting());
  f.app.vm->setTempo(200);
  f.controller->exportMidi();  // ignored while one runs
  EXPECT_EQ(f.dialogs->midiAsked.size(), 1u);
  f.runUntilDone();
  EXPECT_EQ(readWholeFile(f.dir / "song.mid").value(), midi_exporter::midiData(atStart));
  // Unlike the report of an audio export, this one gives no length.
  EXPECT_EQ(f.dialogs->reports, std::vector<std::string>{"Exported song.mid"});
  EXPECT_EQ(f.dialogs->progressHidden, f.dialogs->progressShown);
  EXPECT_FALSE(f.app.vm->alertMessage());
}

// The report is shown before anything is written; declining it writes
// nothing, and a song too long for the driver is refused before the panel.
TEST(ExportController, ExportUgeShowsWhatTheSongKeepsThenWritesIt) {
  Fixture f;
  const Project atStart = f.app.vm->project();
  // Each attempt takes one location and one report answer: the first is declined, so kept.uge must
  // not appear, and the second writes song.uge.
  f.dialogs->ugeAnswers = {f.dir / "kept.uge", f.dir / "song.uge"};
  f.dialogs->ugeReportAnswers = {false, true};
  f.controller->exportUge();
  EXPECT_FALSE(f.controller->isExporting());
  f.controller->exportUge();
  // The report has been accepted by now, so the song is fixed and the tempo set next must not
  // change the file.
  ASSERT_TRUE(f.controller->isExporting());
  f.app.vm->setTempo(200);
  f.runUntilDone();
  EXPECT_EQ(f.dialogs->ugeAsked, (std::vector<std::string>{"Untitled.uge", "Untitled.uge"}));
  ASSERT_EQ(f.dialogs->ugeReports.size(), 2u);
  EXPECT_NE(f.dialogs->ugeReports[0].find("envelopes are approximated"), std::string::npos);
  const auto expected = uge::planSong(atStart, "Untitled", uge::gbStudioRate);
  EXPECT_EQ(readWholeFile(f.dir / "song.uge").value(), uge::fileBytes(expected.value().song));
  // Shows that the declined export created nothing, as song.uge is the only entry.
  EXPECT_EQ(f.entries(), 1u);
  EXPECT_EQ(f.dialogs->reports, std::vector<std::string>{"Exported song.uge"});

  Project tooLong = songWithNotes(4);
  // Repeating the first slot 128 times makes the song too long; the message is expected to name
  // the limit of 127.
  tooLong.order.assign(128, tooLong.order[0]);
  Fixture refused{tooLong};
  refused.controller->exportUge();
  EXPECT_TRUE(refused.dialogs->ugeAsked.empty());
  EXPECT_NE(refused.app.vm->alertMessage().value_or("").find("at most 127"), std::string::npos);
}

// The panel asks about the name it shows, which stems never write; the
// question is about the stem files that exist, all in one.
TEST(ExportController, StemsAskOnceAboutTheStemFilesThatWouldBeReplaced) {
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    bool answer;
    bool written;
  };
  const std::vector<Case> cases{{"none exists", {}, false, true},
                                {"one exists, replaced", {"s-pulse1.wav"}, true, true},
                                {"both exist, kept", {"s-pulse1.wav", "s-noise.wav"}, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    for (const auto& name : c.existing) std::ofstream(f.dir / name) << "older";
    // Exists under the very name chosen in the panel. It must not be part of the question and must
    // keep its contents, since stems go to names such as s-pulse1.wav.
    std::ofstream(f.dir / "s.wav") << "not a stem";
    ExportSettings stems;
    stems.stems = true;
    f.dialogs->replaceAnswer = c.answer;
    f.dialogs->settingsAnswers.push_back(stems);
    f.dialogs->locationAnswers.push_back(ExportDialogs::Location{f.dir / "s.wav", AudioFormat::wav16});
    f.controller->exportAudio();
    f.runUntilDone();
    EXPECT_EQ(f.dialogs->panelAsksAboutName, std::vector<bool>{false});
    // The expected questions: none when no stem file exists, otherwise a single one that lists all
    // of them in channel order.
    std::vector<std::vector<std::filesystem::path>> asked;
    if (!c.existing.empty()) {
      asked.emplace_back();
      for (const auto& name : c.existing) asked.back().push_back(f.dir / name);
    }
    EXPECT_EQ(f.dialogs->replacingAsked, asked);
    EXPECT_EQ(readWholeFile(f.dir / "s.wav").value(), "not a stem");
    // A stem counts as written when it can be read and no longer holds the older text, which
    // covers both new and replaced files.
    EXPECT_EQ(readWholeFile(f.dir / "s-pulse1.wav").ok() && readWholeFile(f.dir / "s-pulse1.wav").value() != "older",
              c.written);
  }
  // A mixed export does write the name shown, so here the panel has to ask about it.
  Fixture mixed;
  mixed.dialogs->settingsAnswers.push_back(ExportSettings{});
  mixed.controller->exportAudio();
  EXPECT_EQ(mixed.dialogs->panelAsksAboutName, std::vector<bool>{true});
}

// Whatever name reaches the open document's file: itself, a link, a hard link.
TEST(ExportController, NoExportWritesOverTheOpenDocument) {
  Fixture f;
  const auto document = f.dir / "song.varkoon";
  // Goes to the view model's own dialogs in app, not to the export dialogs; saving is what makes
  // this file the open document.
  f.app.dialogs->saveAnswers.push_back(document);
  f.app.vm->saveAs();
  const auto bytes = readWholeFile(document).value();
  std::filesystem::create_symlink(document, f.dir / "link.wav");
  // Choosing song.wav for stems makes song-pulse1.wav one of the files to write, so the document
  // is reached through a name the user never picked.
  std::filesystem::create_hard_link(document, f.dir / "song-pulse1.wav");
  ExportSettings stems;
  stems.stems = true;
  const std::vector<std::function<void()>> attempts{
      [&] {
        f.dialogs->settingsAnswers.push_back(ExportSettings{});
        f.dialogs->locationAnswers.push_back(ExportDialogs::Location{f.dir / "link.wav", AudioFormat::wav16});
        f.controller->exportAudio();
      },
      [&] {
        f.dialogs->settingsAnswers.push_back(stems);
        f.dialogs->locationAnswers.push_back(ExportDialogs::Location{f.dir / "song.wav", AudioFormat::wav16});
        f.controller->exportAudio();
      },
      [&] {
        f.dialogs->midiAnswers.push_back(document);
        f.controller->exportMidi();
      },
      [&] {
        f.dialogs->wavAnswers.push_back(f.dir / "link.wav");
        f.controller->exportWAV();
      },
  };
  for (size_t i = 0; i < attempts.size(); ++i) {
    SCOPED_TRACE(i);
    // Each attempt must raise the alert itself, so the previous one is cleared.
    f.app.vm->setAlertMessage(std::nullopt);
    attempts[i]();
    // Checked without running the clock: the refusal comes before an export is started.
    EXPECT_FALSE(f.controller->isExporting());
    ASSERT_TRUE(f.app.vm->alertMessage());
    EXPECT_NE(f.app.vm->alertMessage()->find("it is the song document itself"), std::string::npos)
        << *f.app.vm->alertMessage();
    // For the stems the hard link is an existing file, yet no question about replacing appears, so
    // the document check comes first and a yes cannot get past it.
    EXPECT_TRUE(f.dialogs->replacingAsked.empty());
    EXPECT_EQ(readWholeFile(document).value(), bytes);
  }
}

}  // namespace
}  // namespace varkoon
