/*
 * Spawns the command-line program with stdout and stderr sent to files, polls until it ends, and
 * returns its exit code with both texts. Files, unlike pipes, cannot fill up and block the child
 * while it is being waited for. Runs that share a folder overwrite each other's captures.
 */
#pragma once
// Runs varkoon-cli as a user does, with its output captured in files of
// `io` (a folder of the test's own), and waits at most 20 s for it to end.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/FileRead.hpp"

extern char** environ;

namespace varkoon::testkit {

struct Outcome {
  int status;
  std::string out, err;
};

// WNOHANG makes waitpid return 0 while the child runs. On a timeout the child is neither killed
// nor reaped; that is left to the caller.
inline bool finishes(pid_t pid, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline Outcome runCli(std::vector<std::string> args, const std::filesystem::path& io) {
  args.insert(args.begin(), VARKOON_CLI_BINARY);
  // These pointers lead into the strings of `args`, which must not change until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto out = io / "stdout", err = io / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (!finishes(pid, status)) {
    ADD_FAILURE() << args[1] << " does not end";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // An end by signal, SIGKILL above included, gives -1, which no exit code equals.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readWholeFile(out).value(), readWholeFile(err).value()};
}

}  // namespace varkoon::testkit
