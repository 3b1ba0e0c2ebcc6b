#pragma once
#include "model/ChannelKind.hpp"
#include "model/Note.hpp"

namespace varkoon {

// Brings a note's effects into their ranges; a note on the noise channel has
// none. The slide target is kept within the channel's pitch range.
void clampEffects(Note& note, ChannelKind kind);

}  // namespace varkoon
