#include "audio/MidiExporter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "model/AtomicWrite.hpp"

namespace varkoon::midi_exporter {
namespace {

struct Event {
  int64_t time;
  int order;  // at one time: names and settings, then note-offs, then note-ons
  std::string bytes;
};

void putBigEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFFu);
}

void putVariableLength(std::string& out, uint32_t value) {
  char groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<char>(value & 0x7Fu);
    value >>= 7;
  } while (value > 0);
  while (n-- > 0) out += static_cast<char>(groups[n] | (n > 0 ? 0x80 : 0));
}

std::string meta(uint8_t type, const std::string& data) {
  std::string bytes{'\xFF', static_cast<char>(type)};
  putVariableLength(bytes, static_cast<uint32_t>(data.size()));
  return bytes + data;
}

std::string message(uint8_t status, int channel, int a, int b) {
  return {static_cast<char>(status | channel), static_cast<char>(a), static_cast<char>(b)};
}

// Events in time order, each with its delta time, closed by the end of the
// track at `end`.
std::string track(std::vector<Event> events, int64_t end) {
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return std::tie(a.time, a.order) < std::tie(b.time, b.order); });
  events.push_back({end, 3, meta(0x2F, "")});
  std::string body;
  int64_t now = 0;
  for (const Event& e : events) {
    putVariableLength(body, static_cast<uint32_t>(e.time - now));
    body += e.bytes;
    now = e.time;
  }
  std::string chunk = "MTrk";
  putBigEndian(chunk, static_cast<uint32_t>(body.size()), 4);
  return chunk + body;
}

// Where a looping song with an intro returns, in MIDI ticks; a song that
// loops whole needs no mark.
std::optional<int64_t> loopMark(const Project& project) {
  if (!project.loop || project.loopStart <= 0) return std::nullopt;
  return project.loopStartTick() * ticksPerStep;
}

std::string tempoTrack(const Project& project, int64_t end) {
  std::string tempo;
  putBigEndian(tempo, static_cast<uint32_t>(std::lround(60'000'000.0 / static_cast<double>(project.tempo))), 3);
  std::vector<Event> events{{0, 0, meta(0x03, "Tempo")}, {0, 0, meta(0x58, std::string("\x04\x02\x18\x08", 4))},
                            {0, 0, meta(0x51, tempo)}};
  if (const auto mark = loopMark(project)) events.push_back({*mark, 0, meta(0x06, "loopStart")});
  return track(std::move(events), end);
}

std::string trackName(const Channel& channel) {
  switch (channel.kind) {
    case ChannelKind::pulse1: return "Pulse 1";
    case ChannelKind::pulse2: return "Pulse 2";
    case ChannelKind::wave: return "Wave";
    case ChannelKind::noise: return "Noise";
  }
  return "";
}

int midiChannel(ChannelKind kind) {
  switch (kind) {
    case ChannelKind::pulse1: return 0;
    case ChannelKind::pulse2: return 1;
    case ChannelKind::wave: return 2;
    case ChannelKind::noise: return 9;
  }
  return 0;
}

int midiKey(ChannelKind kind, int64_t pitch) {
  if (channel_kind::isMelodic(kind)) return static_cast<int>(std::clamp<int64_t>(pitch, 0, 127));
  constexpr int drums[] = {36, 38, 42, 39};  // kick, snare, hat, noise
  return pitch >= 0 && pitch < 4 ? drums[pitch] : drums[3];  // as the noise voice plays unknown drums
}

int midiVelocity(int64_t velocity) {
  return 1 + static_cast<int>(std::lround(static_cast<double>(std::clamp<int64_t>(velocity, 0, 15)) * 126.0 / 15.0));
}

struct Span {
  int64_t start, end;
  int key, velocity;
};

// The notes as one pass plays them: cut to the pattern, and a note cut short
// where the next one of the same key starts (MIDI cannot overlap two of the
// same key on one channel; of two that start together the later one in the
// song's note list stays, as the synthesizer plays it).
std::vector<Span> spansOf(const Channel& channel, const std::vector<Note>& notes, int64_t totalTicks) {
  std::vector<Span> spans;
  for (const Note& n : notes) {
    if (n.start < 0 || n.start >= totalTicks) continue;
    const int64_t end = std::min(n.start + std::max<int64_t>(n.length, 1), totalTicks);
    spans.push_back({n.start, end, midiKey(channel.kind, n.pitch), midiVelocity(n.velocity)});
  }
  std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  std::vector<Span> kept;
  for (size_t i = 0; i < spans.size(); ++i) {
    Span s = spans[i];
    bool replaced = false;
    for (size_t j = i + 1; j < spans.size() && !replaced; ++j) {
      if (spans[j].key != s.key) continue;
      replaced = spans[j].start == s.start;
      s.end = std::min(s.end, spans[j].start);
    }
    if (!replaced) kept.push_back(s);
  }
  return kept;
}

std::string channelTrack(const Channel& channel, const std::vector<Note>& notes, int64_t totalTicks,
                         std::optional<int64_t> loopMark) {
  const int ch = midiChannel(channel.kind);
  const int volume = static_cast<int>(std::lround(static_cast<double>(std::clamp<int64_t>(channel.volume, 0, 15)) * 127.0 / 15.0));
  std::vector<Event> events{{0, 0, meta(0x03, trackName(channel) + (channel.muted ? " (muted)" : ""))},
                            {0, 0, message(0xB0, ch, 7, volume)}};
  // Controller 111 marks the loop start for the engines that read it.
  if (loopMark) events.push_back({*loopMark, 0, message(0xB0, ch, 111, 0)});
  for (const Span& s : spansOf(channel, notes, totalTicks)) {
    events.push_back({s.start * ticksPerStep, 2, message(0x90, ch, s.key, s.velocity)});
    events.push_back({s.end * ticksPerStep, 1, message(0x80, ch, s.key, 0)});
  }
  return track(std::move(events), totalTicks * ticksPerStep);
}

}  // namespace

std::string midiData(const Project& project) {
  const int64_t totalTicks = std::max<int64_t>(project.songTicks(), 1);
  std::vector<std::string> tracks{tempoTrack(project, totalTicks * ticksPerStep)};
  for (size_t i = 0; i < project.channels.size(); ++i)
    if (auto notes = project.songNotes(i); !notes.empty()) tracks.push_back(channelTrack(project.channels[i], notes, totalTicks, loopMark(project)));
  std::string file = "MThd";
  putBigEndian(file, 6, 4);
  putBigEndian(file, 1, 2);
  putBigEndian(file, static_cast<uint32_t>(tracks.size()), 2);
  putBigEndian(file, ticksPerQuarter, 2);
  for (const std::string& t : tracks) file += t;
  return file;
}

std::optional<ExportError> exportMidi(const Project& project, const std::filesystem::path& to) {
  if (!project.hasNotes()) return ExportError{ExportError::Kind::empty, {}};
  if (auto error = atomicWrite(to, midiData(project))) return ExportError{ExportError::Kind::failed, std::move(*error)};
  return std::nullopt;
}

}  // namespace varkoon::midi_exporter
