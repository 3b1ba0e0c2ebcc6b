#pragma once
#include <string>

#include "app/adapters/JackMidiInput.hpp"
#include "app/adapters/RtMidiInput.hpp"

namespace varkoon {

// A software through port or a loop back into ourselves is no keyboard.
bool looksLikeHardware(const std::string& name);

// The platform's MIDI: the ALSA sequencer where /dev/snd/seq is usable,
// else a running JACK server, else none. Opened again after the one in use
// went away, it looks for either afresh. Main thread.
class MidiSystem final : public MidiInput {
 public:
  bool open(Sink sink) override;
  bool isOpen() const override { return chosen_ && chosen_->isOpen(); }
  std::vector<std::string> sources() override;
  bool connect(const std::string& name, bool on) override;
  bool isHardware(const std::string& name) const override { return looksLikeHardware(name); }

 private:
  RtMidiInput alsa_;
  JackMidiInput jack_;
  MidiInput* chosen_ = nullptr;
};

}  // namespace varkoon
