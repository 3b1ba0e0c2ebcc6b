/*
 * Checks how the editor's command line is answered: help, version, a missing display, the file to
 * open and unknown options. The first two tests call the functions directly with tables of
 * arguments and made-up variables, so they need no display. The last two start the built editor in
 * a private environment and look at its exit status and output.
 */
#include "app/CommandLine.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include <QDir>
#include <QProcess>
#include <map>
#include <vector>

#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using command_line::answerBeforeStart;
using command_line::parseRequest;

using Variables = std::map<std::string, std::string>;

// The lookup holds its own copy of the variables, so it may outlive the argument. A variable that
// is not set reads as an empty string, the same as one set to nothing.
command_line::Environment environment(const Variables& variables) {
  return [variables](const char* name) {
    const auto found = variables.find(name);
    return found == variables.end() ? std::string() : found->second;
  };
}

const Variables x11{{"DISPLAY", ":0"}};

// A listening socket, as a live Wayland compositor leaves one.
struct UnixSocket {
  explicit UnixSocket(const std::filesystem::path& path) : fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path too long for the field is cut to fit and still ends in a zero.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  ~UnixSocket() { ::close(fd); }
  int fd;
};

TEST(CommandLine, HelpVersionAndAMissingDisplayAnswerBeforeStart) {
  const testkit::TempDir runtime;
  // Has to exist before the cases run: those that name wayland-0 start the editor only if this
  // socket is found.
  const UnixSocket compositor(runtime / "wayland-0");
  const std::string runtimePath = runtime.path().string();
  struct Case {
    std::vector<std::string_view> arguments;
    Variables variables;
    std::optional<int> status;  // none: the editor starts
    // Only the beginning is compared, as the help goes on after its usage line. It is a view, so
    // `noDisplay` has to outlive the cases.
    std::string_view textStart;
    bool onStandardError;
  };
  const std::string noDisplay = std::string(command_line::noDisplayMessage) + "\n";
  // A plain WAYLAND_DISPLAY name is looked up in XDG_RUNTIME_DIR, so wayland-0 counts there,
  // wayland-9 has no socket, and wayland-0 without the folder leads nowhere; a full path needs no
  // folder. Help and version are answered with no display at all, and a platform or display given
  // as an option or variable lets the editor start.
  const Case cases[] = {
      {{"varkoon"}, x11, std::nullopt, "", false},
      {{"varkoon", "song.varkoon"}, {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", runtimePath}}, std::nullopt, "", false},
      {{"varkoon"}, {{"WAYLAND_DISPLAY", runtimePath + "/wayland-0"}}, std::nullopt, "", false},
      {{"varkoon"}, {{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", runtimePath}}, 1, noDisplay, true},
      {{"varkoon"}, {{"WAYLAND_DISPLAY", "wayland-0"}}, 1, noDisplay, true},
      {{"varkoon", "--help"}, x11, 0, "Usage: varkoon [FILE]", false},
      {{"varkoon", "song.varkoon", "-h"}, {}, 0, "Usage: varkoon [FILE]", false},
      {{"varkoon", "--version"}, {}, 0, "varkoon " VARKOON_PROJECT_VERSION "\n", false},
      {{"varkoon", "-v"}, x11, 0, "varkoon " VARKOON_PROJECT_VERSION "\n", false},
      {{"varkoon"}, {}, 1, noDisplay, true},
      {{"varkoon"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, 1, noDisplay, true},
      {{"varkoon"}, {{"QT_QPA_PLATFORM", "offscreen"}}, std::nullopt, "", false},
      {{"varkoon", "-platform", "offscreen"}, {}, std::nullopt, "", false},
      {{"varkoon", "-display", ":1"}, {}, std::nullopt, "", false},
      // After "--" every argument is a file, even one named like an option.
      {{"varkoon", "--", "--version"}, x11, std::nullopt, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + ::testing::PrintToString(c.variables));
    const auto answer = answerBeforeStart(c.arguments, environment(c.variables));
    // Stops the test on a mismatch, so the status read below is there whenever an answer is.
    ASSERT_EQ(answer.has_value(), c.status.has_value());
    if (!answer) continue;
    EXPECT_EQ(answer->status, *c.status);
    EXPECT_TRUE(answer->text.starts_with(c.textStart)) << answer->text;
    EXPECT_EQ(answer->onStandardError, c.onStandardError);
  }
}

TEST(CommandLine, RequestNamesTheFirstFileAbsoluteAndCatchesUnknownOptions) {
  // Relative names are expected to be resolved against the folder the test runs in.
  const QString here = QDir::currentPath();
  struct Case {
    QStringList arguments;
    std::optional<QString> file;
    std::optional<QString> unknownOption;
    // Empty when there is nothing to say, which is so for one file or none.
    std::string note = "";
  };
  // Of /a.varkoon, b and c the first is opened and the note counts the other 2; with a single one
  // left over it says "file", not "files". An empty argument is no file and is not counted. An
  // unknown option is reported without losing the file after it, and after "--" a leading dash
  // belongs to the name.
  const Case cases[] = {
      {{"varkoon"}, std::nullopt, std::nullopt},
      {{"varkoon", "a.varkoon", "b.varkoon"}, here + "/a.varkoon", std::nullopt,
       "varkoon: one song is open at a time; opening " + (here + "/a.varkoon").toStdString() +
           " and not the 1 other file given\n"},
      {{"varkoon", "/a.varkoon", "b", "c"}, "/a.varkoon", std::nullopt,
       "varkoon: one song is open at a time; opening /a.varkoon and not the 2 other files given\n"},
      {{"varkoon", "", "/music/b.varkoon"}, "/music/b.varkoon", std::nullopt},
      {{"varkoon", "--frobnicate", "a.varkoon"}, here + "/a.varkoon", "--frobnicate"},
      {{"varkoon", "--", "-odd.varkoon"}, here + "/-odd.varkoon", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const auto request = parseRequest(c.arguments);
    EXPECT_EQ(request.file, c.file);
    EXPECT_EQ(request.unknownOption, c.unknownOption);
    EXPECT_EQ(command_line::onlyFirstFileNote(request), c.note);
  }
}

// The editor binary itself, with a private environment and no display
// unless the case gives one.
struct Outcome {
  int status;
  QByteArray out, err;
};

// Runs the editor to its end and collects what it wrote. A status of -1 stands for one that did
// not start or did not finish in time, which no case expects.
Outcome runEditor(const QStringList& arguments, const QStringList& variables) {
  const testkit::TempDir home;
  // Starts out empty and not as a copy of the test's own environment, so the display of the
  // session running the tests does not reach the editor.
  QProcessEnvironment env;
  env.insert("PATH", qEnvironmentVariable("PATH"));
  env.insert("HOME", QString::fromStdString(home.path().string()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
  env.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path().string()));
  // Splits at the first "=" only: "DISPLAY=" sets DISPLAY to an empty value, and a value may
  // itself contain "=".
  for (const QString& variable : variables) env.insert(variable.section('=', 0, 0), variable.section('=', 1));
  QProcess editor;
  editor.setProcessEnvironment(env);
  editor.start(VARKOON_EDITOR_BINARY, arguments);
  if (!editor.waitForFinished(15000)) {
    editor.kill();
    editor.waitForFinished();
    return {-1, {}, {}};
  }
  return {editor.exitCode(), editor.readAllStandardOutput(), editor.readAllStandardError()};
}

TEST(CommandLine, EditorAnswersWithoutAWindow) {
  struct Case {
    QStringList arguments;
    QStringList variables;
    int status;
    QByteArray out, err;
  };
  // Built from a plain pointer, which is read up to a terminating zero, so the message has to end
  // in one.
  const QByteArray noDisplay = QByteArray(command_line::noDisplayMessage.data()) + "\n";
  // Both streams are compared whole, so a stray warning on standard error fails a case too. The
  // name wayland-gone leads nowhere because runEditor points XDG_RUNTIME_DIR at a new folder.
  const Case cases[] = {
      {{"--version"}, {}, 0, "varkoon " VARKOON_PROJECT_VERSION "\n", ""},
      {{}, {}, 1, "", noDisplay},
      {{"song.varkoon"}, {"DISPLAY=", "WAYLAND_DISPLAY="}, 1, "", noDisplay},
      {{"song.varkoon"}, {"DISPLAY=", "WAYLAND_DISPLAY=wayland-gone"}, 1, "", noDisplay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.arguments + c.variables).join(' ').toStdString());
    const Outcome run = runEditor(c.arguments, c.variables);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  // Apart from the table because only the start of the help text is compared.
  const Outcome help = runEditor({"--help"}, {});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: varkoon [FILE]"));
}

TEST(CommandLine, EditorRefusesAnUnknownOption) {
  // The offscreen platform gets past the display check, which would otherwise answer first with
  // status 1; an unknown option ends with 2.
  const Outcome run = runEditor({"--frobnicate"}, {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.contains("unknown option '--frobnicate'")) << run.err.toStdString();
}

}  // namespace
}  // namespace varkoon
