#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/LiveNote.hpp"

namespace varkoon {

// The platform's MIDI system, as the editor sees it: an input port of its
// own that anything may connect to, and the sources it can connect to that
// port itself. Main thread, except the sink.
class MidiInput {
 public:
  // Called on a MIDI thread of the port, one call at a time, for every
  // note-on, note-off and all-notes-off that arrives, each with its source
  // told apart (LiveNote::source, below LivePlay::maxSources); it must never wait.
  using Sink = std::function<void(const LiveNote&)>;

  virtual ~MidiInput() = default;

  // Opens the editor's port; false when no MIDI system could be reached.
  // May be called again once the system went away.
  virtual bool open(Sink sink) = 0;
  // False once the system went away (a JACK server stopped): every source
  // has been sent all notes off, and none is connected any more.
  virtual bool isOpen() const = 0;
  // The sources there are now, by name.
  virtual std::vector<std::string> sources() = 0;
  // Connects or disconnects a source; disconnecting sends all notes off.
  // False when the source could not be connected.
  virtual bool connect(const std::string& name, bool on) = 0;
  // Whether a source is one that a player would expect connected by itself
  // (a keyboard rather than a software through port).
  virtual bool isHardware(const std::string& name) const = 0;
};

}  // namespace varkoon
