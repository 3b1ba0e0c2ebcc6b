#include "app/adapters/LoadedSdlAudio.hpp"

#include <dlfcn.h>

#include "audio/SdlAudioModule.hpp"

namespace varkoon::loaded_sdl_audio {
namespace {

constexpr const char* moduleName = "varkoon-sdl-audio.so";

struct Module {
  decltype(&varkoonMakeSdlAudioDevice) makeDevice = nullptr;
  decltype(&varkoonSdlVersion) version = nullptr;
};

// The module is never closed (SDL's threads may outlive a device), so a
// second load only finds the first.
Result<Module> load() {
  void* const handle = dlopen(moduleName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return Result<Module>::failure(dlerror());
  Module module;
  module.makeDevice = reinterpret_cast<decltype(module.makeDevice)>(dlsym(handle, "varkoonMakeSdlAudioDevice"));
  module.version = reinterpret_cast<decltype(module.version)>(dlsym(handle, "varkoonSdlVersion"));
  if (!module.makeDevice || !module.version)
    return Result<Module>::failure(std::string(moduleName) + " is not the editor's sound module.");
  return module;
}

class LoadedDevice final : public AudioDevice {
 public:
  Result<double> open(RenderSource& source) override {
    if (!device_) {
      const Result<Module> loaded = load();
      if (!loaded) return Result<double>::failure("The sound output could not be loaded: " + loaded.error());
      device_.reset(loaded.value().makeDevice());
    }
    return device_->open(source);
  }

  std::optional<std::string> start() override {
    if (!device_) return std::string("The audio device is not open.");
    return device_->start();
  }

  void pause() override {
    if (device_) device_->pause();
  }

  void close() override {
    if (device_) device_->close();
  }

  bool isRunning() const override { return device_ && device_->isRunning(); }

 private:
  std::unique_ptr<AudioDevice> device_;
};

}  // namespace

std::unique_ptr<AudioDevice> makeDevice() { return std::make_unique<LoadedDevice>(); }

Result<std::string> version() {
  const Result<Module> loaded = load();
  if (!loaded) return Result<std::string>::failure(loaded.error());
  return std::string(loaded.value().version());
}

}  // namespace varkoon::loaded_sdl_audio
