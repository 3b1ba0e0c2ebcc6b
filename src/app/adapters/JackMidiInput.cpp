/*
 * Turns MIDI events arriving on JACK ports into notes for one sink, each tagged with the index of
 * its port. After open() has made the client and port 0, connect() takes a port from freePort()
 * and records its index in connected_. process() reads the registered ports on JACK's thread while
 * connect() may be adding one, hence the atomic pointers. Notes from either thread pass through
 * deliver(), whose lock keeps calls to the sink apart.
 */
#include "app/adapters/JackMidiInput.hpp"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>

#include "app/adapters/MidiSystem.hpp"

namespace varkoon {
namespace {

void ignoreJackMessage(const char*) {}

}  // namespace

// The process thread stops before the sink it calls goes.
JackMidiInput::~JackMidiInput() { close(); }

bool JackMidiInput::open(Sink sink) {
  close();
  jack_set_error_function(ignoreJackMessage);
  jack_set_info_function(ignoreJackMessage);
  client_ = jack_client_open(clientName, JackNoStartServer, nullptr);
  if (!client_) return false;
  // The sink, the flag and both callbacks must be in place before jack_activate, after which
  // process() can run at once.
  sink_ = std::move(sink);
  lost_.store(false);
  jack_set_process_callback(client_, process, this);
  jack_on_shutdown(client_, shutdown, this);
  ports_[0] = jack_port_register(client_, clientName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (!ports_[0] || jack_activate(client_) != 0) {
    close();
    return false;
  }
  return true;
}

bool JackMidiInput::isOpen() const { return client_ && !lost_.load(); }

void JackMidiInput::close() {
  if (client_) jack_client_close(client_);
  client_ = nullptr;
  for (auto& port : ports_) port.store(nullptr);
  connected_.clear();
}

std::vector<std::string> JackMidiInput::sources() {
  std::vector<std::string> names;
  if (!isOpen()) return names;
  const char** const found = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
  for (const char** name = found; name && *name; ++name) names.emplace_back(*name);
  jack_free(found);
  return names;
}

bool JackMidiInput::connect(const std::string& name, bool on) {
  const auto known = connected_.find(name);
  if (!on) {
    if (known == connected_.end()) return true;
    const size_t index = known->second;
    connected_.erase(known);
    if (isOpen()) (void)jack_disconnect(client_, name.c_str(), jack_port_name(ports_[index].load()));
    // A key still held can no longer send its note-off through this port, so its notes are ended
    // here, even when the server is already gone.
    deliver(LiveNote::allOff(steadyNowNanos(), static_cast<uint8_t>(index)));
    return true;
  }
  if (!isOpen()) return false;
  if (known != connected_.end()) return true;
  size_t index = 0;
  jack_port_t* const port = freePort(index);
  if (!port || jack_connect(client_, name.c_str(), jack_port_name(port)) != 0) return false;
  connected_.emplace(name, index);
  return true;
}

// A port that no source uses now, registered when there is none.
jack_port_t* JackMidiInput::freePort(size_t& index) {
  // Index 0 is the shared input, so sources get 1 to 15. With 1 and 3 in use the result is 2: a
  // port left registered by an earlier disconnect is reused, otherwise "source 2" is registered.
  // If registration fails, null is stored and the index can be tried again.
  for (index = 1; index < maxPorts; ++index) {
    if (std::ranges::find(connected_, index, [](const auto& entry) { return entry.second; }) != connected_.end())
      continue;
    if (jack_port_t* const port = ports_[index].load()) return port;
    const std::string name = "source " + std::to_string(index);
    jack_port_t* const port = jack_port_register(client_, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    ports_[index].store(port);
    return port;
  }
  return nullptr;
}

bool JackMidiInput::isHardware(const std::string& name) const { return looksLikeHardware(name); }

int JackMidiInput::process(jack_nframes_t frames, void* self) {
  auto& input = *static_cast<JackMidiInput*>(self);
  for (size_t port = 0; port < maxPorts; ++port) input.read(port, frames);
  return 0;
}

void JackMidiInput::read(size_t index, jack_nframes_t frames) {
  jack_port_t* const port = ports_[index].load();
  if (!port) return;
  void* const buffer = jack_port_get_buffer(port, frames);
  const uint32_t count = jack_midi_get_event_count(buffer);
  // Taken once, so the notes of one block share the same time.
  const int64_t at = steadyNowNanos();
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0) continue;
    if (const auto note = liveNoteOf({event.buffer, event.size}, static_cast<uint8_t>(index), at)) deliver(*note);
  }
}

// The server went: nothing will send a note-off any more.
void JackMidiInput::shutdown(void* self) {
  auto& input = *static_cast<JackMidiInput*>(self);
  // Set first, so isOpen() is already false when the sink hears of the notes ending.
  input.lost_.store(true);
  for (size_t port = 0; port < maxPorts; ++port)
    input.deliver(LiveNote::allOff(steadyNowNanos(), static_cast<uint8_t>(port)));
}

void JackMidiInput::deliver(const LiveNote& note) {
  const std::lock_guard lock(sinkLock_);
  if (sink_) sink_(note);
}

}  // namespace varkoon
