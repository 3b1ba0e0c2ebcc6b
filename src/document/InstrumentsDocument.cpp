/*
 * Reads and writes a channel's instruments and drum rows, and tells whether a song uses them. On
 * reading, apply runs each array through entries, which hands every object to instrumentOf or
 * drumOf together with a Reading that collects its error. The channel changes only after both
 * arrays have been read without error. On writing, the keys go out in sorted order through the
 * caller's DocumentWriter, with the envelope and wave table left to expression_document.
 */
#include "document/InstrumentsDocument.hpp"

#include <algorithm>
#include <limits>

#include "document/ExpressionDocument.hpp"
#include "model/PrintableText.hpp"

namespace varkoon {

using Json = nlohmann::json;

bool usesInstruments(const Project& project) {
  return std::any_of(project.channels.begin(), project.channels.end(), [](const Channel& c) {
    // Drum sets are compared by value, so one that equals the default does not count as use.
    return !c.instruments.empty() || c.drumSet() != DrumSound::defaultSet() ||
           std::any_of(c.patterns.begin(), c.patterns.end(), [](const PatternPtr& p) {
             return std::any_of(p->notes.begin(), p->notes.end(), [](const Note& n) { return n.instrument != 0; });
           });
  });
}

namespace instruments_document {
namespace {

// The error of one entry's key; `where` names the entry.
struct Reading {
  // Path of the entry, such as "instruments[1]", put before the key in the error text.
  std::string where;
  std::optional<std::string> error;

  // Keeps the first error reported to this Reading. The result is always false, and callers here
  // discard it and return their own fallback.
  bool fail(const std::string& key, const std::string& what) {
    if (!error) error = where + "." + key + ": " + what;
    return false;
  }
};

// Null counts as a missing key. The pointer refers into `entry` and is valid only as long as that
// value is.
const Json* field(const Json& entry, const char* key) {
  const auto found = entry.find(key);
  return found == entry.end() || found->is_null() ? nullptr : &*found;
}

std::optional<std::string> text(const Json& entry, const char* key, Reading& r) {
  const Json* v = field(entry, key);
  if (!v) return std::nullopt;
  // The limit for pattern names applies to every string read here, the wave preset's raw value
  // included.
  if (v->is_string()) return cutAtCharacter(v->get<std::string>(), Pattern::maxNameLength);
  r.fail(key, "expected a string");
  return std::nullopt;
}

std::optional<double> number(const Json& entry, const char* key, Reading& r) {
  const Json* v = field(entry, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  r.fail(key, "expected a number");
  return std::nullopt;
}

std::optional<int64_t> integer(const Json& entry, const char* key, Reading& r) {
  const Json* v = field(entry, key);
  if (!v) return std::nullopt;
  // Unsigned values above INT64_MAX are held at that limit, because converting them to int64_t
  // would turn them negative.
  if (v->is_number_integer()) return v->is_number_unsigned() && v->get<uint64_t>() > INT64_MAX ? INT64_MAX : v->get<int64_t>();
  r.fail(key, "expected an integer");
  return std::nullopt;
}

EnvelopeShape envelopeOf(const Json& entry, ChannelKind kind, Reading& r) {
  // The starting shape depends on the channel's kind, so a missing envelope or a missing part
  // means that kind's default.
  EnvelopeShape shape = EnvelopeShape::defaultFor(kind);
  const Json* v = field(entry, "envelope");
  if (!v) return shape;
  if (!v->is_object()) return r.fail("envelope", "expected an object"), shape;
  // A Reading of its own extends the path, giving for example "instruments[1].envelope.attack:
  // expected a number".
  Reading inner{r.where + ".envelope", {}};
  // Each key is paired with a pointer into `shape`, so a number that is found lands directly in
  // its member.
  for (auto [key, part] : {std::pair{"attack", &shape.attack}, {"decay", &shape.decay}, {"sustain", &shape.sustain},
                           {"release", &shape.release}})
    if (const auto n = number(*v, key, inner)) *part = *n;
  if (inner.error) r.error = inner.error;
  return shape.clamped();
}

std::optional<WaveLevels> waveTableOf(const Json& entry, Reading& r) {
  const Json* v = field(entry, "waveTable");
  if (!v) return std::nullopt;
  if (!v->is_array() || v->size() != waveSteps)
    return r.fail("waveTable", "expected " + std::to_string(waveSteps) + " integers"), std::nullopt;
  WaveLevels levels{};
  for (size_t i = 0; i < levels.size(); ++i) {
    if (!(*v)[i].is_number_integer()) return r.fail("waveTable", "expected integers"), std::nullopt;
    levels[i] = (*v)[i].is_number_unsigned() ? waveLevelMax : std::clamp<int64_t>((*v)[i].get<int64_t>(), 0, waveLevelMax);
  }
  return levels;
}

// Always returns an instrument, with defaults where a key is missing or bad; entries looks at the
// error afterwards and stops there.
Instrument instrumentOf(const Json& entry, ChannelKind kind, Reading& r) {
  Instrument in;
  in.name = text(entry, "name", r).value_or(in.name);
  if (const auto raw = integer(entry, "duty", r)) {
    if (const auto d = duty::fromRaw(*raw)) in.duty = *d;
    else r.fail("duty", std::to_string(*raw) + " is not a duty");
  }
  if (const auto raw = text(entry, "wave", r)) {
    if (const auto w = wave_preset::fromRaw(*raw)) in.wave = *w;
    else r.fail("wave", std::string(1, '"').append(printableText(*raw)).append("\" is not a wave preset"));
  }
  // Other kinds never look at the key, so a malformed table there is no error.
  if (kind == ChannelKind::wave) in.waveTable = waveTableOf(entry, r);
  in.envelope = envelopeOf(entry, kind, r);
  return in;
}

DrumSound drumOf(const Json& entry, Reading& r) {
  DrumSound d;
  d.name = text(entry, "name", r).value_or(d.name);
  if (const auto width = integer(entry, "width", r)) {
    // Width 7 sets shortWidth and 15 clears it; writeDrums turns the flag back into the same two
    // numbers.
    if (*width == 7 || *width == 15) d.shortWidth = *width == 7;
    else r.fail("width", std::to_string(*width) + " is not a noise width (7 or 15)");
  }
  for (auto [key, part] : {std::pair{"clock", &d.clock}, {"clockEnd", &d.clockEnd}, {"glide", &d.glide},
                           {"level", &d.level}, {"decay", &d.decay}})
    if (const auto n = number(entry, key, r)) *part = *n;
  // A missing length leaves the optional empty, and writeDrums then omits the key.
  d.length = number(entry, "length", r);
  return d.clamped();
}

// Reads up to `limit` entries of an array of objects through `read`.
template <class T, class Read>
std::optional<std::string> entries(const Json& keys, const char* name, size_t limit, std::vector<T>& into, Read read) {
  // On an error `into` may still hold the entries read so far, so the caller has to discard it.
  into.clear();
  if (keys.is_null()) return std::nullopt;
  if (!keys.is_array()) return std::string(name) + ": expected an array";
  // Entries past the limit are not looked at, so a malformed one there raises no error.
  for (size_t i = 0; i < keys.size() && i < limit; ++i) {
    Reading r{std::string(name) + "[" + std::to_string(i) + "]", {}};
    if (!keys[i].is_object()) return r.where + ": expected an object";
    into.push_back(read(keys[i], r));
    if (r.error) return r.error;
  }
  return std::nullopt;
}

// Moves notes that point past the last drum row onto that row: with 3 rows the last is 2, so pitch
// 5 becomes 2. Reads drumSet(), so the channel's drums must be set first.
void lastRowForPitchesPast(Channel& channel) {
  const auto last = static_cast<int64_t>(channel.drumSet().size()) - 1;
  for (size_t i = 0; i < channel.patterns.size(); ++i) {
    const auto& notes = channel.pattern(i).notes;
    // Patterns with nothing to change are skipped before notesToEdit is called.
    if (std::none_of(notes.begin(), notes.end(), [&](const Note& n) { return n.pitch > last; })) continue;
    for (Note& n : channel.notesToEdit(i)) n.pitch = std::min(n.pitch, last);
  }
}

}  // namespace

std::optional<std::string> apply(const ChannelKeys& keys, Channel& channel) {
  const ChannelKind kind = channel.kind;
  // Both arrays are read into locals whatever the kind, so a malformed one fails even where its
  // content would go unused, and the channel stays as it was.
  std::vector<Instrument> instruments;
  if (auto error = entries(keys.instruments, "instruments", Instrument::maxFurther, instruments,
                           [&](const Json& e, Reading& r) { return instrumentOf(e, kind, r); }))
    return error;
  std::vector<DrumSound> drums;
  if (auto error = entries(keys.drums, "drums", DrumSound::maxRows, drums, drumOf)) return error;
  // A melodic channel takes only the instruments and any other only the drums; the other list is
  // dropped.
  if (channel_kind::isMelodic(kind)) {
    channel.instruments = std::move(instruments);
    return std::nullopt;
  }
  // The default set is stored as an empty list, the same as when the document has no drums.
  channel.drums = drums == DrumSound::defaultSet() ? std::vector<DrumSound>{} : std::move(drums);
  // Without a drums key the pitches stay as read.
  if (!keys.drums.is_null()) lastRowForPitchesPast(channel);
  return std::nullopt;
}

void writeDrums(DocumentWriter& w, const Channel& channel) {
  if (channel.drums.empty() || channel.drums == DrumSound::defaultSet()) return;
  w.key("drums"), w.open('[');
  for (const DrumSound& d : channel.drums) {
    w.item(), w.open('{');
    w.key("clock"), w.real(d.clock);
    w.key("clockEnd"), w.real(d.clockEnd);
    w.key("decay"), w.real(d.decay);
    w.key("glide"), w.real(d.glide);
    // Written only when set, in its sorted place between glide and level.
    if (d.length) w.key("length"), w.real(*d.length);
    w.key("level"), w.real(d.level);
    w.key("name"), w.escaped(d.name);
    w.key("width"), w.number(d.shortWidth ? 7 : 15);
    w.close('}');
  }
  w.close(']');
}

void writeInstruments(DocumentWriter& w, const Channel& channel) {
  if (channel.instruments.empty()) return;
  w.key("instruments"), w.open('[');
  for (const Instrument& in : channel.instruments) {
    w.item(), w.open('{');
    w.key("duty"), w.number(duty::rawValue(in.duty));
    // This overload writes the envelope even when it equals the default, unlike the one that takes
    // a channel.
    expression_document::writeEnvelope(w, in.envelope);
    w.key("name"), w.escaped(in.name);
    w.key("wave"), w.text(wave_preset::rawValue(in.wave));
    if (in.waveTable) expression_document::writeWaveTable(w, *in.waveTable);
    w.close('}');
  }
  w.close(']');
}

}  // namespace instruments_document
}  // namespace varkoon
