#pragma once
#include <filesystem>
#include <string_view>

#include "model/Result.hpp"
#include "model/UgeSong.hpp"

namespace varkoon::uge {

// A .uge song of versions 1 to 6. Every count and length is checked against
// the bytes left, so a cut or absurd file is refused with a message. In
// versions 1 and 2 one bank of 15 instruments serves every channel; it is
// given to each kind's bank, so a cell's instrument names the same one. Up to
// version 5 instruments stop after their fields and a cell holds no unused
// field; volumes above 15 are taken as 15. Bytes after the routines are
// ignored.
Result<Song> parseSong(std::string_view bytes);

// Reads the file through the bounded read (over 16 MB is refused) and parses it.
Result<Song> readSong(const std::filesystem::path& path);

}  // namespace varkoon::uge
