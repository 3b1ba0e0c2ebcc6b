#pragma once
#include <string_view>
#include <vector>

namespace varkoon::cli {

// Each command takes the arguments after its name and returns the exit status.
int normalize(const std::vector<std::string_view>& args);
int exportSong(const std::vector<std::string_view>& args);
int exportMidi(const std::vector<std::string_view>& args);
int exportUge(const std::vector<std::string_view>& args);
int importMidi(const std::vector<std::string_view>& args);
int importUge(const std::vector<std::string_view>& args);
int play(const std::vector<std::string_view>& args);

}  // namespace varkoon::cli
