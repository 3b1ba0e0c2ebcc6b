// Kills a process that keeps flushing the autosave file, at random moments,
// and checks after every kill that the file still holds one whole song.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <random>
#include <thread>

#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "viewmodel/ProjectViewModel.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace {

using namespace varkoon;

constexpr int kills = 200;
constexpr auto longestWait = std::chrono::microseconds(20000);

// Large enough that a write takes a while, so kills land inside writes.
Project bigSong() {
  Project song;
  song.bars = 16;
  for (auto& channel : song.channels)
    for (int64_t i = 0; i < 250; ++i)
      channel.notesToEdit(0).push_back(
          Note{.pitch = channel.kind == ChannelKind::noise ? i % 4 : 40 + i % 50, .start = i, .length = 1});
  return song;
}

// The two songs the writer alternates between: as it is, and with loop toggled.
[[noreturn]] void writeForever(const Project& project, const std::filesystem::path& autosave) {
  testkit::ViewModelHarness h(project, autosave);
  for (;;) {
    h.vm->toggleLoop();
    h.vm->flushAutosave();
  }
}

// 0 or 1 for the song the file holds, -1 for anything else.
int whichSong(const std::filesystem::path& file, const Project& a, const Project& b) {
  const auto bytes = readWholeFile(file);
  if (!bytes) return -1;
  const auto decoded = project_store::decode(bytes.value());
  if (!decoded) return -1;
  if (decoded.value() == a) return 0;
  return decoded.value() == b ? 1 : -1;
}

// Temporary files left behind show that kills landed inside writes.
int interruptedWrites(const std::filesystem::path& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    count += entry.path().filename().string().find(".tmp-") != std::string::npos ? 1 : 0;
  return count;
}

}  // namespace

int main() {
  const testkit::TempDir dir;
  const auto autosave = dir / "Autosave.varkoon";
  const Project song = bigSong();
  Project toggled = song;
  toggled.loop = !toggled.loop;
  if (atomicWrite(autosave, project_store::encode(song))) return 1;

  std::mt19937 random(20251218);
  std::uniform_int_distribution<int64_t> wait(0, longestWait.count());
  int failures = 0;
  int seen[2] = {0, 0};
  for (int i = 0; i < kills; ++i) {
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) writeForever(song, autosave);
    std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const int found = whichSong(autosave, song, toggled);
    if (found < 0) {
      std::fprintf(stderr, "kill %d left a torn or foreign autosave file\n", i);
      ++failures;
    } else {
      ++seen[found];
    }
  }
  std::printf("%d kills: %d torn files, songs seen %d and %d times, %d kills inside a write\n", kills,
              failures, seen[0], seen[1], interruptedWrites(dir.path()));
  // Both songs must turn up, or the writer never got to write and nothing was tested.
  return failures == 0 && seen[0] > 0 && seen[1] > 0 ? 0 : 1;
}
