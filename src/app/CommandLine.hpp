#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varkoon::command_line {

inline constexpr std::string_view noDisplayMessage =
    "Varkoon needs a graphical session (no X11 or Wayland display found)";

// What to say and how to end when the editor need not start at all.
struct EarlyAnswer {
  int status;
  std::string text;
  bool onStandardError;
};

using Environment = std::function<std::string(const char* name)>;

// Read before Qt starts, since Qt needs a display for everything: --help
// and --version answer at once, and without a display (and no platform
// chosen through QT_QPA_PLATFORM, -platform or -display) one clear line ends it.
std::optional<EarlyAnswer> answerBeforeStart(std::span<const std::string_view> arguments,
                                             const Environment& environment);

// What the editor was asked to open, once Qt has taken its own options
// (-platform, -style...) out of `arguments`.
struct Request {
  std::optional<QString> file;  // the first document named, absolute
  int otherFiles = 0;           // named after it; the editor holds one song
  std::optional<QString> unknownOption;
};

Request parseRequest(const QStringList& arguments);

// The line that says which file of several is opened; empty for one or none.
std::string onlyFirstFileNote(const Request& request);

// For an unknown option: the line and the usage, exit status 2.
EarlyAnswer usageError(const QString& option);

// Prints the answer where it belongs and gives its exit status.
int tell(const EarlyAnswer& answer);

// answerBeforeStart on the process's own arguments and environment, told.
std::optional<int> answerBeforeStart(int argc, char** argv);

}  // namespace varkoon::command_line
