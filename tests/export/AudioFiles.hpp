#pragma once
// Reading exported files back through libsndfile, and the live render they
// are compared with.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "audio/ChipCore.hpp"
#include "audio/CompiledSong.hpp"

namespace varkoon::testkit {

struct ReadBack {
  bool opened = false;
  int64_t frames = 0;
  int rate = 0;
  int channels = 0;
  int format = 0;
  std::vector<float> left, right;  // as libsndfile scales them, full scale 1
  std::vector<int> leftWords;      // 32-bit words, for exact PCM figures
};

inline ReadBack readBack(const std::filesystem::path& path) {
  ReadBack r;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return r;
  r.opened = true;
  r.frames = info.frames;
  r.rate = info.samplerate;
  r.channels = info.channels;
  r.format = info.format;
  std::vector<int> words(static_cast<size_t>(info.frames * info.channels));
  sf_readf_int(file, words.data(), info.frames);
  sf_seek(file, 0, SEEK_SET);
  std::vector<float> samples(words.size());
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  const size_t stride = static_cast<size_t>(std::max(info.channels, 1));
  for (size_t i = 0; i + stride - 1 < samples.size(); i += stride) {
    r.left.push_back(samples[i]);
    r.right.push_back(samples[i + stride - 1]);
    r.leftWords.push_back(words[i]);
  }
  return r;
}

// The chip core's live output, rendered in blocks of 512.
inline std::vector<float> liveRender(std::shared_ptr<const CompiledSong> pattern, size_t frames) {
  ChipCore core(std::move(pattern), 44100);
  core.rewind();
  std::vector<float> out(frames);
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min<size_t>(512, frames - done);
    core.render(out.data() + done, static_cast<int>(n));
    done += n;
  }
  return out;
}

// The first `frames` samples through a linear-phase low-pass (Blackman-
// windowed sinc), so that a comparison leaves out the top of the band, which
// lossy codecs give up by design.
inline std::vector<float> lowPassed(const std::vector<float>& x, double cutoffHz, size_t frames) {
  constexpr int taps = 401;
  constexpr double pi = 3.14159265358979323846;
  std::vector<double> h(taps);
  double sum = 0;
  for (int i = 0; i < taps; ++i) {
    const double m = i - (taps - 1) / 2.0;
    const double window = 0.42 - 0.5 * std::cos(2 * pi * i / (taps - 1)) + 0.08 * std::cos(4 * pi * i / (taps - 1));
    const double sinc = m == 0 ? 2 * cutoffHz / 44100 : std::sin(2 * pi * cutoffHz / 44100 * m) / (pi * m);
    h[static_cast<size_t>(i)] = sinc * window;
    sum += h[static_cast<size_t>(i)];
  }
  std::vector<float> y(frames);
  for (size_t i = 0; i < frames; ++i) {
    double acc = 0;
    for (int k = 0; k < taps; ++k) {
      const auto j = static_cast<std::ptrdiff_t>(i) + k - (taps - 1) / 2;
      if (j >= 0 && j < static_cast<std::ptrdiff_t>(x.size())) acc += h[static_cast<size_t>(k)] * x[static_cast<size_t>(j)];
    }
    y[i] = static_cast<float>(acc / sum);
  }
  return y;
}

inline double rms(const std::vector<float>& x, size_t frames) {
  double sum = 0;
  for (size_t i = 0; i < frames; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(frames));
}

// Signal-to-noise ratio of `decoded` against `reference` over their common
// first frames, in decibels.
inline double snrDb(const std::vector<float>& reference, const std::vector<float>& decoded, size_t frames) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < frames; ++i) {
    signal += static_cast<double>(reference[i]) * reference[i];
    const double e = static_cast<double>(decoded[i]) - reference[i];
    noise += e * e;
  }
  return 10 * std::log10(signal / std::max(noise, 1e-30));
}

}  // namespace varkoon::testkit
