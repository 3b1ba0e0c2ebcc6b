#include "export/MidiExporter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "files/AtomicWrite.hpp"
#include "model/GeneralMidi.hpp"
#include "model/MidiEffects.hpp"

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

bool before(const Event& a, const Event& b) { return std::tie(a.time, a.order) < std::tie(b.time, b.order); }

void sortEvents(std::vector<Event>& events) { std::stable_sort(events.begin(), events.end(), before); }

// A track's events written one after another, each with its delta time.
class TrackBody {
 public:
  void put(int64_t time, const std::string& bytes) {
    putVariableLength(body_, static_cast<uint32_t>(time - now_));
    body_ += bytes;
    now_ = time;
  }
  // The chunk, closed by the end of the track at `end`.
  std::string chunk(int64_t end) {
    put(end, meta(0x2F, ""));
    std::string chunk = "MTrk";
    putBigEndian(chunk, static_cast<uint32_t>(body_.size()), 4);
    return chunk + body_;
  }

 private:
  std::string body_;
  int64_t now_ = 0;
};

// Events in time order, closed by the end of the track at `end`.
std::string track(std::vector<Event> events, int64_t end) {
  sortEvents(events);
  TrackBody body;
  for (const Event& e : events) body.put(e.time, e.bytes);
  return body.chunk(end);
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
    case ChannelKind::noise: return general_midi::drumChannel;
  }
  return 0;
}

int midiKey(ChannelKind kind, int64_t pitch) {
  if (channel_kind::isMelodic(kind)) return static_cast<int>(std::clamp<int64_t>(pitch, 0, 127));
  return general_midi::keyOfDrum(pitch);
}

struct Span {
  int64_t start, end;
  int key, velocity;
  int64_t instrument = 0;
  int64_t slide = 0;  // semitones by the note's end
  int64_t vibrato = 0;
  std::array<int64_t, 2> arp{0, 0};
};

Span spanOf(const Channel& channel, const Note& n, int64_t end) {
  Span s{n.start, end, midiKey(channel.kind, n.pitch), general_midi::midiVelocity(n.velocity)};
  if (!channel_kind::isMelodic(channel.kind)) return s;
  s.instrument = channel.hasInstrument(n.instrument) ? n.instrument : 0;
  if (n.slide) s.slide = *n.slide - n.pitch;
  s.vibrato = std::clamp<int64_t>(n.vibrato, 0, Note::vibratoMax);
  for (size_t i = 0; i < 2; ++i) s.arp[i] = std::clamp<int64_t>(n.arp[i], 0, Note::arpMax);
  return s;
}

using midi_effects::bendCentre;

std::string bend(int ch, int value) { return message(0xE0, ch, value & 0x7F, value >> 7); }

// Registered parameter 0, the bend range, then no parameter selected.
void addBendRange(std::vector<Event>& events, int ch) {
  for (const auto& [controller, value] : {std::pair{101, 0}, {100, 0}, {6, midi_effects::bendRange}, {38, 0}, {101, 127}, {100, 127}})
    events.push_back({0, 0, message(0xB0, ch, controller, value)});
}

// A slide as bends from the centre to the target, reset where the note ends.
void addSlide(std::vector<Event>& events, int ch, const Span& s, int64_t from, int64_t to) {
  for (int64_t t = from + midi_effects::bendEvery; t < to; t += midi_effects::bendEvery)
    events.push_back({t, 2, bend(ch, midi_effects::slideBend(s.slide, t - from, to - from))});
  events.push_back({to, 1, bend(ch, bendCentre)});
}

// An arpeggio as the notes it steps through, 60 a second from the note's start.
void addNotes(std::vector<Event>& events, int ch, const Span& s, int64_t from, int64_t to, double ticksPerSecond) {
  const std::array<int64_t, 3> offsets{0, s.arp[0], s.arp[1]};
  const size_t length = s.arp[1] != 0 ? 3 : s.arp[0] != 0 ? 2 : 1;
  int64_t at = from;
  for (size_t i = 0; at < to; ++i) {
    const int64_t next = length == 1 ? to : std::min(to, midi_effects::arpStepTick(from, static_cast<int64_t>(i) + 1, ticksPerSecond));
    const int key = static_cast<int>(std::clamp<int64_t>(s.key + offsets[i % length], 0, 127));
    events.push_back({at, 2, message(0x90, ch, key, s.velocity)});
    events.push_back({next, 1, message(0x80, ch, key, 0)});
    at = next;
  }
}

// The notes as one pass plays them: cut to the pattern, and a note cut short
// where the next one of the same key starts (MIDI cannot overlap two of the
// same key on one channel; of two that start together the later one in the
// song's note list stays, as the synthesizer plays it).
std::vector<Span> spansOf(const Channel& channel, const std::vector<Note>& notes, int64_t totalTicks) {
  std::vector<Span> spans;
  for (const Note& n : notes) {
    if (n.start < 0 || n.start >= totalTicks) continue;
    const int64_t end = std::min(n.start + std::max<int64_t>(n.length, 1), totalTicks);
    spans.push_back(spanOf(channel, n, end));
  }
  std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  // From the back, so that each span meets the next one of its key first.
  std::array<const Span*, 128> next{};
  std::vector<bool> replaced(spans.size());
  for (size_t i = spans.size(); i-- > 0;) {
    Span& s = spans[i];
    if (const Span* later = next[static_cast<size_t>(s.key)]) {
      replaced[i] = later->start == s.start;
      s.end = std::min(s.end, later->start);
    }
    next[static_cast<size_t>(s.key)] = &s;
  }
  std::vector<Span> kept;
  for (size_t i = 0; i < spans.size(); ++i)
    if (!replaced[i]) kept.push_back(spans[i]);
  return kept;
}

// One pattern's events as a slot plays them, in time order from the slot's
// start. A note never reaches past its pattern, so no slot's notes touch
// another's: a pattern placed in many slots is worked out once. At the
// boundary of two slots only the earlier one's note-offs and the later one's
// note-ons meet, which are in order already.
struct PatternEvents {
  std::vector<Event> events;
  bool slides = false;
};

// A channel whose notes choose instruments names each one as a program
// (its index), with the instrument's name as a text event before it: at a
// pattern's first note and wherever the instrument changes, so that each
// slot holds what it needs whatever came before.
bool choosesInstruments(const Channel& channel) {
  return std::any_of(channel.patterns.begin(), channel.patterns.end(), [](const PatternPtr& p) {
    return std::any_of(p->notes.begin(), p->notes.end(), [](const Note& n) { return n.instrument != 0; });
  });
}

void addProgram(std::vector<Event>& events, const Channel& channel, int64_t time, int64_t instrument) {
  const int ch = midiChannel(channel.kind);
  events.push_back({time, 2, meta(0x01, channel.instrument(instrument).name)});
  events.push_back({time, 2, {static_cast<char>(0xC0 | ch), static_cast<char>(instrument)}});
}

PatternEvents patternEvents(const Channel& channel, const Pattern& pattern, int64_t length, double ticksPerSecond,
                            bool programs) {
  const int ch = midiChannel(channel.kind);
  std::optional<int64_t> program;
  PatternEvents out;
  for (const Span& s : spansOf(channel, pattern.notes, length)) {
    const int64_t from = s.start * ticksPerStep, to = s.end * ticksPerStep;
    if (programs && program != s.instrument) addProgram(out.events, channel, from, *(program = s.instrument));
    if (s.vibrato != 0) {
      out.events.push_back({from, 2, message(0xB0, ch, midi_effects::modulationController, midi_effects::modulationOf(s.vibrato))});
      out.events.push_back({to, 1, message(0xB0, ch, midi_effects::modulationController, 0)});
    }
    addNotes(out.events, ch, s, from, to, ticksPerSecond);
    if (s.slide != 0) addSlide(out.events, ch, s, from, to);
    out.slides = out.slides || s.slide != 0;
  }
  sortEvents(out.events);
  return out;
}

// The events of every slot's pattern on one channel, each pattern worked out
// once; null where a slot's cell is empty.
std::vector<const PatternEvents*> slotEvents(const Project& project, size_t channel,
                                             std::vector<std::optional<PatternEvents>>& byPattern) {
  const double ticksPerSecond = midi_effects::ticksPerSecond(ticksPerQuarter, project.tempo);
  const bool programs = choosesInstruments(project.channels[channel]);
  std::vector<const PatternEvents*> slots;
  for (size_t slot = 0; slot < project.order.size(); ++slot) {
    const auto cell = project.order[slot].cells[channel];
    const Pattern* pattern = project.cellPattern(slot, channel);
    if (!pattern) {
      slots.push_back(nullptr);
      continue;
    }
    auto& events = byPattern[static_cast<size_t>(*cell)];
    if (!events)
      events = patternEvents(project.channels[channel], *pattern, project.totalTicks(), ticksPerSecond, programs);
    slots.push_back(&*events);
  }
  return slots;
}

// The track's own events (its name, volume, bend range and loop mark) come
// first at their time: they are the only ones of order 0.
std::vector<Event> channelSettings(const Channel& channel, bool slides, std::optional<int64_t> loopMark) {
  const int ch = midiChannel(channel.kind);
  const auto level = static_cast<double>(std::clamp<int64_t>(channel.volume, 0, Channel::volumeMax));
  const int volume = static_cast<int>(std::lround(level * 127.0 / Channel::volumeMax));
  std::vector<Event> events{{0, 0, meta(0x03, trackName(channel) + (channel.muted ? " (muted)" : ""))},
                            {0, 0, message(0xB0, ch, 7, volume)}};
  // Controller 111 marks the loop start for the engines that read it.
  if (loopMark) events.push_back({*loopMark, 0, message(0xB0, ch, 111, 0)});
  if (slides) addBendRange(events, ch);
  sortEvents(events);
  return events;
}

// None when no slot plays a note on the channel.
std::optional<std::string> channelTrack(const Project& project, size_t channel) {
  std::vector<std::optional<PatternEvents>> byPattern(project.channels[channel].patterns.size());
  const auto slots = slotEvents(project, channel, byPattern);
  const auto played = [](const PatternEvents* p) { return p && !p->events.empty(); };
  if (std::none_of(slots.begin(), slots.end(), played)) return std::nullopt;
  const bool slides = std::any_of(slots.begin(), slots.end(), [&](const PatternEvents* p) { return played(p) && p->slides; });
  const auto settings = channelSettings(project.channels[channel], slides, loopMark(project));
  auto setting = settings.begin();
  TrackBody body;
  const auto settingsUpTo = [&](int64_t time) {
    for (; setting != settings.end() && setting->time <= time; ++setting) body.put(setting->time, setting->bytes);
  };
  const int64_t slotLength = project.totalTicks() * ticksPerStep;
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    if (!slots[slot]) continue;
    const int64_t offset = static_cast<int64_t>(slot) * slotLength;
    for (const Event& e : slots[slot]->events) {
      settingsUpTo(e.time + offset);
      body.put(e.time + offset, e.bytes);
    }
  }
  const int64_t end = std::max<int64_t>(project.songTicks(), 1) * ticksPerStep;
  settingsUpTo(end);
  return body.chunk(end);
}

}  // namespace

std::string midiData(const Project& project) {
  const int64_t totalTicks = std::max<int64_t>(project.songTicks(), 1);
  std::vector<std::string> tracks{tempoTrack(project, totalTicks * ticksPerStep)};
  for (size_t i = 0; i < project.channels.size(); ++i)
    if (auto channel = channelTrack(project, i)) tracks.push_back(std::move(*channel));
  std::string file = "MThd";
  putBigEndian(file, 6, 4);
  putBigEndian(file, 1, 2);
  putBigEndian(file, static_cast<uint32_t>(tracks.size()), 2);
  putBigEndian(file, ticksPerQuarter, 2);
  for (const std::string& t : tracks) file += t;
  return file;
}

std::optional<ExportError> exportMidi(const Project& project, const std::filesystem::path& to,
                                      const ExportProgress& progress) {
  if (!project.hasNotes()) return ExportError{ExportError::Kind::empty, {}};
  const std::string data = midiData(project);
  if (progress && !progress(1)) return ExportError{ExportError::Kind::cancelled, {}};
  if (auto error = atomicWrite(to, data)) return ExportError{ExportError::Kind::failed, std::move(*error)};
  return std::nullopt;
}

}  // namespace varkoon::midi_exporter
