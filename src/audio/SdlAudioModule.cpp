/*
 * Wraps the SDL device's factory and version in unmangled C functions that can be found by name.
 */
#include "audio/SdlAudioModule.hpp"

#include <string>

#include "audio/SdlAudioDevice.hpp"

extern "C" {

varkoon::AudioDevice* varkoonMakeSdlAudioDevice() { return varkoon::makeSdlAudioDevice().release(); }

const char* varkoonSdlVersion() {
  // Static, so that the returned pointer outlives the call.
  static const std::string version = varkoon::sdlVersion();
  return version.c_str();
}
}
