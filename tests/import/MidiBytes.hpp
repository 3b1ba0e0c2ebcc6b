#pragma once
// Hand-made Standard MIDI Files for the import tests.
#include <cstdint>
#include <string>
#include <vector>

#include "model/MidiEffects.hpp"

namespace varkoon::midi_bytes {

inline std::string bigEndian(uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFFu);
  return out;
}

inline std::string vlq(uint32_t value) {
  std::string out(1, static_cast<char>(value & 0x7F));
  while (value >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
  return out;
}

inline std::string chunk(const std::string& id, const std::string& body) {
  return id + bigEndian(static_cast<uint32_t>(body.size()), 4) + body;
}

inline std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out += static_cast<char>(v);
  return out;
}

// Events are written as delta time and bytes; each track gets its end.
struct Event {
  uint32_t delta;
  std::string bytes;
};

inline Event on(uint32_t delta, int channel, int key, int velocity = 100) {
  return {delta, bytes({0x90 | channel, key, velocity})};
}
inline Event off(uint32_t delta, int channel, int key) { return {delta, bytes({0x80 | channel, key, 0})}; }
inline Event meta(uint32_t delta, int type, const std::string& data) {
  return {delta, bytes({0xFF, type}) + vlq(static_cast<uint32_t>(data.size())) + data};
}
inline Event name(const std::string& text) { return meta(0, 0x03, text); }
inline Event tempo(uint32_t delta, uint32_t bpm) { return meta(delta, 0x51, bigEndian(60'000'000 / bpm, 3)); }
inline Event raw(uint32_t delta, std::initializer_list<int> values) { return {delta, bytes(values)}; }
// A time signature of `numerator` over 2 to the `power`.
inline Event meter(uint32_t delta, int numerator, int power) { return meta(delta, 0x58, bytes({numerator, power, 24, 8})); }

inline std::string track(const std::vector<Event>& events) {
  std::string body;
  for (const Event& e : events) body += vlq(e.delta) + e.bytes;
  return chunk("MTrk", body + vlq(0) + bytes({0xFF, 0x2F, 0x00}));
}

inline std::string file(int format, int division, const std::vector<std::vector<Event>>& tracks) {
  std::string out = chunk("MThd", bigEndian(static_cast<uint32_t>(format), 2) +
                                      bigEndian(static_cast<uint32_t>(tracks.size()), 2) +
                                      bigEndian(static_cast<uint32_t>(division), 2));
  for (const auto& t : tracks) out += track(t);
  return out;
}

// A lead as the export writes its effects at 480 ticks a quarter and tempo
// 120, a quarter each: an arpeggio of C, E and G stepping every 16 ticks, a
// note under the modulation wheel at 84, and one sliding up a fourth.
inline std::vector<Event> effectsLead() {
  std::vector<Event> lead{name("Lead")};
  for (int k = 0; k < 30; ++k) {
    const int key = std::vector<int>{60, 64, 67}[static_cast<size_t>(k % 3)];
    lead.push_back(on(0, 0, key));
    lead.push_back(off(16, 0, key));
  }
  for (const Event& e : {raw(0, {0xB0, 1, 84}), on(0, 0, 72), off(480, 0, 72), raw(0, {0xB0, 1, 0}), on(0, 0, 60)})
    lead.push_back(e);
  for (int t = 10; t < 480; t += 10) {
    const int bend = midi_effects::slideBend(5, t, 480);
    lead.push_back(raw(10, {0xE0, bend & 0x7F, bend >> 7}));
  }
  lead.push_back(off(10, 0, 60));
  return lead;
}

inline std::string effectsFile(std::vector<Event> conductor = {tempo(0, 120)}) {
  return file(1, 480, {std::move(conductor), effectsLead()});
}

// `bars` busy bars on each of `channels` MIDI channels: a note held
// throughout under short notes of changing pitch on every other sixteenth, so
// that the held one sounds again between them. A channel's line has a note
// on every sixteenth from half as many in the file, and no two patterns match.
inline std::string busyBars(int bars, int channels) {
  std::vector<std::vector<Event>> tracks;
  uint32_t seed = 1;
  for (int c = 0; c < channels; ++c) {
    std::vector<Event> events{on(0, c, 48)};
    for (int step = 1; step < bars * 16; step += 2) {
      seed = seed * 1103515245u + 12345u;
      const int key = 60 + static_cast<int>((seed >> 16) % 24);
      events.push_back(on(1, c, key));
      events.push_back(off(1, c, key));
    }
    events.push_back(off(0, c, 48));
    tracks.push_back(std::move(events));
  }
  return file(1, 4, tracks);
}

}  // namespace varkoon::midi_bytes
