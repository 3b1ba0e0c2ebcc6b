/*
 * Turns a project into a Game Boy song in memory, and separately writes such a song to disk.
 * Planner first cuts the song into orders and refuses one that is too long, then reduces each
 * unmuted channel to one note at a time and builds instruments from the sounds those notes use.
 * Notes and their effects go into one long column of cells a channel, where a cell's index is its
 * song row. Effects that steer the whole song are placed after the notes, because they look for
 * cells left free. Only then are the columns cut into patterns and the losses counted on the way
 * put into sentences.
 */
#include "export/UgeExporter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include "audio/CompiledPattern.hpp"

#include "export/UgeSounds.hpp"
#include "export/UgeTempo.hpp"
#include "export/UgeWriter.hpp"
#include "files/AtomicWrite.hpp"
#include "model/PitchRange.hpp"

namespace varkoon::uge {
namespace {

constexpr auto patternRows = static_cast<int64_t>(rowsPerPattern);
constexpr double vibratoRate = 6;  // cycles a second, as the voice plays it

// `start` is a song row and `length` the rows that play. An order shorter than 64 rows is still
// stored as a full pattern, its remaining rows left empty.
struct Window {
  int64_t start, length;
};

// The orders: the intro's, then the loop's, or a silent one without the loop.
std::vector<Window> windowsOf(int64_t rows, int64_t loopRow, bool loop) {
  // Intro and loop are cut separately because the jump back names an order, not a row, so the loop
  // start must open an order. With the loop at row 80 of 208 rows this gives {0, 64}, {64, 16},
  // {80, 64} and {144, 64}.
  std::vector<Window> windows;
  const int64_t introEnd = loop ? loopRow : rows;
  for (int64_t s = 0; s < introEnd; s += patternRows) windows.push_back({s, std::min(patternRows, introEnd - s)});
  // The silent order begins right after the song's last row, so tones that last to the end can be
  // cut on its first row.
  if (!loop) windows.push_back({rows, patternRows});
  for (int64_t s = loopRow; loop && s < rows; s += patternRows)
    windows.push_back({s, std::min(patternRows, rows - s)});
  return windows;
}

std::string tooLong(size_t orders) {
  return "The song is too long for a Game Boy song: it needs " + std::to_string(orders) +
         " orders of 64 rows, and the driver plays at most 127 (508 bars, fewer when the loop is off or the intro "
         "ends inside an order).";
}

// Tallies of what is lost or changed, added to while lines and cells are written; report()
// therefore has to run after both.
struct Counts {
  int64_t octaveMoved = 0, effectsDropped = 0, slidesLost = 0, vibratos = 0, chordNotes = 0;
};

// A channel's notes one at a time: a note ends where the next starts, and of
// notes starting together the highest plays.
std::vector<Note> monophonic(std::vector<Note> notes, int64_t& dropped) {
  // Sorting higher pitches first among equal starts lets the loop keep the first note it meets and
  // drop the rest of the chord.
  std::sort(notes.begin(), notes.end(),
            [](const Note& a, const Note& b) { return a.start != b.start ? a.start < b.start : a.pitch > b.pitch; });
  std::vector<Note> line;
  for (const Note& n : notes) {
    if (!line.empty() && line.back().start == n.start) {
      ++dropped;
      continue;
    }
    // Starts are distinct by now, so the earlier note keeps at least the row it starts on. One of
    // 8 ticks at row 0 followed by a note at row 4 is shortened to 4.
    if (!line.empty()) line.back().length = std::min(line.back().length, n.start - line.back().start);
    line.push_back(n);
  }
  return line;
}

// Plans one song once: `counts_` and `muted_` are added to and not reset, so a second plan() on
// the same object would report losses twice.
class Planner {
 public:
  Planner(const Project& project, double rate)
      : project_(project),
        rate_(rate),
        speeds_(rate, project.tempo),
        rows_(project.songTicks()),
        loopRow_(project.loopStartTick()),
        loop_(project.loop) {}

  Result<Planned> plan(const std::string& name) {
    const auto windows = windowsOf(rows_, loopRow_, loop_);
    if (windows.size() > maxOrders) return Result<Planned>::failure(tooLong(windows.size()));
    collectLines();
    const InstrumentPlan instruments(soundsUsed());
    // The columns run to the end of a full last order, even if that order plays fewer rows, so
    // that copying any window stays inside them and row `rows_` exists for cuts when the loop is
    // off.
    for (auto& c : cells_) c.assign(static_cast<size_t>(windows.back().start + patternRows), Cell{});
    for (size_t c = 0; c < lines_.size(); ++c) writeChannel(c, instruments);
    placeGlobals(windows);
    Planned planned;
    Song& song = planned.song;
    song.name = name;
    song.comment = "Made with Varkoon";
    song.ticksPerRow = speeds_.at(0);
    song.instruments = instruments.banks();
    song.waves = instruments.waves();
    cutIntoOrders(windows, song);
    planned.report = report(instruments);
    return planned;
  }

 private:
  void collectLines() {
    // A muted channel leaves its line empty, so it adds no sounds and no cells, but its column
    // still exists and can carry song-wide effects. It is named in the report only if it had
    // notes.
    for (size_t c = 0; c < project_.channels.size() && c < lines_.size(); ++c) {
      if (project_.channels[c].muted) {
        if (project_.channelHasNotes(c)) muted_.push_back(std::string(channel_kind::label(project_.channels[c].kind)));
        continue;
      }
      lines_[c] = monophonic(project_.songNotes(c), counts_.chordNotes);
    }
  }

  std::set<Sound> soundsUsed() const {
    std::set<Sound> sounds;
    for (size_t c = 0; c < lines_.size(); ++c)
      for (const Note& n : lines_[c]) sounds.insert(noteSound(project_, c, n));
    return sounds;
  }

  // A tone's note, moved an octave down while it is past the driver's top.
  int32_t noteValue(ChannelKind kind, int64_t pitch) {
    auto value = static_cast<int32_t>(pitch - (kind == ChannelKind::wave ? waveNoteZero : pulseNoteZero));
    if (value > highestNote) ++counts_.octaveMoved;
    while (value > highestNote) value -= 12;
    // A pitch below the driver's lowest note becomes that lowest note, whereas the moves by 12
    // above keep the note's name.
    return std::max(value, 0);
  }

  void writeChannel(size_t c, const InstrumentPlan& instruments) {
    const ChannelKind kind = project_.channels[c].kind;
    std::vector<bool> starts(cells_[c].size(), false);
    // All starts are marked before any cell is written, since a cut has to know whether a later
    // note, or one at the loop start, already begins on its row.
    for (const Note& n : lines_[c]) starts[static_cast<size_t>(n.start)] = true;
    for (const Note& n : lines_[c]) {
      // A note of no length still gets one row, and none reaches past the song's end.
      const int64_t end = std::min(n.start + std::max<int64_t>(n.length, 1), rows_);
      const Sound sound = noteSound(project_, c, n);
      // A drum's pitch only picks its row in the drum set; what the noise channel plays is the
      // note closest to that drum's clock setting.
      const int32_t value = kind == ChannelKind::noise ? noiseNoteOf(DrumSound::clockRange.clamped(sound.drum->clock))
                                                       : noteValue(kind, n.pitch);
      cell(c, n.start) = {.note = value, .instrument = instruments.number(sound)};
      // A drum plays its decay out whatever the note's length, so only a
      // tone is cut where it ends.
      if (!channel_kind::isMelodic(kind)) continue;
      writeEffects(c, kind, n, value, end);
      // A tone that lasts to the end of a looping song is cut at the loop start, the next row to
      // play after the jump. A note starting on the cut row takes over by itself, and writing a
      // cut there would erase it.
      const int64_t cutRow = end < rows_ ? end : loop_ ? loopRow_ : rows_;
      if (!starts[static_cast<size_t>(cutRow)]) cell(c, cutRow) = {.effect = effect::noteCut};
    }
  }

  void writeEffects(size_t c, ChannelKind kind, const Note& n, int32_t value, int64_t end) {
    const std::optional<Cell> steady = steadyEffect(n, value);
    const bool slides = n.slide && *n.slide != n.pitch;
    // A slide needs the effect column of the rows after the first, so an arpeggio or vibrato stays
    // on the first row only. An arpeggio also displaces a vibrato. Either way the note counts
    // once.
    if ((slides && steady) || (n.vibrato > 0 && n.arp != std::array<int64_t, 2>{0, 0})) ++counts_.effectsDropped;
    if (slides && end - n.start < 2) ++counts_.slidesLost;
    // Only the effect is set here, as the cell already holds the note and instrument.
    if (steady) setEffect(cell(c, n.start), *steady);
    for (int64_t row = n.start + 1; row < end; ++row) {
      if (slides)
        cell(c, row) = slideCell(kind, value, *n.slide, end - n.start - 1);
      else if (steady)
        setEffect(cell(c, row), *steady);
    }
  }

  // The arpeggio, or else the vibrato, that a note holds on every row.
  std::optional<Cell> steadyEffect(const Note& n, int32_t value) {
    if (n.arp[0] != 0 || n.arp[1] != 0) {
      // Each offset has four bits: 4 and 7 semitones become 0x47, and offsets outside 0–15 are
      // clamped so they cannot spill into the other half.
      const auto x = static_cast<uint8_t>(std::clamp<int64_t>(n.arp[0], 0, 15));
      const auto y = static_cast<uint8_t>(std::clamp<int64_t>(n.arp[1], 0, 15));
      return Cell{.effect = effect::arpeggio, .parameter = static_cast<uint8_t>(x << 4 | y)};
    }
    if (n.vibrato <= 0) return std::nullopt;
    ++counts_.vibratos;
    // A square trill flipping twice a cycle, as deep in period as the
    // voice's vibrato is in pitch.
    const auto halfCycle = std::clamp<long>(std::lround(rate_ / (2 * vibratoRate)), 1, 15);
    // 2048 minus the period is inversely proportional to the frequency, so a rise of d semitones
    // multiplies it by 2^(-d/12), and the difference is the depth in period units. With 256 left
    // to 2048 and a depth of half a semitone, 256 × 0.0285 is about 7.3, written as 7.
    const double depth = (2048 - periodOf(value)) * (1 - std::exp2(-vibratoDepth(n.vibrato) / 12));
    const auto y = std::clamp<long>(std::lround(depth), 1, 15);
    return Cell{.effect = effect::vibrato, .parameter = static_cast<uint8_t>(halfCycle << 4 | y)};
  }

  Cell slideCell(ChannelKind kind, int32_t from, int64_t target, int64_t rows) {
    const int32_t to = noteValue(kind, std::clamp(target, pitch_range::lowest, pitch_range::highest));
    // `rows` leaves out the note's first row, which sounds the starting pitch; the lower bound of
    // 1 keeps the division below valid.
    const double ticks = std::max(static_cast<double>(rows) * speeds_.exact(), 1.0);
    // Rounding up makes the slide arrive in time rather than fall short: 100 period units over 3
    // rows of 7.5 ticks is 4.4 a tick, written as 5.
    const auto speed = std::clamp<long>(std::lround(std::ceil(std::abs(periodOf(to) - periodOf(from)) / ticks)), 1, 255);
    return {.note = to, .effect = effect::portamento, .parameter = static_cast<uint8_t>(speed)};
  }

  static void setEffect(Cell& into, const Cell& effect) {
    into.effect = effect.effect;
    into.parameter = effect.parameter;
  }

  Cell& cell(size_t c, int64_t row) { return cells_[c][static_cast<size_t>(row)]; }

  // B, D and F act on every channel, so each goes on a channel whose cell
  // holds no effect, the noise channel's first; when there is none, the
  // last channel's note effect gives way.
  void placeGlobal(int64_t row, Cell global) {
    for (auto c = cells_.rbegin(); c != cells_.rend(); ++c)
      if (!(*c)[static_cast<size_t>(row)].hasEffect()) return setEffect((*c)[static_cast<size_t>(row)], global);
    // Song-wide effects already on the row are passed over, so a speed change and a jump on the
    // same row both survive.
    for (auto c = cells_.rbegin(); c != cells_.rend(); ++c) {
      Cell& at = (*c)[static_cast<size_t>(row)];
      if (at.effect != effect::jump && at.effect != effect::patternBreak && at.effect != effect::setSpeed) {
        ++counts_.effectsDropped;
        return setEffect(at, global);
      }
    }
  }

  void placeGlobals(const std::vector<Window>& windows) {
    // Keyed by row, so a change at the loop start found both ways below is placed once. Row 0
    // needs none on the first pass, as the song's `ticksPerRow` already sets its speed.
    std::map<int64_t, int32_t> speedChanges;
    for (int64_t row = 1; row < rows_; ++row)
      if (speeds_.at(row) != speeds_.at(row - 1)) speedChanges[row] = speeds_.at(row);
    // After the jump back the driver still runs at the last row's speed, so the loop start has to
    // set its own again if it differs.
    if (loop_ && speeds_.at(loopRow_) != speeds_.at(rows_ - 1)) speedChanges[loopRow_] = speeds_.at(loopRow_);
    for (const auto& [row, speed] : speedChanges)
      placeGlobal(row, {.effect = effect::setSpeed, .parameter = static_cast<uint8_t>(speed)});
    // Orders before the loop are counted from 0, while the jump's parameter counts from 1: two
    // intro orders give 2 here and a jump to 3. Without the loop the jump names the last order
    // itself, which then repeats.
    const auto loopOrder = static_cast<uint8_t>(std::count_if(
        windows.begin(), windows.end(), [this](const Window& w) { return w.start < (loop_ ? loopRow_ : rows_); }));
    for (size_t w = 0; w < windows.size(); ++w) {
      const int64_t last = windows[w].start + windows[w].length - 1;
      if (w + 1 == windows.size())
        placeGlobal(last, {.effect = effect::jump,
                           .parameter = static_cast<uint8_t>(loop_ ? loopOrder + 1 : windows.size())});
      else if (windows[w].length < patternRows)
        placeGlobal(last, {.effect = effect::patternBreak, .parameter = 1});
    }
  }

  void cutIntoOrders(const std::vector<Window>& windows, Song& song) const {
    for (const Window& w : windows)
      for (size_t c = 0; c < cells_.size(); ++c) {
        Cells cells{};
        std::copy_n(cells_[c].begin() + w.start, w.length, cells.begin());
        // Equal patterns are shared between orders and between channels, so silence is stored
        // once. A new pattern's key is its index in the list.
        const auto same = std::find_if(song.patterns.begin(), song.patterns.end(),
                                       [&cells](const Pattern& p) { return p.cells == cells; });
        const auto key = same != song.patterns.end() ? same->key : static_cast<int32_t>(song.patterns.size());
        if (same == song.patterns.end()) song.patterns.push_back({key, cells});
        song.orders[c].push_back(key);
      }
  }

  std::vector<std::string> report(const InstrumentPlan& instruments) const {
    std::vector<std::string> lines;
    // Zero counts add no sentence, which leaves the report empty for a song that lost nothing.
    const auto count = [&lines](int64_t n, const std::string& what) {
      if (n > 0) lines.push_back(std::to_string(n) + " " + what);
    };
    count(counts_.octaveMoved, "wave notes above the driver's highest are written an octave lower.");
    count(counts_.chordNotes, "notes starting together on one channel are left out: the channel plays one at a time.");
    count(counts_.effectsDropped, "effects give way: a row holds one effect a channel.");
    count(counts_.slidesLost, "slides on notes of one row are left out.");
    count(counts_.vibratos, "notes' vibrato is approximated by the driver's square trill.");
    if (!muted_.empty()) {
      std::string names;
      for (const auto& m : muted_) names += (names.empty() ? "" : ", ") + m;
      lines.push_back("Muted channels are left out: " + names + ".");
    }
    if (speeds_.exact() > editorTicksPerRowMax)
      lines.push_back("The tempo needs more than 20 ticks a row, more than GB Studio's tempo field holds.");
    lines.insert(lines.end(), instruments.report().begin(), instruments.report().end());
    return lines;
  }

  // Held by reference, and noise sounds point at its drums, so the project must stay alive and
  // unchanged while planning.
  const Project& project_;
  double rate_;
  RowSpeeds speeds_;
  int64_t rows_, loopRow_;
  bool loop_;
  std::array<std::vector<Note>, 4> lines_;
  std::array<std::vector<Cell>, 4> cells_;
  std::vector<std::string> muted_;
  Counts counts_;
};

}  // namespace

// The check comes first because the planner expects a song with at least one note.
Result<Planned> planSong(const Project& project, const std::string& name, double rate) {
  if (!project.hasNotes()) return Result<Planned>::failure(ExportError{ExportError::Kind::empty, {}}.description());
  return Planner(project, rate).plan(name);
}

std::string reportText(const std::vector<std::string>& report) {
  if (report.empty()) return "The song is exact.";
  std::string text;
  for (const auto& line : report) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// A progress callback that returns false cancels; without a callback the write goes ahead.
std::optional<ExportError> writeSong(const Song& song, const std::filesystem::path& to, const ExportProgress& progress) {
  const std::string bytes = fileBytes(song);
  if (progress && !progress(1)) return ExportError{ExportError::Kind::cancelled, {}};
  if (auto error = atomicWrite(to, bytes)) return ExportError{ExportError::Kind::failed, std::move(*error)};
  return std::nullopt;
}

}  // namespace varkoon::uge
