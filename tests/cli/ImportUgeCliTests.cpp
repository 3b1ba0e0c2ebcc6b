// import-uge as a user runs it: the song it writes from a Game Boy song, what
// it says, and what it leaves alone when it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/support/CliFolder.hpp"
#include "document/ProjectStore.hpp"
#include "files/FileRead.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::Outcome;

// Runs import-uge on files that export-uge has just written, and on a broken, a missing and a
// misused one. The round trips write a song as JSON, export it, import the result under another
// name and compare the two songs note by note, so they depend on both commands. The refusals check
// exit status and message, and that an existing output file keeps its content.
class ImportUgeCli : public testkit::CliFolder {};

TEST_F(ImportUgeCli, ItsOwnGameBoyExportComesBack) {
  const std::string song = write("song.varkoon", R"({"tempo":125,"bars":4,"version":2,"loopStart":1,
    "order":[[0,0,0,0],[1,0,0,0]],"channels":[
    {"kind":"pulse1","patterns":[{"name":"A","notes":[{"pitch":60,"start":0,"length":4,"arp":[4,7]}]},
                                 {"name":"B","notes":[{"pitch":64,"start":8,"length":8,"slide":67}]}]},
    {"kind":"noise","patterns":[{"name":"A","notes":[{"pitch":1,"start":4,"length":1}]}]}]})");
  const Outcome exported = run({"export-uge", song, path("song.uge")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const Outcome r = run({"import-uge", path("song.uge"), path("back.varkoon")});
  ASSERT_EQ(r.status, 0) << r.err;
  // A successful import still prints something to the error stream, so success is read from the
  // status and not from silence there.
  EXPECT_FALSE(r.err.empty());
  const Project before = read("song.varkoon"), after = read("back.varkoon");
  EXPECT_EQ(after.tempo, 125);
  EXPECT_EQ(after.loopStart, 1);
  for (size_t c = 0; c < 4; ++c) {
    const auto was = before.songNotes(c), is = after.songNotes(c);
    ASSERT_EQ(is.size(), was.size()) << c;
    // Notes are compared by their place in the whole song, which also covers the order of the
    // patterns. Velocity is not part of the comparison.
    for (size_t i = 0; i < was.size(); ++i)
      EXPECT_EQ(std::tie(is[i].pitch, is[i].start, is[i].length, is[i].slide, is[i].arp),
                std::tie(was[i].pitch, was[i].start, was[i].length, was[i].slide, was[i].arp));
  }
}

// A drum set of its own goes out as noise instruments and comes back as the
// same rows, each note on its drum.
TEST_F(ImportUgeCli, ACustomDrumSetComesBack) {
  // The first note plays row 1 and the next row 0, so an import that numbered the drums in order
  // of use would swap them and fail. The two rows also differ in width, 15 and 7, which shows
  // whether each kept its own.
  const std::string song = write("drums.varkoon", R"({"tempo":120,"bars":1,"version":2,"channels":[
    {"kind":"noise","drums":[
      {"name":"BOOM","width":15,"clock":900,"clockEnd":900,"glide":0.01,"level":1,"decay":0.5},
      {"name":"TSS","width":7,"clock":20000,"clockEnd":20000,"glide":0.01,"level":1,"decay":0.1,"length":0.05}],
     "patterns":[{"name":"A","notes":[{"pitch":1,"start":0,"length":1},{"pitch":0,"start":4,"length":1},
                                      {"pitch":1,"start":8,"length":1}]}]}]})");
  ASSERT_EQ(run({"export-uge", song, path("drums.uge")}).status, 0);
  const Outcome r = run({"import-uge", path("drums.uge"), path("back.varkoon")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Project before = read("drums.varkoon"), after = read("back.varkoon");
  const auto& drums = after.channels[3].drums;
  ASSERT_EQ(drums.size(), 2u);
  // Only name and width are held to the original; clock, level and decay are not compared.
  for (size_t row = 0; row < 2; ++row)
    EXPECT_EQ(std::tie(drums[row].name, drums[row].shortWidth),
              std::tie(before.channels[3].drums[row].name, before.channels[3].drums[row].shortWidth));
  const auto was = before.songNotes(3), is = after.songNotes(3);
  ASSERT_EQ(is.size(), was.size());
  for (size_t i = 0; i < was.size(); ++i)
    EXPECT_EQ(std::tie(is[i].pitch, is[i].start), std::tie(was[i].pitch, was[i].start));
}

TEST_F(ImportUgeCli, RefusesWithAMessageAndWritesNothing) {
  const std::string kept = write("kept.varkoon", "old");
  // The length 4 is given because the literal contains zero bytes and would otherwise stop at the
  // first. With the 100 zeros the file is 104 bytes long, too short for a song.
  const std::string cut = write("cut.uge", std::string("\x06\0\0\0", 4).append(100, '\0'));
  // In the third case the input is cut short as well as being its own output, and the message must
  // still be the one about the same file. A missing argument ends with status 2 and the usage
  // line.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {{{"import-uge", cut, kept}, 1, "cut.uge: The file ends early"},
               {{"import-uge", path("missing.uge"), kept}, 1, "missing.uge"},
               {{"import-uge", cut, cut}, 1, "it is the Game Boy song itself"},
               {{"import-uge", cut}, 2, "Usage: varkoon-cli import-uge"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The old content is not a song at all, so any write to the output, even of an empty song,
    // would show.
    EXPECT_EQ(readWholeFile(kept).value(), "old");
  }
}

}  // namespace
}  // namespace varkoon
