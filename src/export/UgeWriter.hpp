#pragma once
#include <string>

#include "model/UgeSong.hpp"

namespace varkoon::uge {

// The bytes of a version 6 file holding `song`: each bank filled up to 15
// instruments with blank ones, the fields an instrument's kind does not use
// written as 0, texts cut to 255 bytes.
std::string fileBytes(const Song& song);

}  // namespace varkoon::uge
