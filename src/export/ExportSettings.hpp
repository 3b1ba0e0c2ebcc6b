#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varkoon {

// How much of the song an audio export holds.
enum class ExportMode { onePass, seamless, loopsAndFade };

namespace export_mode {
inline constexpr std::array allCases{ExportMode::onePass, ExportMode::seamless, ExportMode::loopsAndFade};

constexpr std::string_view rawValue(ExportMode m) {
  switch (m) {
    case ExportMode::onePass: return "one-pass";
    case ExportMode::seamless: return "seamless";
    case ExportMode::loopsAndFade: return "loops";
  }
  return "";
}

constexpr std::string_view label(ExportMode m) {
  switch (m) {
    case ExportMode::onePass: return "One pass";
    case ExportMode::seamless: return "Seamless loop";
    case ExportMode::loopsAndFade: return "Loops and fade";
  }
  return "";
}

constexpr std::optional<ExportMode> fromRaw(std::string_view raw) {
  for (const auto m : allCases)
    if (rawValue(m) == raw) return m;
  return std::nullopt;
}
}  // namespace export_mode

enum class AudioFormat { wav16, wav24, flac, ogg, mp3 };

namespace audio_format {
inline constexpr std::array allCases{AudioFormat::wav16, AudioFormat::wav24, AudioFormat::flac, AudioFormat::ogg,
                                     AudioFormat::mp3};

constexpr std::string_view rawValue(AudioFormat f) {
  switch (f) {
    case AudioFormat::wav16: return "wav16";
    case AudioFormat::wav24: return "wav24";
    case AudioFormat::flac: return "flac";
    case AudioFormat::ogg: return "ogg";
    case AudioFormat::mp3: return "mp3";
  }
  return "";
}

constexpr std::string_view label(AudioFormat f) {
  switch (f) {
    case AudioFormat::wav16: return "WAV 16-bit";
    case AudioFormat::wav24: return "WAV 24-bit";
    case AudioFormat::flac: return "FLAC";
    case AudioFormat::ogg: return "Ogg Vorbis";
    case AudioFormat::mp3: return "MP3";
  }
  return "";
}

// Without the dot.
constexpr std::string_view extension(AudioFormat f) {
  switch (f) {
    case AudioFormat::wav16:
    case AudioFormat::wav24: return "wav";
    case AudioFormat::flac: return "flac";
    case AudioFormat::ogg: return "ogg";
    case AudioFormat::mp3: return "mp3";
  }
  return "";
}

constexpr std::optional<AudioFormat> fromRaw(std::string_view raw) {
  for (const auto f : allCases)
    if (rawValue(f) == raw) return f;
  return std::nullopt;
}

// The format a file name asks for, in any letter case; ".wav" is 16-bit.
std::optional<AudioFormat> fromPath(const std::filesystem::path& path);

// ".wav, .flac, .ogg, .mp3", for the message about an unknown extension.
std::string supportedExtensions();
}  // namespace audio_format

// MP3 holds no loop points and its encoder pads the start and end, so a
// seamless loop in it cannot be exact; the panel and the CLI both say so.
constexpr bool loopsInexactly(ExportMode mode, AudioFormat format) {
  return mode == ExportMode::seamless && format == AudioFormat::mp3;
}
inline constexpr std::string_view inexactLoopWarning =
    "MP3 holds no loop points and pads its start and end, so it cannot loop exactly; Ogg and FLAC can.";

struct ExportSettings {
  static constexpr int minPasses = 1;
  static constexpr int maxPasses = 16;
  static constexpr double maxFadeSeconds = 30;

  ExportMode mode = ExportMode::onePass;
  int passes = 2;            // loops and fade
  double fadeSeconds = 5;    // loops and fade
  bool stems = false;
  AudioFormat format = AudioFormat::wav16;

  // The one-click export of old: one pass, mixed, 16-bit WAV.
  bool isPlainWav() const { return mode == ExportMode::onePass && !stems && format == AudioFormat::wav16; }

  friend bool operator==(const ExportSettings&, const ExportSettings&) = default;
};

}  // namespace varkoon
