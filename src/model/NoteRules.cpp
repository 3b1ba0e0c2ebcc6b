#include "model/NoteRules.hpp"

#include <algorithm>

#include "model/PitchRange.hpp"

namespace varkoon {

void clampEffects(Note& note, ChannelKind kind) {
  if (!channel_kind::isMelodic(kind)) {
    note.slide.reset();
    note.vibrato = 0;
    note.arp = {0, 0};
    return;
  }
  if (note.slide) note.slide = std::clamp(*note.slide, pitch_range::lowest, pitch_range::highest);
  note.vibrato = std::clamp<int64_t>(note.vibrato, 0, Note::vibratoMax);
  for (auto& step : note.arp) step = std::clamp<int64_t>(step, 0, Note::arpMax);
}

}  // namespace varkoon
