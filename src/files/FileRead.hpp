#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/Result.hpp"

namespace varkoon {

// No song comes near this (the densest 16-bar song is 176 kB); it keeps a
// hostile file from taking the memory of the program that reads it.
inline constexpr std::size_t maxReadSize = 16 * 1024 * 1024;

// Reads a whole regular file of at most maxReadSize bytes, or describes why it
// could not; a larger one is refused as too large for a song, or with
// `tooLarge` when given. Never blocks on a pipe or device and never throws.
Result<std::string> readWholeFile(const std::filesystem::path& path, std::string_view tooLarge = {});

}  // namespace varkoon
