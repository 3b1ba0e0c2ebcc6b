/*
 * Matches file names to formats and lists the extensions, both by walking allCases in order.
 */
#include "export/ExportSettings.hpp"

#include <algorithm>
#include <cctype>

namespace varkoon::audio_format {

std::optional<AudioFormat> fromPath(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (ext.empty()) return std::nullopt;
  // Drops the dot to compare with extension(); a bare "." becomes empty and matches no format.
  ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto f : allCases)
    if (extension(f) == ext) return f;  // the first with ".wav" is 16-bit
  return std::nullopt;
}

std::string supportedExtensions() {
  std::string text;
  std::string_view previous;
  for (const auto f : allCases) {
    // Compares neighbours only, so formats sharing an extension must stay adjacent in allCases.
    if (extension(f) == previous) continue;  // both WAV depths share ".wav"
    previous = extension(f);
    text.append(text.empty() ? "." : ", .").append(previous);
  }
  return text;
}

}  // namespace varkoon::audio_format
