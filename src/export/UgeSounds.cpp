/*
 * Reduces notes to the sounds a Game Boy instrument can hold and packs these into banks of at most
 * 15 a kind. noteSound() describes a note by the properties its channel uses, so notes that sound
 * alike compare equal. InstrumentPlan then groups the sounds of each kind by timbre, merges close
 * levels while there are too many, builds the instruments and records which number each original
 * sound plays. Whatever is approximated on the way is noted in members that the constructor turns
 * into sentences once all kinds are planned.
 */
#include "export/UgeSounds.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "model/DrumSound.hpp"

namespace varkoon::uge {
namespace {

// An attack slower than this is heard as a swell, written as a rising envelope.
constexpr double slowAttack = 0.05;
// A decay that settles at this share of the level or above is heard as held.
constexpr double heldSustain = 0.5;

// Scales volume by velocity into 1–15: 12 and 10 give 120 / 15 = 8. The floor of 1 leaves even the
// quietest note an envelope step to fall from.
int32_t levelOf(int64_t volume, int64_t velocity) {
  const auto v = static_cast<double>(std::clamp<int64_t>(volume, 0, maxVolume));
  const auto w = static_cast<double>(std::clamp<int64_t>(velocity, 0, maxVolume));
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(v * w / static_cast<double>(maxVolume))));
}

// The pace that moves `steps` steps of the envelope in about `seconds`.
int32_t paceFor(double seconds, int32_t steps) {
  // At 64 envelope steps a second, falling 10 levels in 0.5 s gives 3.2, so pace 3. The result is
  // at least 1, since pace 0 would hold the level instead of moving it.
  const auto pace = std::lround(seconds * envelopeStepsPerSecond / std::max(steps, 1));
  return static_cast<int32_t>(std::clamp<long>(pace, 1, maxEnvelopePace));
}

// A pace of 0 holds `initial`; `exact` is false when the shape had to be approximated.
struct HardwareEnvelope {
  int32_t initial;
  bool up;
  int32_t pace;
  bool exact;
};

// The hardware envelope moves one way only, so one part of the shape is chosen: a slow attack
// first, then a high sustain, else the decay. Level 10 with a sustain of 0.6 is held at 6, while a
// sustain of 0.2 becomes a fall to silence.
HardwareEnvelope toneEnvelope(const EnvelopeShape& shape, int32_t level) {
  if (shape.attack >= slowAttack) return {0, true, paceFor(shape.attack, level), false};
  if (shape.sustain >= heldSustain) {
    const auto held = static_cast<int32_t>(std::lround(level * shape.sustain));
    return {std::max(held, 1), false, 0, shape.sustain >= 1};
  }
  return {level, false, paceFor(shape.decay, level), shape.sustain <= 0};
}

// Level 0 lies outside the real levels, so it can stand for the timbre alone as a map key.
Sound timbreOf(Sound sound) {
  sound.level = 0;
  return sound;
}

// Merges the two nearest levels of any one timbre until `limit` sounds are
// left or no timbre has two levels; true when it merged any.
bool mergeLevels(std::map<Sound, std::vector<int32_t>>& levels, size_t limit) {
  // Each list must be sorted ascending without duplicates, because only neighbours are compared.
  size_t total = 0;
  for (const auto& [timbre, list] : levels) total += list.size();
  bool merged = false;
  while (total > limit) {
    std::vector<int32_t>* best = nullptr;
    size_t at = 0;
    int32_t gap = maxVolume + 1;
    for (auto& [timbre, list] : levels)
      for (size_t i = 1; i < list.size(); ++i)
        if (list[i] - list[i - 1] < gap) {
          gap = list[i] - list[i - 1];
          best = &list;
          at = i;
        }
    // Each timbre is down to one level, so the total can stay above `limit`; the caller has to
    // cope with that.
    if (!best) break;
    (*best)[at - 1] = ((*best)[at - 1] + (*best)[at] + 1) / 2;
    // The lower entry now holds the midpoint, rounded up, and the upper one goes: 9 and 12 become
    // 11. The midpoint lies between the two, so the list stays sorted.
    best->erase(best->begin() + static_cast<std::ptrdiff_t>(at));
    --total;
    merged = true;
  }
  return merged;
}

// The list must not be empty; of two levels equally near, the lower one wins as it comes first.
int32_t nearest(const std::vector<int32_t>& list, int32_t level) {
  return *std::min_element(list.begin(), list.end(),
                           [level](int32_t a, int32_t b) { return std::abs(a - level) < std::abs(b - level); });
}

constexpr std::string_view kindName(InstrumentKind kind) {
  switch (kind) {
    case InstrumentKind::duty: return "pulse";
    case InstrumentKind::wave: return "wave";
    case InstrumentKind::noise: return "noise";
  }
  return "";
}

}  // namespace

Sound noteSound(const Project& project, size_t channel, const Note& note) {
  const Channel& c = project.channels[channel];
  const varkoon::Instrument played = c.instrument(note.instrument);
  Sound sound{.level = levelOf(c.volume, note.velocity)};
  // Fields the channel kind does not use keep their defaults. Filling them in would make notes
  // that sound the same compare as different and use up instruments.
  switch (c.kind) {
    case ChannelKind::pulse1:
    case ChannelKind::pulse2:
      sound.duty = static_cast<int32_t>(duty::rawValue(played.duty));
      sound.envelope = played.envelope.clamped();
      break;
    case ChannelKind::wave:
      sound.kind = InstrumentKind::wave;
      sound.wave = played.waveTable ? *played.waveTable : presetLevels(played.wave);
      break;
    case ChannelKind::noise: {
      // Must stay a reference: the row is found by its distance from the start of the drum set,
      // and the sound keeps its address.
      const DrumSound& drum = c.drum(note.pitch);
      sound.kind = InstrumentKind::noise;
      sound.drumRow = &drum - c.drumSet().data();
      sound.drum = &drum;
      break;
    }
  }
  return sound;
}

InstrumentPlan::InstrumentPlan(const std::set<Sound>& sounds) {
  for (const auto kind : {InstrumentKind::duty, InstrumentKind::wave, InstrumentKind::noise}) {
    std::vector<Sound> ofKind;
    std::copy_if(sounds.begin(), sounds.end(), std::back_inserter(ofKind),
                 [kind](const Sound& s) { return s.kind == kind; });
    // This also fills the counters and names that the sentences below are built from.
    planKind(kind, std::move(ofKind));
  }
  if (envelopesApproximated_ > 0)
    report_.push_back(std::to_string(envelopesApproximated_) +
                      " instrument envelopes are approximated: the Game Boy's envelope only rises to full "
                      "or falls to silence, in steps of 1/64 s.");
  if (!glidesLost_.empty()) {
    std::string names;
    for (const auto& name : glidesLost_) names += (names.empty() ? "" : ", ") + name;
    report_.push_back("Drums keep their starting noise clock, as the Game Boy's noise cannot glide: " + names + ".");
  }
  if (waveLevelLost_)
    report_.push_back("The wave channel plays at full level: a Game Boy wave instrument has no volume below it.");
}

void InstrumentPlan::planKind(InstrumentKind kind, std::vector<Sound> sounds) {
  std::map<Sound, std::vector<int32_t>> levels;
  for (Sound& s : sounds) {
    if (kind == InstrumentKind::wave && s.level < maxVolume) waveLevelLost_ = true;
    // Wave sounds all count as full level, so notes that differ only in loudness share one
    // instrument.
    const int32_t level = kind == InstrumentKind::wave ? maxVolume : s.level;
    auto& list = levels[timbreOf(s)];
    if (std::find(list.begin(), list.end(), level) == list.end()) list.push_back(level);
  }
  // mergeLevels() relies on this order.
  for (auto& [timbre, list] : levels) std::sort(list.begin(), list.end());
  if (mergeLevels(levels, instrumentsPerKind))
    report_.push_back("Nearby levels are merged: the " + std::string(kindName(kind)) +
                      " sounds needed more instruments than the 15 a bank holds.");
  auto& bank = banks_[static_cast<size_t>(kind)];
  std::map<Sound, int32_t> numberOf;  // of each kept sound
  for (const auto& [timbre, list] : levels)
    for (const int32_t level : list) {
      // With more than 15 timbres merging cannot make enough room, and the sounds left over get no
      // entry in `numberOf`.
      if (bank.size() == instrumentsPerKind) break;
      Sound kept = timbre;
      kept.level = level;
      bank.push_back(instrumentOf(kept));
      // Taken after the push, so numbers start at 1.
      numberOf[kept] = static_cast<int32_t>(bank.size());
    }
  bool overflow = false;
  for (const Sound& s : sounds) {
    Sound kept = timbreOf(s);
    // `kept` still has level 0 when it is used as the key, which finds its timbre's list as
    // merged. A sound of level 12 whose level became 11 thus gets the instrument made for 11.
    kept.level = nearest(levels[kept], kind == InstrumentKind::wave ? maxVolume : s.level);
    const auto found = numberOf.find(kept);
    overflow = overflow || found == numberOf.end();
    numbers_[s] = found == numberOf.end() ? 1 : found->second;
  }
  if (overflow)
    report_.push_back("Some " + std::string(kindName(kind)) +
                      " sounds play the bank's first instrument: more than 15 different ones were needed.");
}

// Throws for a sound that was not in the set the plan was built from, so callers must describe
// their notes with noteSound() in both places.
int32_t InstrumentPlan::number(const Sound& sound) const { return numbers_.at(sound); }

int32_t InstrumentPlan::waveSlot(const WaveLevels& levels) {
  Wave wave{};
  for (size_t i = 0; i < waveSamples; ++i)
    wave[i] = static_cast<uint8_t>(std::clamp<int64_t>(levels[i], 0, waveLevelMax));
  // Compared after clamping, so tables that end up the same share a slot.
  for (size_t i = 0; i < wavesUsed_; ++i)
    if (waves_[i] == wave) return static_cast<int32_t>(i);
  const size_t slot = std::min(wavesUsed_, waveCount - 1);
  waves_[slot] = wave;
  wavesUsed_ = std::min(wavesUsed_ + 1, waveCount);
  return static_cast<int32_t>(slot);
}

Instrument InstrumentPlan::instrumentOf(const Sound& sound) {
  switch (sound.kind) {
    case InstrumentKind::duty: {
      const HardwareEnvelope e = toneEnvelope(sound.envelope, sound.level);
      if (!e.exact) ++envelopesApproximated_;
      return {.name = "Pulse " + std::string(duty::label(static_cast<Duty>(sound.duty))) + " level " +
                      std::to_string(sound.level),
              .initialVolume = e.initial, .envelopeUp = e.up, .envelopePace = e.pace, .duty = sound.duty};
    }
    case InstrumentKind::wave:
      return {.name = "Wave", .waveOutput = 1, .waveIndex = waveSlot(sound.wave)};
    case InstrumentKind::noise: {
      const DrumSound drum = sound.drum->clamped();
      // A set, so a drum used at several levels is named once.
      if (drum.clock != drum.clockEnd) glidesLost_.insert(drum.name);
      // The sound stops when its decay reaches silence or its length ends.
      const double seconds = drum.length ? std::min(*drum.length, drum.decay) : drum.decay;
      // A negative length means the sound is not stopped by the length counter; the field itself
      // is then written as 0. The envelope's pace follows the whole decay, so a shorter length
      // cuts the drum off while it is still fading.
      const int32_t length = lengthFor(seconds);
      return {.name = drum.name + " level " + std::to_string(sound.level),
              .length = std::clamp(length, 0, lengthMax), .lengthOn = length >= 0,
              .initialVolume = sound.level, .envelopePace = paceFor(drum.decay, sound.level),
              .noiseWidth = drum.shortWidth ? 1 : 0};
    }
  }
  return {};
}

}  // namespace varkoon::uge
