/*
 * Lists the tracks and MIDI channels that have notes and guesses which of them suits each of the
 * song's channels. sourcesOf gathers the statistics in one pass, and firstGuess and suggestedShift
 * work from those alone, without going back to the notes. notesOf later fetches the notes of a
 * chosen source by the index stored in it.
 */
#include "import/ImportSources.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "model/GeneralMidi.hpp"
#include "model/PitchRange.hpp"

namespace varkoon::midi_import {
namespace {

using midi_file::MidiFile;
using midi_file::MidiNote;

using general_midi::drumChannel;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

void count(Source& source, const MidiNote& note) {
  // The running mean needs the old count, so it comes before the increment: a mean of 60 over one
  // note, joined by key 64, becomes (60 * 1 + 64) / 2 = 62.
  source.meanKey = (source.meanKey * static_cast<double>(source.noteCount) + note.key) / static_cast<double>(source.noteCount + 1);
  ++source.noteCount;
  source.lowest = std::min(source.lowest, note.key);
  source.highest = std::max(source.highest, note.key);
  ++source.keyCounts[static_cast<size_t>(note.key)];
}

// Words in track names that say which channel a part belongs on.
std::optional<ChannelKind> kindNamed(const std::string& label) {
  const std::string name = lower(label);
  const auto has = [&](std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return name.find(w) != std::string::npos; });
  };
  // The words are searched for anywhere in the name and the first matching row wins. Pulse 2 is
  // tested first so that "Pulse 2 Lead" is not taken for pulse 1 by its "lead".
  if (has({"pulse 2", "pulse2", "harmony"})) return ChannelKind::pulse2;
  if (has({"pulse 1", "pulse1", "lead", "melody"})) return ChannelKind::pulse1;
  if (has({"wave", "bass", "triangle"})) return ChannelKind::wave;
  if (has({"noise", "drum", "perc"})) return ChannelKind::noise;
  return std::nullopt;
}

}  // namespace

std::vector<Source> sourcesOf(const MidiFile& file) {
  std::vector<Source> tracks;
  std::array<Source, 16> channels{};
  for (size_t t = 0; t < file.tracks.size(); ++t) {
    const auto& track = file.tracks[t];
    // The index is the track's place in the file, not in the returned list, from which silent
    // tracks are missing; Source::includes relies on that.
    Source source{Source::Kind::track, static_cast<int>(t),
                  track.name.empty() ? "Track " + std::to_string(t + 1) : "Track " + std::to_string(t + 1) + " \"" + track.name + "\""};
    for (const MidiNote& note : track.notes) {
      count(source, note);
      // The flag starts true and falls at the first note on another channel.
      source.drums = source.drums && note.channel == drumChannel;
      // Each note is counted twice, for its track and for its MIDI channel, so the two kinds of
      // source overlap.
      count(channels[static_cast<size_t>(note.channel)], note);
    }
    if (source.noteCount > 0) tracks.push_back(source);
  }
  for (int c = 0; c < 16; ++c) {
    Source source = channels[static_cast<size_t>(c)];
    if (source.noteCount == 0) continue;
    source.kind = Source::Kind::channel;
    source.index = c;
    source.label = "MIDI channel " + std::to_string(c + 1);
    source.drums = c == drumChannel;
    tracks.push_back(source);
  }
  return tracks;
}

std::vector<MidiNote> notesOf(const MidiFile& file, const Source& source) {
  std::vector<MidiNote> notes;
  for (size_t t = 0; t < file.tracks.size(); ++t)
    for (const MidiNote& note : file.tracks[t].notes)
      if (source.includes(t, note)) notes.push_back(note);
  // The stable sort keeps notes with the same start in track order, and in their order within the
  // track.
  std::stable_sort(notes.begin(), notes.end(), [](const MidiNote& a, const MidiNote& b) { return a.start < b.start; });
  return notes;
}

std::array<std::optional<size_t>, 4> firstGuess(const std::vector<Source>& sources) {
  std::array<std::optional<size_t>, 4> chosen{};
  const auto slot = [&](ChannelKind k) -> std::optional<size_t>& { return chosen[static_cast<size_t>(k)]; };
  const auto used = [&](size_t i) { return std::find(chosen.begin(), chosen.end(), i) != chosen.end(); };
  for (size_t i = 0; i < sources.size(); ++i)
    if (sources[i].kind == Source::Kind::channel && sources[i].index == drumChannel) slot(ChannelKind::noise) = i;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].kind != Source::Kind::track) continue;
    const auto kind = kindNamed(sources[i].label);
    // The first track with a fitting name takes the channel. A "Drums" track gets nothing here
    // when MIDI channel 10 already fills the noise slot.
    if (kind && !slot(*kind) && !used(i)) slot(*kind) = i;
  }
  // The melodic candidates: the tracks, or the MIDI channels of a file whose
  // notes all lie in one track (type 0).
  const auto trackCount = std::count_if(sources.begin(), sources.end(), [](const Source& s) { return s.kind == Source::Kind::track; });
  const auto wanted = trackCount == 1 ? Source::Kind::channel : Source::Kind::track;
  std::vector<size_t> candidates;
  for (size_t i = 0; i < sources.size(); ++i) {
    const Source& s = sources[i];
    // A track whose name points to a channel already filled is passed over here as well, so a
    // spare drum track does not end up as a melody.
    if (s.kind == wanted && !s.drums && !used(i) && !kindNamed(s.label)) candidates.push_back(i);
  }
  std::stable_sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) { return sources[a].meanKey > sources[b].meanKey; });
  // Candidates run from high to low. With mean keys 72, 64 and 40, the last goes to the wave
  // channel and the others to pulse 1 and pulse 2. A lone candidate is not moved, however low, and
  // goes to the first free channel below.
  if (candidates.size() >= 2 && !slot(ChannelKind::wave) && sources[candidates.back()].meanKey < 55) {
    slot(ChannelKind::wave) = candidates.back();
    candidates.pop_back();
  }
  size_t next = 0;
  for (const ChannelKind k : {ChannelKind::pulse1, ChannelKind::pulse2, ChannelKind::wave})
    if (!slot(k) && next < candidates.size()) slot(k) = candidates[next++];
  return chosen;
}

int64_t foldedBy(const Source& source, int shift) {
  int64_t folded = 0;
  for (int key = 0; key < static_cast<int>(source.keyCounts.size()); ++key)
    if (const int64_t pitch = key + 12 * shift; pitch < pitch_range::lowest || pitch > pitch_range::highest) folded += source.keyCounts[static_cast<size_t>(key)];
  return folded;
}

int suggestedShift(const Source& source, ChannelKind kind) {
  if (!channel_kind::isMelodic(kind)) return 0;
  int best = 0;
  // Nearest to zero first, so that only a strictly better fit moves further.
  for (int distance = 1; distance <= maxOctaveShift; ++distance)
    for (const int shift : {distance, -distance})
      if (foldedBy(source, shift) < foldedBy(source, best)) best = shift;
  return best;
}

}  // namespace varkoon::midi_import
