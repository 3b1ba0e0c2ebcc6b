#pragma once
#include <memory>
#include <string>

#include "audio/AudioDevice.hpp"
#include "model/Result.hpp"

namespace varkoon {

// The SDL sound output, loaded from its module (varkoon-sdl-audio.so, found
// through the editor's run path) only when a device is first opened or the
// version is asked for: SDL brings some twenty libraries (its X11, Wayland,
// PulseAudio and DRM ones) that the editor's first paint never needs. Once
// loaded, the module stays for the life of the process. Main thread only.
namespace loaded_sdl_audio {

// A device that loads the module at its first open(); without the module that
// open() fails with the loader's reason and the editor goes on silent.
std::unique_ptr<AudioDevice> makeDevice();

// The SDL version in use, or why the module could not be loaded.
Result<std::string> version();

}  // namespace loaded_sdl_audio
}  // namespace varkoon
