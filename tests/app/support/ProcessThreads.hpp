#pragma once
// What /proc says of a process's threads: how often they woke, and whether
// SDL's audio thread is among them.
#include <QtGlobal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace varkoon::testkit {

// Every thread's voluntary and involuntary context switches so far.
inline int64_t contextSwitches(qint64 pid) {
  int64_t total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.find("ctxt_switches:") != std::string::npos) total += std::stoll(line.substr(line.find(':') + 1));
  }
  return total;
}

// Whether SDL's audio thread runs: looked for by its name, since other
// threads (the MIDI system looked for after the first paint) come and go.
inline bool hasAudioThread(qint64 pid) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.starts_with("SDLAudio")) return true;
  }
  return false;
}

}  // namespace varkoon::testkit
