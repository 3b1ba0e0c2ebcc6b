/*
 * Exposes creation of the MIDI input and two version queries under unmangled C names.
 */
#include "app/adapters/MidiModule.hpp"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <string>

#include "app/adapters/MidiSystem.hpp"

extern "C" {

varkoon::MidiInput* varkoonMakeMidiSystem() { return new varkoon::MidiSystem(); }

const char* varkoonRtMidiVersion() {
  // getVersion returns a temporary string; the static keeps the pointer valid after the call.
  static const std::string version = RtMidi::getVersion();
  return version.c_str();
}

const char* varkoonJackVersion() { return jack_get_version_string(); }
}
