#include "app/adapters/RtMidiInput.hpp"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <filesystem>

namespace varkoon {
namespace {

constexpr const char* clientName = "Varkoon";

void ignoreError(RtMidiError::Type, const std::string&, void*) {}
void ignoreJackMessage(const char*) {}

// RtMidi's JACK side uses a client it could not open, so ask first.
bool jackServerRuns() {
  jack_set_error_function(ignoreJackMessage);
  jack_set_info_function(ignoreJackMessage);
  jack_client_t* const probe = jack_client_open("Varkoon probe", JackNoStartServer, nullptr);
  if (!probe) return false;
  jack_client_close(probe);
  return true;
}

bool usable(RtMidi::Api api) {
  if (api == RtMidi::LINUX_ALSA) {
    std::error_code error;
    return std::filesystem::exists("/dev/snd/seq", error);
  }
  return jackServerRuns();
}

int64_t nowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RtMidiInput::RtMidiInput() = default;

// The source threads stop before the sink they call goes.
RtMidiInput::~RtMidiInput() {
  connected_.clear();
  port_.reset();
}

bool RtMidiInput::open(Sink sink) {
  sink_ = std::move(sink);
  for (const auto api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK})
    if (usable(api) && openOn(api)) return true;
  return false;
}

bool RtMidiInput::openOn(int api) {
  try {
    auto port = std::make_unique<RtMidiIn>(static_cast<RtMidi::Api>(api), clientName);
    port->setErrorCallback(ignoreError, nullptr);
    port->setCallback(received, this);
    port->openVirtualPort(clientName);
    port_ = std::move(port);
    api_ = api;
    return true;
  } catch (const RtMidiError&) {
    return false;
  }
}

std::vector<std::string> RtMidiInput::sources() {
  std::vector<std::string> names;
  if (!port_) return names;
  try {
    const unsigned count = port_->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      std::string name = port_->getPortName(i);
      if (!name.empty()) names.push_back(std::move(name));
    }
  } catch (const RtMidiError&) {
  }
  return names;
}

bool RtMidiInput::connect(const std::string& name, bool on) {
  if (!on) {
    connected_.erase(name);
    deliver({0xB0, 123, 0});  // all notes off
    return true;
  }
  if (!port_ || connected_.contains(name)) return port_ != nullptr;
  try {
    const unsigned count = port_->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      if (port_->getPortName(i) != name) continue;
      auto source = std::make_unique<RtMidiIn>(static_cast<RtMidi::Api>(api_), clientName);
      source->setErrorCallback(ignoreError, nullptr);
      source->setCallback(received, this);
      source->openPort(i, clientName);
      connected_.emplace(name, std::move(source));
      return true;
    }
  } catch (const RtMidiError&) {
  }
  return false;
}

// A software through port or a loop back into ourselves is no keyboard.
bool RtMidiInput::isHardware(const std::string& name) const {
  return name.find("Midi Through") == std::string::npos && name.rfind(clientName, 0) != 0;
}

void RtMidiInput::received(double, std::vector<unsigned char>* message, void* self) {
  if (message) static_cast<RtMidiInput*>(self)->deliver(*message);
}

void RtMidiInput::deliver(const std::vector<unsigned char>& message) {
  if (message.size() < 3) return;
  const int64_t at = nowNanos();
  const auto channel = static_cast<uint8_t>(message[0] & 0x0F);
  const auto key = static_cast<uint8_t>(message[1] & 0x7F);
  const auto velocity = static_cast<uint8_t>(message[2] & 0x7F);
  LiveNote note;
  switch (message[0] & 0xF0) {
    case 0x90:
      note = velocity > 0 ? LiveNote::on(channel, key, velocity, at) : LiveNote::off(channel, key, at);
      break;
    case 0x80:
      note = LiveNote::off(channel, key, at);
      break;
    case 0xB0:
      if (key != 120 && key != 123) return;  // all sound off, all notes off
      note = LiveNote::allOff(at);
      break;
    default:
      return;
  }
  const std::lock_guard lock(sinkLock_);
  if (sink_) sink_(note);
}

}  // namespace varkoon
