// Any bytes must decode or fail cleanly; whatever decodes must import into a
// song whose every pattern keeps the channel's rules (notes inside the
// pattern, one at a time, pitches in range) and that, written out, the
// document reader takes back whole.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "import/ImportedSong.hpp"
#include "model/PitchRange.hpp"
#include "document/ProjectStore.hpp"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

void checkPattern(const std::vector<varkoon::Note>& notes, varkoon::ChannelKind kind, int64_t length) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const auto& n : notes) {
    check(n.start >= 0 && n.length >= 1 && n.start + n.length <= length);
    check(n.velocity >= 0 && n.velocity <= 15);
    if (varkoon::channel_kind::isMelodic(kind)) check(n.pitch >= varkoon::pitch_range::lowest && n.pitch <= varkoon::pitch_range::highest);
    else check(n.pitch >= 0 && n.pitch <= 3 && !n.hasEffects());
    if (n.slide) check(*n.slide >= varkoon::pitch_range::lowest && *n.slide <= varkoon::pitch_range::highest);
    check(n.vibrato >= 0 && n.vibrato <= varkoon::Note::vibratoMax);
    for (const int64_t step : n.arp) check(step >= 0 && step <= varkoon::Note::arpMax);
    spans.emplace_back(n.start, n.start + n.length);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) check(spans[i].first >= spans[i - 1].second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace varkoon;
  auto file = midi_file::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!file) return 0;
  check(file.value().noteCount() > 0);
  const auto plan = midi_import::ImportPlan::of(std::move(file).value());
  auto settings = plan.firstSettings();
  // Short patterns split the most notes, long ones make the longest songs.
  settings.patternBars = Project::barOptions[size % Project::barOptions.size()];
  const auto imported = midi_import::buildSong(plan, settings);
  const auto& song = imported.song;
  check(song.order.size() >= 1 && song.order.size() <= Project::slotLimit(song.patternBars));
  check(song.tempo >= Project::tempoMin && song.tempo <= Project::tempoMax);
  check(song.loopStart >= 0 && song.loopStart < static_cast<int64_t>(song.order.size()));
  for (const auto kind : channel_kind::allCases) {
    const auto c = static_cast<size_t>(kind);
    for (const auto& pattern : song.patterns[c]) checkPattern(pattern, kind, song.patternBars * Project::ticksPerBar);
    for (const auto& slot : song.order)
      check(!slot[c] || (*slot[c] >= 0 && *slot[c] < static_cast<int64_t>(song.patterns[c].size())));
  }
  // The document model takes the song as it is, and so does the reader.
  const Project project = midi_import::projectOf(song);
  check(project.order.size() <= project.slotLimit());
  for (const auto& channel : project.channels) check(!channel.patterns.empty() && channel.patterns.size() <= Channel::maxPatterns);
  check(project.noteCount() <= Project::noteLimit);
  const auto read = project_store::decode(project_store::encode(project));
  check(read.ok() && read.value().noteCount() == project.noteCount() && read.value().order == project.order);
  return 0;
}
