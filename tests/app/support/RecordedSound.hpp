#pragma once
// What an editor run with SDL's disk driver sounded: the driver writes
// float32 stereo frames to SDL_DISKAUDIOFILE as it plays them.
#include <QProcessEnvironment>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/support/EditorEnvironment.hpp"

namespace varkoon::testkit {

// Records the editor's sound into `file` instead of playing it.
inline void recordSoundInto(QProcessEnvironment& env, const std::filesystem::path& file) {
  env.insert("SDL_AUDIODRIVER", "disk");
  env.insert("SDL_DISKAUDIOFILE", qpath(file));
}

// The left channel of what was written so far.
inline std::vector<float> recordedSound(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<float> frames;
  std::array<float, 2> frame{};
  while (in.read(reinterpret_cast<char*>(frame.data()), sizeof frame)) frames.push_back(frame[0]);
  return frames;
}

}  // namespace varkoon::testkit
