#pragma once
#include <memory>
#include <string>

#include "audio/AudioDevice.hpp"

namespace varkoon {

// The default sound output: SDL2's audio subsystem (never its video), float32
// stereo at the device's own rate, small buffers. Main thread only, like the
// port; SDL calls the render source on its own audio thread.
std::unique_ptr<AudioDevice> makeSdlAudioDevice();

// The version of the SDL library in use, "2.26.5".
std::string sdlVersion();

}  // namespace varkoon
