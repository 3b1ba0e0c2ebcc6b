/*
 * Turns a MIDI file into a new project: the file is read into a plan, the dialog picks settings
 * against that plan, and the song built from both goes to the view model. The preview runs the
 * same buildSong() as the final import, so its counts come from the conversion the user would get.
 * The plan is a local of importMidi(), and the delayed preview task refers to it, so that task
 * must not outlast the call.
 */
#include "viewmodel/documents/MidiImport.hpp"

#include "model/PitchRange.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

// The "s" lands at the end of the whole phrase, so `one` has to end in the counted noun: 1 gives
// "1 later tempo change", 2 gives "2 later tempo changes".
std::string counted(int64_t n, const std::string& one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

std::string tempoText(const midi_import::TempoChoice& tempo) {
  std::string text = "Tempo " + std::to_string(tempo.tempo);
  if (tempo.fileTempo) text += " (the file's " + std::to_string(*tempo.fileTempo) + " limited to 40\u2013300)";
  if (tempo.laterChanges > 0) text += "; " + counted(tempo.laterChanges, "later tempo change") + " not applied";
  return text;
}

std::string layoutText(const midi_import::ImportReport& report, const midi_file::MidiFile& file) {
  std::string text = counted(report.slots, "slot") + ", " + counted(report.patterns, "pattern");
  for (const auto& reason : midi_import::leftOutReasons(report, file)) text += "; " + reason;
  if (const auto bars = midi_import::barsNote(report.bars); !bars.empty()) text += "; " + bars;
  return text;
}

std::string noteSummary(const midi_import::Source& source) {
  return counted(source.noteCount, "note") + ", " + pitch_range::name(source.lowest) + "\u2013" + pitch_range::name(source.highest);
}

}  // namespace

MidiImport::MidiImport(ProjectViewModel& vm, std::unique_ptr<MidiImportDialogs> dialogs, std::unique_ptr<MainLoop> mainLoop)
    : vm_(vm), dialogs_(std::move(dialogs)), mainLoop_(std::move(mainLoop)) {}

void MidiImport::importMidi() {
  if (const auto file = dialogs_->chooseMidiFile()) importMidi(*file);
}

void MidiImport::importMidi(const std::filesystem::path& path) {
  auto file = midi_file::read(path);
  if (!file) {
    vm_.setAlertMessage("Could not import that MIDI file: " + file.error());
    return;
  }
  const auto plan = midi_import::ImportPlan::of(std::move(file).value());
  std::vector<std::string> sources;
  // Keeps the order of plan.sources, since preview() uses the chosen numbers as indexes into that
  // list.
  for (const auto& s : plan.sources) sources.push_back(describe(s));
  const auto changed = [this, &plan](const midi_import::ImportSettings& s) {
    // Each change replaces the pending task, which restarts the delay. The settings are captured
    // by value because `s` is only a reference to the caller's object; the plan is captured by
    // reference.
    pendingPreview_ = mainLoop_->scheduleTask(previewDelaySeconds, [this, &plan, s] { dialogs_->showPreview(preview(plan, s)); });
  };
  const auto first = plan.firstSettings();
  const auto settings = dialogs_->chooseSettings(sources, first, preview(plan, first), changed);
  pendingPreview_.reset();  // the plan it would read ends here
  if (!settings) return;
  vm_.newProjectFrom(midi_import::projectOf(midi_import::buildSong(plan, *settings).song));
}

std::string MidiImport::describe(const midi_import::Source& source) {
  return source.label + " \u2014 " + noteSummary(source);
}

ImportPreview MidiImport::preview(const midi_import::ImportPlan& plan, const midi_import::ImportSettings& settings) {
  ImportPreview shown;
  const auto imported = midi_import::buildSong(plan, settings);
  for (const ChannelKind k : channel_kind::allCases) {
    // One index serves the shown channels, the chosen sources and the report's per-channel counts.
    const auto c = static_cast<size_t>(k);
    auto& channel = shown.channels[c];
    // Tested before the subscript below: a channel with no source, or with a number past the list,
    // reads "nothing" and keeps its other texts at their defaults.
    if (!settings.source[c] || *settings.source[c] >= plan.sources.size()) {
      channel.notes = "nothing";
      continue;
    }
    const auto& source = plan.sources[*settings.source[c]];
    channel.notes = noteSummary(source);
    const auto& report = imported.report;
    if (report.firstPitch[c] && channel_kind::isMelodic(k)) channel.firstNote = "first note " + pitch_range::name(*report.firstPitch[c]);
    // The counted texts are set only above zero, so a channel where nothing was folded, overlapped
    // or cut shows no "0 notes" line.
    if (report.folded[c] > 0) channel.folded = counted(report.folded[c], "note") + " folded into range";
    if (report.overlapped[c] > 0) channel.overlapped = counted(report.overlapped[c], "note") + " left out where notes overlap";
    channel.effects = midi_import::effectsReadBack(report.effects[c]);
    if (report.leftOut[c] > 0) channel.leftOut = counted(report.leftOut[c], "note") + " left out after the song's end";
  }
  shown.tempo = tempoText(imported.report.tempo);
  shown.layout = layoutText(imported.report, plan.file);
  return shown;
}

}  // namespace varkoon
