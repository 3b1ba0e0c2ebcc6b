#pragma once
#include "audio/AudioDevice.hpp"

// The entry points of the SDL sound output built as a module of its own
// (varkoon-sdl-audio.so), looked up by name after dlopen. Main thread only.
extern "C" {
// A new device; the caller owns it.
varkoon::AudioDevice* varkoonMakeSdlAudioDevice();
// The version of the SDL library the module uses, as sdlVersion() gives it;
// the string lives as long as the module.
const char* varkoonSdlVersion();
}
