/*
 * Turns the export command's arguments into a request, or into a message saying what is wrong. A
 * first pass sorts them into options and positional names and checks each value by itself. A
 * second pass checks how the options combine and fills in what was not given. The first problem
 * found ends the parse.
 */
#include "cli/ExportOptions.hpp"

#include <charconv>
#include <initializer_list>
#include <cmath>
#include <optional>

namespace varkoon::cli {
namespace {

// Reads a number only if it takes up the whole text: "4" passes, while "4x", " 4", "+4" and an
// empty text give nothing, as does a value too large for T.
template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Concatenation without `"text" + std::string`, which g++ 12 warns about
// wrongly (-Wrestrict).
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

// The optionals keep "not given" apart from any value, which the defaults and the check on
// combined options rely on.
struct Parsed {
  std::vector<std::string_view> positional;
  std::optional<ExportMode> mode;
  std::optional<int> passes;
  std::optional<double> fade;
  std::optional<AudioFormat> format;
  bool stems = false;
};

// One option with its value; the description of what is wrong, or nothing.
std::optional<std::string> take(Parsed& p, std::string_view option, std::string_view value) {
  const std::string quoted = joined({"'", value, "'"});
  if (option == "--mode") {
    p.mode = export_mode::fromRaw(value);
    if (!p.mode) return joined({"--mode ", quoted, " is not one of one-pass, seamless, loops"});
  } else if (option == "--loops") {
    p.passes = number<int>(value);
    // The limits come from ExportSettings but the message spells them out, so the two have to
    // change together. The same goes for the fade below.
    if (!p.passes || *p.passes < ExportSettings::minPasses || *p.passes > ExportSettings::maxPasses)
      return joined({"--loops ", quoted, " is not a whole number from 1 to 16"});
  } else if (option == "--fade") {
    p.fade = number<double>(value);
    // from_chars accepts "nan" and "inf", and NaN would slip through both comparisons, hence the
    // finite check.
    if (!p.fade || !std::isfinite(*p.fade) || *p.fade < 0 || *p.fade > ExportSettings::maxFadeSeconds)
      return joined({"--fade ", quoted, " is not a number of seconds from 0 to 30"});
  } else if (option == "--format") {
    p.format = audio_format::fromRaw(value);
    if (!p.format) return joined({"--format ", quoted, " is not one of wav16, wav24, flac, ogg, mp3"});
  }
  return std::nullopt;
}

// Must list the same options as take(). One missing here is reported as unknown, and one missing
// there has its value swallowed without effect.
bool takesValue(std::string_view option) {
  return option == "--mode" || option == "--loops" || option == "--fade" || option == "--format";
}

Result<Parsed> split(const std::vector<std::string_view>& args) {
  Parsed p;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--stems") {
      p.stems = true;
    } else if (takesValue(arg)) {
      if (i + 1 == args.size()) return Result<Parsed>::failure(joined({arg, " needs a value"}));
      // The next argument is taken as the value whatever it looks like, so `--fade -1` fails on
      // its range and not as an unknown option. A repeated option overwrites the earlier value.
      if (auto error = take(p, arg, args[++i])) return Result<Parsed>::failure(*error);
    } else if (arg.size() > 1 && arg.front() == '-') {
      return Result<Parsed>::failure(joined({"unknown option '", arg, "'"}));
    } else {
      p.positional.push_back(arg);
    }
  }
  return p;
}

}  // namespace

Result<ExportRequest> parseExportArguments(const std::vector<std::string_view>& args) {
  const auto parsed = split(args);
  if (!parsed) return Result<ExportRequest>::failure(parsed.error());
  const Parsed& p = parsed.value();
  if (p.positional.size() != 2) return Result<ExportRequest>::failure("export needs a song and an output file");
  ExportRequest request{std::string(p.positional[0]), std::filesystem::path(p.positional[1]), {}};
  // Tests whether the options were given, not their values, so `--fade 0` counts too.
  const bool loopOptions = p.passes || p.fade;
  if (loopOptions && p.mode && *p.mode != ExportMode::loopsAndFade)
    return Result<ExportRequest>::failure("--loops and --fade go with --mode loops");
  ExportSettings& s = request.settings;
  // `--loops 4` alone selects loops and fade; with neither a mode nor a loop option, one pass is
  // rendered.
  s.mode = p.mode.value_or(loopOptions ? ExportMode::loopsAndFade : ExportMode::onePass);
  s.passes = p.passes.value_or(s.passes);
  s.fadeSeconds = p.fade.value_or(s.fadeSeconds);
  s.stems = p.stems;
  // An explicit format wins over the extension, so `out.bin --format flac` is accepted while
  // `out.bin` alone is not.
  const auto format = p.format ? p.format : audio_format::fromPath(request.out);
  if (!format)
    return Result<ExportRequest>::failure(joined({"'", request.out.string(), "' does not end in a supported extension (",
                                                  audio_format::supportedExtensions(), "); or give --format"}));
  s.format = *format;
  return request;
}

}  // namespace varkoon::cli
