#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/EnvelopeShape.hpp"
#include "model/DrumSound.hpp"
#include "model/Project.hpp"
#include "model/UgeSong.hpp"
#include "model/WaveLevels.hpp"

namespace varkoon::uge {

// What one note sounds like, in the terms a Game Boy instrument has: the
// duty and envelope of a pulse note, the table of a wave note, the drum of a
// noise note (its row in the channel's set and that row's sound), and its
// level 1–15.
struct Sound {
  InstrumentKind kind = InstrumentKind::duty;
  int32_t duty = 2;
  EnvelopeShape envelope{};
  WaveLevels wave{};
  int64_t drumRow = 0;
  const DrumSound* drum = nullptr;  // that row, in the project the plan is made of
  int32_t level = maxVolume;

  friend bool operator==(const Sound&, const Sound&) = default;
};

inline bool operator<(const Sound& a, const Sound& b) {
  const auto order = [](const Sound& s) {
    return std::tie(s.kind, s.duty, s.envelope.attack, s.envelope.decay, s.envelope.sustain, s.envelope.release,
                    s.wave, s.drumRow, s.level);
  };
  return order(a) < order(b);
}

// The sound `note` plays on `channel`: its instrument's on a pulse or wave
// channel, the row of the channel's drum set its pitch names on the noise
// channel.
Sound noteSound(const Project& project, size_t channel, const Note& note);

// The instruments and wave tables of a song's sounds, at most 15 a kind:
// when a kind needs more, the nearest levels of a timbre are merged.
class InstrumentPlan {
 public:
  explicit InstrumentPlan(const std::set<Sound>& sounds);

  // 1–15 in the bank of the sound's kind.
  int32_t number(const Sound& sound) const;
  const std::array<std::vector<Instrument>, 3>& banks() const { return banks_; }
  const std::array<Wave, waveCount>& waves() const { return waves_; }
  // What the instruments could not keep exactly, a sentence each.
  const std::vector<std::string>& report() const { return report_; }

 private:
  void planKind(InstrumentKind kind, std::vector<Sound> sounds);
  int32_t waveSlot(const WaveLevels& levels);
  Instrument instrumentOf(const Sound& sound);

  std::array<std::vector<Instrument>, 3> banks_;
  std::array<Wave, waveCount> waves_{};
  size_t wavesUsed_ = 0;
  std::map<Sound, int32_t> numbers_;
  std::vector<std::string> report_;
  int64_t envelopesApproximated_ = 0;
  std::set<std::string> glidesLost_;  // the drums' names
  bool waveLevelLost_ = false;
};

}  // namespace varkoon::uge
