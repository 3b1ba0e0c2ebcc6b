#pragma once
#include <memory>
#include <string>

#include "model/Result.hpp"
#include "viewmodel/ports/MidiInput.hpp"

namespace varkoon {

// The platform's MIDI, loaded from its module (varkoon-midi.so) only when
// the input is first opened or the versions are asked for: RtMidi, JACK and
// the ALSA library are nothing the editor's first paint needs. Main thread only.
namespace loaded_midi {

// An input that loads the module at its first open(); without the module
// that open() finds no MIDI system, as on a machine without one.
std::unique_ptr<MidiInput> makeInput();

struct Versions {
  std::string rtMidi;
  std::string jack;
};
// The library versions in use, or why the module could not be loaded.
Result<Versions> versions();

}  // namespace loaded_midi
}  // namespace varkoon
