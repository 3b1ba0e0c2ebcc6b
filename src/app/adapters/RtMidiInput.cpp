/*
 * Receives MIDI from ALSA and passes it to one sink. Opening makes a virtual port as source 0, and
 * that same RtMidiIn later lists the system's ports and must exist before any of them can be
 * connected. Each source has its own callback, which turns raw bytes into a note stamped with the
 * time and the source's number, then delivers it under the sink's lock.
 */
#include "app/adapters/RtMidiInput.hpp"

#include "app/adapters/MidiSystem.hpp"

#include <rtmidi/RtMidi.h>

#include <filesystem>

namespace varkoon {
namespace {

constexpr const char* clientName = "Varkoon";

void ignoreError(RtMidiError::Type, const std::string&, void*) {}

}  // namespace

// What a connected source's callback needs: where to deliver, and as whom.
struct RtMidiInput::Source {
  RtMidiInput* input;
  uint8_t number;
  std::unique_ptr<RtMidiIn> in;
};

RtMidiInput::RtMidiInput() = default;

// The source threads stop before the sink they call goes.
RtMidiInput::~RtMidiInput() {
  connected_.clear();
  own_.reset();
}

bool RtMidiInput::open(Sink sink) {
  std::error_code error;
  // A second call while open answers true and keeps the first sink; without the sequencer device
  // the answer is false.
  if (own_ || !std::filesystem::exists("/dev/snd/seq", error)) return own_ != nullptr;
  // Stored before the port exists, since notes can arrive on another thread as soon as it does.
  sink_ = std::move(sink);
  try {
    auto own = listening(0);
    own->in->openVirtualPort(clientName);
    // Moved in only after the port opened, so a throw leaves `own_` null and the input closed.
    own_ = std::move(own);
    return true;
  } catch (const RtMidiError&) {
    return false;
  }
}

std::vector<std::string> RtMidiInput::sources() {
  std::vector<std::string> names;
  if (!own_) return names;
  try {
    const unsigned count = own_->in->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      std::string name = own_->in->getPortName(i);
      if (!name.empty()) names.push_back(std::move(name));
    }
  } catch (const RtMidiError&) {
  }
  return names;
}

bool RtMidiInput::connect(const std::string& name, bool on) {
  if (!on) {
    const auto known = connected_.find(name);
    if (known == connected_.end()) return true;
    // Read before the erase, which destroys the source. The all-off follows it, so no late note
    // from that source can sound after its notes were ended.
    const uint8_t number = known->second->number;
    connected_.erase(known);
    deliver(LiveNote::allOff(steadyNowNanos(), number));
    return true;
  }
  if (!own_ || connected_.contains(name)) return own_ != nullptr;
  try {
    const unsigned count = own_->in->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      if (own_->in->getPortName(i) != name) continue;
      auto source = listening(freeNumber());
      source->in->openPort(i, clientName);
      connected_.emplace(name, std::move(source));
      return true;
    }
  } catch (const RtMidiError&) {
  }
  return false;
}

std::unique_ptr<RtMidiInput::Source> RtMidiInput::listening(uint8_t number) {
  auto source = std::make_unique<Source>(Source{this, number, std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName)});
  source->in->setErrorCallback(ignoreError, nullptr);
  // The callback keeps this raw pointer; moving the unique_ptr into `own_` or the map leaves the
  // Source at the same address.
  source->in->setCallback(received, source.get());
  return source;
}

// The lowest number no connected source has; 0 is the port's own.
uint8_t RtMidiInput::freeNumber() const {
  // With 1 and 3 taken this gives 2, so a number freed by a disconnect is used again.
  for (uint8_t number = 1;; ++number) {
    bool taken = false;
    for (const auto& [name, source] : connected_) taken = taken || source->number == number;
    if (!taken) return number;
  }
}

bool RtMidiInput::isHardware(const std::string& name) const { return looksLikeHardware(name); }

void RtMidiInput::received(double, std::vector<unsigned char>* message, void* source) {
  const auto& from = *static_cast<Source*>(source);
  if (!message) return;
  if (const auto note = liveNoteOf(*message, from.number, steadyNowNanos())) from.input->deliver(*note);
}

void RtMidiInput::deliver(const LiveNote& note) {
  const std::lock_guard lock(sinkLock_);
  if (sink_) sink_(note);
}

}  // namespace varkoon
