#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <thread>

#include "audio/AudioEngine.hpp"
#include "audio/SdlAudioDevice.hpp"
#include "cli/Commands.hpp"
#include "cli/SongLoader.hpp"

namespace varkoon::cli {
namespace {

// Set by the SIGINT handler; a signal handler can reach nothing but a global.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int) { interrupted.store(true); }

constexpr auto pollInterval = std::chrono::milliseconds(10);
// Lets the device play out what it has already pulled before it is paused.
constexpr auto drainTime = std::chrono::milliseconds(100);

std::optional<int> passesFrom(const std::vector<std::string_view>& args) {
  if (args.size() == 1) return 1;
  if (args.size() != 3 || args[1] != "--loops") return std::nullopt;
  int passes = 0;
  const auto text = args[2];
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), passes);
  if (error != std::errc() || end != text.data() + text.size() || passes < 1) return std::nullopt;
  return passes;
}

// Waits for the song to end, counting loop wraps from the playhead; the last
// pass is played without looping so that it ends with its release tails.
void waitForTheEnd(AudioEngine& engine, Project project, int passes) {
  int wraps = 0;
  int64_t previous = -1;
  while (!interrupted.load() && !engine.isFinished()) {
    std::this_thread::sleep_for(pollInterval);
    const int64_t tick = engine.playheadTick();
    if (tick >= 0 && previous >= 0 && tick < previous && ++wraps == passes - 1) {
      project.loop = false;
      engine.update(project);
    }
    if (tick >= 0) previous = tick;
  }
}

}  // namespace

int play(const std::vector<std::string_view>& args) {
  constexpr const char* usage = "Usage: varkoon-cli play SONG [--loops N]\n";
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::cout << usage;
    return 0;
  }
  // A song whose name starts with "-" is given as ./-name.
  const auto passes = args.empty() || args[0].starts_with("-") ? std::nullopt : passesFrom(args);
  if (!passes) {
    std::cerr << usage;
    return 2;
  }
  auto project = loadSong(args[0]);
  if (!project) return 1;
  project->loop = *passes > 1;
  std::signal(SIGINT, onInterrupt);
  AudioEngine engine(makeSdlAudioDevice());
  engine.play(*project);
  if (!engine.isPlaying()) return 1;  // the engine has written why
  waitForTheEnd(engine, *project, *passes);
  if (!interrupted.load()) std::this_thread::sleep_for(drainTime);
  engine.stop();
  return interrupted.load() ? 130 : 0;
}

}  // namespace varkoon::cli
