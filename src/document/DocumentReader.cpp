/*
 * Decodes a song document from a stream of JSON parser events, with a stack of contexts that tells
 * where in the document the parser stands. The innermost context decides which partial record a
 * value goes into, and closing an object checks its record and adds it to the enclosing one.
 * Defaults, limits and references between parts wait until enough has been read, since keys may
 * come in any order. Text that fails is read again in its original form for exact error positions,
 * and a document version newer than the program knows is refused even if the rest was readable.
 */
#include "document/DocumentReader.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "document/ExpressionDocument.hpp"
#include "document/InstrumentsDocument.hpp"
#include "document/JsonWhitespace.hpp"
#include "document/NoteCodec.hpp"
#include "model/PrintableText.hpp"

namespace varkoon {
namespace {

using Json = nlohmann::json;

// The reader streams the document (SAX) straight into a song instead of
// building a JSON tree first: it is several times faster, and input values are
// never held or copied whole.

// Error texts quote at most this much of an input value.
constexpr size_t quoteLimit = 40;

std::string clipped(std::string_view text) {
  // With a two-byte character at bytes 39 and 40, cut starts at 40, finds a continuation byte
  // there and backs off to 39, so the whole character is dropped.
  size_t cut = std::min(text.size(), quoteLimit);
  // Never split a UTF-8 sequence: back off to the start of a character.
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  std::string out(text.substr(0, cut));
  if (cut < text.size()) out.append("…");
  return out;
}

std::string quoteText(std::string_view text) { return '"' + clipped(text) + '"'; }

// Object and Array mark only the opening of a container; its contents follow as events of their
// own.
struct Object {};
struct Array {};
// The value stays 0 for a literal beyond a double's range, a case that ends in an error anyway.
struct NonInteger {
  double value = 0;
};
// An integer literal beyond the 64-bit range, which the parser hands over as
// text; it is read as the nearest 64-bit value and then limited like any
// other out-of-range value.
struct HugeInteger {
  std::string literal;
  int64_t nearest() const {
    // The sign alone decides, as the literal is already known to be out of range:
    // 9223372036854775808 is read as 9223372036854775807.
    return literal.starts_with('-') ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
};
using Value =
    std::variant<std::monostate /* null */, bool, int64_t, NonInteger, std::string_view, Object, Array, HugeInteger>;

std::string article(const Value& value) {
  // Indexed by the variant's position, so this list must keep the order of the alternatives in
  // Value.
  static constexpr const char* names[] = {"null",     "a boolean", "a number", "a non-integer number",
                                          "a string", "an object", "an array", "a number"};
  return names[value.index()];
}

// Tells an integer too long for 64 bits from a real number, since the parser reports both as
// floating point: "1e3" and "2.0" are not integer literals, and neither is a lone minus sign.
bool isIntegerLiteral(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// nlohmann::json's code for a number too large for a double.
constexpr int numberOverflow = 406;

// Brings a value to the nearer bound instead of refusing it; low must not exceed high.
int64_t clamp(int64_t value, int64_t low, int64_t high) { return std::min(std::max(value, low), high); }

struct PartialNote {
  std::optional<Uuid> id;
  note_codec::NoteKeys keys;
};

struct PartialPattern {
  std::optional<std::string> name;
  std::vector<Note> notes;
};

// What has been read of a channel so far. An empty field means the key was absent or null, and
// finishChannel picks the default once the object is closed.
struct PartialChannel {
  std::optional<ChannelKind> kind;
  std::optional<int64_t> volume;
  std::optional<bool> muted;
  std::optional<Duty> duty;
  std::optional<WavePreset> wave;
  std::vector<Note> notes;
  std::optional<std::vector<PartialPattern>> patterns;
  expression_document::ChannelKeys expression;
  instruments_document::ChannelKeys sounds;
};

using PartialSlot = std::vector<std::optional<int64_t>>;

// The root's values as written, not yet limited. Order indices in particular cannot be checked
// here, because the channels may come after the order.
struct PartialProject {
  std::optional<int64_t> version, tempo, bars, loopStart;
  std::optional<GridDivision> grid;
  std::optional<bool> loop;
  std::vector<Channel> channels;
  std::vector<PartialSlot> order;
};

// Says what the innermost open container holds. The plural contexts and slot are arrays, note,
// channel, pattern and envelope are objects, and captured and skip stand for either.
enum class Context {
  root, channels, channel, notes, note, patterns, pattern, order, slot, integers, envelope, captured, skip
};

// Receives the parser's events and builds a song from them. Returning false from an event stops
// the parser, with the reason in error(). An accepted opening pushes exactly one context and its
// closing pops it, so stack_ mirrors the open containers. One builder serves one document, and
// result() may be called once, after a successful parse, since it moves the channels out.
class SongBuilder {
 public:
  // SAX interface of nlohmann::json.
  bool null() { return value(std::monostate{}); }
  bool boolean(bool v) { return value(v); }
  bool number_integer(Json::number_integer_t v) { return value(static_cast<int64_t>(v)); }
  bool number_unsigned(Json::number_unsigned_t v) {
    // The parser reports non-negative integers as unsigned, so the upper half of that range has no
    // int64_t of its own and is passed on as text.
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return value(HugeInteger{std::to_string(v)});
    return value(static_cast<int64_t>(v));
  }
  bool number_float(Json::number_float_t v, const std::string& text) {
    if (isIntegerLiteral(text)) return value(HugeInteger{text});
    return value(NonInteger{v});
  }
  // The view is good only during the event, so whoever keeps the text must copy it.
  bool string(std::string& v) { return value(std::string_view(v)); }
  bool binary(Json::binary_t&) { return value(NonInteger{}); }
  // Depth is checked before the value is handled, so a document nested too deep fails before
  // another context is pushed, even inside a part that is being skipped.
  bool start_object(std::size_t) { return enter() && value(Object{}); }
  bool start_array(std::size_t) { return enter() && value(Array{}); }
  bool key(std::string& k) {
    // Kept until the next key, so the elements of an integer array are still reported under the
    // name of that array.
    key_ = k;
    return true;
  }
  bool end_object() { return leave(); }
  bool end_array() { return leave(); }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
    // The literal is looked at again in its context, as a field with the wrong type deserves that
    // message rather than one about size.
    if (e.id == numberOverflow) return tooLarge(token);
    std::string message = e.what();
    // Removes the library's bracketed exception name and number, which end in "] ", and keeps the
    // position and cause.
    if (const auto close = message.find("] "); close != std::string::npos) message.erase(0, close + 2);
    if (message.size() > 160) message = message.substr(0, 160) + "…";
    return fail("", "not a valid JSON document (" + message + ")");
  }

  const std::string& error() const { return error_; }
  std::optional<int64_t> version() const { return project_.version; }  // as written
  Project result();

 private:
  bool enter() {
    // The root object counts as level 1, so exactly maxDocumentDepth levels are accepted.
    if (++depth_ <= maxDocumentDepth) return true;
    return fail("", "the document is nested more than " + std::to_string(maxDocumentDepth) + " levels deep");
  }

  // Messages quote the document, so they are made printable here, once.
  bool fail(const std::string& path, const std::string& what) {
    // The first error stays, so a caller further out can call fail again without hiding the actual
    // cause.
    if (error_.empty()) error_ = printableText(path.empty() ? what : path + ": " + what);
    return false;
  }

  // A number beyond even a double's range is valid JSON that the parser
  // cannot go past; the value it stands for still decides the message.
  bool tooLarge(const std::string& literal) {
    const Value number = isIntegerLiteral(literal) ? Value(HugeInteger{literal}) : Value(NonInteger{});
    // A field that rejects this kind of value has set its own message. If the value would have
    // been accepted, the read still fails below, because the parser cannot continue.
    if (!value(number)) return false;
    return fail(keyPath(), clipped(literal) + " is too large a number to read");
  }

  bool value(const Value& v);
  bool rootValue(const Value& v);
  bool channelValue(const Value& v);
  bool patternValue(const Value& v);
  bool slotValue(const Value& v);
  bool noteValue(const Value& v);
  bool notesArray(const Value& v, std::vector<Note>& notes);
  // Channels and patterns share the notes context, so inPattern_ alone decides which list a
  // finished note joins.
  std::vector<Note>& notesBeingRead() { return inPattern_ ? pattern_.notes : channel_.notes; }
  bool integerValue(const Value& v);
  bool envelopeValue(const Value& v);
  bool integers(const Value& v, std::optional<std::vector<int64_t>>& into);
  bool element(const Value& v, Context inner);
  bool capture(const Value& v, Json& into);
  bool capturedValue(const Value& v);
  bool skipUnknown(const Value& v);
  bool leave();
  bool finishChannel();
  bool finishNote();

  template <class T>
  bool expect(const Value& v, std::optional<T>& field, const char* wanted);
  template <class T, class Parse>
  bool choice(const Value& v, std::optional<T>& field, Parse parse, const char* noun);
  bool push(Context c) {
    stack_.push_back(c);
    return true;
  }

  std::string path() const;
  std::string keyPath() const {
    const auto base = path();
    return base.empty() ? clipped(key_) : base + "." + clipped(key_);
  }

  std::vector<Context> stack_;
  std::string key_;
  std::string error_;
  int depth_ = 0;
  // Counts over the whole song, including notes of channels or patterns that are later dropped.
  size_t notesRead_ = 0;
  bool started_ = false;
  PartialProject project_;
  PartialChannel channel_;
  PartialPattern pattern_;
  PartialSlot slot_;
  bool inPattern_ = false;
  PartialNote note_;
  std::vector<int64_t>* integers_ = nullptr;  // the array being read in Context::integers
  std::vector<Json*> captured_;  // the open arrays and objects being read in Context::captured
};

// Builds a place such as channels[2].patterns[1].notes[7] from the stack. The index of an
// unfinished element is the number of finished ones before it, so elements must be stored only
// when they close, and errors about them raised before that.
std::string SongBuilder::path() const {
  std::string p;
  for (const auto c : stack_) {
    if (c == Context::channels) p = "channels[" + std::to_string(project_.channels.size()) + "]";
    if (c == Context::patterns) p += ".patterns[" + std::to_string(channel_.patterns->size()) + "]";
    if (c == Context::notes) p += ".notes[" + std::to_string(inPattern_ ? pattern_.notes.size() : channel_.notes.size()) + "]";
    if (c == Context::order) p = "order[" + std::to_string(project_.order.size()) + "]";
    if (c == Context::envelope) p += ".envelope";
  }
  return p;
}

bool SongBuilder::value(const Value& v) {
  // The first value must be the root object. Its context goes onto the empty stack, and the switch
  // below relies on there being one.
  if (!started_) {
    started_ = true;
    if (!std::holds_alternative<Object>(v)) return fail("", "the document is not a JSON object");
    return push(Context::root);
  }
  switch (stack_.back()) {
    case Context::root: return rootValue(v);
    case Context::channels: return element(v, Context::channel);
    case Context::channel: return channelValue(v);
    case Context::notes: return element(v, Context::note);
    case Context::note: return noteValue(v);
    case Context::patterns: return element(v, Context::pattern);
    case Context::pattern: return patternValue(v);
    case Context::order: return element(v, Context::slot);
    case Context::slot: return slotValue(v);
    case Context::integers: return integerValue(v);
    case Context::envelope: return envelopeValue(v);
    case Context::captured: return capturedValue(v);
    case Context::skip: break;
  }
  return skipUnknown(v);
}

// Keys this reader does not know are ignored; inside them only nesting matters.
bool SongBuilder::skipUnknown(const Value& v) {
  // A container still needs its context, as its closing event will pop one.
  if (std::holds_alternative<Object>(v) || std::holds_alternative<Array>(v)) return push(Context::skip);
  return true;
}

// Stores a value of the wanted type; null means "absent" and unknown nested
// values are skipped by the caller.
template <class T>
bool SongBuilder::expect(const Value& v, std::optional<T>& field, const char* wanted) {
  // Clears the field rather than leaving it, so with a repeated key a later null undoes the
  // earlier value.
  if (std::holds_alternative<std::monostate>(v)) {
    field.reset();
    return true;
  }
  if (const T* typed = std::get_if<T>(&v)) {
    field = *typed;
    return true;
  }
  if constexpr (std::is_same_v<T, int64_t>) {
    // Only integer fields take an oversized integer. A tempo of twenty digits becomes the largest
    // int64_t here and is brought down to the tempo limit in result().
    if (const auto* huge = std::get_if<HugeInteger>(&v)) {
      field = huge->nearest();
      return true;
    }
  }
  return fail(keyPath(), std::string("expected ") + wanted + ", found " + article(v));
}

// Reads a value that must be one of a fixed set. The argument type that parse accepts decides
// whether numbers or strings are looked at, and a value outside the set is an error, not a
// default.
template <class T, class Parse>
bool SongBuilder::choice(const Value& v, std::optional<T>& field, Parse parse, const char* noun) {
  if (std::holds_alternative<std::monostate>(v)) {
    field.reset();
    return true;
  }
  if (const auto* raw = std::get_if<int64_t>(&v)) {
    if constexpr (std::is_invocable_v<Parse, int64_t>) {
      // Assigns and tests at once: an empty optional from parse means the value is not in the set.
      if ((field = parse(*raw))) return true;
      return fail(keyPath(), std::to_string(*raw) + " is not " + noun);
    }
  }
  if (const auto* huge = std::get_if<HugeInteger>(&v)) {
    // Not replaced by the nearest integer as elsewhere, because a choice has no range to be
    // limited to.
    if constexpr (std::is_invocable_v<Parse, int64_t>) return fail(keyPath(), clipped(huge->literal) + " is not " + noun);
  }
  if (const auto* raw = std::get_if<std::string_view>(&v)) {
    if constexpr (std::is_invocable_v<Parse, std::string_view>) {
      if ((field = parse(*raw))) return true;
      return fail(keyPath(), quoteText(*raw) + " is not " + noun);
    }
  }
  constexpr bool byNumber = std::is_invocable_v<Parse, int64_t>;
  return fail(keyPath(), std::string("expected ") + (byNumber ? "an integer" : "a string") + ", found " + article(v));
}

bool SongBuilder::rootValue(const Value& v) {
  if (key_ == "version") return expect(v, project_.version, "an integer");
  if (key_ == "tempo") return expect(v, project_.tempo, "an integer");
  if (key_ == "bars") return expect(v, project_.bars, "an integer");
  if (key_ == "grid") return choice(v, project_.grid, grid_division::fromRaw, "a grid division");
  if (key_ == "loop") return expect(v, project_.loop, "true or false");
  if (key_ == "loopStart") return expect(v, project_.loopStart, "an integer");
  if (key_ == "order") {
    project_.order.clear();
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (std::holds_alternative<Array>(v)) return push(Context::order);
    return fail(keyPath(), "expected an array, found " + article(v));
  }
  if (key_ == "channels") {
    project_.channels.clear();  // a repeated key: the last one wins
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (std::holds_alternative<Array>(v)) return push(Context::channels);
    return fail(keyPath(), "expected an array, found " + article(v));
  }
  return skipUnknown(v);
}

bool SongBuilder::channelValue(const Value& v) {
  if (key_ == "kind") {
    // An explicit null gets the message of an absent kind, as a channel cannot be placed without
    // one.
    if (std::holds_alternative<std::monostate>(v)) return fail(path(), "\"kind\" is missing");
    return choice(v, channel_.kind, channel_kind::fromRaw, "a channel kind");
  }
  if (key_ == "volume") return expect(v, channel_.volume, "an integer");
  if (key_ == "muted") return expect(v, channel_.muted, "true or false");
  if (key_ == "duty") return choice(v, channel_.duty, duty::fromRaw, "a duty");
  if (key_ == "wave") return choice(v, channel_.wave, wave_preset::fromRaw, "a wave preset");
  if (key_ == "waveTable") return integers(v, channel_.expression.waveTable);
  if (key_ == "envelope") {
    // Emptied first, so a second envelope in the same channel replaces the earlier one instead of
    // adding to it.
    channel_.expression.envelope.clear();
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (std::holds_alternative<Object>(v)) return push(Context::envelope);
    return fail(keyPath(), "expected an object, found " + article(v));
  }
  if (key_ == "notes") return notesArray(v, channel_.notes);
  if (key_ == "instruments") return capture(v, channel_.sounds.instruments);
  if (key_ == "drums") return capture(v, channel_.sounds.drums);
  if (key_ == "patterns") {
    channel_.patterns.reset();
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (!std::holds_alternative<Array>(v)) return fail(keyPath(), "expected an array, found " + article(v));
    // Makes an empty list before its elements arrive; path() and leave() reach through this
    // optional and need it to be set.
    channel_.patterns.emplace();
    return push(Context::patterns);
  }
  return skipUnknown(v);
}

bool SongBuilder::notesArray(const Value& v, std::vector<Note>& notes) {
  notes.clear();
  if (std::holds_alternative<std::monostate>(v)) return true;
  if (std::holds_alternative<Array>(v)) return push(Context::notes);
  return fail(keyPath(), "expected an array, found " + article(v));
}

bool SongBuilder::patternValue(const Value& v) {
  if (key_ == "name") {
    // Read as a view to share the type check, then copied into pattern_, because the parser's text
    // does not last beyond this event.
    std::optional<std::string_view> name;
    if (!expect(v, name, "a string")) return false;
    pattern_.name = name ? std::optional<std::string>(*name) : std::nullopt;
    return true;
  }
  if (key_ == "notes") return notesArray(v, pattern_.notes);
  return skipUnknown(v);
}

// An index beyond any range names no pattern, like a negative one.
bool SongBuilder::slotValue(const Value& v) {
  if (std::holds_alternative<std::monostate>(v) || std::holds_alternative<HugeInteger>(v)) {
    // An empty cell still takes its place, so that the cells after it stay with their channels.
    slot_.emplace_back();
    return true;
  }
  if (const auto* index = std::get_if<int64_t>(&v)) {
    slot_.emplace_back(*index);
    return true;
  }
  // Slots hold unnamed cells, so the place is written out by index: the third cell of the first
  // slot is order[0][2].
  return fail(path() + "[" + std::to_string(slot_.size()) + "]", "expected an integer or null, found " + article(v));
}

bool SongBuilder::noteValue(const Value& v) {
  if (key_ == "id") {
    std::optional<std::string_view> text;
    if (!expect(v, text, "a string")) return false;
    // Cleared before parsing, so null leaves no identity and finishNote supplies a random one.
    note_.id.reset();
    if (!text) return true;
    if ((note_.id = Uuid::parse(*text))) return true;
    return fail(keyPath(), quoteText(*text) + " is not a note identity");
  }
  // A null pointer means that the key is not one of the integer fields; arp and unknown keys are
  // tried next.
  if (auto* field = note_codec::integerField(note_.keys, key_)) return expect(v, *field, "an integer");
  if (key_ == note_codec::arpKey) return integers(v, note_.keys.arp);
  return skipUnknown(v);
}

// An array of integers read into `into`; null means absent.
bool SongBuilder::integers(const Value& v, std::optional<std::vector<int64_t>>& into) {
  into.reset();
  if (std::holds_alternative<std::monostate>(v)) return true;
  if (!std::holds_alternative<Array>(v)) return fail(keyPath(), "expected an array, found " + article(v));
  // Points into the record being filled. It stays valid while the array is open, since the
  // elements are plain integers and nothing else changes that record meanwhile.
  integers_ = &into.emplace();
  return push(Context::integers);
}

bool SongBuilder::integerValue(const Value& v) {
  std::optional<int64_t> number;
  // Null has to be caught here because expect takes it as "absent", and an array cannot have an
  // absent element.
  if (std::holds_alternative<std::monostate>(v) || !expect(v, number, "an integer")) {
    if (error_.empty()) fail(keyPath(), "expected an integer, found null");
    return false;
  }
  integers_->push_back(*number);
  return true;
}

bool SongBuilder::envelopeValue(const Value& v) {
  if (!expression_document::isEnvelopePart(key_)) return skipUnknown(v);
  double number = 0;
  // Integers and reals are both welcome, so 1 and 1.0 give the same part. Null is not, and falls
  // to the error below.
  if (const auto* integer = std::get_if<int64_t>(&v))
    number = static_cast<double>(*integer);
  else if (const auto* real = std::get_if<NonInteger>(&v))
    number = real->value;
  else if (const auto* huge = std::get_if<HugeInteger>(&v))
    number = static_cast<double>(huge->nearest());
  else
    return fail(keyPath(), "expected a number, found " + article(v));
  // Parts are kept in the order written, repeats included; nothing is judged until the channel
  // closes.
  channel_.expression.envelope.emplace_back(key_, number);
  return true;
}

// Turns one event's value into a JSON value; containers start empty and text is copied, so the
// result does not depend on the parser's buffer.
Json jsonOf(const auto& v) {
  using T = std::decay_t<decltype(v)>;
  if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
  else if constexpr (std::is_same_v<T, NonInteger>) return v.value;
  else if constexpr (std::is_same_v<T, Object>) return Json::object();
  else if constexpr (std::is_same_v<T, Array>) return Json::array();
  else if constexpr (std::is_same_v<T, HugeInteger>) return v.nearest();
  else return v;
}

// A small value the reader takes whole, to be checked once complete.
bool SongBuilder::capture(const Value& v, Json& into) {
  into = std::visit([](const auto& x) { return jsonOf(x); }, v);
  // A plain value, even of the wrong type, is complete at once and is stored without an error;
  // instruments_document::apply gets to see it when the channel closes.
  if (!into.is_structured()) return true;
  captured_ = {&into};
  return push(Context::captured);
}

bool SongBuilder::capturedValue(const Value& v) {
  Json& parent = *captured_.back();
  Json value = std::visit([](const auto& x) { return jsonOf(x); }, v);
  // A repeated key in an object overwrites its earlier value, while arrays grow at the end.
  Json& placed = parent.is_object() ? (parent[key_] = std::move(value)) : parent.emplace_back(std::move(value));
  if (!placed.is_structured()) return true;
  // The pointer stays good because nothing is added to the parent while this child is open;
  // leave() drops it when the child closes.
  captured_.push_back(&placed);
  return push(Context::captured);
}

bool SongBuilder::element(const Value& v, Context inner) {
  if (inner == Context::slot) {
    if (!std::holds_alternative<Array>(v)) return fail(path(), "expected an array, found " + article(v));
    slot_.clear();
    return push(inner);
  }
  if (!std::holds_alternative<Object>(v)) return fail(path(), "expected an object, found " + article(v));
  // Each element starts from a fresh record, so nothing carries over from the one before.
  if (inner == Context::channel) channel_ = PartialChannel{};
  if (inner == Context::note) note_ = PartialNote{};
  if (inner == Context::pattern) pattern_ = PartialPattern{}, inPattern_ = true;
  return push(inner);
}

bool SongBuilder::leave() {
  --depth_;
  // The context is popped last, because the finishing steps below build error paths from the stack
  // and need the element to be on it still.
  const Context finished = stack_.back();
  if (finished == Context::channel && !finishChannel()) return false;
  if (finished == Context::note && !finishNote()) return false;
  // inPattern_ is switched off here, so a "notes" key that follows "patterns" fills the channel's
  // own list again.
  if (finished == Context::pattern) channel_.patterns->push_back(std::move(pattern_)), inPattern_ = false;
  if (finished == Context::slot) project_.order.push_back(std::move(slot_));
  if (finished == Context::captured) captured_.pop_back();
  stack_.pop_back();
  return true;
}

bool SongBuilder::finishNote() {
  auto read = note_codec::noteOf(note_.keys);
  if (!read) return fail(path(), read.error());
  // Counted as notes arrive, so an oversized song stops the read early instead of filling memory
  // first.
  if (!Project::holdsNoteCount(++notesRead_))
    return fail(path(), "the song has more than " + std::to_string(Project::noteLimit) + " notes, the most a song holds");
  Note note = std::move(read).value();
  note.id = note_.id ? *note_.id : Uuid::random();
  notesBeingRead().push_back(note);
  return true;
}

// A channel of the first layout has its notes as its one pattern.
std::vector<PatternPtr> patternsOf(PartialChannel& partial) {
  std::vector<PatternPtr> patterns;
  // An empty patterns array counts as none. Where there is at least one pattern, the channel's own
  // notes are not used.
  if (!partial.patterns || partial.patterns->empty()) {
    patterns.push_back(std::make_shared<const Pattern>(Pattern{.name = "A", .notes = std::move(partial.notes)}));
    return patterns;
  }
  // Patterns beyond the limit are dropped, and order cells that named them become silent in
  // orderOf.
  const size_t count = std::min(partial.patterns->size(), Channel::maxPatterns);
  for (size_t i = 0; i < count; ++i) {
    auto& read = (*partial.patterns)[i];
    // A name holds at least one byte: an empty one is as good as none.
    std::string name = read.name && !read.name->empty() ? cutAtCharacter(std::move(*read.name), Pattern::maxNameLength)
                                                        : Pattern::defaultName(i);
    patterns.push_back(std::make_shared<const Pattern>(Pattern{.name = std::move(name), .notes = std::move(read.notes)}));
  }
  return patterns;
}

bool SongBuilder::finishChannel() {
  // The one key without a default: the kind decides which place the channel takes in the song.
  if (!channel_.kind) return fail(path(), "\"kind\" is missing");
  Channel channel;
  channel.kind = *channel_.kind;
  // An absent volume is 11, and one out of range is limited rather than refused, so -3 becomes 0.
  channel.volume = clamp(channel_.volume.value_or(11), 0, Channel::volumeMax);
  channel.muted = channel_.muted.value_or(false);
  channel.duty = channel_.duty.value_or(Duty::d50);
  channel.wave = channel_.wave.value_or(WavePreset::triangle);
  channel.patterns = patternsOf(channel_);
  // These checks need the finished channel with its kind and patterns, so they come last; either
  // one failing rejects the document.
  if (auto error = expression_document::apply(channel_.expression, channel)) return fail(path(), *error);
  if (auto error = instruments_document::apply(channel_.sounds, channel)) return fail(path(), *error);
  project_.channels.push_back(std::move(channel));
  return true;
}

// Selection and deletion find notes by identity, so it must be unique where
// they look: a note whose identity an earlier one already has gets a fresh
// one. The first layout keeps identities unique in the whole song, as it
// always has; patterns need it only within each.
void renewRepeatedIdentities(std::vector<Channel>& channels, bool perPattern) {
  std::unordered_set<Uuid> seen;
  for (auto& channel : channels)
    for (size_t i = 0; i < channel.patterns.size(); ++i) {
      // Per pattern, the same identity may return in the next one; otherwise the set goes on
      // across channels.
      if (perPattern) seen.clear();
      const auto& notes = channel.pattern(i).notes;
      seen.reserve(seen.size() + notes.size());
      // Inserting doubles as the test. The search stops at the first repeat, and a pattern without
      // one is left alone and never opened for editing.
      const auto repeated = std::find_if(notes.begin(), notes.end(), [&](const Note& n) { return !seen.insert(n.id).second; });
      if (repeated == notes.end()) continue;
      // Kept as an offset, since an iterator into the old list could not be used on the list that
      // is edited.
      const auto first = repeated - notes.begin();
      auto& renewed = channel.notesToEdit(i);  // `notes` may be gone from here on
      // Earlier notes are already in the set, so the walk starts at the repeat. With identities a,
      // b, a, c it starts at index 2, gives that note a new one, and keeps c.
      for (auto note = renewed.begin() + first; note != renewed.end(); ++note)
        while (!seen.insert(note->id).second) note->id = Uuid::random();
    }
}

// Indices that name no pattern are silence; slots past the limits are dropped.
std::vector<Slot> orderOf(const std::vector<PartialSlot>& read, const std::vector<Channel>& channels, size_t limit) {
  std::vector<Slot> order;
  for (size_t s = 0; s < read.size() && s < limit; ++s) {
    Slot slot;
    for (size_t c = 0; c < slot.cells.size(); ++c) {
      // A slot with fewer cells than channels is silent in the rest, and surplus cells are
      // ignored.
      const auto index = c < read[s].size() ? read[s][c] : std::nullopt;
      const auto count = static_cast<int64_t>(channels[c].patterns.size());
      // With two patterns in the channel, 0 and 1 are kept while 2 and -1 become silence.
      slot.cells[c] = index && *index >= 0 && *index < count ? index : std::nullopt;
    }
    order.push_back(slot);
  }
  // The order is never empty: one silent slot stands in, which keeps the loop start's upper bound
  // from falling below 0.
  if (order.empty()) order.push_back(Slot{});
  return order;
}

// The first channel of each kind wins; a missing kind gets its default.
std::vector<Channel> inFixedOrder(std::vector<Channel> decoded) {
  std::vector<Channel> channels;
  for (const auto kind : channel_kind::allCases) {
    // Each kind is searched for once, so moving the found channel out of the list does no harm;
    // further channels of that kind are left behind.
    const auto found = std::find_if(decoded.begin(), decoded.end(), [&](const Channel& c) { return c.kind == kind; });
    channels.push_back(found != decoded.end() ? std::move(*found) : Channel::defaultFor(kind));
  }
  return channels;
}

// Settles defaults and limits in an order that matters: the channels first, because the order is
// checked against their patterns, then the loop start against the order, and the version and
// identities once the layout is known.
Project SongBuilder::result() {
  Project project;
  project.tempo = clamp(project_.tempo.value_or(120), Project::tempoMin, Project::tempoMax);
  const auto bars = project_.bars.value_or(4);
  // A count that is not offered becomes 4, not the nearest one that is.
  project.bars = Project::isBarOption(bars) ? bars : 4;
  project.grid = project_.grid.value_or(GridDivision::sixteenth);
  project.loop = project_.loop.value_or(true);
  project.channels = inFixedOrder(std::move(project_.channels));
  project.clampNotes();
  project.order = orderOf(project_.order, project.channels, project.slotLimit());
  // Limited to the last slot, so in an order of three slots a start of 9 becomes 2.
  project.loopStart = clamp(project_.loopStart.value_or(0), 0, static_cast<int64_t>(project.order.size()) - 1);
  // What the first layout can hold reads as that layout, whichever version
  // was written, even one that names no version this program ever wrote.
  project.version = documentVersion(project);
  renewRepeatedIdentities(project.channels, !project.isSinglePattern());
  return project;
}

// The root's "version" alone, read past anything else: a newer document may
// differ anywhere, and its version is what the reader must report.
class VersionFinder {
 public:
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t v) { return found(static_cast<int64_t>(v)); }
  bool number_unsigned(Json::number_unsigned_t v) {
    return found(static_cast<int64_t>(std::min<uint64_t>(v, std::numeric_limits<int64_t>::max())));
  }
  bool number_float(Json::number_float_t, const std::string& text) {
    return !isIntegerLiteral(text) || found(HugeInteger{text}.nearest());
  }
  bool string(std::string&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return ++depth_, true; }
  bool start_array(std::size_t) { return ++depth_, true; }
  bool end_object() { return --depth_, true; }
  bool end_array() { return --depth_, true; }
  bool key(std::string& k) {
    // Depth 1 is the inside of the root, so a "version" key within a channel does not count.
    isVersion_ = depth_ == 1 && k == "version";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  std::optional<int64_t> version;

 private:
  bool found(int64_t v) {
    // The depth is tested again because the value may be a container: in "version": [7] the 7
    // arrives at depth 2 and is passed over.
    if (depth_ == 1 && isVersion_) version = v;
    return true;
  }
  int depth_ = 0;
  bool isVersion_ = false;
};

std::optional<int64_t> rootVersion(std::string_view bytes) {
  VersionFinder finder;
  // An exception just ends the search; a version met before the trouble is still returned.
  try {
    Json::sax_parse(bytes.begin(), bytes.end(), &finder);
  } catch (const std::exception&) {
  }
  return finder.version;
}

std::optional<Project> parse(std::string_view bytes, SongBuilder& builder, std::string& error) {
  try {
    // The song is assembled inside the try as well, so a failure there is also caught below.
    if (Json::sax_parse(bytes.begin(), bytes.end(), &builder)) return builder.result();
    error = builder.error().empty() ? "not a valid JSON document" : builder.error();
  } catch (const std::bad_alloc&) {
    throw;  // not a fault of the document
  } catch (const std::exception& e) {
    error = printableText(std::string("not a valid JSON document (") + e.what() + ")");
  }
  return std::nullopt;
}

// The JSON parser takes a NUL byte for the end of the text and would accept
// whatever follows; no JSON text holds one.
std::optional<std::string> nulByte(std::string_view bytes) {
  const auto* nul = static_cast<const char*>(std::memchr(bytes.data(), '\0', bytes.size()));
  if (!nul) return std::nullopt;
  const auto before = bytes.substr(0, static_cast<size_t>(nul - bytes.data()));
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const auto lineStart = before.rfind('\n');
  const auto column = before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
  return "not a valid JSON document (a NUL byte at line " + std::to_string(line) + ", column " +
         std::to_string(column) + ")";
}

std::string newerVersionMessage(int64_t version) {
  return "it was written by a newer version of Varkoon (document version " + std::to_string(version) +
         "); open it there, as this version would lose what it cannot read";
}

Result<Project> read(std::string_view bytes) {
  if (auto error = nulByte(bytes)) return Result<Project>::failure(std::move(*error));
  std::string error;
  SongBuilder fast;
  auto project = parse(withoutInsignificantSpace(bytes), fast, error);
  // Still there after the parse, since result() moves out the channels but leaves the version as
  // written.
  auto version = fast.version();
  if (!project) {
    // Read the original text again so that the parser's message points at
    // the right line and column.
    SongBuilder exact;
    project = parse(bytes, exact, error);
    // The builder stops at the first thing it cannot accept, perhaps before the version, so a
    // failed document is searched again for that key alone.
    version = project ? exact.version() : rootVersion(bytes);
  }
  // Comes before looking at the outcome: a newer document is refused when it was readable, and
  // when it was not, this message replaces the less helpful parse error.
  if (version && *version > Project::newestVersion) return Result<Project>::failure(newerVersionMessage(*version));
  if (project) return std::move(*project);
  return Result<Project>::failure(error);
}

}  // namespace

Result<Project> readDocument(std::string_view bytes) {
  // Running out of memory passes through parse() unchanged and ends here as an ordinary failure,
  // so it is not blamed on the document's contents.
  try {
    return read(bytes);
  } catch (const std::bad_alloc&) {
    return Result<Project>::failure("not enough memory to read the document");
  }
}

}  // namespace varkoon
