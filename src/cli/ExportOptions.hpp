/*
 * Holds what the export command needs before it touches a song: the text that explains its
 * options, the record of what was asked for, and the parser that turns one into the other. A
 * successful parse gives an ExportRequest; a failed one gives a message instead, so a caller must
 * check the result before using the request.
 */
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportSettings.hpp"
#include "model/Result.hpp"

namespace varkoon::cli {

// Being inline, this constant is one object shared by the source files that include the header.
inline constexpr std::string_view exportUsage =
    "Usage: varkoon-cli export SONG OUT [--mode one-pass|seamless|loops] [--loops N] [--fade SECONDS]\n"
    "                          [--stems] [--format wav16|wav24|flac|ogg|mp3]\n"
    "  --mode one-pass   the whole song once (the default)\n"
    "  --mode seamless   the intro (the slots before the loop start) once, then one loop as it\n"
    "                    sounds from its second pass on, with loop points; prints the loop start\n"
    "  --mode loops      the intro, N loop passes (--loops, 1-16, default 2), then a fade-out\n"
    "                    (--fade, 0-30 seconds, default 5); either option implies this mode\n"
    "  --stems           one file per channel with notes that is not muted: OUT-pulse1.wav ...\n"
    "  --format          wav16 (default), wav24, flac, ogg or mp3; otherwise the extension of\n"
    "                    OUT decides (.wav, .flac, .ogg, .mp3)\n";

// The song stays text as typed, while the output is already a path.
struct ExportRequest {
  std::string song;
  std::filesystem::path out;
  ExportSettings settings;
};

// Reads "SONG OUT [options]"; a bad or missing value gives the message to
// print, naming what was wrong.
Result<ExportRequest> parseExportArguments(const std::vector<std::string_view>& args);

}  // namespace varkoon::cli
