#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "viewmodel/MidiInput.hpp"

class RtMidiIn;

namespace varkoon {

// The MIDI port through RtMidi: an input named "Varkoon" on the ALSA
// sequencer where /dev/snd/seq is usable, else on a running JACK server,
// else none. Each connected source has an RtMidiIn of its own; their threads
// hand notes to the sink one at a time. RtMidi's errors are caught and
// silenced: no MIDI is never fatal, and nothing is logged per event.
class RtMidiInput final : public MidiInput {
 public:
  RtMidiInput();
  ~RtMidiInput() override;

  bool open(Sink sink) override;
  std::vector<std::string> sources() override;
  bool connect(const std::string& name, bool on) override;
  bool isHardware(const std::string& name) const override;

 private:
  static void received(double, std::vector<unsigned char>* message, void* self);
  void deliver(const std::vector<unsigned char>& message);
  bool openOn(int api);

  int api_ = 0;  // RtMidi::Api
  std::unique_ptr<RtMidiIn> port_;
  std::map<std::string, std::unique_ptr<RtMidiIn>> connected_;
  Sink sink_;
  std::mutex sinkLock_;  // one MIDI thread at a time into the sink; never the render thread's
};

}  // namespace varkoon
