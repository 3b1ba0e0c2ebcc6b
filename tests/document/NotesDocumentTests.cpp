/*
 * Checks the text form in which copied notes travel. clipOf turns selected notes into a clip whose
 * starts count from the earliest one, encode writes the clip as JSON, and decode reads it back or
 * refuses it. The tests follow that path for positions, effects and instruments, pin the exact
 * text, and then feed decode damaged, foreign, deep and oversized input. Small flaws are accepted
 * for the paste to deal with; anything not recognisably a notes document must give a short error.
 */
#include "document/NotesDocument.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace varkoon {
namespace {

using notes_document::decode;
using notes_document::encode;

// Leaves out the identity, which decoding makes anew and which would make any comparison fail.
auto fields(const Note& n) { return std::tuple(n.pitch, n.start, n.length, n.velocity); }

// `extra` stands between other members, so it must be empty or end with a comma. It follows "grid"
// and "origin", so a case can repeat either key with a bad value, and decode has to notice the
// later one.
std::string document(const std::string& notes, const std::string& extra = "") {
  return R"({"format":"varkoon-notes","version":1,"kind":"wave","grid":2,"origin":8,)" + extra +
         R"("notes":[)" + notes + "]}";
}

TEST(NotesDocument, CopiedNotesComeBackRelativeToTheEarliestStart) {
  // The earliest start, 8, becomes the origin, so the starts 12 and 8 turn into 4 and 0. The notes
  // keep the order they were given in and are not sorted by start. The second sets no velocity and
  // comes back with 15.
  const std::vector<Note> copied{{.pitch = 60, .start = 12, .length = 4, .velocity = 9},
                                 {.pitch = 72, .start = 8, .length = 2}};
  const NotesClip clip = notes_document::clipOf(copied, ChannelKind::pulse2, GridDivision::quarter);
  const auto decoded = decode(encode(clip));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  const NotesClip& back = decoded.value();
  EXPECT_EQ(back.kind, ChannelKind::pulse2);
  EXPECT_EQ(back.grid, GridDivision::quarter);
  EXPECT_EQ(back.origin, 8);
  ASSERT_EQ(back.notes.size(), 2u);
  EXPECT_EQ(fields(back.notes[0]), std::tuple(60, 4, 4, 9));
  EXPECT_EQ(fields(back.notes[1]), std::tuple(72, 0, 2, 15));
  EXPECT_NE(back.notes[0].id, copied[0].id) << "identities are not carried";
}

// Other editors read this text, so it stays as it is, byte for byte.
TEST(NotesDocument, TheTextIsPrettyPrintedWithSortedKeys) {
  // With starts 4 and 8 the origin is 4, and the notes are written at 0 and 4. Effects that are
  // not set leave no key, while velocity is written even when it is the default 15. The text ends
  // at the brace, with no newline.
  Note sliding{.pitch = 60, .start = 4, .length = 4, .velocity = 9};
  sliding.slide = 67;
  sliding.vibrato = 2;
  sliding.arp = {4, 7};
  const Note plain{.pitch = 62, .start = 8, .length = 2};
  EXPECT_EQ(encode(notes_document::clipOf({sliding, plain}, ChannelKind::wave, GridDivision::eighth)),
            R"({
  "format": "varkoon-notes",
  "grid": 2,
  "kind": "wave",
  "notes": [
    {
      "arp": [
        4,
        7
      ],
      "length": 4,
      "pitch": 60,
      "slide": 67,
      "start": 0,
      "velocity": 9,
      "vibrato": 2
    },
    {
      "length": 2,
      "pitch": 62,
      "start": 4,
      "velocity": 15
    }
  ],
  "origin": 4,
  "version": 1
})");
  // An empty clip has no earliest start; its origin is 0 and "notes" is still written, as an empty
  // list.
  EXPECT_EQ(encode(notes_document::clipOf({}, ChannelKind::noise, GridDivision::sixteenth)), R"({
  "format": "varkoon-notes",
  "grid": 1,
  "kind": "noise",
  "notes": [],
  "origin": 0,
  "version": 1
})");
}

TEST(NotesDocument, TheInstrumentTravelsWithTheNotes) {
  // Index 3 needs no list of instruments in the clip: it is carried as a bare number.
  const Note echoed{.pitch = 60, .start = 0, .length = 4, .instrument = 3};
  const Note own{.pitch = 62, .start = 4, .length = 2};
  const std::string text = encode(notes_document::clipOf({echoed, own}, ChannelKind::pulse1, GridDivision::eighth));
  EXPECT_EQ(text.find("\"instrument\": 0"), std::string::npos) << "the channel's own sound is not written";
  const auto decoded = decode(text);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  ASSERT_EQ(decoded.value().notes.size(), 2u);
  EXPECT_EQ(decoded.value().notes[0].instrument, 3);
  EXPECT_EQ(decoded.value().notes[1].instrument, 0);
  // An instrument of the wrong type refuses the whole text, not just that note.
  EXPECT_FALSE(decode(document(R"({"pitch":60,"start":0,"length":1,"instrument":"echo"})")).ok());
}

TEST(NotesDocument, EffectsTravelWithTheNotes) {
  Note sliding{.pitch = 60, .start = 0, .length = 4};
  sliding.slide = 67;
  sliding.vibrato = 2;
  sliding.arp = {4, 7};
  const Note plain{.pitch = 62, .start = 4, .length = 2};
  const auto decoded = decode(encode(notes_document::clipOf({sliding, plain}, ChannelKind::pulse1, GridDivision::eighth)));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  const auto& notes = decoded.value().notes;
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(std::tuple(notes[0].slide, notes[0].vibrato, notes[0].arp), std::tuple(sliding.slide, 2, sliding.arp));
  EXPECT_EQ(std::tuple(notes[1].slide, notes[1].vibrato, notes[1].arp), std::tuple(plain.slide, 0, plain.arp));
  // An arpeggio is exactly two integers. One, none, a bare number or a string among them fails the
  // whole decode.
  for (const char* arp : {R"("arp":[4])", R"("arp":[])", R"("arp":4)", R"("arp":[4,"x"])"})
    EXPECT_FALSE(decode(document(R"({"pitch":60,"start":0,"length":1,)" + std::string(arp) + "}")).ok()) << arp;
}

TEST(NotesDocument, ToleratesWhatThePasteCanRepair) {
  // Pitch 200 is passed on as it is, length 0 is raised to 1, and a null velocity reads as the
  // default 15. Unknown keys are skipped at both levels, whatever they hold.
  const auto decoded = decode(document(R"({"pitch":200,"start":3,"length":0,"extra":{"a":[1]}},
                                          {"pitch":1,"start":0,"length":5,"velocity":null})",
                                       R"("comment":[{"x":1}],)"));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  ASSERT_EQ(decoded.value().notes.size(), 2u);
  EXPECT_EQ(fields(decoded.value().notes[0]), std::tuple(200, 3, 1, 15));
  EXPECT_EQ(fields(decoded.value().notes[1]), std::tuple(1, 0, 5, 15));
  EXPECT_EQ(decoded.value().origin, 8);
}

TEST(NotesDocument, RefusesTextThatIsNotANotesDocument) {
  // The first text is nothing but nesting. The second hides 70 levels under an unknown key, so the
  // depth limit must also hold for values that are skipped.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  const std::string deepInside = document("", std::string(R"("x":)").append(70, '[').append(70, ']').append(","));
  // Each text is wrong in one way where possible, so that a single check has to catch it. The
  // oversized one is a valid document followed by spaces, which JSON allows, and only its length
  // can refuse it.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"plain words", "four bars of kick"},
      {"empty", ""},
      {"an array", "[]"},
      {"a song document", R"({"bars":4,"channels":[{"kind":"pulse1","notes":[]}]})"},
      {"another format", R"({"format":"other","kind":"wave","notes":[]})"},
      {"no format", R"({"kind":"wave","notes":[]})"},
      {"no kind", R"({"format":"varkoon-notes","notes":[]})"},
      {"unknown kind", R"({"format":"varkoon-notes","kind":"flute","notes":[]})"},
      {"no notes", R"({"format":"varkoon-notes","kind":"wave"})"},
      {"notes not an array", R"({"format":"varkoon-notes","kind":"wave","notes":{}})"},
      {"bad grid", document("", R"("grid":3,)")},
      {"negative origin", document("", R"("origin":-1,)")},
      {"a note missing its pitch", document(R"({"start":0,"length":1})")},
      {"a fractional start", document(R"({"pitch":60,"start":0.5,"length":1})")},
      {"a negative start", document(R"({"pitch":60,"start":-4,"length":1})")},
      {"a pitch as text", document(R"({"pitch":"C4","start":0,"length":1})")},
      {"a note that is a number", document("7")},
      {"cut short", document(R"({"pitch":60,"start":0,"length":1})").substr(0, 60)},
      {"nested too deep", deep},
      {"nested too deep inside", deepInside},
      {"too large", document("") + std::string(notes_document::maxBytes, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decode(c.text);
    ASSERT_FALSE(decoded.ok());
    EXPECT_FALSE(decoded.error().empty());
    EXPECT_LT(decoded.error().size(), 100u) << "the input is never quoted whole";
  }
}

TEST(NotesDocument, KeepsTheFirstNotesUpToTheCap) {
  // Each start equals the note's index, so a last start of maxNotes - 1 shows that the first notes
  // were kept and the ten surplus ones dropped. Too many notes is no error here, unlike in a song
  // document.
  std::string notes;
  for (size_t i = 0; i < notes_document::maxNotes + 10; ++i)
    notes += (i ? "," : "") + std::string(R"({"pitch":60,"length":1,"start":)") + std::to_string(i) + "}";
  const auto decoded = decode(document(notes));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  ASSERT_EQ(decoded.value().notes.size(), notes_document::maxNotes);
  EXPECT_EQ(decoded.value().notes.back().start, static_cast<int64_t>(notes_document::maxNotes) - 1);
}

}  // namespace
}  // namespace varkoon
