/*
 * Makes a song document out of a MIDI file, using the command line to override choices the import
 * would make by itself. The arguments become a request whose unset parts mean "keep the guess";
 * the file becomes a plan that lists its possible sources. The plan's first settings are then
 * overlaid with the request, and the song is built, encoded and written. What was done is
 * described on standard output only once the write has succeeded. Wrong arguments return 2, and
 * failures with the files return 1.
 */
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string>

#include "cli/Commands.hpp"
#include "import/ImportedSong.hpp"
#include "files/AtomicWrite.hpp"
#include "model/PitchRange.hpp"
#include "model/PrintableText.hpp"
#include "document/ProjectStore.hpp"
#include "files/SameFile.hpp"

namespace varkoon::cli {
namespace {

constexpr std::string_view usage =
    "Usage: varkoon-cli import-midi IN.mid OUT.varkoon [--pattern-bars N] [--map CHANNEL=SOURCE,...]\n"
    "       [--octave CHANNEL=N,...] [--priority [CHANNEL=]P,...]\n"
    "  --pattern-bars N  the length of each pattern: 1, 2, 4, 8 or 16 bars; at first 4, or the\n"
    "                    shortest that holds whole bars of the file where 4 does not\n"
    "  --priority        the note a channel plays where its source plays several, for every\n"
    "                    channel or as CHANNEL=P pairs: newest, highest or lowest of the held\n"
    "                    notes, or top or bottom of those starting together; at first top for\n"
    "                    pulse1 and pulse2, bottom for wave and newest for noise\n"
    "  --map             pulse1, pulse2, wave or noise = a track number (1 is the file's first),\n"
    "                    chN for MIDI channel N, a track's name, or none; channels not named\n"
    "                    keep the first guess\n"
    "  --octave          pulse1, pulse2 or wave = an octave shift from -4 to 4; channels not\n"
    "                    named keep the shift that folds the fewest notes into range\n";

// Owns its strings, and leaves an option empty when it was not given, so that importMidi can tell
// "not asked for" from a chosen value. The pairs keep the order of the command line, which lets a
// later one override an earlier one.
struct Request {
  std::string in, out;
  std::optional<int64_t> patternBars;
  std::vector<std::pair<ChannelKind, std::string>> map;
  std::vector<std::pair<ChannelKind, int>> octave;
  std::array<std::optional<MonoPriority>, 4> priority{};
};

// The whole text must be the number: "4x" stops short of the end and an empty text has no digits,
// so both give nothing. A minus sign is read, but a leading plus is not.
std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// CHANNEL=VALUE pairs separated by commas, as --map, --octave and --priority take them.
Result<std::vector<std::pair<ChannelKind, std::string_view>>> channelPairs(std::string_view option, std::string_view valueName, std::string_view value) {
  using R = Result<std::vector<std::pair<ChannelKind, std::string_view>>>;
  std::vector<std::pair<ChannelKind, std::string_view>> pairs;
  // The bound is inclusive so that an empty last piece is still looked at: "wave=3," has 7
  // characters, the second round starts at 7, and the empty pair found there is refused. Without a
  // further comma the end is value.size(), and from moves past it to end the loop.
  for (size_t from = 0; from <= value.size();) {
    const size_t comma = std::min(value.find(',', from), value.size());
    const std::string_view pair = value.substr(from, comma - from);
    const size_t equals = pair.find('=');
    // With no equals sign this takes the whole pair as the channel name, so the test below must
    // look at equals as well as at the kind.
    const auto kind = channel_kind::fromRaw(pair.substr(0, equals));
    if (equals == std::string_view::npos || !kind)
      return R::failure(std::string(option) + " takes CHANNEL=" + std::string(valueName) + " pairs with a channel of pulse1, pulse2, wave or noise, not '" + std::string(pair) + "'");
    // Only the first equals sign splits, so a track name may contain another one, though not a
    // comma. The text is a view into the option's value and must not outlive it.
    pairs.emplace_back(*kind, pair.substr(equals + 1));
    from = comma + 1;
  }
  return pairs;
}

// Reads the pairs with channelPairs and then checks each shift, so one bad pair fails the whole
// option. A channel that is not melodic is refused even when its number is in range.
Result<std::vector<std::pair<ChannelKind, int>>> octaves(std::string_view value) {
  using R = Result<std::vector<std::pair<ChannelKind, int>>>;
  const auto pairs = channelPairs("--octave", "N", value);
  if (!pairs) return R::failure(pairs.error());
  std::vector<std::pair<ChannelKind, int>> shifts;
  for (const auto& [kind, text] : pairs.value()) {
    const auto shift = number(text);
    if (!channel_kind::isMelodic(kind) || !shift || std::abs(*shift) > midi_import::maxOctaveShift)
      return R::failure("--octave takes pulse1, pulse2 or wave = a shift from -" + std::to_string(midi_import::maxOctaveShift) + " to " +
                       std::to_string(midi_import::maxOctaveShift) + ", not '" + std::string(channel_kind::rawValue(kind)) + "=" + std::string(text) + "'");
    shifts.emplace_back(kind, *shift);
  }
  return shifts;
}

Result<MonoPriority> priorityNamed(std::string_view name) {
  if (const auto priority = mono_priority::fromRaw(name)) return *priority;
  return Result<MonoPriority>::failure("--priority must be newest, highest, lowest, top or bottom, not '" + std::string(name) + "'");
}

// One priority for every channel, or CHANNEL=P pairs.
Result<std::array<std::optional<MonoPriority>, 4>> priorities(std::string_view value) {
  using R = Result<std::array<std::optional<MonoPriority>, 4>>;
  // Indexed by the numeric value of ChannelKind; an empty entry means the option did not name that
  // channel.
  std::array<std::optional<MonoPriority>, 4> chosen{};
  // The equals sign decides the form: "top" fills all four channels, while "wave=top" sets one and
  // leaves the others empty.
  if (value.find('=') == std::string_view::npos) {
    const auto priority = priorityNamed(value);
    if (!priority) return R::failure(priority.error());
    chosen.fill(priority.value());
    return chosen;
  }
  const auto pairs = channelPairs("--priority", "P", value);
  if (!pairs) return R::failure(pairs.error());
  for (const auto& [kind, name] : pairs.value()) {
    const auto priority = priorityNamed(name);
    if (!priority) return R::failure(priority.error());
    // A channel named twice in one option keeps its last value.
    chosen[static_cast<size_t>(kind)] = priority.value();
  }
  return chosen;
}

Result<Request> parse(const std::vector<std::string_view>& args) {
  using R = Result<Request>;
  Request request;
  std::vector<std::string_view> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Only two dashes mark an option, so a name such as "-take.mid" counts as a file.
    if (!arg.starts_with("--")) {
      files.push_back(arg);
      continue;
    }
    if (i + 1 == args.size()) return R::failure(std::string(arg) + " needs a value");
    // Every option takes a value, and the next argument is used for it whatever it looks like.
    const std::string_view value = args[++i];
    if (arg == "--pattern-bars") {
      const auto bars = number(value);
      if (!bars || !Project::isBarOption(*bars)) return R::failure("--pattern-bars must be 1, 2, 4, 8 or 16, not '" + std::string(value) + "'");
      request.patternBars = *bars;
    } else if (arg == "--priority") {
      const auto chosen = priorities(value);
      if (!chosen) return R::failure(chosen.error());
      // Merged entry by entry so that repeated options add up: "--priority top --priority
      // wave=lowest" first sets all four to top, then changes wave alone.
      for (size_t c = 0; c < chosen.value().size(); ++c)
        if (chosen.value()[c]) request.priority[c] = chosen.value()[c];
    } else if (arg == "--map") {
      const auto pairs = channelPairs(arg, "SOURCE", value);
      if (!pairs) return R::failure(pairs.error());
      for (const auto& [kind, name] : pairs.value()) request.map.emplace_back(kind, std::string(name));
    } else if (arg == "--octave") {
      auto shifts = octaves(value);
      if (!shifts) return R::failure(shifts.error());
      // Appended rather than replaced, so several --octave options combine.
      request.octave.insert(request.octave.end(), shifts.value().begin(), shifts.value().end());
    } else {
      return R::failure("unknown option " + std::string(arg));
    }
  }
  if (files.size() != 2) return R::failure("give one MIDI file and one song to write");
  request.in = files[0];
  request.out = files[1];
  return request;
}

// A source named on the command line: a track number, chN, a name or none.
Result<std::optional<size_t>> sourceNamed(const midi_import::ImportPlan& plan, const std::string& name) {
  using R = Result<std::optional<size_t>>;
  if (name == "none") return std::optional<size_t>();
  const bool channel = name.starts_with("ch");
  // The form of the name picks the kind of source: "3" is a track number and "ch10" a MIDI
  // channel. "chords" also starts with "ch", but "ords" is no number, so it is looked up as a
  // track name below.
  const auto n = number(channel ? std::string_view(name).substr(2) : std::string_view(name));
  for (size_t i = 0; i < plan.sources.size(); ++i) {
    const auto& s = plan.sources[i];
    const bool isTrack = s.kind == midi_import::Source::Kind::track;
    // Indices count from 0 and the command line from 1, so "3" matches the track whose index is 2
    // and "ch10" the channel whose index is 9.
    if (n && isTrack != channel && s.index + 1 == *n) return std::optional<size_t>(i);
    // Names are compared only when no number was read, so a track named "12" has to be given by
    // its track number. Of several tracks with the same name the first in the plan is taken.
    if (!n && isTrack && plan.file.tracks[static_cast<size_t>(s.index)].name == name) return std::optional<size_t>(i);
  }
  return R::failure("the file has no source '" + name + "' with notes");
}

// Tells the user what the settings led to, channel by channel, then for the song as a whole. It
// needs the very plan the settings were made for, since a source is an index into plan.sources.
void describe(const midi_import::ImportPlan& plan, const midi_import::ImportSettings& settings,
              const midi_import::ImportReport& report) {
  for (const ChannelKind k : channel_kind::allCases) {
    const auto c = static_cast<size_t>(k);
    std::cout << channel_kind::rawValue(k) << ": ";
    if (!settings.source[c]) {
      std::cout << "nothing\n";
      continue;
    }
    const auto& s = plan.sources[*settings.source[c]];
    std::cout << s.label << ", " << s.noteCount << " notes (" << pitch_range::name(s.lowest) << "–"
              << pitch_range::name(s.highest) << ")";
    if (report.folded[c] > 0) std::cout << ", " << report.folded[c] << " folded into range";
    if (report.overlapped[c] > 0) std::cout << ", " << report.overlapped[c] << " left out where notes overlap";
    if (const auto effects = midi_import::effectsReadBack(report.effects[c]); !effects.empty()) std::cout << ", " << effects;
    if (report.leftOut[c] > 0) std::cout << ", " << report.leftOut[c] << " left out after the song's end";
    std::cout << "\n";
  }
  std::cout << "tempo " << report.tempo.tempo;
  if (report.tempo.fileTempo) std::cout << " (the file's " << *report.tempo.fileTempo << " limited to 40–300)";
  if (report.tempo.laterChanges > 0) std::cout << "; " << report.tempo.laterChanges << " later tempo changes not applied";
  std::cout << "\n" << report.slots << " slots, " << report.patterns << " patterns\n";
  if (const auto bars = midi_import::barsNote(report.bars); !bars.empty()) std::cout << bars << "\n";
  for (const auto& reason : midi_import::leftOutReasons(report, plan.file)) std::cout << reason << "\n";
}

}  // namespace

int importMidi(const std::vector<std::string_view>& args) {
  // Looked for before parsing, so that --help works anywhere among the arguments instead of being
  // reported as an option without a value.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::cout << usage;
    return 0;
  }
  auto request = parse(args);
  if (!request) {
    std::cerr << "varkoon-cli import-midi: " << request.error() << "\n" << usage;
    return 2;
  }
  // Checked before anything is read or written, as the result would otherwise replace the MIDI
  // file it came from.
  if (isSameFile(request.value().out, request.value().in)) {
    std::cerr << "Cannot import into " << printableText(request.value().out) << ": it is the MIDI file itself.\n";
    return 1;
  }
  auto file = midi_file::read(request.value().in);
  if (!file) {
    std::cerr << file.error() << "\n";
    return 1;
  }
  // The plan takes the file over; later steps reach its tracks through plan.file.
  const auto plan = midi_import::ImportPlan::of(std::move(file).value());
  auto settings = plan.firstSettings();
  // From here the request is laid over the guesses, in a fixed order that does not depend on the
  // order of the options.
  settings.patternBars = request.value().patternBars.value_or(settings.patternBars);
  for (size_t c = 0; c < settings.priority.size(); ++c) settings.priority[c] = request.value().priority[c].value_or(settings.priority[c]);
  for (const auto& [kind, name] : request.value().map) {
    const auto source = sourceNamed(plan, name);
    if (!source) {
      std::cerr << "varkoon-cli import-midi: " << source.error() << "\n";
      return 2;
    }
    const auto c = static_cast<size_t>(kind);
    settings.source[c] = source.value();
    // A shift guessed for the former source says nothing about the new one, so it is worked out
    // afresh; a channel set to none gets 0.
    settings.octaveShift[c] = source.value() ? midi_import::suggestedShift(plan.sources[*source.value()], kind) : 0;
  }
  // Comes after the mapping, which resets shifts: "--octave wave=-1 --map wave=3" still ends with
  // -1 for wave.
  for (const auto& [kind, shift] : request.value().octave) settings.octaveShift[static_cast<size_t>(kind)] = shift;
  const auto imported = midi_import::buildSong(plan, settings);
  if (const auto error = atomicWrite(request.value().out, project_store::encode(midi_import::projectOf(imported.song)))) {
    std::cerr << *error << "\n";
    return 1;
  }
  describe(plan, settings, imported.report);
  return 0;
}

}  // namespace varkoon::cli
