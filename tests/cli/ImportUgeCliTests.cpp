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
  EXPECT_FALSE(r.err.empty());
  const Project before = read("song.varkoon"), after = read("back.varkoon");
  EXPECT_EQ(after.tempo, 125);
  EXPECT_EQ(after.loopStart, 1);
  for (size_t c = 0; c < 4; ++c) {
    const auto was = before.songNotes(c), is = after.songNotes(c);
    ASSERT_EQ(is.size(), was.size()) << c;
    for (size_t i = 0; i < was.size(); ++i)
      EXPECT_EQ(std::tie(is[i].pitch, is[i].start, is[i].length, is[i].slide, is[i].arp),
                std::tie(was[i].pitch, was[i].start, was[i].length, was[i].slide, was[i].arp));
  }
}

TEST_F(ImportUgeCli, RefusesWithAMessageAndWritesNothing) {
  const std::string kept = write("kept.varkoon", "old");
  const std::string cut = write("cut.uge", std::string("\x06\0\0\0", 4) + std::string(100, '\0'));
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
    EXPECT_EQ(readWholeFile(kept).value(), "old");
  }
}

}  // namespace
}  // namespace varkoon
