#pragma once
#include <jack/types.h>

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "viewmodel/ports/MidiInput.hpp"

namespace varkoon {

// The MIDI port on a running JACK server, through libjack: one client
// "Varkoon" in the graph, with the input "Varkoon" that anything may connect
// to and an input of its own for each source it connects, so that each
// source's notes are told apart. Its process thread hands the notes to the
// sink; when the server goes away every source is sent all notes off at
// once. Main thread, except the callbacks.
class JackMidiInput final : public MidiInput {
 public:
  static constexpr const char* clientName = "Varkoon";
  static constexpr size_t maxPorts = 16;  // "Varkoon" and one a source

  JackMidiInput() = default;
  ~JackMidiInput() override;
  JackMidiInput(const JackMidiInput&) = delete;
  JackMidiInput& operator=(const JackMidiInput&) = delete;

  bool open(Sink sink) override;
  bool isOpen() const override;
  std::vector<std::string> sources() override;
  bool connect(const std::string& name, bool on) override;
  bool isHardware(const std::string& name) const override;

 private:
  static int process(jack_nframes_t frames, void* self);
  static void shutdown(void* self);
  void read(size_t port, jack_nframes_t frames);
  void deliver(const LiveNote& note);
  jack_port_t* freePort(size_t& index);
  void close();

  jack_client_t* client_ = nullptr;
  // Registered on the main thread and kept until close(), so the process
  // thread never reads a port that went.
  std::array<std::atomic<jack_port_t*>, maxPorts> ports_{};
  std::map<std::string, size_t> connected_;  // source → the index of its port
  Sink sink_;
  std::mutex sinkLock_;  // the process thread and the shutdown notice, one at a time
  std::atomic<bool> lost_{false};
};

}  // namespace varkoon
