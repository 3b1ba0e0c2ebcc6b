#include "audio/SdlAudioDevice.hpp"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace varkoon {
namespace {

constexpr int channelCount = 2;
constexpr Uint16 requestedFrames = 512;
constexpr int requestedRate = 44100;

class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice() = default;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  ~SdlAudioDevice() override { close(); }

  Result<double> open(RenderSource& source) override {
    if (device_ != 0) return obtainedRate_;
    if (!initialised_) {
      // SDL must not take over SIGINT and SIGTERM from the application.
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Result<double>::failure(SDL_GetError());
      initialised_ = true;
    }
    SDL_AudioSpec desired{};
    desired.freq = requestedRate;
    desired.format = AUDIO_F32SYS;
    desired.channels = channelCount;
    desired.samples = requestedFrames;
    desired.callback = &SdlAudioDevice::callback;
    desired.userdata = this;
    SDL_AudioSpec obtained{};
    source_ = &source;
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) return Result<double>::failure(SDL_GetError());
    // Sized before the device can run; the callback never allocates.
    const size_t frames = std::max<size_t>(obtained.samples, requestedFrames);
    left_.assign(frames, 0.0f);
    right_.assign(frames, 0.0f);
    device_ = id;
    obtainedRate_ = std::max(obtained.freq, 0);
    return obtainedRate_;
  }

  std::optional<std::string> start() override {
    if (device_ == 0) return std::string("The audio device is not open.");
    SDL_PauseAudioDevice(device_, 0);
    running_ = true;
    return std::nullopt;
  }

  void pause() override {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
    running_ = false;
  }

  // SDL keeps even a paused device's thread cycling, and a backend's own
  // threads run while the subsystem is up; closing both leaves the process
  // asleep. Closing waits for a callback in progress, so the source is safe after.
  void close() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
    initialised_ = false;
    running_ = false;
  }

  bool isRunning() const override { return running_; }

 private:
  static void callback(void* userdata, Uint8* stream, int length) {
    static_cast<SdlAudioDevice*>(userdata)->fill(reinterpret_cast<float*>(stream),
                                                 length / static_cast<int>(sizeof(float) * channelCount));
  }

  // SDL wants interleaved stereo; the source renders one buffer per channel.
  // A request larger than the scratch buffers is rendered in pieces.
  void fill(float* interleaved, int frames) noexcept {
    const int capacity = static_cast<int>(left_.size());
    float* const planar[channelCount] = {left_.data(), right_.data()};
    for (int done = 0; done < frames;) {
      const int piece = std::min(capacity, frames - done);
      source_->renderAudio(planar, channelCount, piece);
      float* out = interleaved + static_cast<ptrdiff_t>(done) * channelCount;
      for (int f = 0; f < piece; ++f) {
        out[2 * f] = left_[static_cast<size_t>(f)];
        out[2 * f + 1] = right_[static_cast<size_t>(f)];
      }
      done += piece;
    }
  }

  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
  bool running_ = false;
  int obtainedRate_ = 0;
  RenderSource* source_ = nullptr;
  std::vector<float> left_;
  std::vector<float> right_;
};

}  // namespace

std::unique_ptr<AudioDevice> makeSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

std::string sdlVersion() {
  SDL_version linked;
  SDL_GetVersion(&linked);
  return std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." + std::to_string(linked.patch);
}

}  // namespace varkoon
