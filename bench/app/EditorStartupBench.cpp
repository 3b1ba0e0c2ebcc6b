// The editor's start-up, measured on the real binary: the time from spawning
// the process to its first painted window (the line VARKOON_REPORT_FIRST_PAINT
// makes it print), and its resident memory at rest afterwards, with a dense
// 16-bar song given on the command line. Targets: under 400 ms, under 120 MB.
// Beside it, in the same run, the trivial Qt Widgets window: the editor takes at
// most 1.5 times its time to first paint. Both count the shared libraries
// they have mapped by then.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/AtomicWrite.hpp"
#include "document/ProjectStore.hpp"
#include "support/DenseSong.hpp"
#include "support/TempDir.hpp"

extern char** environ;

namespace varkoon {
namespace {

using Clock = std::chrono::steady_clock;

using bench::denseSong;

std::vector<std::string> editorEnvironment(const testkit::TempDir& sandbox) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
  const auto set = [&env](const std::string& name, const std::string& value) {
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name + "="); });
    env.push_back(name + "=" + value);
  };
  set("HOME", sandbox.path().string());
  set("XDG_DATA_HOME", (sandbox / "data").string());
  set("XDG_RUNTIME_DIR", (sandbox / "runtime").string());
  if (!std::getenv("QT_QPA_PLATFORM")) set("QT_QPA_PLATFORM", "offscreen");
  set("SDL_AUDIODRIVER", "dummy");
  set("VARKOON_REPORT_FIRST_PAINT", "1");
  return env;
}

struct Editor {
  pid_t pid = -1;
  int stderrFd = -1;
};

Editor spawn(std::string binary, std::string argument, std::vector<std::string>& env) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {binary.data(), argument.empty() ? nullptr : argument.data(), nullptr};
  Editor editor;
  if (posix_spawn(&editor.pid, binary.c_str(), &actions, nullptr, argv, envp.data()) != 0) editor.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  editor.stderrFd = fds[0];
  return editor;
}

bool waitForFirstPaint(int fd) {
  std::string seen;
  char buffer[512];
  while (seen.find("varkoon: first paint") == std::string::npos) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

void stop(const Editor& editor) {
  if (editor.pid > 0) {
    kill(editor.pid, SIGTERM);
    waitpid(editor.pid, nullptr, 0);
  }
  close(editor.stderrFd);
}

// The distinct shared objects mapped into the process.
size_t sharedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> libraries;
  for (std::string line; std::getline(maps, line);) {
    const auto path = line.find('/');
    if (path != std::string::npos && line.find(".so", path) != std::string::npos) libraries.insert(line.substr(path));
  }
  return libraries.size();
}

struct FirstPaint {
  double seconds = 0;
  size_t libraries = 0;
};

// Spawns the program, waits for its first paint and stops it again.
std::optional<FirstPaint> timeFirstPaint(std::string binary, std::string argument, std::vector<std::string>& env) {
  const auto started = Clock::now();
  const Editor editor = spawn(std::move(binary), std::move(argument), env);
  std::optional<FirstPaint> painted;
  if (editor.pid > 0 && waitForFirstPaint(editor.stderrFd))
    painted = FirstPaint{std::chrono::duration<double>(Clock::now() - started).count(), sharedLibraries(editor.pid)};
  stop(editor);
  return painted;
}

double residentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void BM_EditorStartup(benchmark::State& state) {
  const testkit::TempDir sandbox;
  std::filesystem::create_directories(sandbox / "runtime");
  std::filesystem::permissions(sandbox / "runtime", std::filesystem::perms::owner_all);
  const auto song = sandbox / "dense.varkoon";
  if (atomicWrite(song, project_store::encode(denseSong()))) {
    state.SkipWithError("could not write the song");
    return;
  }
  auto env = editorEnvironment(sandbox);
  double rssTotal = 0;
  double rssPeak = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    const Editor editor = spawn(VARKOON_EDITOR_BINARY, song.string(), env);
    const bool painted = editor.pid > 0 && waitForFirstPaint(editor.stderrFd);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    if (painted) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // at rest
      const double rss = residentMegabytes(editor.pid);
      rssTotal += rss;
      rssPeak = std::max(rssPeak, rss);
    }
    stop(editor);
    if (!painted) {
      state.SkipWithError("the editor did not paint its window");
      return;
    }
  }
  state.counters["rss_MB"] = rssTotal / static_cast<double>(state.iterations());
  state.counters["rss_max_MB"] = rssPeak;
}
BENCHMARK(BM_EditorStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The editor without a song against the trivial window, one after the other in
// each round so that both see the same load on the machine. The time is the
// editor's; `ratio` compares the sums of both.
void BM_EditorAgainstTrivialWindow(benchmark::State& state) {
  const testkit::TempDir sandbox;
  std::filesystem::create_directories(sandbox / "runtime");
  std::filesystem::permissions(sandbox / "runtime", std::filesystem::perms::owner_all);
  auto env = editorEnvironment(sandbox);
  FirstPaint editorTotal, trivialTotal;
  for (auto _ : state) {
    const auto editor = timeFirstPaint(VARKOON_EDITOR_BINARY, "", env);
    const auto trivial = timeFirstPaint(VARKOON_TRIVIAL_WINDOW_BINARY, "", env);
    if (!editor || !trivial) {
      state.SkipWithError("a window did not paint");
      return;
    }
    state.SetIterationTime(editor->seconds);
    editorTotal = {editorTotal.seconds + editor->seconds, editor->libraries};
    trivialTotal = {trivialTotal.seconds + trivial->seconds, trivial->libraries};
  }
  state.counters["ratio"] = editorTotal.seconds / trivialTotal.seconds;
  state.counters["trivial_ms"] = 1000 * trivialTotal.seconds / static_cast<double>(state.iterations());
  state.counters["editor_libs"] = static_cast<double>(editorTotal.libraries);
  state.counters["trivial_libs"] = static_cast<double>(trivialTotal.libraries);
}
BENCHMARK(BM_EditorAgainstTrivialWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace varkoon

BENCHMARK_MAIN();
