#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varkoon::pitch_range {

inline constexpr int64_t lowest = 36;
inline constexpr int64_t highest = 96;
inline constexpr std::array<std::string_view, 12> names{"C", "C#", "D", "D#", "E", "F",
                                                        "F#", "G", "G#", "A", "A#", "B"};

// "C4" for 60, "A4" for 69, "C-1" for 0.
std::string name(int64_t pitch);

}  // namespace varkoon::pitch_range
