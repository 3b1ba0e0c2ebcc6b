#pragma once
// The fixed bitmap glyphs: rows top to bottom, "X" a filled pixel, anything
// else empty. A glyph is passed around as a span over its rows.
//
//   new PixelIcon(PixelGlyph::play, 2, Palette::text, parent);
#include <array>
#include <span>
#include <string_view>

namespace varkoon {

using Glyph = std::span<const std::string_view>;

namespace PixelGlyph {

inline constexpr std::array<std::string_view, 7> play{
    "X...", "XX..", "XXX.", "XXXX", "XXX.", "XX..", "X..."};
inline constexpr std::array<std::string_view, 7> stop{
    ".......", ".XXXXX.", ".XXXXX.", ".XXXXX.", ".XXXXX.", ".XXXXX.", "......."};
inline constexpr std::array<std::string_view, 7> loop{
    ".XXXXX.", "XX...XX", "X.....X", "X.....X", "X.....X", "XX...XX", ".XXXXX."};
inline constexpr std::array<std::string_view, 7> speaker{
    "....X....", "...XX.X..", "XXXXX.X.X", "XXXXX.X.X", "XXXXX.X.X", "...XX.X..", "....X...."};
inline constexpr std::array<std::string_view, 7> mute{
    "....X....", "...XX....", "XXXXX.X.X", "XXXXX..X.", "XXXXX.X.X", "...XX....", "....X...."};
inline constexpr std::array<std::string_view, 7> plus{
    "...X...", "...X...", "...X...", "XXXXXXX", "...X...", "...X...", "...X..."};
inline constexpr std::array<std::string_view, 7> minus{
    ".......", ".......", ".......", "XXXXXXX", ".......", ".......", "......."};

}  // namespace PixelGlyph
}  // namespace varkoon
