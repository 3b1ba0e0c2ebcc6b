/*
 * Turns the loosely read keys of one note into a checked Note, and writes a Note back as a JSON
 * object. A reader asks integerField where to store each integer, gathers the keys in NoteKeys,
 * and calls noteOf once they are all in. For instrument and vibrato, the 0 that write leaves out
 * is the value noteOf fills in, so the two must change together.
 */
#include "document/NoteCodec.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace varkoon::note_codec {
namespace {

using Field = std::optional<int64_t> NoteKeys::*;

// Both integerField and isNoteKey search this table, so a key added here is recognised by both;
// noteOf and write still need their own line for it.
constexpr std::array<std::pair<std::string_view, Field>, 7> integerKeys{{{"instrument", &NoteKeys::instrument},
                                                                         {"length", &NoteKeys::length},
                                                                         {"pitch", &NoteKeys::pitch},
                                                                         {"slide", &NoteKeys::slide},
                                                                         {"start", &NoteKeys::start},
                                                                         {"velocity", &NoteKeys::velocity},
                                                                         {"vibrato", &NoteKeys::vibrato}}};

// Each effect only when the note has it.
void writeArp(DocumentWriter& w, const Note& note) {
  // Only two zero steps count as no arpeggio: {0, 7} is written whole, since noteOf refuses any
  // count but two.
  if (note.arp == std::array<int64_t, 2>{0, 0}) return;
  w.key(arpKey), w.open('[');
  for (const int64_t step : note.arp) w.item(), w.number(step);
  w.close(']');
}

}  // namespace

// The result points into `keys` itself, so it must not outlive that object.
std::optional<int64_t>* integerField(NoteKeys& keys, std::string_view key) {
  for (const auto& [name, field] : integerKeys)
    if (name == key) return &(keys.*field);
  return nullptr;
}

bool isNoteKey(std::string_view key) {
  return key == arpKey || std::ranges::any_of(integerKeys, [&](const auto& k) { return k.first == key; });
}

Result<Note> noteOf(const NoteKeys& keys) {
  // The order decides the message: a note lacking both pitch and length is reported for its pitch.
  for (const auto& [name, field] : {std::pair{"pitch", &keys.pitch}, {"start", &keys.start}, {"length", &keys.length}})
    if (!*field) return Result<Note>::failure(std::string("\"") + name + "\" is missing");
  if (keys.arp && keys.arp->size() != 2)
    return Result<Note>::failure("arp: expected two integers, found " + std::to_string(keys.arp->size()));
  // The dereferences rely on the loop above having returned for an empty field. Only the length is
  // corrected here; a start of -3 passes through for the caller to judge.
  Note note{.id = Uuid{},
            .pitch = *keys.pitch,
            .start = *keys.start,
            .length = std::max<int64_t>(*keys.length, 1),
            .velocity = keys.velocity.value_or(Note::velocityMax)};
  // Stays optional, so a slide of 0 differs from no slide and write keeps it.
  note.slide = keys.slide;
  note.vibrato = keys.vibrato.value_or(0);
  note.instrument = keys.instrument.value_or(0);
  if (keys.arp) note.arp = {(*keys.arp)[0], (*keys.arp)[1]};
  return note;
}

// The statements run in the sorted order of the keys, so a new key has to be inserted at its
// sorted place.
void write(DocumentWriter& w, const Note& note, Identity identity) {
  w.item();
  w.open('{');
  writeArp(w, note);
  if (identity == Identity::written) w.key("id"), w.text(note.id.toString());
  if (note.instrument != 0) w.key("instrument"), w.number(note.instrument);
  w.key("length"), w.number(note.length);
  w.key("pitch"), w.number(note.pitch);
  if (note.slide) w.key("slide"), w.number(*note.slide);
  w.key("start"), w.number(note.start);
  w.key("velocity"), w.number(note.velocity);
  if (note.vibrato != 0) w.key("vibrato"), w.number(note.vibrato);
  w.close('}');
}

}  // namespace varkoon::note_codec
