#pragma once
#include "viewmodel/ports/MidiInput.hpp"

// The entry points of the platform's MIDI (MidiSystem, over RtMidi's ALSA
// sequencer and JACK) built as a module of its own (varkoon-midi.so), looked
// up by name after dlopen. Main thread only.
extern "C" {
// A new MidiSystem; the caller owns it.
varkoon::MidiInput* varkoonMakeMidiSystem();
// The versions of the RtMidi and JACK libraries the module uses; the strings
// live as long as the module.
const char* varkoonRtMidiVersion();
const char* varkoonJackVersion();
}
