#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioEngine.hpp"
#include "viewmodel/playback/Transport.hpp"
#include "viewmodel/ports/MainLoop.hpp"
#include "viewmodel/ports/MidiInput.hpp"
#include "viewmodel/ports/Settings.hpp"
#include "viewmodel/Signal.hpp"

namespace varkoon {

// The view model's part that keeps the MIDI sources connected: every
// hardware source by default, the user's choice remembered by name, and a
// source that appears later (a keyboard plugged in) offered and connected
// by that rule. Notes go straight from the MIDI thread to the audio engine,
// and ring the main thread, which starts a device that idled (see Transport)
// and hears of them through `notesArrived`.
// Main thread only.
class MidiConnections {
 public:
  static constexpr double rescanInterval = 2.0;
  static constexpr const char* connectedKey = "MIDI/connected";
  static constexpr const char* disconnectedKey = "MIDI/disconnected";
  static constexpr const char* noSystemMessage = "No MIDI system found";

  struct Source {
    std::string name;
    bool connected;
    friend bool operator==(const Source&, const Source&) = default;
  };

  // `input` may be null: then there is no MIDI, as when it will not open.
  MidiConnections(std::unique_ptr<MidiInput> input, AudioEngine& audio, Transport& transport, MainLoop& mainLoop,
                  Settings* settings, std::function<void()> notesArrived);
  MidiConnections(const MidiConnections&) = delete;
  MidiConnections& operator=(const MidiConnections&) = delete;

  // Opens the port, once the audio engine is prepared.
  // Sources and availability.
  Signal& changed() { return changed_; }

  void start();
  bool available() const { return available_; }
  const std::vector<Source>& sources() const { return sources_; }
  void setConnected(const std::string& name, bool on);
  // Looks for sources that came or went, and for the system again once it
  // went away.
  void rescan();

 private:
  bool wanted(const std::string& name) const;
  void remember();
  void reopen();
  MidiInput::Sink toAudio();
  void noteArrived();

  AudioEngine& audio_;
  Transport& transport_;
  // Before the input, whose MIDI thread rings it, so that it outlives that thread.
  std::unique_ptr<MainLoop::Bell> noteBell_;
  std::unique_ptr<MidiInput> input_;
  MainLoop& mainLoop_;
  Settings* settings_;
  Signal changed_;
  bool available_ = false;
  std::vector<Source> sources_;
  std::set<std::string> chosen_;    // connected by the user
  std::set<std::string> refused_;   // disconnected by the user
  std::unique_ptr<MainLoop::Handle> rescanTimer_;
  std::function<void()> notesArrived_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace varkoon
