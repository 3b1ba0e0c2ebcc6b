// Playback control and audition, carried out by the Transport part.
#include <algorithm>

#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

void ProjectViewModel::play() { playFrom(0); }

void ProjectViewModel::playFromSelectedSlot() {
  // Slots have equal length, so a slot's start is its index times the pattern length: with 384
  // ticks, slot 2 starts at 768.
  playFrom(static_cast<int64_t>(song_.slot()) * project_.totalTicks());
}

void ProjectViewModel::playFrom(int64_t tick) {
  // The last valid start is one tick before the song's end. A failed start is reported to the
  // user.
  if (!transport_.play(std::clamp<int64_t>(tick, 0, project_.songTicks() - 1)))
    setAlertMessage(transport_.failedStartMessage());
}

void ProjectViewModel::setLoopSelectedSlot(bool on) { transport_.setLoopSlot(on); }

void ProjectViewModel::stop() {
  // During a take, the stop request goes to the live input instead of straight to the transport.
  if (live_.recording())
    live_.stopRecording();
  else
    transport_.stop();
}

void ProjectViewModel::audition(int64_t pitch) {
  transport_.audition(selectedChannel(), pitch, instruments_.current());
}

void ProjectViewModel::endAudition() { transport_.endAudition(); }

void ProjectViewModel::setPreviewNotes(bool on) { transport_.setPreviewNotes(on); }

void ProjectViewModel::setFollowPlayhead(bool on) { transport_.setFollowPlayhead(on); }

}  // namespace varkoon
