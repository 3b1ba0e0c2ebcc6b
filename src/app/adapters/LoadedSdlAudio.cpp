/*
 * Puts an AudioDevice in front of one that lives in a separately loaded module. open() loads the
 * module and makes the real device, to which the other calls are then forwarded. Before that,
 * pause() and close() do nothing, isRunning() is false and start() returns an error text.
 */
#include "app/adapters/LoadedSdlAudio.hpp"

#include "app/adapters/LoadedModule.hpp"
#include "audio/SdlAudioModule.hpp"

namespace varkoon::loaded_sdl_audio {
namespace {

struct Module {
  decltype(&varkoonMakeSdlAudioDevice) makeDevice = nullptr;
  decltype(&varkoonSdlVersion) version = nullptr;
};

Result<Module> load() {
  const auto found = loaded_module::entries("varkoon-sdl-audio.so", {"varkoonMakeSdlAudioDevice", "varkoonSdlVersion"});
  if (!found) return Result<Module>::failure(found.error());
  // The pointers come back untyped, in the order the names were asked for, so both lists must
  // change together.
  return Module{reinterpret_cast<decltype(Module::makeDevice)>(found.value()[0]),
                reinterpret_cast<decltype(Module::version)>(found.value()[1])};
}

class LoadedDevice final : public AudioDevice {
 public:
  Result<double> open(RenderSource& source) override {
    // A device is made once and kept across close(), so reopening skips the load; after a failed
    // load the next open() tries again.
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
