/*
 * Turns the bytes of a Standard MIDI File into tracks of notes and pitch bends, with the song's
 * tempos, starting meter and loop start. The header is checked first; then the chunks are walked
 * in file order, and each track chunk is decoded event by event into a fresh TrackReader that
 * keeps the running tick and the notes still held. Its results are merged into the file once the
 * whole track has been read. The bend allowance and the first starting meter pass from one track
 * to the next, so track order matters. Errors travel up as text, gaining the track number and then
 * the path on the way.
 */
#include "import/MidiFile.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <tuple>
#include <utility>

#include "files/FileRead.hpp"
#include "import/ImportGrid.hpp"
#include "model/MidiEffects.hpp"
#include "model/PrintableText.hpp"

namespace varkoon::midi_file {
namespace {

// A cursor over one part of the file that never reads past its end.
class Bytes {
 public:
  // Holds a view, not a copy: the bytes must outlive the cursor and the parts it hands out.
  explicit Bytes(std::string_view data) : data_(data) {}
  bool atEnd() const { return pos_ >= data_.size(); }
  size_t left() const { return data_.size() - pos_; }
  size_t position() const { return pos_; }
  std::optional<uint8_t> byte() {
    if (atEnd()) return std::nullopt;
    return static_cast<uint8_t>(data_[pos_++]);
  }
  // Takes a count of at most 4, as the value has 32 bits. With too few bytes left nothing is
  // consumed. The bytes 01 E0 give 1 * 256 + 224 = 480.
  std::optional<uint32_t> bigEndian(int count) {
    if (left() < static_cast<size_t>(count)) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<uint8_t>(data_[pos_++]);
    return value;
  }
  // MIDI's variable-length quantity: at most four bytes of seven bits.
  std::optional<uint32_t> variableLength() {
    // Each byte gives its low seven bits, highest group first, and a clear top bit ends the
    // number: 83 60 gives 3 * 128 + 96 = 480.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const auto b = byte();
      if (!b) return std::nullopt;
      value = (value << 7) | (*b & 0x7Fu);
      if (!(*b & 0x80u)) return value;
    }
    // A fourth byte that still asks for another is refused, so a value stays at or below
    // 268,435,455.
    return std::nullopt;
  }
  std::optional<std::string_view> take(size_t count) {
    // Compared with what is left, not by adding to the position, so a huge count cannot wrap
    // around. A refused take leaves the cursor in place, and the callers' messages can still
    // report the bytes left.
    if (count > left()) return std::nullopt;
    const auto part = data_.substr(pos_, count);
    pos_ += count;
    return part;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

using Failure = Result<MidiFile>;

// A length no file this reader takes could hold is absurd; a shorter one that
// the bytes do not hold means the file was cut short.
std::string missing(const std::string& what, uint32_t claimed, size_t left) {
  const std::string claim = what + " claims " + std::to_string(claimed) + " bytes";
  if (claimed > maxReadSize) return "absurd length: " + claim + ", more than any MIDI file this reads";
  return "truncated: " + claim + ", only " + std::to_string(left) + " follow";
}

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// The state of one track while it is decoded. The resolution, bend allowance and meter must be set
// before the first event, and the track has no notes until close() moves them in.
struct TrackReader {
  int ticksPerQuarter = 480;
  MidiTrack track;
  std::vector<TempoChange> tempos;
  std::optional<int64_t> loopStart;
  std::optional<TimeSignature> meterAtStart;
  TimeSignature meter;
  int64_t meterChanges = 0;
  // The latest wheel value and program of each channel, 0 until an event sets them. A note copies
  // both when it starts, so later changes leave it alone.
  std::array<int, 16> modulation{};
  std::array<int, 16> program{};
  size_t bendRoom = MidiFile::bendLimit;
  // Notes still held, by channel and key; a note-off ends the oldest one.
  std::map<std::pair<int, int>, std::deque<MidiNote>> held;
  std::vector<MidiNote> finished;
  // Counts notes when they start, so those still held use up the limit too.
  size_t kept = 0;
  int64_t leftOut = 0;
  int64_t now = 0;

  // Time only moves on, so the notes left out are the track's last ones; a
  // note-off ends the oldest held note, which is a kept one while any is held,
  // just as if the later ones were there.
  void noteOn(int channel, int key, int velocity) {
    // The limit can be applied to one track alone: its notes arrive in start order, so any past
    // the limit already have that many earlier ones and could not survive the trim across tracks.
    if (kept == Project::noteLimit || midi_import::stepOf(now, ticksPerQuarter) >= midi_import::longestSongSteps) {
      ++leftOut;
      return;
    }
    ++kept;
    const auto c = static_cast<size_t>(channel);
    // The end is provisional until a note-off or the end of the track sets it. The same key struck
    // again while held queues behind the first.
    held[{channel, key}].push_back({now, now, key, velocity, channel, modulation[c], program[c]});
  }
  void noteOff(int channel, int key) {
    auto it = held.find({channel, key});
    // A queue stays in the map after its last note is taken, so an empty one means the same as
    // none: a note-off with nothing to end is ignored.
    if (it == held.end() || it->second.empty()) return;
    MidiNote note = it->second.front();
    it->second.pop_front();
    note.end = now;
    finished.push_back(note);
  }
  void bend(int channel, int value) {
    // Bends past the allowance or the longest song are dropped without being counted, unlike
    // notes.
    if (bendRoom == 0 || midi_import::stepOf(now, ticksPerQuarter) >= midi_import::longestSongSteps) return;
    --bendRoom;
    track.bends.push_back({now, channel, value});
  }
  void timeSignature(TimeSignature signature) {
    // At tick 0 the last signature wins and none counts as a change. Later, a repeat is not
    // counted: 3/4, 3/4, 4/4 after a 4/4 start makes two changes.
    if (now == 0) meterAtStart = signature;
    else if (signature != meter) ++meterChanges;
    meter = signature;
  }
  void markLoopStart() {
    if (!loopStart) loopStart = now;
  }
  void meta(uint8_t type, std::string_view data) {
    if (type == 0x03 && track.name.empty()) track.name = printableText(std::string(data));
    if ((type == 0x01 || type == 0x06) && lower(data) == "loopstart") markLoopStart();
    if (type == 0x51 && data.size() == 3) {
      // Three bytes, highest first: 07 A1 20 gives 500,000 microseconds per quarter, which is 120
      // beats a minute. Zero is dropped below, as it is no tempo.
      const int64_t micros = (static_cast<uint8_t>(data[0]) << 16) | (static_cast<uint8_t>(data[1]) << 8) |
                             static_cast<uint8_t>(data[2]);
      if (micros > 0) tempos.push_back({now, micros});
    }
    // A denominator is written as a power of two; one finer than a 64th
    // or a bar of no beats is no time signature.
    if (type == 0x58 && data.size() >= 2 && data[0] != 0 && static_cast<uint8_t>(data[1]) <= 6)
      timeSignature({static_cast<uint8_t>(data[0]), 1 << static_cast<uint8_t>(data[1])});
  }
  // Notes never released end with the track.
  void close() {
    for (auto& [where, notes] : held)
      for (MidiNote note : notes) {
        note.end = now;
        finished.push_back(note);
      }
    // Notes were collected in the order they ended, while keepEarliest and the later import steps
    // rely on start order.
    std::stable_sort(finished.begin(), finished.end(),
                     [](const MidiNote& a, const MidiNote& b) { return a.start < b.start; });
    track.notes = std::move(finished);
  }
};

// Bytes that follow each channel status: note off/on, key pressure and
// controllers take two, program and channel pressure one, pitch bend two.
int dataBytes(uint8_t status) {
  const uint8_t kind = status & 0xF0u;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Returns nothing on success, else the error text. `first` is a data byte the caller has already
// read, as happens when the status byte was left out.
std::optional<std::string> channelEvent(Bytes& in, TrackReader& reader, uint8_t status, std::optional<uint8_t> first) {
  uint8_t data[2] = {0, 0};
  const int count = dataBytes(status);
  for (int i = 0; i < count; ++i) {
    const auto b = i == 0 && first ? first : in.byte();
    if (!b) return "truncated: an event runs past the end of its track";
    if (*b & 0x80u) return "not a valid MIDI file: a status byte where a data byte belongs";
    data[i] = *b;
  }
  const int channel = status & 0x0F;
  switch (status & 0xF0u) {
    case 0x80: reader.noteOff(channel, data[0]); break;
    case 0x90:
      // A note-on of velocity 0 is MIDI's other way to write a note-off.
      if (data[1] == 0) reader.noteOff(channel, data[0]);
      else reader.noteOn(channel, data[0], data[1]);
      break;
    case 0xB0:
      if (data[0] == 111) reader.markLoopStart();
      if (data[0] == midi_effects::modulationController) reader.modulation[static_cast<size_t>(channel)] = data[1];
      break;
    case 0xC0: reader.program[static_cast<size_t>(channel)] = data[0]; break;
    // The low seven bits come first: 0 and 64 give 64 * 128 = 8192, the centre.
    case 0xE0: reader.bend(channel, data[0] | (data[1] << 7)); break;
    // Pressure events are dropped here, but their data bytes had to be read to reach the next
    // event.
    default: break;
  }
  return std::nullopt;
}

std::optional<std::string> readTrack(std::string_view body, TrackReader& reader) {
  Bytes in(body);
  // The last channel status, which later events may leave out; meta and system-exclusive events
  // clear it.
  std::optional<uint8_t> running;
  while (!in.atEnd()) {
    const auto delta = in.variableLength();
    if (!delta) return "truncated: a delta time runs past the end of its track";
    // Time advances before the event is decoded, so even the delta ahead of the end-of-track event
    // lengthens notes still held.
    reader.now += *delta;
    const auto lead = in.byte();
    if (!lead) return "truncated: a track ends inside an event";
    if (*lead < 0x80) {
      if (!running) return "not a valid MIDI file: data without a status byte";
      if (auto error = channelEvent(in, reader, *running, lead)) return error;
    } else if (*lead < 0xF0) {
      running = *lead;
      if (auto error = channelEvent(in, reader, *lead, std::nullopt)) return error;
    } else if (*lead == 0xFF) {
      running.reset();
      const auto type = in.byte();
      const auto length = in.variableLength();
      if (!type || !length) return "truncated: a meta event runs past the end of its track";
      const auto data = in.take(*length);
      if (!data) return "absurd length: a meta event claims " + std::to_string(*length) + " bytes, its track has " + std::to_string(in.left());
      // Leaves the loop, so anything after the end-of-track event is ignored. A track that simply
      // runs out of bytes between events is accepted too.
      if (*type == 0x2F) break;
      reader.meta(*type, *data);
    } else if (*lead == 0xF0 || *lead == 0xF7) {
      running.reset();
      const auto length = in.variableLength();
      if (!length) return "truncated: a system-exclusive event runs past the end of its track";
      if (!in.take(*length)) return "absurd length: a system-exclusive event claims " + std::to_string(*length) + " bytes, its track has " + std::to_string(in.left());
    } else {
      return "not a valid MIDI file: system message " + std::to_string(*lead) + " inside a track";
    }
  }
  reader.close();
  return std::nullopt;
}

struct Header {
  int format, tracks, division;
};

Result<Header> readHeader(Bytes& in) {
  const auto id = in.take(4);
  if (!id || *id != "MThd") return Result<Header>::failure("not a MIDI file (no \"MThd\" header)");
  const auto length = in.bigEndian(4);
  if (!length) return Result<Header>::failure("truncated: the file ends inside its header");
  // Six bytes guarantee the three two-byte fields read below. A longer header is taken whole and
  // its extra bytes are ignored.
  if (*length < 6) return Result<Header>::failure("not a valid MIDI file: a header of " + std::to_string(*length) + " bytes");
  if (*length > in.left()) return Result<Header>::failure(missing("the header", *length, in.left()));
  const auto fields = in.take(*length);
  Bytes h(*fields);
  const int format = static_cast<int>(*h.bigEndian(2));
  const int tracks = static_cast<int>(*h.bigEndian(2));
  const int division = static_cast<int>(*h.bigEndian(2));
  if (format == 2) return Result<Header>::failure("MIDI type 2 (independent sequences) is not supported; only types 0 and 1");
  if (format > 2) return Result<Header>::failure("not a MIDI file this reader knows (type " + std::to_string(format) + ")");
  // The top bit marks SMPTE time; without it the division is at most 32,767 ticks.
  if (division & 0x8000) return Result<Header>::failure("SMPTE time division is not supported; only ticks per quarter note");
  if (division == 0) return Result<Header>::failure("not a valid MIDI file: zero ticks per quarter note");
  return Header{format, tracks, division};
}

// Keeps the `limit` notes that start first, ties to the earlier track and
// then to the earlier note: each track keeps the start of its notes.
int64_t keepEarliest(std::vector<MidiTrack>& tracks, size_t limit) {
  size_t count = 0;
  for (const auto& track : tracks) count += track.notes.size();
  if (count <= limit) return 0;
  std::vector<std::tuple<int64_t, size_t, size_t>> order;
  order.reserve(count);
  for (size_t t = 0; t < tracks.size(); ++t)
    for (size_t i = 0; i < tracks[t].notes.size(); ++i) order.emplace_back(tracks[t].notes[i].start, t, i);
  // A full sort is not needed: this only puts the `limit` smallest tuples in front, compared by
  // start, then track, then index.
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(limit), order.end());
  std::vector<size_t> kept(tracks.size());
  for (size_t k = 0; k < limit; ++k) ++kept[std::get<1>(order[k])];
  for (size_t t = 0; t < tracks.size(); ++t) {
    // Cutting the tail is enough because each track is in start order. With a limit of 3 and
    // starts 0, 10, 20 and 5, 10, the kept ones are 0, 5 and the first track's 10, so the tracks
    // keep 2 and 1 and 2 are left out.
    tracks[t].notes.resize(kept[t]);
    tracks[t].notes.shrink_to_fit();
  }
  return static_cast<int64_t>(order.size() - limit);
}

}  // namespace

int64_t MidiFile::noteCount() const {
  int64_t count = 0;
  for (const auto& t : tracks) count += static_cast<int64_t>(t.notes.size());
  return count;
}

Result<MidiFile> parse(std::string_view bytes) {
  Bytes in(bytes);
  const auto header = readHeader(in);
  if (!header) return Failure::failure(header.error());
  MidiFile file;
  file.format = header.value().format;
  file.ticksPerQuarter = header.value().division;
  int found = 0;
  size_t collected = 0;
  size_t bendRoom = MidiFile::bendLimit;
  std::optional<TimeSignature> meterAtStart;
  // Stops at the promised number of tracks; whatever follows them is not looked at.
  while (!in.atEnd() && found < header.value().tracks) {
    const auto id = in.take(4);
    const auto length = in.bigEndian(4);
    if (!id || !length) return Failure::failure("truncated: the file ends inside a chunk header");
    const auto body = in.take(*length);
    if (!body) return Failure::failure(missing("a chunk", *length, in.left()));
    if (*id != "MTrk") continue;  // unknown chunks are skipped, as the format asks
    TrackReader reader;
    reader.ticksPerQuarter = file.ticksPerQuarter;
    reader.bendRoom = bendRoom;
    reader.meter = meterAtStart.value_or(TimeSignature{});  // a track repeating the file's signature changes nothing
    if (auto error = readTrack(*body, reader)) return Failure::failure("track " + std::to_string(found + 1) + ": " + *error);
    ++found;
    file.tempos.insert(file.tempos.end(), reader.tempos.begin(), reader.tempos.end());
    if (!meterAtStart) meterAtStart = reader.meterAtStart;
    file.meterChanges += reader.meterChanges;
    bendRoom = reader.bendRoom;
    // The earliest loop start of all tracks wins, whichever track has it.
    if (reader.loopStart && (!file.loopStart || *reader.loopStart < *file.loopStart)) file.loopStart = reader.loopStart;
    file.tracks.push_back(std::move(reader.track));
    file.notesLeftOut += reader.leftOut;
    // Trimmed only once twice the limit is held, so that a file of many small
    // tracks is not sorted again for each.
    if ((collected += reader.kept) > 2 * Project::noteLimit) {
      file.notesLeftOut += keepEarliest(file.tracks, Project::noteLimit);
      // The trim leaves exactly this many notes, so the count starts again from there.
      collected = Project::noteLimit;
    }
  }
  // Up to twice the limit can remain after the loop. Trimming in stages gives the same notes as
  // trimming once, since a dropped note already had enough ahead of it.
  file.notesLeftOut += keepEarliest(file.tracks, Project::noteLimit);
  file.meter = meterAtStart.value_or(TimeSignature{});
  if (found < header.value().tracks)
    return Failure::failure("truncated: the header promises " + std::to_string(header.value().tracks) + " tracks, the file has " + std::to_string(found));
  // Tempos were appended track by track. The stable sort keeps that order at equal ticks, so the
  // later track's change comes last.
  std::stable_sort(file.tempos.begin(), file.tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  // The note limit alone would leave notes behind, so none kept with some left out means they all
  // start too late.
  if (file.noteCount() == 0 && file.notesLeftOut > 0)
    return Failure::failure("the file's notes all start after bar " + std::to_string(Project::maxSongBars) + ", past the longest song");
  if (file.noteCount() == 0) return Failure::failure("the file has no notes");
  return file;
}

Result<MidiFile> read(const std::filesystem::path& path) {
  // The shift by 20 turns bytes into units of 1,048,576 for the message.
  const auto bytes = readWholeFile(path, "MIDI files over " + std::to_string(maxReadSize >> 20) + " MB are not read");
  if (!bytes) return Failure::failure(bytes.error());
  auto file = parse(bytes.value());
  if (!file) return Failure::failure(printableText(path.string()) + ": " + file.error());
  return file;
}

}  // namespace varkoon::midi_file
