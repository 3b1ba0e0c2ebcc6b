/*
 * Decides from the arguments and the environment whether the editor starts and what it opens.
 * There are two passes: answerBeforeStart() reads the raw arguments and may end the launch with a
 * text, while parseRequest() later sorts what Qt has left into a file, a count of further files
 * and an unknown option. The functions that compose a reply print nothing themselves; tell()
 * writes it and returns the exit status.
 */
#include "app/CommandLine.hpp"

#include <sys/stat.h>

#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace varkoon::command_line {
namespace {

constexpr std::string_view usage =
    "Usage: varkoon [FILE]\n"
    "\n"
    "Varkoon, an editor for looping chiptune patterns. Opens FILE, a .varkoon\n"
    "document; while an editor is running, hands FILE to it instead.\n"
    "\n"
    "Options:\n"
    "  -h, --help       show this text\n"
    "  -v, --version    show the version\n"
    "Qt's own options, such as -platform NAME, are accepted too.\n";

// Options end at "--", as usual.
std::span<const std::string_view> options(std::span<const std::string_view> arguments) {
  // Without a "--", find() returns the end and the whole span counts as options. With "a.varkoon
  // -- -h" only "a.varkoon" is left, so the -h after the marker does not ask for help.
  const auto end = std::find(arguments.begin(), arguments.end(), "--");
  return arguments.first(static_cast<size_t>(end - arguments.begin()));
}

bool has(std::span<const std::string_view> arguments, std::initializer_list<std::string_view> names) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [&](std::string_view a) { return std::find(names.begin(), names.end(), a) != names.end(); });
}

// A WAYLAND_DISPLAY left over from an ended session names a socket that is
// gone; Qt would abort on it.
bool waylandSocketExists(const Environment& environment) {
  const std::string name = environment("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  // A relative name is looked up in the runtime folder: "wayland-0" with
  // XDG_RUNTIME_DIR=/run/user/1000 tests /run/user/1000/wayland-0. An absolute name is used as it
  // is.
  const std::string path = name.front() == '/' ? name : environment("XDG_RUNTIME_DIR") + "/" + name;
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

bool hasDisplay(std::span<const std::string_view> arguments, const Environment& environment) {
  // For these three a non-empty value is enough; only WAYLAND_DISPLAY is checked against the file
  // system.
  for (const char* name : {"DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
    if (!environment(name).empty()) return true;
  if (waylandSocketExists(environment)) return true;
  return has(arguments, {"-platform", "--platform", "-display"});
}

}  // namespace

std::optional<EarlyAnswer> answerBeforeStart(std::span<const std::string_view> arguments,
                                             const Environment& environment) {
  // Skips the program name. The min() keeps the offset within the span when argv is empty, since
  // subspan(1) of an empty span is undefined.
  const auto given = options(arguments.subspan(std::min<size_t>(1, arguments.size())));
  // The order matters: help wins over version, and both come before the display check so that they
  // also work on a plain console.
  if (has(given, {"-h", "--help", "-?"})) return EarlyAnswer{0, std::string(usage), false};
  if (has(given, {"-v", "--version"})) return EarlyAnswer{0, "varkoon " VARKOON_VERSION "\n", false};
  if (!hasDisplay(given, environment)) return EarlyAnswer{1, std::string(noDisplayMessage) + "\n", true};
  return std::nullopt;
}

Request parseRequest(const QStringList& arguments) {
  Request request;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.isEmpty()) continue;
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) {
      // Only the first unknown option is kept, and the loop goes on. Once "--" has been seen, an
      // argument with a leading dash is taken as a file name instead.
      if (!request.unknownOption) request.unknownOption = argument;
    } else if (!request.file) {
      // Absolute, since a running editor may have another working folder.
      request.file = QFileInfo(argument).absoluteFilePath();
    } else {
      // For "a b c", a becomes the file and otherFiles ends at 2.
      ++request.otherFiles;
    }
  }
  return request;
}

std::string onlyFirstFileNote(const Request& request) {
  if (!request.file || request.otherFiles == 0) return {};
  return "varkoon: one song is open at a time; opening " + request.file->toStdString() + " and not the " +
         std::to_string(request.otherFiles) + (request.otherFiles == 1 ? " other file" : " other files") +
         " given\n";
}

EarlyAnswer usageError(const QString& option) {
  return {2, "varkoon: unknown option '" + option.toStdString() + "'\n" + std::string(usage), true};
}

int tell(const EarlyAnswer& answer) {
  std::FILE* const stream = answer.onStandardError ? stderr : stdout;
  std::fputs(answer.text.c_str(), stream);
  std::fflush(stream);
  return answer.status;
}

std::optional<int> answerBeforeStart(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv, argv + argc);
  const auto answer = answerBeforeStart(arguments, [](const char* name) {
    const char* const value = std::getenv(name);
    // getenv() gives null for an unset variable, and a std::string must not be built from null;
    // unset and empty therefore look the same to the checks.
    return std::string(value ? value : "");
  });
  if (!answer) return std::nullopt;
  return tell(*answer);
}

}  // namespace varkoon::command_line
