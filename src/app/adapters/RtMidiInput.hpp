#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "viewmodel/ports/MidiInput.hpp"

class RtMidiIn;

namespace varkoon {

// The MIDI port on the ALSA sequencer through RtMidi, where /dev/snd/seq is
// usable: an input named "Varkoon", and an RtMidiIn of its own for each
// connected source, each with its number; their threads hand notes to the
// sink one at a time. RtMidi's errors are caught and silenced: no MIDI is
// never fatal, and nothing is logged per event.
class RtMidiInput final : public MidiInput {
 public:
  RtMidiInput();
  ~RtMidiInput() override;

  bool open(Sink sink) override;
  bool isOpen() const override { return own_ != nullptr; }
  std::vector<std::string> sources() override;
  bool connect(const std::string& name, bool on) override;
  bool isHardware(const std::string& name) const override;

 private:
  struct Source;

  static void received(double, std::vector<unsigned char>* message, void* source);
  void deliver(const LiveNote& note);
  std::unique_ptr<Source> listening(uint8_t number);  // may throw RtMidiError
  uint8_t freeNumber() const;

  std::unique_ptr<Source> own_;  // the port "Varkoon", source 0
  std::map<std::string, std::unique_ptr<Source>> connected_;
  Sink sink_;
  std::mutex sinkLock_;  // one MIDI thread at a time into the sink; never the render thread's
};

}  // namespace varkoon
