// import-midi as a user runs it: the song it writes, what it says, and what
// it leaves alone when it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/support/CliFolder.hpp"
#include "import/MidiBytes.hpp"
#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/documents/MidiImport.hpp"

namespace varkoon {
namespace {

using namespace midi_bytes;
using testkit::Outcome;

// Runs import-midi on MIDI files built in memory and judges it by exit status, printed text and
// the song it leaves. A test stores its input with write(), whose result goes onto the command
// line, and names the output with path(). Status 0 is asserted before the song is read back, as a
// refused run leaves no new song to look at. Notes are then checked by channel, 0 to 3 for pulse1,
// pulse2, wave and noise. Further tests hold the printed counts against the import window's
// preview, send a song out and back, and check that refusals leave files untouched.
class ImportMidiCli : public testkit::CliFolder {};

// A melody, a bass line and a drum part on MIDI channel 10; 4 ticks a sixteenth.
const std::string twoTracks = file(1, 16, {{tempo(0, 96)},
                                           {name("Tune"), on(0, 0, 72), off(16, 0, 72), on(0, 0, 76), off(16, 0, 76)},
                                           {name("Bass"), on(0, 1, 40), off(64, 1, 40)},
                                           {name("Kit"), on(0, 9, 36), off(4, 9, 36), on(12, 9, 38), off(4, 9, 38)}});

// In twoTracks the first argument of on and off is the ticks since the event before, and channels
// count from 0, so 9 is MIDI channel 10. The track holding only the tempo is Track 1, which makes
// the bass Track 3. The first guess gives the tune to pulse1, the bass to wave and the kit to
// noise, and pulse2 stays empty.
TEST_F(ImportMidiCli, WritesASongOfTheFirstGuessAndSaysWhatItDid) {
  const Outcome r = run({"import-midi", write("in.mid", twoTracks), path("out.varkoon")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Project song = read("out.varkoon");
  EXPECT_EQ(song.tempo, 96);
  EXPECT_EQ(song.songNotes(0).size(), 2u);
  EXPECT_TRUE(song.songNotes(1).empty());
  ASSERT_EQ(song.songNotes(2).size(), 1u);
  EXPECT_EQ(song.songNotes(2)[0].pitch, 40);
  EXPECT_EQ(song.songNotes(3).size(), 2u);
  EXPECT_NE(r.out.find("wave: Track 3 \"Bass\", 1 notes"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("noise: MIDI channel 10"), std::string::npos) << r.out;
}

TEST_F(ImportMidiCli, ReadsTheExportsEffectsBackAndSaysSo) {
  const Outcome r = run({"import-midi", write("in.mid", effectsFile()), path("out.varkoon")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The printed line speaks of 32 notes in the file, yet the song holds 3: the quick runs of notes
  // that spell out an effect are joined into one note carrying that effect.
  const auto notes = read("out.varkoon").songNotes(0);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].arp, (std::array<int64_t, 2>{4, 7}));
  EXPECT_EQ(notes[1].vibrato, 2);
  EXPECT_EQ(notes[2].slide, 65);
  EXPECT_NE(r.out.find("pulse1: Track 2 \"Lead\", 32 notes (C4–C5), 1 arpeggio, 1 slide and 1 vibrato read back\n"), std::string::npos) << r.out;
}

TEST_F(ImportMidiCli, SaysHowThePatternsMeetTheFilesBars) {
  // The last argument of meter is a power of two, so 3, 2 means 3/4. Its bar is 12 sixteenths,
  // while patterns of 1, 2, 4, 8 or 16 bars of 4/4 are 16 to 256 sixteenths long, none of them a
  // multiple of 12.
  const Outcome threeFour = run({"import-midi", write("waltz.mid", effectsFile({tempo(0, 120), meter(0, 3, 2)})), path("waltz.varkoon")});
  ASSERT_EQ(threeFour.status, 0) << threeFour.err;
  EXPECT_EQ(read("waltz.varkoon").bars, 4);
  EXPECT_NE(threeFour.out.find("1 slots, 2 patterns\nno pattern length holds whole bars of the file's 3/4 (12 sixteenths): "
                               "patterns of 4 bars of 4/4, across its bar lines\n"),
            std::string::npos)
      << threeFour.out;
  // Bars of 16/2 fill patterns of 8 bars at first, and not the length asked for.
  const std::string wide = write("wide.mid", effectsFile({tempo(0, 120), meter(0, 16, 1)}));
  // A bar of 16/2 lasts 128 sixteenths, which is 8 bars of 16. With no length asked for, the
  // import picks 8 so that pattern and bar lines agree; asking for 2 wins over that guess, and the
  // output then names the lengths that would have fitted.
  const Outcome first = run({"import-midi", wide, path("wide.varkoon")});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(read("wide.varkoon").bars, 8);
  EXPECT_NE(first.out.find("each pattern holds 1 of the file's bars of 16/2\n"), std::string::npos) << first.out;
  const Outcome asked = run({"import-midi", wide, path("asked.varkoon"), "--pattern-bars", "2"});
  ASSERT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(read("asked.varkoon").bars, 2);
  EXPECT_NE(asked.out.find("patterns of 2 bars cut across the file's bars of 16/2; 8 or 16 bars would hold whole ones\n"), std::string::npos)
      << asked.out;
}

// The window's "2 notes left out …" is the command line's "2 left out …",
// and its "; " a new line.
std::string asPrinted(const std::string& phrase) {
  std::string printed;
  // Only the first space counts, so the word is dropped just after the leading number: "2 notes
  // left out" has its space at 1 and becomes "2 " plus the text from index 8, "2 left out". A
  // phrase without a space, an empty one included, passes through as it is.
  const size_t space = phrase.find(' ');
  for (const std::string word : {" notes ", " note "})
    if (printed.empty() && space != std::string::npos && phrase.compare(space, word.size(), word) == 0)
      printed = phrase.substr(0, space + 1) + phrase.substr(space + word.size());
  if (printed.empty()) printed = phrase;
  std::string lines;
  for (size_t i = 0; i < printed.size(); ++i) {
    // A match writes one newline for two characters, and adding the bool to i skips the space, so
    // "a; b" becomes "a", a newline and "b". Near the end compare looks at what is left, so a last
    // lone ";" is copied.
    const bool next = printed.compare(i, 2, "; ") == 0;
    lines.push_back(next ? '\n' : printed[i]);
    i += next;
  }
  return lines;
}

TEST_F(ImportMidiCli, CountsWhatTheImportWindowCounts) {
  // In 3/4: a lead with effects; a bass of a chord, a note above the range,
  // one in bar 4 and one past the longest song of 1-bar patterns.
  const std::string midi = file(1, 480, {{tempo(0, 120), meter(0, 3, 2)}, effectsLead(),
                                         {name("Bass"), on(0, 2, 40), on(0, 2, 43), off(480, 2, 40), off(0, 2, 43), on(0, 2, 100),
                                          off(480, 2, 100), on(4800, 2, 45), off(480, 2, 45), on(300 * 1920, 2, 45), off(480, 2, 45)}});
  const Outcome r = run({"import-midi", write("in.mid", midi), path("out.varkoon"), "--pattern-bars", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The same bytes are planned here without the command line. The pattern length has to be set to
  // match --pattern-bars 1, or the two sides would count different imports.
  const auto plan = midi_import::ImportPlan::of(midi_file::parse(midi).value());
  auto settings = plan.firstSettings();
  settings.patternBars = 1;
  const ImportPreview shown = MidiImport::preview(plan, settings);
  // An empty phrase is found in any line, so the loop below proves nothing for a count that is
  // empty. This check and the one on channel 2 after the loop make sure that real phrases were
  // compared.
  EXPECT_FALSE(shown.channels[0].effects.empty());
  for (const ChannelKind k : channel_kind::allCases) {
    SCOPED_TRACE(channel_kind::rawValue(k));
    const auto& c = shown.channels[static_cast<size_t>(k)];
    // The search is cut down to this channel's own line, so that a phrase printed for another
    // channel cannot satisfy it.
    const size_t from = r.out.find(std::string(channel_kind::rawValue(k)) + ": ");
    ASSERT_NE(from, std::string::npos) << r.out;
    const std::string line = r.out.substr(from, r.out.find('\n', from) - from);
    for (const std::string& phrase : {c.folded, c.overlapped, c.effects, c.leftOut})
      EXPECT_NE(line.find(asPrinted(phrase)), std::string::npos) << line << " lacks " << phrase;
  }
  EXPECT_FALSE(shown.channels[2].folded.empty() || shown.channels[2].overlapped.empty() || shown.channels[2].leftOut.empty());
  EXPECT_NE(r.out.find(asPrinted(shown.layout) + "\n"), std::string::npos) << r.out << " lacks " << shown.layout;
}

TEST_F(ImportMidiCli, ASongThatWouldHoldTooManyNotesEndsEarlierAndReadsBack) {
  // The 1024 bars make 64 slots of 16 bars. Ending after slot 42 drops 22 slots, and pulse1's 5632
  // lost notes are 256 for each. At that rate three channels use 768 a slot: 42 slots hold 32256
  // notes, and a 43rd would make 33024, over the 32768 allowed.
  const Outcome r = run({"import-midi", write("busy.mid", busyBars(1024, 3)), path("out.varkoon"), "--pattern-bars", "16",
                         "--priority", "newest"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The file goes through the store's own decoder, so a song written over the limits would show up
  // here as an error with its reason.
  const auto song = project_store::decode(readWholeFile(path("out.varkoon")).value());
  ASSERT_TRUE(song) << song.error();
  EXPECT_EQ(song.value().order.size(), 42u);
  EXPECT_NE(r.out.find("pulse1: Track 1, 8193 notes (C3–B5), 5632 left out after the song's end"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the song ends after slot 42: a song holds at most 32768 notes"), std::string::npos) << r.out;

  // Four such channels hold more notes than the reader takes: the last ones to start are not read.
  const Outcome four = run({"import-midi", write("busier.mid", busyBars(1024, 4)), path("four.varkoon"), "--priority", "newest"});
  ASSERT_EQ(four.status, 0) << four.err;
  EXPECT_TRUE(project_store::decode(readWholeFile(path("four.varkoon")).value()));
  EXPECT_NE(four.out.find("4 of the file's notes not read: a song holds at most 32768 notes and 1024 bars"), std::string::npos) << four.out;
}

TEST_F(ImportMidiCli, MapsChannelsAsTold) {
  // A source can be given by track name, as ch and a MIDI channel counted from 1, or as none. The
  // bass goes to pulse2 here, against the first guess, and wave is left empty.
  const Outcome r = run({"import-midi", write("in.mid", twoTracks), path("out.varkoon"), "--map", "pulse2=Bass,wave=none,pulse1=ch1",
                         "--pattern-bars", "1", "--priority", "lowest"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Project song = read("out.varkoon");
  EXPECT_EQ(song.songNotes(0).size(), 2u);
  EXPECT_EQ(song.songNotes(1).size(), 1u);
  EXPECT_TRUE(song.songNotes(2).empty());
}

TEST_F(ImportMidiCli, ShiftsOctavesAsToldAndOthersByFit) {
  // A bass wholly below C2 moves up as a whole unless told otherwise.
  const std::string low = write("low.mid", file(1, 4, {{name("Bass"), on(0, 0, 28), off(4, 0, 28), on(0, 0, 35), off(4, 0, 35)}}));
  const Outcome guessed = run({"import-midi", low, path("guessed.varkoon")});
  ASSERT_EQ(guessed.status, 0) << guessed.err;
  // The whole line moves up one octave, 28 to 40 and 35 to 47, which keeps its shape. No note
  // needs folding by itself, so the output must not mention it.
  EXPECT_EQ(read("guessed.varkoon").songNotes(2)[0].pitch, 40);
  EXPECT_EQ(guessed.out.find("folded"), std::string::npos) << guessed.out;

  // Pulse1 goes up from 72 to 84. Wave goes down from 40 to 28, below its lowest note, and is
  // folded back up to 40, so the pitch looks unchanged and only the printed count tells of it.
  const Outcome told = run({"import-midi", write("in.mid", twoTracks), path("out.varkoon"), "--octave", "wave=-1,pulse1=1"});
  ASSERT_EQ(told.status, 0) << told.err;
  const Project song = read("out.varkoon");
  EXPECT_EQ(song.songNotes(0)[0].pitch, 84);
  EXPECT_EQ(song.songNotes(2)[0].pitch, 40);
  EXPECT_NE(told.out.find("wave: Track 3 \"Bass\", 1 notes (E2–E2), 1 folded into range"), std::string::npos) << told.out;
}

TEST_F(ImportMidiCli, PlaysChordsByEachChannelsPriorityAndCountsWhatItLeftOut) {
  // Two chords of three on one track, mapped to a melody and a bass channel.
  const std::string chords = write("chords.mid", file(1, 4, {{on(0, 0, 60), on(0, 0, 64), on(0, 0, 67), off(4, 0, 60), off(0, 0, 64),
                                                              off(0, 0, 67), on(0, 0, 62), on(0, 0, 65), off(4, 0, 62), off(0, 0, 65)}}));
  // With no option the melody channel plays the top of a chord, 67, and the bass channel the
  // bottom, 60. A priority with a channel name changes that channel, and a bare one applies to
  // both. The file has 5 notes in two chords; one is played from each, so 3 are left out whichever
  // rule picks.
  const struct {
    std::vector<std::string> options;
    int64_t pulse1, wave;
  } cases[] = {
      {{}, 67, 60},
      {{"--priority", "pulse1=bottom,wave=top"}, 60, 67},
      {{"--priority", "lowest"}, 60, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pulse1);
    std::vector<std::string> args{"import-midi", chords, path("out.varkoon"), "--map", "pulse1=1,wave=1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Project song = read("out.varkoon");
    EXPECT_EQ(song.songNotes(0)[0].pitch, c.pulse1);
    EXPECT_EQ(song.songNotes(2)[0].pitch, c.wave);
    EXPECT_NE(r.out.find("pulse1: Track 1, 5 notes (C4–G4), 3 left out where notes overlap"), std::string::npos) << r.out;
  }
}

TEST_F(ImportMidiCli, ItsOwnMidiExportComesBack) {
  // Two slots of two bars, the second reusing pulse 1's pattern, looping from
  // it; the last step of the arpeggio ending the song starts 4 ticks before its end.
  const std::string song = write("song.varkoon", R"({"tempo":171,"bars":2,"version":2,"loopStart":1,
    "order":[[0,0,0,0],[0,null,0,0]],"channels":[
    {"kind":"pulse1","patterns":[{"name":"A","notes":[{"pitch":60,"start":0,"length":4,"velocity":7},{"pitch":64,"start":20,"length":12,"arp":[3,7]}]}]},
    {"kind":"pulse2","patterns":[{"name":"A","notes":[{"pitch":67,"start":8,"length":2},{"pitch":60,"start":12,"length":4,"arp":[4,7]},
      {"pitch":62,"start":16,"length":4,"slide":50,"vibrato":3},{"pitch":70,"start":28,"length":4,"arp":[0,12],"vibrato":1}]}]},
    {"kind":"noise","patterns":[{"name":"A","notes":[{"pitch":2,"start":3,"length":1,"velocity":3}]}]}]})");
  ASSERT_EQ(run({"export-midi", song, path("song.mid")}).status, 0);
  // The length is given so that the patterns are cut where the original's were; otherwise the
  // order could not be compared slot by slot.
  ASSERT_EQ(run({"import-midi", path("song.mid"), path("back.varkoon"), "--pattern-bars", "2"}).status, 0);
  const Project before = read("song.varkoon"), after = read("back.varkoon");
  // MIDI stores a tempo as whole microseconds a quarter, and 60000000 / 171 is not whole, so the
  // value has to be rounded back on reading.
  EXPECT_EQ(after.tempo, before.tempo);
  EXPECT_EQ(after.bars, before.bars);
  EXPECT_EQ(after.order, before.order);
  EXPECT_EQ(after.loopStart, 1);
  for (size_t c = 0; c < 4; ++c) {
    const auto was = before.songNotes(c), is = after.songNotes(c);
    ASSERT_EQ(is.size(), was.size());
    for (size_t i = 0; i < was.size(); ++i) {
      const Note &a = is[i], &b = was[i];
      EXPECT_EQ(std::tie(a.pitch, a.start, a.length, a.velocity), std::tie(b.pitch, b.start, b.length, b.velocity));
      EXPECT_EQ(std::tie(a.slide, a.vibrato, a.arp), std::tie(b.slide, b.vibrato, b.arp));
    }
  }
}

TEST_F(ImportMidiCli, BadOptionsExitTwoAndBadFilesOneLeavingTheOutputAlone) {
  const std::string in = write("in.mid", twoTracks);
  const std::string kept = write("kept.varkoon", R"({"tempo":99})");
  // Status 2 stands for a bad command line and 1 for a file that cannot be used. The cut header is
  // given its length of 10 because it contains zero bytes; it announces 6 bytes of data and has 2.
  // In far.mid a bar is 16 ticks, so tick 16384 is the start of bar 1025. The zeros after
  // twoTracks carry huge.mid past maxReadSize.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"import-midi", in}, 2, "one MIDI file"},
      {{"import-midi", in, kept, "--pattern-bars", "3"}, 2, "--pattern-bars must be"},
      {{"import-midi", in, kept, "--priority", "loudest"}, 2, "--priority must be"},
      {{"import-midi", in, kept, "--priority", "wave=loudest"}, 2, "--priority must be"},
      {{"import-midi", in, kept, "--priority", "bass=top"}, 2, "--priority takes CHANNEL=P"},
      {{"import-midi", in, kept, "--map", "bass=2"}, 2, "--map takes"},
      {{"import-midi", in, kept, "--map", "pulse1=9"}, 2, "no source '9'"},
      {{"import-midi", in, kept, "--octave", "wave"}, 2, "--octave takes CHANNEL=N"},
      {{"import-midi", in, kept, "--octave", "wave=5"}, 2, "not 'wave=5'"},
      {{"import-midi", in, kept, "--octave", "noise=1"}, 2, "not 'noise=1'"},
      {{"import-midi", in, kept, "--loud", "yes"}, 2, "unknown option --loud"},
      {{"import-midi", write("bad.mid", std::string("MThd\0\0\0\x06\0\x01", 10)), kept}, 1, "truncated"},
      {{"import-midi", write("doc.mid", R"({"tempo":99})"), kept}, 1, "not a MIDI file"},
      {{"import-midi", path("missing.mid"), kept}, 1, "missing.mid"},
      {{"import-midi", write("far.mid", file(1, 4, {{on(16384, 0, 60), off(4, 0, 60)}})), kept}, 1,
       "far.mid: the file's notes all start after bar 1024, past the longest song"},
      {{"import-midi", write("huge.mid", twoTracks + std::string(maxReadSize, '\0')), kept}, 1,
       "huge.mid: MIDI files over 16 MB are not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Checked after each run, so a case that wrote to the output before failing is caught under
    // its own trace.
    EXPECT_EQ(readWholeFile(kept).value(), R"({"tempo":99})");
  }
}

TEST_F(ImportMidiCli, RefusesToWriteOverItsOwnInput) {
  const std::string in = write("in.mid", twoTracks);
  std::filesystem::create_symlink(in, dir_ / "link.varkoon");
  std::filesystem::create_hard_link(in, dir_ / "hard.varkoon");
  // The same file is reached by its own path, by a path with a "." in it, by a symbolic link and
  // by a hard link. Comparing the paths as text would catch only the first, and following links
  // would still miss the hard link, which has a name of its own.
  for (const auto& out : {in, (dir_ / "." / "in.mid").string(), path("link.varkoon"), path("hard.varkoon")}) {
    SCOPED_TRACE(out);
    const Outcome r = run({"import-midi", in, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot import into " + out + ": it is the MIDI file itself.\n");
    EXPECT_EQ(readWholeFile(in).value(), twoTracks);
  }
}

}  // namespace
}  // namespace varkoon
