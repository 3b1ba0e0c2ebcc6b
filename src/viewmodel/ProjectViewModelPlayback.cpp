// Playback control and audition, carried out by the Transport part.
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

void ProjectViewModel::play() {
  if (!transport_.play()) setAlertMessage("Could not start the audio engine.");
}

void ProjectViewModel::stop() { transport_.stop(); }

void ProjectViewModel::audition(int64_t pitch) { transport_.audition(selectedChannel(), pitch); }

void ProjectViewModel::endAudition() { transport_.endAudition(); }

void ProjectViewModel::setPreviewNotes(bool on) { transport_.setPreviewNotes(on); }

void ProjectViewModel::setFollowPlayhead(bool on) { transport_.setFollowPlayhead(on); }

}  // namespace varkoon
