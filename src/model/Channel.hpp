#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/ChannelKind.hpp"
#include "model/DrumSound.hpp"
#include "model/Duty.hpp"
#include "model/EnvelopeShape.hpp"
#include "model/Instrument.hpp"
#include "model/Note.hpp"
#include "model/Pattern.hpp"
#include "model/WaveLevels.hpp"
#include "model/WavePreset.hpp"

namespace varkoon {

struct Channel {
  static constexpr size_t maxPatterns = 256;
  static constexpr int64_t volumeMax = 15;  // full level

  ChannelKind kind = ChannelKind::pulse1;
  int64_t volume = 11;  // 0 to volumeMax
  bool muted = false;
  Duty duty = Duty::d50;  // used by the pulse channels, stored for every channel
  WavePreset wave = WavePreset::triangle;  // used by the wave channel, stored for every channel
  std::optional<WaveLevels> waveTable{};   // a drawn wave, played instead of the preset
  EnvelopeShape envelope;                  // pulse and wave channels; defaultFor sets the kind's own
  // The pulse and wave channels' further sounds, instruments 1 on, at most
  // Instrument::maxFurther; the channel's own sound above is instrument 0.
  std::vector<Instrument> instruments{};
  // The noise channel's rows, at most DrumSound::maxRows; empty for the
  // default set (see drumSet).
  std::vector<DrumSound> drums{};
  std::vector<PatternPtr> patterns{std::make_shared<const Pattern>()};  // never null, 1 to maxPatterns

  // A channel's identity is its kind's raw value.
  std::string_view id() const { return channel_kind::rawValue(kind); }

  // The channel a new song (or a document missing it) gets for this kind.
  static Channel defaultFor(ChannelKind kind);

  // The sound a note's `instrument` names; 0, or an index naming none, is
  // the channel's own.
  Instrument instrument(int64_t index) const;
  // Makes `sound` the one `index` names: 0 sets the channel's own duty, wave
  // and envelope (its name is the channel's); an index naming none is left.
  void setInstrument(int64_t index, const Instrument& sound);
  // Whether `index` names an instrument of this channel.
  bool hasInstrument(int64_t index) const {
    return index >= 0 && index <= static_cast<int64_t>(instruments.size());
  }
  // The noise channel's rows as they sound: the default set when none are set.
  const std::vector<DrumSound>& drumSet() const { return drums.empty() ? DrumSound::defaultSet() : drums; }
  // The row a noise note of `pitch` plays: a pitch naming none plays the last.
  const DrumSound& drum(int64_t pitch) const;

  const Pattern& pattern(size_t index) const { return *patterns[index]; }
  // Puts a copy in place of pattern `index` and hands out its notes to
  // change; whoever shares the old pattern (a snapshot, the audio) keeps it.
  std::vector<Note>& notesToEdit(size_t index);

  // Patterns compare by contents, not by where they are kept.
  friend bool operator==(const Channel& a, const Channel& b);
};

}  // namespace varkoon
