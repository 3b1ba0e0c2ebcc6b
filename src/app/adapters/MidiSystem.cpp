/*
 * Tries ALSA, then JACK, and forwards later calls to whichever opened; until open succeeds there
 * are no sources and connect fails.
 */
#include "app/adapters/MidiSystem.hpp"

namespace varkoon {

bool looksLikeHardware(const std::string& name) {
  // rfind from position 0 matches only a prefix.
  return name.find("Midi Through") == std::string::npos && name.rfind(JackMidiInput::clientName, 0) != 0;
}

bool MidiSystem::open(Sink sink) {
  // Cleared first, so a failed reopen leaves nothing chosen.
  chosen_ = nullptr;
  for (MidiInput* const system : {static_cast<MidiInput*>(&alsa_), static_cast<MidiInput*>(&jack_)})
    if (system->open(sink)) {
      chosen_ = system;
      return true;
    }
  return false;
}

std::vector<std::string> MidiSystem::sources() { return chosen_ ? chosen_->sources() : std::vector<std::string>{}; }

bool MidiSystem::connect(const std::string& name, bool on) { return chosen_ && chosen_->connect(name, on); }

}  // namespace varkoon
