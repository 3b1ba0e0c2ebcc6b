// varkoon-cli: headless tools for song documents.
#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

#include "cli/Commands.hpp"

namespace {

// Shown by --help, by a bare call and after an unknown command. A new command needs a line here as
// well as a branch in main.
constexpr std::string_view usage =
    "Usage: varkoon-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  normalize SONG            print SONG re-encoded as a canonical .varkoon document\n"
    "  export SONG OUT [OPTIONS] render SONG into an audio file: one pass, a seamless loop or\n"
    "                            loops with a fade-out; WAV, FLAC, Ogg or MP3; stems\n"
    "                            (export --help lists the options)\n"
    "  export-midi SONG OUT.mid  write one pass of SONG as a Standard MIDI File\n"
    "  export-uge SONG OUT.uge   write SONG as a Game Boy song for GB Studio and hUGEDriver\n"
    "                            [--tick-rate gbstudio|vblank]\n"
    "  import-midi IN.mid OUT    make a song of a Standard MIDI File's notes\n"
    "                            (import-midi --help lists the options)\n"
    "  import-uge IN.uge OUT     make a song of a Game Boy song (hUGETracker, versions 1-6)\n"
    "  play SONG [--loops N]     play SONG once (or N times, looping) on the audio output\n"
    "  --help                    show this text\n"
    "  --version                 show the version\n";

}  // namespace

// Passes a command's return value on as the exit status; 2 also stands for a call without a known
// command.
int main(int argc, char** argv) {
  // Views into argv, which lasts as long as the program, so nothing is copied.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // The emptiness test comes first because args[0] exists only after it. Both cases print the same
  // text, but a bare call returns 2.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << usage;
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    // Adjacent literals are joined by the language, so VARKOON_VERSION has to be defined as a
    // string literal.
    std::cout << "varkoon-cli " VARKOON_VERSION "\n";
    return 0;
  }
  // Commands do not see their own name: "play a.varkoon --loops 3" hands over three arguments, the
  // song first.
  const std::vector<std::string_view> rest(args.begin() + 1, args.end());
  if (args[0] == "normalize") return varkoon::cli::normalize(rest);
  if (args[0] == "export") return varkoon::cli::exportSong(rest);
  if (args[0] == "export-midi") return varkoon::cli::exportMidi(rest);
  if (args[0] == "export-uge") return varkoon::cli::exportUge(rest);
  if (args[0] == "import-midi") return varkoon::cli::importMidi(rest);
  if (args[0] == "import-uge") return varkoon::cli::importUge(rest);
  if (args[0] == "play") return varkoon::cli::play(rest);
  std::cerr << "varkoon-cli: unknown command '" << args[0] << "'\n" << usage;
  return 2;
}
