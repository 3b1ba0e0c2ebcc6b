/*
 * Unrolls a tracker song into one flat list of played rows, turns each channel's cells into notes,
 * and cuts these into slots of a project. play follows the orders until a place repeats; a Line
 * per channel then takes the rows one by one, sharing one DrumRows and one Unsupported with the
 * others. The lines must be finished before their sounds are numbered and the drum set is asked
 * for, since both depend on the complete notes. projectOf builds the project from the slots, and
 * takeSounds and the drum set fill in its sounds afterwards.
 */
#include "import/UgeImport.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "import/ImportedSong.hpp"
#include "import/UgeDrums.hpp"
#include "model/PitchRange.hpp"
#include "model/PrintableText.hpp"

namespace varkoon::uge {
namespace {

constexpr int64_t slotTicks = 4 * Project::ticksPerBar;
// A played row takes one tick, so the song's limit in bars is also a limit in rows.
constexpr size_t maxRows = static_cast<size_t>(Project::maxSongBars * Project::ticksPerBar);

// The cells point into the song's patterns or into emptyCells, so the song must outlive the played
// rows.
struct PlayedRow {
  std::array<const Cell*, 4> cells;
  int32_t speed;
  size_t order;
};

// loopAt is an index into rows, not an order number; it stays 0 when the song is cut.
struct Played {
  std::vector<PlayedRow> rows;
  size_t loopAt = 0;
  bool cut = false;  // longer than a song holds
};

// Has static lifetime because played rows keep pointers to its cells after play returns.
const Cells emptyCells{};

// Orders and rows as the driver steps through them: F sets the speed, D and
// B move on, the end of the list wraps to order 0.
Played play(const Song& song) {
  // When two patterns carry the same key, emplace keeps the first.
  std::map<int32_t, const Cells*> byKey;
  for (const Pattern& p : song.patterns) byKey.emplace(p.key, &p.cells);
  // The first channel's list sets the song's length: a shorter list in another channel plays empty
  // cells, and a longer one is not read to its end. It must not be empty, as the wraps below
  // divide by it.
  const size_t orders = song.orders[0].size();
  const auto cellsAt = [&](size_t c, size_t order) {
    if (order >= song.orders[c].size()) return &emptyCells;
    const auto found = byKey.find(song.orders[c][order]);
    return found == byKey.end() ? &emptyCells : found->second;
  };
  Played out;
  // A place is an order and a row; the speed in force is not part of it. There are finitely many
  // places, so the walk ends even when jumps lead back and forth.
  std::map<std::pair<size_t, size_t>, size_t> seen;  // place → played row
  size_t order = 0, row = 0;
  int32_t speed = song.ticksPerRow;
  while (!seen.contains({order, row})) {
    if (out.rows.size() == maxRows) {
      out.cut = true;
      return out;
    }
    seen[{order, row}] = out.rows.size();
    PlayedRow played{{}, 0, order};
    std::optional<std::pair<size_t, size_t>> next;
    // Channels are read in order, so when several hold a break or a jump, the last one decides
    // where the song goes.
    for (size_t c = 0; c < 4; ++c) {
      const Cell& cell = (*cellsAt(c, order))[row];
      played.cells[c] = &cell;
      // A speed of 0 is ignored. A new speed already counts for the row it stands in, because the
      // row's speed is stored after all four cells are read.
      if (cell.effect == effect::setSpeed && cell.parameter > 0) speed = cell.parameter;
      // Both parameters count from 1: D05 goes to row 4 of the next order, and B03 goes to row 0
      // of order 2. D00 does nothing, while B00 means the next order.
      if (cell.effect == effect::patternBreak && cell.parameter > 0)
        next = {(order + 1) % orders, std::min<size_t>(cell.parameter - 1u, rowsPerPattern - 1)};
      if (cell.effect == effect::jump)
        next = {cell.parameter == 0 ? (order + 1) % orders : (cell.parameter - 1u) % orders, 0};
    }
    played.speed = speed;
    out.rows.push_back(played);
    if (!next) next = row + 1 < rowsPerPattern ? std::pair{order, row + 1} : std::pair{(order + 1) % orders, size_t{0}};
    std::tie(order, row) = *next;
  }
  // The place that came round again was first played at this row, which is where the loop returns.
  out.loopAt = seen.at({order, row});
  return out;
}

// What the import says once for each thing it met that Varkoon has no form for.
class Unsupported {
 public:
  // Codes without an entry, such as those play or Line already handle, leave no trace. Slides up
  // and down share one text, so the set names them once.
  void effect(int32_t code) {
    static const std::map<int32_t, const char*> names{
        {0x1, "period slides (1xx, 2xx)"}, {0x2, "period slides (1xx, 2xx)"}, {0x5, "master volume (5xx)"},
        {0x6, "routines (6xx)"},           {0x7, "note delays (7xx)"},        {0x8, "panning (8xx)"},
        {0x9, "duty, wave and width changes (9xx)"}, {0xA, "volume slides (Axx)"}};
    if (const auto found = names.find(code); found != names.end()) met_.insert(found->second);
  }
  void instrument(const Instrument& i) {
    // A sweep is reported only when both its shift and its time are set.
    if (i.sweepShift != 0 && i.sweepTime != 0) met_.insert("sweeps");
    if (i.subpatternOn) met_.insert("subpatterns");
  }
  std::string sentence() const {
    std::string list;
    for (const auto& name : met_) list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? "" : "Left out, as Varkoon has no form for them: " + list + ".";
  }

 private:
  std::set<std::string> met_;
};

// The vibrato whose depth in period comes nearest the trill's at `note`.
int64_t vibratoOf(uint8_t parameter, int32_t note) {
  // Frequency goes with 1 / (2048 - period), so a change in period weighs more at high notes. With
  // a headroom of 64 and a depth of 4 the ratio is 0.9375, about 1.12 semitones. The floor of 0.01
  // keeps the logarithm finite when the depth reaches the headroom.
  const double headroom = 2048 - periodOf(note);
  const double semitones = -12 * std::log2(std::max(1 - (parameter & 0xF) / headroom, 0.01));
  // The search starts at 1, so a trill never comes out as 0, which stands for no vibrato.
  int64_t best = 1;
  for (int64_t v = 2; v <= Note::vibratoMax; ++v)
    if (std::abs(Note::vibratoSemitones[static_cast<size_t>(v)] - semitones) <
        std::abs(Note::vibratoSemitones[static_cast<size_t>(best)] - semitones))
      best = v;
  return best;
}

// One channel's notes over the whole played song.
class Line {
 public:
  // Keeps references to all it is given except the channel number, so the song, the drums and the
  // report must outlive the line.
  Line(const Song& song, size_t channel, Unsupported& unsupported, DrumRows& drums)
      : song_(song), kind_(channel_kind::allCases[channel]), unsupported_(unsupported), drums_(drums) {}

  void row(int64_t tick, const Cell& cell) {
    // Ends the open note at every slot boundary, so that no note reaches into the next pattern. A
    // 3xx note in a slot's first row therefore finds nothing open and starts a note of its own.
    if (tick % slotTicks == 0) close(tick);
    const bool noted = cell.note >= 0 && cell.note <= highestNote;
    // On the noise channel a 3xx note over an open one is dropped, neither sliding nor striking
    // again.
    if (noted && cell.effect == effect::portamento && open_) {
      if (channel_kind::isMelodic(kind_)) open_->slide = pitchOf(cell.note);
    } else if (noted) {
      start(tick, cell);
    }
    // Comes after the note has started, so an effect in the same cell acts on the new note.
    applyEffect(tick, cell);
  }

  void finish(int64_t end) { close(end); }

  std::vector<Note>& notes() { return notes_; }
  int64_t folded() const { return folded_; }
  // The file's instruments the channel plays, as its sounds: the one it uses
  // most is the channel's own, the others follow in the order they are first
  // heard (a bank's 15 fit). Each note is given its sound's place.
  std::vector<int32_t> numberSounds() {
    // The map is ordered by number, so equal counts go to the lowest one. Notes played with 7, 2,
    // 2 give the sounds {2, 7}, and the note with 7 gets place 1.
    if (uses_.empty()) return {};
    std::vector<int32_t> sounds{
        std::max_element(uses_.begin(), uses_.end(), [](auto& a, auto& b) { return a.second < b.second; })->first};
    for (const int32_t number : firstHeard_)
      if (number != sounds.front()) sounds.push_back(number);
    for (size_t i = 0; i < notes_.size(); ++i) {
      // A note without a usable instrument carries 0, which is never in the list, and so falls
      // back to the channel's own sound.
      const auto place = std::find(sounds.begin(), sounds.end(), soundOf_[i]);
      notes_[i].instrument = place == sounds.end() ? 0 : place - sounds.begin();
    }
    return sounds;
  }

 private:
  const std::vector<Instrument>& bank() const {
    const auto kind = kind_ == ChannelKind::wave ? InstrumentKind::wave
                      : kind_ == ChannelKind::noise ? InstrumentKind::noise
                                                    : InstrumentKind::duty;
    return song_.instruments[static_cast<size_t>(kind)];
  }
  // Numbers count from 1; 0 and numbers past the bank give null.
  const Instrument* instrument(int32_t number) const {
    return number >= 1 && static_cast<size_t>(number) <= bank().size() ? &bank()[static_cast<size_t>(number - 1)]
                                                                        : nullptr;
  }

  // Counts each call whose pitch had to be folded, slide targets included, so it should be called
  // once for each note used.
  int64_t pitchOf(int32_t note) {
    const int64_t raw = note + (kind_ == ChannelKind::wave ? waveNoteZero : pulseNoteZero);
    const int64_t pitch = pitch_range::foldedIntoRange(raw);
    if (pitch != raw) ++folded_;
    return pitch;
  }

  // Full volume when there is no instrument, and for an envelope that rises from 0, which would
  // otherwise make a silent note. The wave channel's output setting is a selector, not a level: 1
  // is the loudest and 3 the quietest that sounds.
  int64_t velocityOf(const Instrument* i) const {
    if (!i) return maxVolume;
    if (kind_ == ChannelKind::wave) {
      static constexpr std::array<int64_t, 4> byOutput{0, 15, 8, 4};
      return byOutput[static_cast<size_t>(std::clamp(i->waveOutput, 0, 3))];
    }
    return i->envelopeUp && i->initialVolume == 0 ? maxVolume : std::clamp<int64_t>(i->initialVolume, 0, maxVolume);
  }

  void start(int64_t tick, const Cell& cell) {
    close(tick);
    // A cell with instrument 0 goes on with the last one named on this channel.
    if (cell.instrument != 0) instrument_ = cell.instrument;
    const Instrument* i = instrument(instrument_);
    if (i) {
      // Only instruments the bank holds are counted, which lets takeSounds index the bank by these
      // numbers without a check.
      if (uses_[instrument_]++ == 0) firstHeard_.push_back(instrument_);
      unsupported_.instrument(*i);
    }
    Note n;
    n.start = tick;
    n.velocity = velocityOf(i);
    // For noise this is the row in the order met, a provisional number that importSong replaces
    // once the drum set is final.
    n.pitch = kind_ == ChannelKind::noise ? drums_.rowOf(i, instrument_, cell.note) : pitchOf(cell.note);
    open_ = n;
    openNote_ = cell.note;
    openSound_ = i ? instrument_ : 0;
  }

  void applyEffect(int64_t tick, const Cell& cell) {
    switch (cell.effect) {
      case effect::arpeggio:
        // A note has one arpeggio, so the first one that is not zero stays. Parameter 0x47 gives
        // the offsets 4 and 7, each held to arpMax.
        if (open_ && cell.parameter != 0 && open_->arp == std::array<int64_t, 2>{0, 0} &&
            channel_kind::isMelodic(kind_))
          open_->arp = {std::min<int64_t>(cell.parameter >> 4, Note::arpMax),
                        std::min<int64_t>(cell.parameter & 0xF, Note::arpMax)};
        return;
      case effect::vibrato:
        // The low digit is the depth; the high one has no effect on the result.
        if (open_ && open_->vibrato == 0 && (cell.parameter & 0xF) != 0 && channel_kind::isMelodic(kind_))
          open_->vibrato = vibratoOf(cell.parameter, openNote_);
        return;
      case effect::noteCut:
        // E00 cuts before this row sounds, so a note that starts here gets length 0 and is
        // dropped. Any other value lets the note last through the row.
        close(cell.parameter == 0 ? tick : tick + 1);
        return;
      case effect::setVolume:
        // A volume sets the velocity only in the row where the note starts; later in the note only
        // 0 matters, as it ends it.
        if ((cell.parameter & 0xF) == 0) close(tick);
        else if (open_ && open_->start == tick) open_->velocity = cell.parameter & 0xF;
        return;
      default:
        unsupported_.effect(cell.effect);
    }
  }

  // A drum is a hit of one row: its sound, not the note, decides how long it
  // rings.
  void close(int64_t end) {
    if (!open_) return;
    open_->length = end - open_->start;
    if (kind_ == ChannelKind::noise) open_->length = std::min<int64_t>(open_->length, 1);
    // Notes of no length vanish here. notes_ and soundOf_ must grow together, as numberSounds
    // pairs them by index.
    if (open_->length >= 1) {
      notes_.push_back(*open_);
      soundOf_.push_back(channel_kind::isMelodic(kind_) ? openSound_ : 0);
    }
    open_.reset();
  }

  const Song& song_;
  ChannelKind kind_;
  Unsupported& unsupported_;
  DrumRows& drums_;
  std::optional<Note> open_;
  int32_t openNote_ = 0;  // the open note's cell value
  int32_t openSound_ = 0;  // the open note's instrument in the file, 0 for none
  int32_t instrument_ = 0;
  std::vector<Note> notes_;
  std::vector<int32_t> soundOf_;  // each note's instrument in the file
  std::map<int32_t, int64_t> uses_;
  std::vector<int32_t> firstHeard_;
  int64_t folded_ = 0;
};

// `sound` as it plays one of the file's instruments on a pulse or wave
// channel: its duty and envelope, or its wave.
varkoon::Instrument soundOf(varkoon::Instrument sound, const Instrument& i, const Song& song, ChannelKind kind) {
  if (kind == ChannelKind::wave) {
    WaveLevels levels{};
    const Wave& wave = song.waves[static_cast<size_t>(std::clamp<int32_t>(i.waveIndex, 0, waveCount - 1))];
    std::copy(wave.begin(), wave.end(), levels.begin());
    sound.waveTable = levels;
    return sound;
  }
  sound.duty = duty::fromRaw(std::clamp(i.duty, 0, 3)).value_or(Duty::d50);
  // Steps left until the envelope reaches its end: rising from 5 takes 10, falling from 5 takes 5.
  // At least one is counted.
  const double steps = i.envelopeUp ? maxVolume - i.initialVolume : i.initialVolume;
  const double seconds = envelopeSeconds(i.envelopePace, std::max(steps, 1.0));
  // With pace 0 the envelope holds. Otherwise its time goes into the first field when it rises,
  // and into the second, with the third at 0, when it falls.
  if (i.envelopePace == 0)
    sound.envelope = {0.004, 0.01, 1, 0.03};
  else if (i.envelopeUp)
    sound.envelope = EnvelopeShape{seconds, 0.01, 1, 0.03}.clamped();
  else
    sound.envelope = EnvelopeShape{0.004, seconds, 0, 0.03}.clamped();
  return sound;
}

// A pulse or wave channel's sounds from the file's instruments it plays, its
// own first; any channel that plays one at full volume, as the file's levels
// are the notes'.
void takeSounds(Channel& channel, const Song& song, const std::vector<int32_t>& numbers) {
  if (numbers.empty()) return;
  channel.volume = maxVolume;
  // The noise channel stops here, since its sounds are drum rows.
  if (!channel_kind::isMelodic(channel.kind)) return;
  const auto& bank = song.instruments[static_cast<size_t>(
      channel.kind == ChannelKind::wave ? InstrumentKind::wave : InstrumentKind::duty)];
  for (size_t place = 0; place < numbers.size(); ++place) {
    const Instrument& file = bank[static_cast<size_t>(numbers[place] - 1)];
    varkoon::Instrument sound = soundOf(channel.instrument(0), file, song, channel.kind);
    sound.name = cutAtCharacter(trimmedText(printableText(file.name)), varkoon::Instrument::maxNameLength);
    if (sound.name.empty()) sound.name = "INSTRUMENT " + std::to_string(numbers[place]);
    // Sounds are added in the order of numbers, so each lands at the place numberSounds wrote into
    // the notes.
    if (place == 0) channel.setInstrument(0, sound);
    else channel.instruments.push_back(sound);
  }
}

// The mean over the rows played from the song's first order: alternating speeds of 7 and 5 give 6.
double firstOrderSpeed(const Played& played) {
  double ticks = 0, rows = 0;
  for (const auto& row : played.rows)
    if (row.order == played.rows.front().order) {
      ticks += row.speed;
      ++rows;
    }
  return rows > 0 ? ticks / rows : 1;
}

}  // namespace

Result<Imported> importSong(const Song& song, double rate) {
  // play takes remainders by this size, so an empty list has to be turned away first.
  if (song.orders[0].empty()) return Result<Imported>::failure("The song has no orders to play.");
  const Played played = play(song);
  Imported out;
  Unsupported unsupported;
  DrumRows drums;
  std::array<std::optional<Line>, 4> lines;
  for (size_t c = 0; c < 4; ++c) lines[c].emplace(song, c, unsupported, drums);
  for (size_t r = 0; r < played.rows.size(); ++r)
    for (size_t c = 0; c < 4; ++c) lines[c]->row(static_cast<int64_t>(r), *played.rows[r].cells[c]);
  const auto rows = static_cast<int64_t>(played.rows.size());
  for (auto& line : lines) line->finish(rows);
  std::array<std::vector<int32_t>, 4> sounds;
  for (size_t c = 0; c < 4; ++c) sounds[c] = lines[c]->numberSounds();
  // Asked for after the last row, when every drum is known; the noise notes then trade their
  // provisional rows for final ones.
  const DrumRows::Set drumSet = drums.set();
  for (Note& n : lines[3]->notes()) n.pitch = drumSet.rowOf[static_cast<size_t>(n.pitch)];

  midi_import::ImportedSong imported;
  // A row lasts speed / rate seconds and four rows make a beat, hence 60 / 4 = 15. A rate of 60 at
  // speed 6 gives 150 BPM.
  const double tempo = rate * 15 / std::max(firstOrderSpeed(played), 1.0);
  imported.tempo = std::clamp<int64_t>(std::llround(tempo), Project::tempoMin, Project::tempoMax);
  imported.patternBars = 4;
  // Rounds up, so a single row past a full slot opens another.
  const auto slots = static_cast<size_t>((rows + slotTicks - 1) / slotTicks);
  imported.order.resize(slots);
  size_t notes = 0;
  for (size_t c = 0; c < 4; ++c) {
    std::vector<std::vector<Note>> bySlot(slots);
    for (Note n : lines[c]->notes()) {
      const auto slot = static_cast<size_t>(n.start / slotTicks);
      n.start -= static_cast<int64_t>(slot) * slotTicks;
      bySlot[slot].push_back(n);
    }
    for (size_t s = 0; s < slots; ++s) {
      if (bySlot[s].empty()) continue;
      auto& patterns = imported.patterns[c];
      // Slots that sound alike share one pattern within their channel. Every property compared
      // here matters to the sound; a new one in Note has to be added or differing slots would
      // merge.
      const auto same = std::find_if(patterns.begin(), patterns.end(), [&](const std::vector<Note>& p) {
        return std::equal(p.begin(), p.end(), bySlot[s].begin(), bySlot[s].end(), [](const Note& a, const Note& b) {
          return a.pitch == b.pitch && a.start == b.start && a.length == b.length && a.velocity == b.velocity &&
                 a.slide == b.slide && a.vibrato == b.vibrato && a.arp == b.arp && a.instrument == b.instrument;
        });
      });
      // Without a match this is the index the new pattern is about to take.
      const auto index = static_cast<int64_t>(same - patterns.begin());
      if (same == patterns.end()) {
        // A shared pattern counts once. One that would pass the limit is skipped, but a smaller
        // one in a later slot may still fit.
        if (notes + bySlot[s].size() > Project::noteLimit) continue;
        notes += bySlot[s].size();
        patterns.push_back(bySlot[s]);
      }
      imported.order[s][c] = index;
    }
  }
  // A project can loop only to the start of a slot, so a return to any other row falls back to
  // slot 0.
  const bool loopsAtSlot = !played.cut && played.loopAt % static_cast<size_t>(slotTicks) == 0;
  imported.loopStart = loopsAtSlot ? static_cast<int64_t>(played.loopAt / static_cast<size_t>(slotTicks)) : 0;
  out.project = midi_import::projectOf(imported);
  for (size_t c = 0; c < 4; ++c)
    takeSounds(out.project.channels[c], song, sounds[c]);
  // An empty list selects the default set, whose rows the notes already name in that case.
  out.project.channels[3].drums = drumSet.drums;

  // The tempo messages test the value before clamping, as the clamped one no longer shows that it
  // was out of range.
  auto& report = out.report;
  if (tempo > static_cast<double>(Project::tempoMax))
    report.push_back("The song is faster than 300 BPM: it keeps one row a tick, at 300.");
  else if (tempo < static_cast<double>(Project::tempoMin))
    report.push_back("The song is slower than 40 BPM: it plays at 40.");
  if (rows % slotTicks != 0)
    report.push_back("The song ends with silence up to the end of its last 4-bar slot.");
  if (played.cut) report.push_back("The song is cut at 1024 bars, and loops from its start.");
  else if (!loopsAtSlot) report.push_back("The song's loop returns inside a 4-bar slot: the whole song loops.");
  for (size_t c = 0; c < 4; ++c) {
    const std::string name(channel_kind::label(channel_kind::allCases[c]));
    if (lines[c]->folded() > 0)
      report.push_back(std::to_string(lines[c]->folded()) + " " + name + " notes are folded by octaves into range.");
  }
  if (drums.shared() > 0)
    report.push_back(std::to_string(drums.shared()) +
                     " noise notes play a nearby drum: the noise channel holds 15 drum sounds.");
  if (notes >= Project::noteLimit) report.push_back("Some slots are left silent: the song holds at most 32768 notes.");
  if (const auto sentence = unsupported.sentence(); !sentence.empty()) report.push_back(sentence);
  return out;
}

}  // namespace varkoon::uge
